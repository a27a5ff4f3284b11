// runOnUiThread through a posted event.
//
// A caller posts a CallEvent to a receiver that lives on the UI thread and
// waits on the event's shared UiCallState. The event runs the callable when
// delivered; if it is never delivered (closeUiCalls removes the calls still
// queued, and Qt deletes removed events), its destructor releases the
// waiter with false. The 'open' flag and the post
// happen under one mutex, so closeUiCalls cannot slip between a caller's
// check and its post.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/qt/ui_thread_qt.h"
#include "platform/ui_call.h"
#include "platform/ui_thread.h"

namespace platform {
namespace {

const QEvent::Type kCallEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

class CallEvent : public QEvent {
 public:
  CallEvent(std::shared_ptr<UiCallState> state, std::function<void()> fn)
      : QEvent(kCallEventType), state_(std::move(state)), fn_(std::move(fn)) {}
  ~CallEvent() override {
    if (!delivered_) state_->finish(false);
  }
  CallEvent(const CallEvent&) = delete;
  CallEvent& operator=(const CallEvent&) = delete;

  void run() {
    delivered_ = true;
    state_->run(fn_);
  }

 private:
  std::shared_ptr<UiCallState> state_;
  std::function<void()> fn_;
  bool delivered_ = false;
};

// Guards gOpen, gReceiver and gUiThread below; declared ahead of
// CallReceiver, which takes it too.
std::mutex gMutex;

class CallReceiver : public QObject {
 public:
  bool event(QEvent* e) override {
    // Qt's posted-event queue hands an event from the posting thread to this
    // one under locks that ThreadSanitizer cannot see (Qt is not built with
    // it). Taking the lock the poster held while posting makes the hand-over
    // of the event's memory visible; it costs one uncontended lock per call.
    { std::lock_guard lock(gMutex); }
    if (e->type() != kCallEventType) return QObject::event(e);
    static_cast<CallEvent*>(e)->run();
    return true;
  }
};

bool gOpen = false;                  // guarded by gMutex
CallReceiver* gReceiver = nullptr;   // guarded by gMutex; deleted on the UI thread
QThread* gUiThread = nullptr;        // guarded by gMutex

}  // namespace

void initUiThread() {
  std::lock_guard lock(gMutex);
  gUiThread = QThread::currentThread();
  if (gReceiver == nullptr) gReceiver = new CallReceiver;
  gOpen = true;
}

bool onUiThread() {
  std::lock_guard lock(gMutex);
  return gUiThread != nullptr && QThread::currentThread() == gUiThread;
}

bool runOnUiThread(const std::function<void()>& fn) {
  auto state = std::make_shared<UiCallState>();
  {
    std::lock_guard lock(gMutex);
    if (!gOpen || gReceiver == nullptr) return false;
    if (QThread::currentThread() == gUiThread) {
      // Posting to ourselves and waiting would never return.
      state.reset();
    } else {
      QCoreApplication::postEvent(gReceiver, new CallEvent(state, fn));
    }
  }
  if (!state) {
    fn();
    return true;
  }
  return state->wait();
}

void closeUiCalls() {
  CallReceiver* receiver = nullptr;
  {
    std::lock_guard lock(gMutex);
    gOpen = false;
    receiver = gReceiver;
    gReceiver = nullptr;
  }
  if (receiver == nullptr) return;
  // Removing the queued calls deletes their events, whose destructors
  // release the waiters with false. The receiver itself goes later: this
  // may run inside one of its own calls.
  QCoreApplication::removePostedEvents(receiver, kCallEventType);
  receiver->deleteLater();
}

bool processPendingEvents() {
  if (!onUiThread()) return false;
  // The dispatcher, unlike QCoreApplication::processEvents, says whether
  // it handled anything (posted events count through its wake-up).
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  return dispatcher != nullptr && dispatcher->processEvents(QEventLoop::AllEvents);
}

}  // namespace platform
