/*
 * FetchCancel keeps a cancelled flag and the CallState of the fetch under way in one shared block.
 * CancelRegistration puts a call into that block for its wait and clears it afterwards. cancel()
 * sets the flag, then marks the registered call cancelled and wakes its waiters.
 */
#include "fetch/fetch_cancel.h"

namespace fetch {

struct FetchCancel::Shared {
  std::mutex lock;
  bool cancelled = false;
  std::shared_ptr<CallState> call;  // the fetch under way, if any
};

FetchCancel::FetchCancel() : shared_(std::make_shared<Shared>()) {}
FetchCancel::~FetchCancel() = default;

void FetchCancel::cancel() {
  std::shared_ptr<CallState> call;
  {
    std::lock_guard<std::mutex> guard(shared_->lock);
    shared_->cancelled = true;
    // The call is copied under the token's lock and its own lock is taken only after that is
    // released, so cancel never holds both locks together.
    call = shared_->call;
  }
  if (call == nullptr) return;
  {
    std::lock_guard<std::mutex> guard(call->lock);
    call->cancelled = true;
  }
  call->changed.notify_all();
}

bool FetchCancel::cancelled() const {
  std::lock_guard<std::mutex> guard(shared_->lock);
  return shared_->cancelled;
}

CancelRegistration::CancelRegistration(FetchCancel* token, std::shared_ptr<CallState> call)
    : token_(token) {
  if (token_ == nullptr) return;
  FetchCancel::Shared& shared = *token_->shared_;
  std::lock_guard<std::mutex> guard(shared.lock);
  shared.call = call;
  if (shared.cancelled) call->cancelled = true;  // no other thread knows call yet
}

CancelRegistration::~CancelRegistration() {
  if (token_ == nullptr) return;
  FetchCancel::Shared& shared = *token_->shared_;
  std::lock_guard<std::mutex> guard(shared.lock);
  // After this a cancel() only sets the token's flag, which stops later fetches with this token.
  shared.call.reset();
}

}  // namespace fetch
