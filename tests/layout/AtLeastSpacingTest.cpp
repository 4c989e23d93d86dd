// An at-least line height with a box aligned to the line: the box's overhang below the line's
// band makes the line higher, so the box stays inside its line and the document.
#include "tests/layout/FormatFixture.h"

namespace kd {
namespace {

struct AtLeastSpacing : FormatFixture {
  void SetUp() override {
    FormatFixture::SetUp();
    Para(0).LineSpacingType = kdlsLineHeightAtLeast;
    Para(0).LineSpacing = 20;  // band: 16 above the baseline, 4 below
  }
};

TEST_F(AtLeastSpacing, ALineTopBoxHangingBelowTheBandMakesTheLineHigher) {
  Text("ab");
  Box(22, 22, kdvaLineTop, true);  // a 20 x 20 picture with a spacing of 1
  Text("next");
  Format();
  const TKDDrawLineInfo& box = D(1);
  EXPECT_EQ(box.Top, 5);
  EXPECT_EQ(box.Top + box.Height, 27);
  // The next line starts below the box, and the document holds both.
  EXPECT_GE(D(2).Top - D(2).SpaceAbove, 27) << Dump();
  EXPECT_GE(data.DocumentHeight, D(2).Top + D(2).Height + 5) << Dump();
}

TEST_F(AtLeastSpacing, ABoxInsideTheBandLeavesTheLineAsItWas) {
  Text("ab");
  Box(10, 10, kdvaLineTop, true);
  Text("next");
  Format();
  // Two lines of exactly 20 pixels between the margins of 5.
  EXPECT_EQ(data.DocumentHeight, 50) << Dump();
}

}  // namespace
}  // namespace kd
