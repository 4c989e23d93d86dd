// Boxes of ranges of drawing items from boxes kept per block.
#include "layout/KDDrawItemExtents.h"

#include <algorithm>

namespace kd {

namespace {

// The box of one drawing item. Its position and size may lie anywhere in 32 bits (measures set
// by code): the edges saturate.
TKDDrawItemExtents::TExtent BoxOf(const TKDDrawLineInfo& di) {
  return {SatSub(di.Top, di.SpaceAbove),
          Sat32(int64_t{di.Top} + di.Height + di.SpaceBelow),
          SatAdd(di.Left, di.Width),
          di.Left,
          SatAdd(di.Top, di.Height),
          SatAdd(di.Top, di.Height),
          di.BeginsLine};
}

void Merge(TKDDrawItemExtents::TExtent& e, const TKDDrawItemExtents::TExtent& box) {
  e.Right = std::max(e.Right, box.Right);
  e.Top = std::min(e.Top, box.Top);
  e.Bottom = std::max(e.Bottom, box.Bottom);
  e.Left = std::min(e.Left, box.Left);
  e.HitBottom = std::max(e.HitBottom, box.HitBottom);
  e.MinHitBottom = std::min(e.MinHitBottom, box.MinHitBottom);
  e.BeginsLine = e.BeginsLine || box.BeginsLine;
}

// Adds drawing items [from, to) to e (the same sums a walk over them makes).
void Widen(TKDDrawItemExtents::TExtent& e, const TKDDrawLines& items, int32_t from, int32_t to) {
  for (int32_t k = from; k < to; ++k) Merge(e, BoxOf(*items[k]));
}

}  // namespace

void TKDDrawItemExtents::Clear() {
  count_ = -1;
  blocks_.clear();
  ready_.clear();
}

TKDDrawItemExtents::TExtent TKDDrawItemExtents::Of(const TKDDrawLines& items, int32_t first,
                                                   int32_t end) {
  TExtent e = BoxOf(*items[first]);
  const int32_t firstBlock = (first + kBlock - 1) / kBlock, endBlock = end / kBlock;
  if (firstBlock >= endBlock) {  // no whole block inside
    Widen(e, items, first, end);
    return e;
  }
  if (count_ != items.Count()) {
    count_ = items.Count();
    blocks_.assign(static_cast<size_t>(count_ / kBlock), TExtent{});
    ready_.assign(blocks_.size(), 0);
  }
  Widen(e, items, first, firstBlock * kBlock);
  for (int32_t b = firstBlock; b < endBlock; ++b) {
    TExtent& block = blocks_[static_cast<size_t>(b)];
    if (!ready_[static_cast<size_t>(b)]) {
      block = BoxOf(*items[b * kBlock]);
      Widen(block, items, b * kBlock + 1, (b + 1) * kBlock);
      ready_[static_cast<size_t>(b)] = 1;
    }
    Merge(e, block);
  }
  Widen(e, items, endBlock * kBlock, end);
  return e;
}

}  // namespace kd
