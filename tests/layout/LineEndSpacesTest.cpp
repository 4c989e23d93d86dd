// Spaces at wrapped line ends: a space dropped at a break leaves no empty drawing item behind,
// and a wrapped line never starts with a single space, also between the word runs of a
// justified paragraph.
#include "tests/layout/FormatFixture.h"

namespace kd {
namespace {

struct LineEndSpaces : FormatFixture {
  // A client width giving a text width of n characters (6 pixels each) between the margins.
  void TextChars(int32_t n) { data.View.ClientWidth = 10 + 6 * n; }
  // Every text drawing item shows at least one character of its non-empty text.
  void ExpectNoEmptyRuns() {
    for (int32_t i = 0; i < Count(); ++i)
      EXPECT_GT(D(i).Length, 0) << "drawing item " << i << " of " << Dump();
  }
};

TEST_F(LineEndSpaces, AJoinedItemsLeadingSpaceAtALineEndLeavesNoEmptyItem) {
  TextChars(5);
  Text("aaaa");
  Joined(" bbbb");
  Format();
  EXPECT_EQ(Lines(), "aaaa|bbbb");
  EXPECT_EQ(Dump(), "|5,5 24x13 0:1+4 |5,18 24x13 1:2+4");
  ExpectNoEmptyRuns();
  EXPECT_EQ(data.ItemAt(1)->FirstDrawItemNo, 1);
}

TEST_F(LineEndSpaces, AJoinedJumpKeepsItsAreaOnTheNextLine) {
  TextChars(5);
  Text("aaaa");
  Joined(" bbbb", 4);  // "Jump 1"
  Format();
  EXPECT_EQ(Lines(), "aaaa|bbbb");
  ASSERT_EQ(data.JumpList.Count(), 1);
  EXPECT_EQ(data.JumpList[0]->DrawItemIndex, 1);
  EXPECT_EQ(data.JumpList[0]->Width, 24);
}

TEST_F(LineEndSpaces, AWrappedJustifiedLineDoesNotStartWithASpace) {
  Para(0).Alignment = kdaJustify;
  TextChars(3);
  Text("aa  bb");
  Format();
  // Runs "aa", " ", " bb": the lone space ends line 1 and goes; the next run's space goes too.
  EXPECT_EQ(Lines(), "aa|bb");
  ExpectNoEmptyRuns();
}

}  // namespace
}  // namespace kd
