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
  int64_t bottom = INT64_MIN;
  for (int32_t k = 0; k < n; ++k) {
    const TKDJumpInfo& a = *Areas[k];
    bottom = std::max(bottom, static_cast<int64_t>(a.Top) + a.Height);
    maxBottomTo_[static_cast<size_t>(k)] = bottom;
  }
  int32_t top = INT32_MAX;
  for (int32_t k = n - 1; k >= 0; --k) {
    top = std::min(top, Areas[k]->Top);
    minTopFrom_[static_cast<size_t>(k)] = top;
  }
  byJump_.resize(un);
  std::iota(byJump_.begin(), byJump_.end(), 0);
  // A layout gives the areas in jump order already; then list order is the sorted order.
  bool ordered = true;
  for (int32_t k = 1; k < n && ordered; ++k)
    ordered = Areas[k - 1]->JumpIndex <= Areas[k]->JumpIndex;
  if (!ordered)
    std::stable_sort(byJump_.begin(), byJump_.end(), [&Areas](int32_t a, int32_t b) {
      return Areas[a]->JumpIndex < Areas[b]->JumpIndex;
    });
  jumpOfBy_.resize(un);
  for (size_t k = 0; k < un; ++k) jumpOfBy_[k] = Areas[byJump_[k]]->JumpIndex;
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
