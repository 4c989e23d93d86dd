// Storage of item objects. A document holds an object per text run, and a heap block each costs
// a block header and rounding to 16 bytes; item objects come instead from slabs of equal-sized
// slots, one free list per size in steps of 8 bytes, so a text item takes its 80 bytes and no
// more. Freed slots are kept for the next items of that size; slabs are never returned.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

namespace kd {

// Slots of Size bytes (a multiple of 8, at least 8) carved from slabs; safe for any thread.
class TKDSlotPool {
 public:
  explicit TKDSlotPool(std::size_t Size);
  ~TKDSlotPool();
  TKDSlotPool(const TKDSlotPool&) = delete;
  TKDSlotPool& operator=(const TKDSlotPool&) = delete;

  void* Allocate();
  void Free(void* Slot) noexcept;
  std::size_t SlotSize() const { return size_; }

  static constexpr std::size_t kSlabBytes = 64 * 1024;

 private:
  struct TFreeSlot {
    TFreeSlot* Next;
  };
  const std::size_t size_;
  std::mutex lock_;
  TFreeSlot* free_ = nullptr;
  char* next_ = nullptr;  // the unused rest of the newest slab
  char* end_ = nullptr;
  std::vector<void*> slabs_;
};

// Storage for an item object of Size bytes: a slot of the pool of that size for sizes up to
// KDMaxPooledItemSize, else a heap block. Builds with the address sanitizer take every object
// from the heap, so that the sanitizer still watches each one.
constexpr std::size_t KDMaxPooledItemSize = 256;
void* AllocateItemStorage(std::size_t Size);
void FreeItemStorage(void* Block, std::size_t Size) noexcept;

}  // namespace kd
