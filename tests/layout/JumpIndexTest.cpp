// The index of hypertext areas answers what a walk of the whole list answers: the first area in
// list order that holds a point (half-open and closed boxes), and the areas of one jump.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "layout/CKDFData.h"
#include "layout/KDJumpIndex.h"

namespace kd {
namespace {

int32_t FirstHolding(const TKDJumpList& areas, int32_t x, int32_t y, bool closed) {
  for (int32_t k = 0; k < areas.Count(); ++k) {
    const TKDJumpInfo& a = *areas[k];
    const bool inY =
        closed ? (y >= a.Top && y <= a.Top + a.Height) : (y >= a.Top && y < a.Top + a.Height);
    const bool inX =
        closed ? (x >= a.Left && x <= a.Left + a.Width) : (x >= a.Left && x < a.Left + a.Width);
    if (inX && inY) return k;
  }
  return -1;
}

int32_t FirstHoldingIndexed(const TKDJumpList& areas, const TKDJumpIndex& index, int32_t x,
                            int32_t y, bool closed) {
  const auto [first, last] = index.RangeAt(y, closed);
  for (int32_t k = first; k < last; ++k) {
    const TKDJumpInfo& a = *areas[k];
    const bool inY = closed ? y <= a.Top + a.Height : y < a.Top + a.Height;
    const bool inX =
        closed ? (x >= a.Left && x <= a.Left + a.Width) : (x >= a.Left && x < a.Left + a.Width);
    if (inX && y >= a.Top && inY) return k;
  }
  return -1;
}

// Lines of areas going down the document as formatting makes them, with a share of areas out of
// order (taller runs on a line, areas that items add), overlaps and empty ones.
TEST(JumpIndex, FindsWhatAWalkOfTheListFinds) {
  std::mt19937 rng(17);
  for (int round = 0; round < 200; ++round) {
    TKDJumpList areas;
    const int32_t n = static_cast<int32_t>(rng() % 60);
    int32_t lineTop = 5;
    for (int32_t k = 0; k < n; ++k) {
      auto a = std::make_unique<TKDJumpInfo>();
      if (rng() % 3 == 0) lineTop += static_cast<int32_t>(rng() % 30);
      a->Top = rng() % 8 == 0 ? static_cast<int32_t>(rng() % 400) : lineTop - int32_t(rng() % 4);
      a->Left = static_cast<int32_t>(rng() % 200);
      a->Width = static_cast<int32_t>(rng() % 60);
      a->Height = static_cast<int32_t>(rng() % 25);
      a->JumpIndex = static_cast<int32_t>(rng() % 10);
      areas.Add(std::move(a));
    }
    TKDJumpIndex index;
    index.Build(areas);
    ASSERT_TRUE(index.Covers(areas));
    for (int probe = 0; probe < 300; ++probe) {
      const int32_t x = static_cast<int32_t>(rng() % 260) - 10;
      const int32_t y = static_cast<int32_t>(rng() % 460) - 10;
      for (const bool closed : {false, true})
        ASSERT_EQ(FirstHoldingIndexed(areas, index, x, y, closed),
                  FirstHolding(areas, x, y, closed))
            << "round " << round << " point " << x << "," << y << " closed " << closed;
    }
    for (int32_t jump = -1; jump <= 10; ++jump) {
      std::vector<int32_t> expected;
      for (int32_t k = 0; k < n; ++k)
        if (areas[k]->JumpIndex == jump) expected.push_back(k);
      const auto got = index.AreasOfJump(jump);
      EXPECT_EQ(std::vector<int32_t>(got.begin(), got.end()), expected) << "jump " << jump;
    }
  }
}

// A format indexes the areas it made; clearing drops the index with them.
TEST(JumpIndex, FollowsTheFormattedAreas) {
  TCustomKDFormattedData data;
  auto a = std::make_unique<TKDJumpInfo>();
  a->Top = 10;
  a->Height = 5;
  a->Width = 5;
  data.JumpList.Add(std::move(a));
  EXPECT_TRUE(data.JumpAreaIndex().Covers(data.JumpList));
  EXPECT_EQ(data.JumpAreaIndex().RangeAt(12, false), std::make_pair(0, 1));
  data.ClearDrawLines();
  EXPECT_EQ(data.JumpAreaIndex().RangeAt(12, false), std::make_pair(0, 0));
}

}  // namespace
}  // namespace kd
