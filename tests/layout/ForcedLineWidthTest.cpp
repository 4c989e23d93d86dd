// The minimal document width of a forced line whose item has its own paragraph style: the line
// is laid out with that style's indents and wrapping, so the width counts them too and the line
// can be scrolled into view.
#include "tests/layout/FormatFixture.h"

namespace kd {
namespace {

TEST_F(FormatFixture, AForcedLineOfItsOwnNoWrapStyleFitsTheScrollableWidth) {
  data.View.ClientWidth = 110;  // text width 100
  Para(1).LeftIndent = 200;
  Para(1).Options.Include(kdpaoNoWrap);
  Text("first", 0, 0);
  Text("forced line", 0, 1);
  data.ItemAt(1)->SetNewLine(true);
  Format();
  ASSERT_EQ(Count(), 2) << Dump();
  const TKDDrawLineInfo& forced = D(1);
  EXPECT_EQ(forced.Left, 205) << Dump();
  EXPECT_LE(forced.Left + forced.Width, 5 + data.DocumentWidth + 5) << Dump();
  EXPECT_EQ(data.DocumentWidth, 200 + 66);  // the indent and "forced line"
}

}  // namespace
}  // namespace kd
