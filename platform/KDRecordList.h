// A list of records of one class held in place, in blocks, for lists of millions of entries:
// no heap object per record, appending never moves a record, and destroying frees a handful of
// blocks. A slot may instead hold an object of a class derived from T given to Add, Insert or
// Put; such objects are kept apart and owned by the list.
//
// Addresses: a record keeps its address while records are appended and the last one is deleted,
// as long as the list is not cleared. Inserting or deleting elsewhere moves the records after
// that place by one slot (the list stays in index order, as a vector would).
//
// Lists that are refilled again and again (a layout replaces the previous one) can pass their
// full-size blocks on through a TSpares instead of freeing and allocating them: a list that
// shares a TSpares gives its blocks to it when cleared and takes blocks from it as it grows.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/KDFreeLater.h"
#include "platform/KDTypes.h"

namespace kd {

// Whether the records in a block are destroyed one by one before the block is freed. A record
// class whose destructor does nothing (a virtual one included) specializes this as false, so
// that freeing a block of its records is one free, not a pass over all their memory. Blocks
// only ever hold objects of exactly T (derived objects are kept apart), so nothing is skipped
// but empty destructors.
template <typename T>
inline constexpr bool KDRecordNeedsDestruction = !std::is_trivially_destructible_v<T>;

template <typename T, int BlockShift = 10>
class TKDRecordList {
  static_assert(BlockShift >= 5 && BlockShift <= 20);

  // A block of records: raw storage with its records made in place.
  struct TBlockFree {
    int32_t Count = 0;
    void operator()(T* Records) const noexcept {
      if constexpr (KDRecordNeedsDestruction<T>) std::destroy_n(Records, Count);
      ::operator delete(Records, std::align_val_t(alignof(T)));
    }
  };
  using TBlock = std::unique_ptr<T[], TBlockFree>;
  static TBlock MakeBlock(int32_t n) {
    T* p = static_cast<T*>(
        ::operator new(sizeof(T) * static_cast<size_t>(n), std::align_val_t(alignof(T))));
    try {
      std::uninitialized_value_construct_n(p, n);
    } catch (...) {
      ::operator delete(p, std::align_val_t(alignof(T)));
      throw;
    }
    return TBlock(p, TBlockFree{n});
  }

 public:
  // Full-size blocks given up by cleared lists, for other lists to fill; those not taken are
  // freed with it. Safe for any thread.
  class TSpares {
   public:
    TSpares() = default;
    TSpares(const TSpares&) = delete;
    TSpares& operator=(const TSpares&) = delete;
    int32_t Count() const {
      const std::lock_guard<std::mutex> hold(lock_);
      return static_cast<int32_t>(blocks_.size());
    }

   private:
    friend class TKDRecordList;
    void Put(TBlock Block) {
      const std::lock_guard<std::mutex> hold(lock_);
      blocks_.push_back(std::move(Block));
    }
    TBlock Take() {
      const std::lock_guard<std::mutex> hold(lock_);
      if (blocks_.empty()) return nullptr;
      TBlock b = std::move(blocks_.back());
      blocks_.pop_back();
      return b;
    }
    mutable std::mutex lock_;
    std::vector<TBlock> blocks_;
  };

  TKDRecordList() = default;
  TKDRecordList(const TKDRecordList&) = delete;
  TKDRecordList& operator=(const TKDRecordList&) = delete;
  TKDRecordList(TKDRecordList&& Other) noexcept { *this = std::move(Other); }
  TKDRecordList& operator=(TKDRecordList&& Other) noexcept {
    if (this == &Other) return *this;
    segs_ = std::move(Other.segs_);
    own_ = std::move(Other.own_);
    count_ = std::exchange(Other.count_, 0);
    spares_ = std::exchange(Other.spares_, nullptr);
    Other.segs_.clear();
    Other.own_.clear();
    return *this;
  }
  virtual ~TKDRecordList() = default;

  // While Spares is set (nullptr ends it), Clear gives the list's full-size blocks to Spares
  // and growing takes blocks from it before allocating. Spares outlives its use here.
  void ShareBlocks(TSpares* Spares) { spares_ = Spares; }
  TSpares* SharedBlocks() const { return spares_; }

  int32_t Count() const { return count_; }
  // Indexing outside 0..Count-1 raises EListError.
  T* operator[](int32_t i) const { return At(Check(i)); }
  T* Items(int32_t i) const { return At(Check(i)); }

  // Appends a record of T's default value; a reference to it.
  T& AddNew() {
    T& r = Grow();
    r = T();
    return r;
  }
  // Appends a copy of Record; a reference to it.
  T& AddCopy(const T& Record) {
    T& r = Grow();
    r = Record;
    return r;
  }
  // Appends obj: a T is copied into the list (obj is freed), an object of a derived class is
  // kept as it is. The index.
  int32_t Add(std::unique_ptr<T> obj) {
    T& r = Grow();
    PutObject(count_ - 1, r, std::move(obj));
    return count_ - 1;
  }
  void Insert(int32_t i, std::unique_ptr<T> obj) {
    if (i < 0 || i > count_) RaiseListIndexError(i);
    if (i == count_) {
      Add(std::move(obj));
      return;
    }
    Grow();
    for (int32_t k = count_ - 1; k > i; --k) *Slot(k) = *Slot(k - 1);
    for (auto& o : own_)
      if (o.first >= i) ++o.first;
    PutObject(i, *Slot(i), std::move(obj));
  }
  // Replaces the entry at i.
  void Put(int32_t i, std::unique_ptr<T> obj) {
    Check(i);
    DropOwn(i);
    PutObject(i, *Slot(i), std::move(obj));
  }
  // Removes the entry at i; the entries after it move up.
  void Delete(int32_t i) {
    Check(i);
    DropOwn(i);
    for (int32_t k = i; k + 1 < count_; ++k) *Slot(k) = *Slot(k + 1);
    for (auto& o : own_)
      if (o.first > i) --o.first;
    Shrink();
  }
  void Clear() {
    if (spares_ != nullptr)
      for (TSegment& seg : segs_)
        for (size_t b = kGrowing; b < seg.Blocks.size(); ++b)
          spares_->Put(std::move(seg.Blocks[b]));
    segs_.clear();
    own_.clear();
    count_ = 0;
  }
  // Clear, but a long list's blocks (those not given to shared spares) are freed on the freeing
  // thread (platform/KDFreeLater.h): dropping millions of records returns at once. Only for
  // records whose destructors touch nothing but their own memory; objects of derived classes
  // are freed here.
  void ClearLater() {
    if (spares_ == nullptr && count_ >= kLaterRecords) {
      FreeLater(
          [segs = std::make_shared<std::vector<TSegment>>(std::move(segs_))] { segs->clear(); });
      segs_.clear();
    }
    Clear();
  }
  // Calls f(T&) for the entries First .. Last - 1 in index order, a block at a time instead of
  // looking each index up.
  template <typename F>
  void ForEach(int32_t First, int32_t Last, F&& f) const {
    First = std::max(First, 0);
    Last = std::min(Last, count_);
    if (First >= Last) return;
    if (!own_.empty()) {
      for (int32_t i = First; i < Last; ++i) f(*At(i));
      return;
    }
    auto seg = std::upper_bound(segs_.begin(), segs_.end(), First,
                                [](int32_t v, const TSegment& g) { return v < g.Start; }) -
               1;
    for (int32_t i = First; i < Last; ++seg) {
      const int32_t segEnd = std::min(Last, seg->Start + seg->Count);
      while (i < segEnd) {
        const int32_t l = i - seg->Start, b = BlockOf(l), start = BlockStart(b);
        const int32_t n = std::min(segEnd - i, start + BlockSize(b) - l);
        T* p = &seg->Blocks[static_cast<size_t>(b)][static_cast<size_t>(l - start)];
        for (T* const e = p + n; p != e; ++p) f(*p);
        i += n;
      }
    }
  }
  // Record slots in the list's blocks, used or not (for memory accounting).
  int64_t BlockRecords() const {
    int64_t n = 0;
    for (const TSegment& seg : segs_)
      for (size_t b = 0; b < seg.Blocks.size(); ++b) n += BlockSize(static_cast<int32_t>(b));
    return n;
  }
  // Room for n records without another block list growth (blocks are made as needed).
  void Reserve(int32_t n) {
    if (segs_.empty()) segs_.emplace_back();
    segs_.back().Blocks.reserve(BlocksFor(std::max(n - segs_.back().Start, 0)));
  }
  // Appends the entries of Other, taking over its blocks instead of copying records; Other is
  // left empty. Appending to the list afterwards fills Other's last block on.
  void Append(TKDRecordList&& Other) {
    if (Other.count_ == 0) return;
    for (auto& o : Other.own_) own_.emplace_back(o.first + count_, std::move(o.second));
    if (count_ == 0) segs_.clear();
    for (TSegment& s : Other.segs_) {
      if (s.Count == 0) continue;
      s.Start += count_;
      segs_.push_back(std::move(s));
    }
    count_ += Other.count_;
    Other.Clear();
  }
  class iterator {
   public:
    iterator(const TKDRecordList* l, int32_t i) : l_(l), i_(i) {}
    T* operator*() const { return l_->At(i_); }
    iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator==(const iterator& o) const { return i_ == o.i_; }
    bool operator!=(const iterator& o) const { return i_ != o.i_; }

   private:
    const TKDRecordList* l_;
    int32_t i_;
  };
  iterator begin() const { return iterator(this, 0); }
  iterator end() const { return iterator(this, count_); }

 private:
  // Blocks grow from 16 records to 1 << BlockShift, then stay at that size: small lists stay
  // small and the block of an index is found by arithmetic. Block b of a segment holds the
  // local indexes [BlockStart(b), BlockStart(b + 1)).
  static constexpr int32_t kFirst = 16, kMax = 1 << BlockShift;
  static constexpr int32_t kGrowing = BlockShift - 3;  // blocks 0 .. kGrowing - 1 double
  static constexpr int32_t kLaterRecords = 64 * kMax;  // ClearLater hands over longer lists
  static int32_t BlockOf(int32_t l) {
    if (l < kFirst) return 0;
    if (l < kMax) return std::bit_width(static_cast<uint32_t>(l)) - 4;
    return kGrowing + (l - kMax) / kMax;
  }
  static int32_t BlockStart(int32_t b) {
    if (b == 0) return 0;
    if (b < kGrowing) return kFirst << (b - 1);
    return kMax + (b - kGrowing) * kMax;
  }
  static int32_t BlockSize(int32_t b) {
    return b == 0 ? kFirst : BlockStart(b + 1) - BlockStart(b);
  }
  static size_t BlocksFor(int32_t n) {
    return n <= 0 ? 0 : static_cast<size_t>(BlockOf(n - 1) + 1);
  }

  // Records [Start, Start + Count) of the list in blocks of their own local numbering; the
  // segments after the first come from Append.
  struct TSegment {
    int32_t Start = 0, Count = 0;
    std::vector<TBlock> Blocks;
  };

  int32_t Check(int32_t i) const {
    if (i < 0 || i >= count_) RaiseListIndexError(i);
    return i;
  }
  const TSegment& SegmentOf(int32_t i) const {
    if (segs_.size() == 1) return segs_.front();
    const auto it = std::upper_bound(segs_.begin(), segs_.end(), i,
                                     [](int32_t v, const TSegment& s) { return v < s.Start; });
    return *(it - 1);
  }
  T* Slot(int32_t i) const {
    const TSegment& s = SegmentOf(i);
    const int32_t l = i - s.Start, b = BlockOf(l);
    return &s.Blocks[static_cast<size_t>(b)][static_cast<size_t>(l - BlockStart(b))];
  }
  T* At(int32_t i) const {
    if (!own_.empty())
      for (const auto& o : own_)
        if (o.first == i) return o.second.get();
    return Slot(i);
  }
  // A new last slot (its record as the last use left it).
  // Inline for the common case of room in the last block; the first slot of a new block is
  // made out of line.
  T& Grow() {
    if (!segs_.empty()) {
      TSegment& s = segs_.back();
      const int32_t l = s.Count, b = BlockOf(l);
      if (static_cast<size_t>(b) < s.Blocks.size()) {
        ++s.Count;
        ++count_;
        return s.Blocks[static_cast<size_t>(b)][static_cast<size_t>(l - BlockStart(b))];
      }
    }
    return GrowBlock();
  }
  [[gnu::noinline]] T& GrowBlock() {
    if (segs_.empty()) segs_.emplace_back();
    TSegment& s = segs_.back();
    const int32_t l = s.Count, b = BlockOf(l);
    if (static_cast<size_t>(b) == s.Blocks.size()) {
      TBlock block = b >= kGrowing && spares_ != nullptr ? spares_->Take() : nullptr;
      if (block == nullptr) block = MakeBlock(BlockSize(b));
      s.Blocks.push_back(std::move(block));
    }
    ++s.Count;
    ++count_;
    return s.Blocks[static_cast<size_t>(b)][static_cast<size_t>(l - BlockStart(b))];
  }
  void Shrink() {
    TSegment& s = segs_.back();
    --s.Count;
    --count_;
    if (s.Count == 0 && segs_.size() > 1) segs_.pop_back();
  }
  void PutObject(int32_t i, T& slot, std::unique_ptr<T> obj) {
    if (obj == nullptr) {
      slot = T();
    } else if (typeid(*obj) == typeid(T)) {
      slot = *obj;
    } else {
      slot = T();
      own_.emplace_back(i, std::move(obj));
    }
  }
  void DropOwn(int32_t i) {
    std::erase_if(own_, [i](const auto& o) { return o.first == i; });
  }

  std::vector<TSegment> segs_;
  int32_t count_ = 0;
  // Entries holding objects of derived classes: (index, object).
  std::vector<std::pair<int32_t, std::unique_ptr<T>>> own_;
  TSpares* spares_ = nullptr;  // not owned
};

}  // namespace kd
