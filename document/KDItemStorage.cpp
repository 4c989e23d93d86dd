// Slot pools for item objects (KDItemStorage.h).
#include "document/KDItemStorage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>

#include <sys/mman.h>
#include <unistd.h>

namespace kd {

namespace {

// Slab memory is filled front to back soon after it is taken: its pages are made present in one
// call instead of by a page fault each (the faults on item objects were about a fifth of a long
// Markdown import). Where the system cannot, they come by faults as before.
void Populate(char* Block, std::size_t Bytes) {
#ifdef MADV_POPULATE_WRITE
  static const auto kPage = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t from = (reinterpret_cast<uintptr_t>(Block) + kPage - 1) & ~(kPage - 1);
  const uintptr_t to = (reinterpret_cast<uintptr_t>(Block) + Bytes) & ~(kPage - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
  (void)Block;
  (void)Bytes;
#endif
}

}  // namespace

TKDSlotPool::TKDSlotPool(std::size_t Size) : size_((Size + 7) / 8 * 8) {}

TKDSlotPool::~TKDSlotPool() {
  for (void* slab : slabs_) ::operator delete(slab);
}

void* TKDSlotPool::Allocate() {
  const std::lock_guard<std::mutex> hold(lock_);
  if (TFreeSlot* slot = free_.load(std::memory_order_relaxed)) {
    free_.store(slot->Next, std::memory_order_relaxed);
    return slot;
  }
  void* slot = Carve(size_);
  return slot;
}

char* TKDSlotPool::Carve(std::size_t Bytes) {
  if (static_cast<std::size_t>(end_ - next_) < size_) {
    slabs_.reserve(slabs_.size() + 1);  // so that the push below cannot throw and leak the slab
    char* slab = static_cast<char*>(::operator new(kSlabBytes));
    Populate(slab, kSlabBytes);
    slabs_.push_back(slab);
    next_ = slab;
    end_ = slab + kSlabBytes / size_ * size_;
  }
  char* from = next_;
  next_ += std::min(Bytes, static_cast<std::size_t>(end_ - next_));
  return from;
}

void* TKDSlotPool::Allocate(TLocalRange& Local) {
  // Freed slots are used first, so that a document built after another was destroyed reuses
  // its memory.
  if (void* slot = Local.TryTake()) return slot;
  const std::lock_guard<std::mutex> hold(lock_);
  Local.pool_ = this;
  if (TFreeSlot* slot = free_.load(std::memory_order_relaxed)) {
    // Up to a batch of freed slots detached from the front of the list; the range's unused
    // fresh slots (if any) go back in their place, so that the thread keeps one batch.
    TFreeSlot* last = slot;
    for (std::size_t n = std::max<std::size_t>(1, kBatchBytes / size_); n > 1 && last->Next; --n)
      last = last->Next;
    TFreeSlot* rest = last->Next;
    last->Next = nullptr;
    for (; Local.next_ != Local.end_; Local.next_ += size_)
      rest = new (Local.next_) TFreeSlot{rest};
    free_.store(rest, std::memory_order_relaxed);
    Local.freed_ = slot->Next;
    return slot;
  }
  if (Local.next_ == Local.end_) {
    // The next batch of the newest slab (less where the slab ends).
    Local.next_ = Carve(std::max<std::size_t>(1, kBatchBytes / size_) * size_);
    Local.end_ = next_;
  }
  void* slot = Local.next_;
  Local.next_ += size_;
  return slot;
}

TKDSlotPool::TLocalRange::~TLocalRange() {
  if (pool_ == nullptr) return;
  TKDSlotChain rest;
  for (; next_ != end_; next_ += pool_->size_) rest.Push(next_);
  while (TFreeSlot* slot = freed_) {
    freed_ = slot->Next;
    rest.Push(slot);
  }
  pool_->FreeChain(rest);
}

void TKDSlotPool::Free(void* Slot) noexcept {
  if (Slot == nullptr) return;
  const std::lock_guard<std::mutex> hold(lock_);
  free_.store(new (Slot) TFreeSlot{free_.load(std::memory_order_relaxed)},
              std::memory_order_relaxed);
}

std::size_t TKDSlotPool::SlabBytes() {
  const std::lock_guard<std::mutex> hold(lock_);
  return slabs_.size() * kSlabBytes;
}

void TKDSlotPool::FreeChain(TKDSlotChain& Chain) noexcept {
  if (Chain.first_ == nullptr) return;
  const std::lock_guard<std::mutex> hold(lock_);
  Chain.last_->Next = free_.load(std::memory_order_relaxed);
  free_.store(Chain.first_, std::memory_order_relaxed);
  Chain.first_ = Chain.last_ = nullptr;
}

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

// The pools by size step, made on first use and kept for the whole process (items may be freed
// by static destructors).
std::array<TKDSlotPool*, KDMaxPooledItemSize / 8>& Pools() {
  static std::array<TKDSlotPool*, KDMaxPooledItemSize / 8> pools = [] {
    std::array<TKDSlotPool*, KDMaxPooledItemSize / 8> p{};
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = new TKDSlotPool((i + 1) * 8);
    return p;
  }();
  return pools;
}

TKDSlotPool& PoolFor(std::size_t Size) { return *Pools()[(Size + 7) / 8 - 1]; }

}  // namespace

std::size_t ItemStorageSlabBytes() {
  if (!kPooled) return 0;
  std::size_t n = 0;
  for (TKDSlotPool* pool : Pools()) n += pool->SlabBytes();
  return n;
}

void* AllocateItemStorage(std::size_t Size) {
  if (!kPooled || Size == 0 || Size > KDMaxPooledItemSize) return ::operator new(Size);
  // This thread's fresh slots, by size step.
  thread_local std::array<TKDSlotPool::TLocalRange, KDMaxPooledItemSize / 8> ranges;
  TKDSlotPool::TLocalRange& range = ranges[(Size + 7) / 8 - 1];
  if (void* slot = range.TryTake()) return slot;
  return PoolFor(Size).Allocate(range);
}

void FreeItemStorage(void* Block, std::size_t Size) noexcept {
  if (Block == nullptr) return;
  if (!kPooled || Size == 0 || Size > KDMaxPooledItemSize) return ::operator delete(Block);
  PoolFor(Size).Free(Block);
}

void FreeItemStorage(void* Block, std::size_t Size, TKDSlotChain& Chain) noexcept {
  if (Block == nullptr) return;
  if (!kPooled || Size == 0 || Size > KDMaxPooledItemSize) return ::operator delete(Block);
  Chain.Push(Block);
}

void FreeItemStorage(TKDSlotChain& Chain, std::size_t Size) noexcept {
  if (!kPooled || Size == 0 || Size > KDMaxPooledItemSize) return;  // nothing was chained
  PoolFor(Size).FreeChain(Chain);
}

}  // namespace kd
