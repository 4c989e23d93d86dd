// An empty text joined to a run that begins a line and reaches past its right edge (a line takes
// at least one character) has no room left on that line: it begins the next one, inside the
// document width, as a text of characters would.
#include "tests/layout/FormatFixture.h"

namespace kd {
namespace {

TEST_F(FormatFixture, AnEmptyTextAfterAnOverwideLineStartBeginsTheNextLine) {
  style.TextStyles->Items(0)->Size = 40;  // 26 pixels a character; the text width is 20
  data.View.ClientWidth = 12;
  Text("a");
  Joined("");
  Format();
  ASSERT_EQ(Count(), 2) << Dump();
  const int64_t area = int64_t{5} + data.DocumentWidth + 5;
  EXPECT_GE(D(0).Left + D(0).Width, area) << Dump();  // the character reaches past the edge
  EXPECT_TRUE(D(1).BeginsLine) << Dump();
  EXPECT_EQ(D(1).Left, 5) << Dump();
  EXPECT_LE(D(1).Left + D(1).Width, area) << Dump();
  EXPECT_GE(D(1).Top, D(0).Top + D(0).Height) << Dump();
}

}  // namespace
}  // namespace kd
