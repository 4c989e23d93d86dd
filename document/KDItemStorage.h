// Storage of item objects. A document holds an object per text run, and a heap block each costs
// a block header and rounding to 16 bytes; item objects come instead from slabs of equal-sized
// slots, one free list per size in steps of 8 bytes, so a text item takes its 80 bytes and no
// more. Freed slots are kept for the next items of that size; slabs are never returned. A thread
// takes slots a batch at a time (freed ones first, else fresh ones), so adding a document's items
// takes the lock once per batch instead of once per item.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <new>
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

 private:
  struct TFreeSlot {
    TFreeSlot* Next;
  };

 public:
  // Frees the slots of Chain under one hold of the lock; Chain is left empty.
  void FreeChain(class TKDSlotChain& Chain) noexcept;
  std::size_t SlotSize() const { return size_; }
  // Bytes of the slabs taken so far (for memory accounting).
  std::size_t SlabBytes();

  // Slots of one pool kept by one thread, one batch (up to kBatchBytes) at a time: either freed
  // slots detached from the pool's list or a stretch of fresh slab. Allocate(Local) hands them
  // out without the lock and takes the next batch under it when they run out, freed slots
  // first; fresh slots are handed out only while no freed slot waits. A range serves one pool.
  // Slots still unused go back to the pool (as freed slots) when the range is destroyed; the
  // pool outlives its ranges.
  class TLocalRange {
   public:
    TLocalRange() = default;
    TLocalRange(const TLocalRange&) = delete;
    TLocalRange& operator=(const TLocalRange&) = delete;
    ~TLocalRange();
    // A slot of the range, or nullptr when it has none left, has not served a pool yet or has
    // only fresh slots while freed ones wait (Allocate(Local) takes those first).
    void* TryTake() {
      if (TFreeSlot* slot = freed_) {
        freed_ = slot->Next;
        return slot;
      }
      if (next_ == end_ || pool_->free_.load(std::memory_order_relaxed) != nullptr) return nullptr;
      void* slot = next_;
      next_ += pool_->size_;
      return slot;
    }

   private:
    friend class TKDSlotPool;
    TKDSlotPool* pool_ = nullptr;
    TFreeSlot* freed_ = nullptr;  // detached freed slots (then next_ == end_)
    char* next_ = nullptr;
    char* end_ = nullptr;
  };
  void* Allocate(TLocalRange& Local);

  static constexpr std::size_t kSlabBytes = 64 * 1024;
  static constexpr std::size_t kBatchBytes = 4 * 1024;

 private:
  friend class TKDSlotChain;
  // The next Bytes (a multiple of the slot size) of the newest slab, less where it ends; a new
  // slab when not one slot is left. Under lock_.
  char* Carve(std::size_t Bytes);
  const std::size_t size_;
  std::mutex lock_;
  // Changed under lock_; read without it only as a hint that freed slots wait.
  std::atomic<TFreeSlot*> free_{nullptr};
  char* next_ = nullptr;  // the unused rest of the newest slab
  char* end_ = nullptr;
  std::vector<void*> slabs_;
};

// Slots gathered to be given back together (a document dropping its items): each is linked as
// it comes, while its memory is still in the cache, and the whole chain joins the pool's free
// slots at once.
class TKDSlotChain {
 public:
  void Push(void* Slot) noexcept {
    auto* s = new (Slot) TKDSlotPool::TFreeSlot{first_};
    if (first_ == nullptr) last_ = s;
    first_ = s;
  }
  bool Empty() const { return first_ == nullptr; }

 private:
  friend class TKDSlotPool;
  TKDSlotPool::TFreeSlot *first_ = nullptr, *last_ = nullptr;
};

// Storage for an item object of Size bytes: a slot of the pool of that size for sizes up to
// KDMaxPooledItemSize, else a heap block. Builds with the address sanitizer take every object
// from the heap, so that the sanitizer still watches each one.
constexpr std::size_t KDMaxPooledItemSize = 256;
void* AllocateItemStorage(std::size_t Size);
void FreeItemStorage(void* Block, std::size_t Size) noexcept;
// Bytes of all pools' slabs (0 in builds that take every object from the heap).
std::size_t ItemStorageSlabBytes();
// Frees the storage of an object of Size bytes into Chain, to be given back with
// FreeItemStorage(Chain, Size) (every block of a chain of one Size).
void FreeItemStorage(void* Block, std::size_t Size, TKDSlotChain& Chain) noexcept;
void FreeItemStorage(TKDSlotChain& Chain, std::size_t Size) noexcept;

}  // namespace kd
