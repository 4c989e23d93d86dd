// Boxes of ranges of drawing items from boxes kept per block.
#include "layout/KDDrawItemExtents.h"

#include <algorithm>

namespace kd {

namespace {

// Adds drawing items [from, to) to e (the same sums a walk over them makes).
void Widen(TKDDrawItemExtents::TExtent& e, const TKDDrawLines& items, int32_t from, int32_t to) {
  for (int32_t k = from; k < to; ++k) {
    const TKDDrawLineInfo& di = *items[k];
    e.Right = std::max(e.Right, di.Left + di.Width);
    e.Top = std::min(e.Top, di.Top - di.SpaceAbove);
    e.Bottom = std::max(e.Bottom, di.Top + di.Height + di.SpaceBelow);
  }
}

}  // namespace

void TKDDrawItemExtents::Clear() {
  count_ = -1;
  blocks_.clear();
  ready_.clear();
}

TKDDrawItemExtents::TExtent TKDDrawItemExtents::Of(const TKDDrawLines& items, int32_t first,
                                                   int32_t end) {
  const TKDDrawLineInfo& head = *items[first];
  TExtent e{head.Top - head.SpaceAbove, head.Top + head.Height + head.SpaceBelow,
            head.Left + head.Width};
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
      const TKDDrawLineInfo& di = *items[b * kBlock];
      block = {di.Top - di.SpaceAbove, di.Top + di.Height + di.SpaceBelow, di.Left + di.Width};
      Widen(block, items, b * kBlock + 1, (b + 1) * kBlock);
      ready_[static_cast<size_t>(b)] = 1;
    }
    e.Top = std::min(e.Top, block.Top);
    e.Bottom = std::max(e.Bottom, block.Bottom);
    e.Right = std::max(e.Right, block.Right);
  }
  Widen(e, items, endBlock * kBlock, end);
  return e;
}

}  // namespace kd
