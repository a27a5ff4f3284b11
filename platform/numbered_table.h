// NumberedTable: objects under positive 32-bit numbers that are never
// handed out twice in the life of the table (1, 2, 3, ...; 0 means none),
// so a stale number can never reach an object made later: every use of a
// closed or unknown number finds nothing. The exchange files, the internet
// handles and the file numbers are such tables.
//
// Header-only, standard library only. Not synchronised: its owner guards
// it with a lock of its own, which may also cover work around the table
// (the files layer checks share modes under the same lock).
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>

namespace platform {

template <class T>
class NumberedTable {
 public:
  // Stores value under a fresh number and returns it; 0, storing nothing,
  // once INT32_MAX numbers have been handed out.
  int32_t add(T value) {
    if (last_ == INT32_MAX) return 0;
    const int32_t number = ++last_;
    objects_.emplace(number, std::move(value));
    return number;
  }

  // The object under number, or null. Valid until it is removed.
  T* find(int32_t number) {
    const auto it = objects_.find(number);
    return it == objects_.end() ? nullptr : &it->second;
  }

  bool contains(int32_t number) const { return objects_.count(number) != 0; }

  // Removes the object under number and hands it out; nullopt when none.
  std::optional<T> take(int32_t number) {
    const auto it = objects_.find(number);
    if (it == objects_.end()) return std::nullopt;
    std::optional<T> taken(std::move(it->second));
    objects_.erase(it);
    return taken;
  }

  // Removes the object under number; false when none.
  bool remove(int32_t number) { return objects_.erase(number) != 0; }

  // Calls fn(number, object) for every object, in no particular order.
  template <class Fn>
  void forEach(Fn fn) const {
    for (const auto& [number, object] : objects_) fn(number, object);
  }

 private:
  std::unordered_map<int32_t, T> objects_;
  int32_t last_ = 0;
};

}  // namespace platform
