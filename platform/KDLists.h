// Owning object list and 32-bit integer list.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/KDTypes.h"

namespace kd {

// A list of objects that owns them: deleting an entry, clearing or destroying the list frees
// the objects. Slots may be empty (nullptr). Indexing outside 0..Count-1 raises EListError.
template <typename T>
class TKDList {
 public:
  TKDList() = default;
  explicit TKDList(int32_t nilSlots) : items_(static_cast<size_t>(nilSlots < 0 ? 0 : nilSlots)) {}
  TKDList(const TKDList&) = delete;
  TKDList& operator=(const TKDList&) = delete;
  TKDList(TKDList&&) noexcept = default;
  TKDList& operator=(TKDList&&) noexcept = default;
  virtual ~TKDList() = default;

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  T* operator[](int32_t i) const { return items_[Check(i)].get(); }
  T* Items(int32_t i) const { return items_[Check(i)].get(); }
  int32_t Add(std::unique_ptr<T> obj) {
    items_.push_back(std::move(obj));
    return Count() - 1;
  }
  void Insert(int32_t i, std::unique_ptr<T> obj) {
    if (i < 0 || i > Count()) RaiseListIndexError(i);
    items_.insert(items_.begin() + i, std::move(obj));
  }
  // Replaces the object in slot i, freeing the old one.
  void Put(int32_t i, std::unique_ptr<T> obj) { items_[Check(i)] = std::move(obj); }
  // Frees the object at i and removes its slot.
  void Delete(int32_t i) { items_.erase(items_.begin() + Check(i)); }
  // Removes the slot at i without freeing: ownership passes to the caller.
  std::unique_ptr<T> Extract(int32_t i) {
    std::unique_ptr<T> p = std::move(items_[Check(i)]);
    items_.erase(items_.begin() + i);
    return p;
  }
  // Moves the object out of slot i, leaving the slot empty (nullptr).
  std::unique_ptr<T> Take(int32_t i) { return std::move(items_[Check(i)]); }
  // Moves the object at from to index to (both 0..Count-1); a bad index changes nothing.
  void Move(int32_t from, int32_t to) {
    Check(to);
    std::unique_ptr<T> p = Extract(from);
    Insert(to, std::move(p));
  }
  int32_t IndexOf(const T* obj) const {
    for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i].get() == obj) return static_cast<int32_t>(i);
    return -1;
  }
  void Clear() { items_.clear(); }
  void Reserve(int32_t n) { items_.reserve(static_cast<size_t>(n)); }

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  size_t Check(int32_t i) const {
    if (i < 0 || i >= Count()) RaiseListIndexError(i);
    return static_cast<size_t>(i);
  }
  std::vector<std::unique_ptr<T>> items_;
};

// A list of 32-bit integers; can be created holding N copies of one value (used as an
// old-number-to-new-number map when styles are merged).
class TKDIntegerList {
 public:
  TKDIntegerList() = default;
  TKDIntegerList(int32_t count, int32_t value)
      : v_(static_cast<size_t>(count < 0 ? 0 : count), value) {}
  int32_t Count() const { return static_cast<int32_t>(v_.size()); }
  int32_t Get(int32_t i) const { return v_[Check(i)]; }
  void Put(int32_t i, int32_t value) { v_[Check(i)] = value; }
  int32_t operator[](int32_t i) const { return Get(i); }
  int32_t Add(int32_t value) {
    v_.push_back(value);
    return Count() - 1;
  }
  void Insert(int32_t i, int32_t value) {
    if (i < 0 || i > Count()) RaiseListIndexError(i);
    v_.insert(v_.begin() + i, value);
  }
  void Delete(int32_t i) { v_.erase(v_.begin() + Check(i)); }
  void Clear() { v_.clear(); }
  int32_t IndexOf(int32_t value) const {
    for (size_t i = 0; i < v_.size(); ++i)
      if (v_[i] == value) return static_cast<int32_t>(i);
    return -1;
  }

 private:
  size_t Check(int32_t i) const {
    if (i < 0 || i >= Count()) RaiseListIndexError(i);
    return static_cast<size_t>(i);
  }
  std::vector<int32_t> v_;
};

}  // namespace kd
