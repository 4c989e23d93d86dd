// The box around a range of drawing items without walking all of them: for blocks of drawing
// items, the smallest top (less the space above), the largest bottom (with the space below) and
// the largest right edge, each block gathered when a range first covers it whole. A paragraph
// of millions of lines then paints its background band at the cost of a few blocks. The box
// also holds the smallest left edge, the largest and the smallest bottom without the space
// below (the hit box of a drawing item) and whether a drawing item in it begins a line, so that
// painting and hit testing step over whole blocks of one long line that lie beside the view or the
// point.
#pragma once

#include <cstdint>
#include <vector>

#include "layout/DLines.h"

namespace kd {

class TKDDrawItemExtents {
 public:
  static constexpr int32_t kBlock = 256;
  struct TExtent {
    int32_t Top, Bottom, Right;
    int32_t Left, HitBottom;  // HitBottom: the largest Top + Height
    int32_t MinHitBottom;     // the smallest Top + Height
    bool BeginsLine;
  };
  // Forgets every block (the drawing items were made anew).
  void Clear();
  // The box of drawing items [first, end) of items (first < end), as a walk over them finds
  // it. Blocks are kept while the list keeps its length; whoever changes the boxes of drawing
  // items in place afterwards calls Clear.
  TExtent Of(const TKDDrawLines& items, int32_t first, int32_t end);

 private:
  int32_t count_ = -1;
  std::vector<TExtent> blocks_;
  std::vector<uint8_t> ready_;
};

}  // namespace kd
