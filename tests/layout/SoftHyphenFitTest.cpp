// A line broken at a soft hyphen shows the dash at its end: the part before the break and the
// dash fit the line together, or the line breaks earlier (fixed-metrics canvas, 6 pixels a
// character, the soft hyphen and the dash included).
#include "tests/layout/FormatFixture.h"

namespace kd {
namespace {

using SoftHyphenFitTest = FormatFixture;

TEST_F(SoftHyphenFitTest, DashMustFitTheLine) {
  // "ab extra" and the soft hyphen fill the 54 pixels; with the dash they would not.
  data.View.ClientWidth = 10 + 6 * 9;
  Text("ab extra\u00ADordinary");
  Format();
  EXPECT_EQ(Lines(), "ab|extra\u00AD|ordinary");
  for (int32_t d = 0; d < Count(); ++d) EXPECT_LE(D(d).Left + D(d).Width, 5 + 54) << Dump();
  // A character wider, and the dash fits after "ab extra".
  data.View.ClientWidth = 10 + 6 * 10;
  Format();
  EXPECT_EQ(Lines(), "ab extra\u00AD|ordinary");
}

// A soft hyphen before a space: the line breaks at the space, the word is whole and shows no
// dash.
TEST_F(SoftHyphenFitTest, NoDashWhenTheLineBreaksAtASpaceAfterIt) {
  data.View.ClientWidth = 10 + 6 * 6;
  Text("xx ab\u00AD cd");
  Format();
  EXPECT_EQ(Lines(), "xx ab\u00AD|cd");
  EXPECT_EQ(D(0).Width, 6 * 6) << Dump();
}

}  // namespace
}  // namespace kd
