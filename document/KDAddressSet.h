// A set of addresses for the registry of live tag texts: open addressing with linear probing in
// a power-of-two table kept at most half full. A document with many links makes and frees one
// tag text per link, and a node-based set spent most of a Markdown import in its buckets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kd {

class TKDAddressSet {
 public:
  // Addresses 0 and 1 mark free and vacated slots and cannot be members.
  bool Insert(uintptr_t Address) {
    if (Address <= kVacated) return false;
    if ((used_ + 1) * 2 > slots_.size()) Rehash(live_ * 4 > slots_.size() ? slots_.size() * 2 : 0);
    size_t i = Home(Address), vacated = SIZE_MAX;
    for (; slots_[i] != kFree; i = (i + 1) & mask_) {
      if (slots_[i] == Address) return false;
      if (slots_[i] == kVacated && vacated == SIZE_MAX) vacated = i;
    }
    if (vacated != SIZE_MAX) {
      i = vacated;
    } else {
      ++used_;
    }
    slots_[i] = Address;
    ++live_;
    return true;
  }
  bool Erase(uintptr_t Address) {
    const size_t i = Find(Address);
    if (i == SIZE_MAX) return false;
    slots_[i] = kVacated;
    --live_;
    return true;
  }
  bool Contains(uintptr_t Address) const { return Find(Address) != SIZE_MAX; }
  size_t Size() const { return live_; }

 private:
  static constexpr uintptr_t kFree = 0, kVacated = 1;

  // The addresses of one 4 KB page start in one run of slots, in address order, and pages are
  // spread by a multiplicative hash: texts made one after another sit side by side in the
  // table, so adding and freeing them touches few cache lines instead of one each.
  size_t Home(uintptr_t Address) const {
    const uint64_t page = static_cast<uint64_t>(Address) >> 12;
    const auto base = static_cast<size_t>((page * 0x9E3779B97F4A7C15ull) >> shift_);
    return (base + static_cast<size_t>((Address >> 4) & 255)) & mask_;
  }
  size_t Find(uintptr_t Address) const {
    if (slots_.empty() || Address <= kVacated) return SIZE_MAX;
    for (size_t i = Home(Address); slots_[i] != kFree; i = (i + 1) & mask_)
      if (slots_[i] == Address) return i;
    return SIZE_MAX;
  }
  // Rebuilds the table with Capacity slots (0: the same size, or 16 at first), dropping the
  // vacated ones.
  void Rehash(size_t Capacity) {
    if (Capacity == 0) Capacity = slots_.empty() ? 16 : slots_.size();
    std::vector<uintptr_t> old(Capacity, kFree);
    old.swap(slots_);
    mask_ = Capacity - 1;
    shift_ = 64;
    for (size_t c = Capacity; c > 1; c >>= 1) --shift_;
    used_ = live_ = 0;
    for (uintptr_t a : old)
      if (a > kVacated) {
        size_t i = Home(a);
        while (slots_[i] != kFree) i = (i + 1) & mask_;
        slots_[i] = a;
        ++used_, ++live_;
      }
  }

  std::vector<uintptr_t> slots_;
  size_t mask_ = 0, used_ = 0, live_ = 0;  // used_: live and vacated slots
  int shift_ = 64;
};

}  // namespace kd
