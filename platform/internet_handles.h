// InternetHandles: the open handles of an internet backend. Each number
// names a shared session, connection or request; a call copies the
// object's pointer out under the lock and works without it, so closing a
// number on another thread never frees what a call still uses. Numbers
// come from a NumberedTable: never reused, unlike the system's own handle
// values.
//
// Header-only; a backend instantiates it with its own three object types
// and keeps one instance for the life of the process. Any thread.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>

#include "platform/internet.h"
#include "platform/numbered_table.h"

namespace platform {

template <class Session, class Connection, class Request>
class InternetHandles {
 public:
  using Object = std::variant<std::shared_ptr<const Session>, std::shared_ptr<const Connection>,
                              std::shared_ptr<Request>>;

  // A fresh number for object; 0 when the numbers have run out.
  InternetHandle add(Object object) {
    std::lock_guard<std::mutex> guard(lock_);
    return objects_.add(std::move(object));
  }

  // The object of kind T under handle, or null (unknown, closed, or of
  // another kind).
  template <class T>
  std::shared_ptr<T> find(InternetHandle handle) {
    std::lock_guard<std::mutex> guard(lock_);
    Object* object = objects_.find(handle);
    if (object == nullptr) return nullptr;
    const auto* found = std::get_if<std::shared_ptr<T>>(object);
    return found == nullptr ? nullptr : *found;
  }

  // Removes handle and hands out its object; nullopt when it was not open.
  // A request taken here is what the caller aborts.
  std::optional<Object> take(InternetHandle handle) {
    std::lock_guard<std::mutex> guard(lock_);
    return objects_.take(handle);
  }

  bool contains(InternetHandle handle) {
    std::lock_guard<std::mutex> guard(lock_);
    return objects_.contains(handle);
  }

 private:
  std::mutex lock_;
  NumberedTable<Object> objects_;
};

}  // namespace platform
