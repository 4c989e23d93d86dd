#include "layout/KDJumpIndex.h"

#include <algorithm>
#include <numeric>

#include "layout/CKDFData.h"

namespace kd {

void TKDJumpIndex::Clear() {
  built_ = false;
  count_ = 0;
  minTopFrom_.clear();
  maxBottomTo_.clear();
  byJump_.clear();
  jumpOfBy_.clear();
}

void TKDJumpIndex::Build(const TKDJumpList& Areas) {
  const int32_t n = Areas.Count();
  const size_t un = static_cast<size_t>(n);
  minTopFrom_.resize(un);
  maxBottomTo_.resize(un);
  jumpOfBy_.resize(un);
  // One walk: the largest bottom so far, the Tops and jump numbers in list order (the smallest
  // Top from k on is taken from the Tops backwards after it).
  int64_t bottom = INT64_MIN;
  size_t k = 0;
  bool ordered = true;  // a layout gives the areas in jump order: list order is sorted order
  Areas.ForEach(0, n, [&](const TKDJumpInfo& a) {
    bottom = std::max(bottom, static_cast<int64_t>(a.Top) + a.Height);
    maxBottomTo_[k] = bottom;
    minTopFrom_[k] = a.Top;
    jumpOfBy_[k] = a.JumpIndex;
    if (k > 0 && jumpOfBy_[k - 1] > a.JumpIndex) ordered = false;
    ++k;
  });
  for (size_t j = un; j-- > 1;) minTopFrom_[j - 1] = std::min(minTopFrom_[j - 1], minTopFrom_[j]);
  byJump_.resize(un);
  std::iota(byJump_.begin(), byJump_.end(), 0);
  if (!ordered) {
    std::stable_sort(byJump_.begin(), byJump_.end(),
                     [this](int32_t a, int32_t b) { return jumpOfBy_[a] < jumpOfBy_[b]; });
    std::vector<int32_t> sorted(un);
    for (size_t j = 0; j < un; ++j) sorted[j] = jumpOfBy_[static_cast<size_t>(byJump_[j])];
    jumpOfBy_ = std::move(sorted);
  }
  count_ = n;
  built_ = true;
}

std::pair<int32_t, int32_t> TKDJumpIndex::RangeAt(int32_t Y, bool Closed) const {
  // first: the first area whose bottom, or an earlier one's, reaches Y.
  const auto lo = Closed ? std::lower_bound(maxBottomTo_.begin(), maxBottomTo_.end(), int64_t{Y})
                         : std::upper_bound(maxBottomTo_.begin(), maxBottomTo_.end(), int64_t{Y});
  // last: the first area from which on every Top lies below Y.
  const auto hi = std::upper_bound(minTopFrom_.begin(), minTopFrom_.end(), Y);
  const int32_t first = static_cast<int32_t>(lo - maxBottomTo_.begin());
  const int32_t last = static_cast<int32_t>(hi - minTopFrom_.begin());
  return {first, std::max(first, last)};
}

std::span<const int32_t> TKDJumpIndex::AreasOfJump(int32_t JumpIndex) const {
  const auto [lo, hi] = std::equal_range(jumpOfBy_.begin(), jumpOfBy_.end(), JumpIndex);
  const size_t first = static_cast<size_t>(lo - jumpOfBy_.begin());
  return std::span<const int32_t>(byJump_).subspan(first, static_cast<size_t>(hi - lo));
}

}  // namespace kd
