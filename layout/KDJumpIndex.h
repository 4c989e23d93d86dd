// Lookup of hypertext areas by position and by jump number without walking the whole area list,
// for the pointer handlers that run on every move.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "layout/DLines.h"

namespace kd {

struct TKDJumpInfo;  // layout/CKDFData.h

class TKDJumpIndex {
 public:
  // Indexes the areas as they stand; positions changed later need another Build.
  void Build(const TKDJumpList& Areas);
  void Clear();
  // Whether the index was built for a list of this many areas.
  bool Covers(const TKDJumpList& Areas) const { return built_ && count_ == Areas.Count(); }
  // [first, last) of the area list: outside it no area holds document y (Closed: the bottom
  // edge counts). Inside it the caller tests each area in list order, so the first area that
  // holds a point is the one a walk of the whole list finds.
  std::pair<int32_t, int32_t> RangeAt(int32_t Y, bool Closed) const;
  // Indexes of the areas of one jump, in list order.
  std::span<const int32_t> AreasOfJump(int32_t JumpIndex) const;

 private:
  bool built_ = false;
  int32_t count_ = 0;
  // The areas' Tops and bottoms are not ordered (the areas of one line differ, items add areas
  // of their own), but the smallest Top from k on and the largest bottom up to k are: each
  // bounds the list by bisection.
  std::vector<int32_t> minTopFrom_;
  std::vector<int64_t> maxBottomTo_;
  std::vector<int32_t> byJump_;    // area indexes ordered by JumpIndex, then list order
  std::vector<int32_t> jumpOfBy_;  // JumpIndex of each entry of byJump_
};

}  // namespace kd
