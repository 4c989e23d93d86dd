// Finishing lines on the fixed-metrics canvas (13-pixel lines, ascent 10, descent 3): paragraph
// alignment, the four kinds of line spacing, boxes by vertical alignment, full-line items.
#include "tests/layout/FormatFixture.h"

#include "document/KDItemBreak.h"

namespace kd {
namespace {

using FormatLineTest = FormatFixture;

struct TAlignCase {
  const char* Name;
  TKDAlignment Alignment;
  bool Overfull;  // a 50-pixel box in a 24-pixel line instead of "ab"
  int32_t Left;
};

TEST_F(FormatLineTest, AlignmentShiftsTheLine) {
  const TAlignCase cases[] = {
      {"left", kdaLeft, false, 5},
      {"right", kdaRight, false, 17},
      {"centre, truncated half", kdaCenter, false, 11},
      {"justify places like left", kdaJustify, false, 5},
      {"right, overfull: moves left of the line's left edge", kdaRight, true, -21},
      {"centre, overfull: stays", kdaCenter, true, 5},
  };
  for (const TAlignCase& c : cases) {
    SCOPED_TRACE(c.Name);
    data.Clear();
    data.View.ClientWidth = 34;  // text width 24
    Para(2).Alignment = c.Alignment;
    if (c.Overfull)
      Box(50, 10, kdvaOnBaseline, false, 2);
    else
      Text("ab", 0, 2);
    Format();
    ASSERT_EQ(Count(), 1);
    EXPECT_EQ(D(0).Left, c.Left);
  }
}

struct TSpacingCase {
  const char* Name;
  TKDLineSpacingType Type;
  int32_t Value;
  // The first line's drawing item and the top of the next paragraph's line.
  const char* FirstLine;
  int32_t NextTop;
};

TEST_F(FormatLineTest, LineSpacingKinds) {
  const TSpacingCase cases[] = {
      {"percent 100 adds nothing", kdlsPercent, 100, "|5,5 12x13 0:1+2", 18},
      {"percent 150 adds half the text height", kdlsPercent, 150, "|5,5 12x13 0:1+2 b=6", 24},
      {"percent 80 pulls up, truncated", kdlsPercent, 80, "|5,5 12x13 0:1+2 b=-2", 16},
      {"percent 50 still counts", kdlsPercent, 50, "|5,5 12x13 0:1+2 b=-6", 12},
      {"percent below 50 adds nothing", kdlsPercent, 40, "|5,5 12x13 0:1+2", 18},
      {"space between", kdlsSpaceBetween, 4, "|5,5 12x13 0:1+2 b=4", 22},
      // Height 20: 16 above the baseline, 4 below.
      {"at least 20", kdlsLineHeightAtLeast, 20, "|5,11 12x13 0:1+2 a=6 b=1", 31},
      {"at least 10 is below the font: unchanged", kdlsLineHeightAtLeast, 10, "|5,5 12x13 0:1+2",
       18},
      // Height 10: 8 above, 2 below; the text sticks out of its fixed band.
      {"exact 10", kdlsLineHeightExact, 10, "|5,3 12x13 0:1+2 a=-2 b=-1", 13},
  };
  for (const TSpacingCase& c : cases) {
    SCOPED_TRACE(c.Name);
    data.Clear();
    Para(2).LineSpacingType = c.Type;
    Para(2).LineSpacing = c.Value;
    Text("ab", 0, 2);
    Text("cd", 0, 2);
    Format();
    ASSERT_EQ(Count(), 2);
    EXPECT_EQ(Dump(0, 1), c.FirstLine);
    EXPECT_EQ(D(1).Top, c.NextTop);
  }
}

TEST_F(FormatLineTest, ExactSpacingKeepsTheLineHeightWithATallPicture) {
  Para(2).LineSpacingType = kdlsLineHeightExact;
  Para(2).LineSpacing = 20;  // 16 above the baseline, 4 below
  Text("ab", 0, 2);
  auto picture = std::make_unique<TKDGraphicItemInfo>(nullptr, std::make_unique<TBitmap>(8, 38),
                                                      kdvaOnBaseline);
  picture->ParaNo = -1;  // joins "ab": box 10 x 40
  data.AppendItem("", std::move(picture));
  Text("cd", 0, 2);
  Format();
  ASSERT_EQ(Count(), 3);
  EXPECT_EQ(D(0).Top, 11);       // baseline 21 - ascent 10
  EXPECT_EQ(D(1).Top, 21 - 39);  // the picture sticks out above: the line is not pushed down
  EXPECT_EQ(D(2).Top, 31);       // the next line 20 pixels further
}

struct TVAlignCase {
  const char* Name;
  uint8_t VAlign;
  int32_t VShift;
  int32_t TextTop, BoxTop, NextTop;
};

// "ab" followed on its line by a 10 x 20 box, then a paragraph "cd".
TEST_F(FormatLineTest, BoxesByVerticalAlignment) {
  const TVAlignCase cases[] = {
      {"on the baseline: raises the line by 20 - 1 - 10", kdvaOnBaseline, 0, 14, 5, 27},
      {"raised by half its height", kdvaOnBaseline, 50, 24, 5, 37},
      {"centred on the baseline: hangs 10 below it", kdvaCentredOnBaseline, 0, 5, 5, 25},
      {"line top", kdvaLineTop, 0, 5, 5, 25},
      {"line bottom: the line moves down under it", kdvaLineBottom, 0, 12, 5, 25},
      {"line middle, truncated", kdvaLineMiddle, 0, 9, 5, 25},
  };
  for (const TVAlignCase& c : cases) {
    SCOPED_TRACE(c.Name);
    data.Clear();
    Text("ab");
    Box(10, 20, c.VAlign, true)->VShift = c.VShift;
    Text("cd");
    Format();
    ASSERT_EQ(Count(), 3);
    EXPECT_EQ(D(0).Top, c.TextTop);
    EXPECT_EQ(D(1).Top, c.BoxTop);
    EXPECT_EQ(D(1).Left, 17);
    EXPECT_EQ(D(2).Top, c.NextTop);
  }
}

TEST_F(FormatLineTest, BoxThatDoesNotFitStartsTheNextLine) {
  data.View.ClientWidth = 34;  // 24 wide
  Text("abc");
  Box(10, 13, kdvaOnBaseline, true);
  Format();
  EXPECT_EQ(Dump(), "|5,5 18x13 0:1+3 |5,18 10x13 1:0+0");
}

TEST_F(FormatLineTest, HorizontalLineIsElevenHighOverTheTextWidthIgnoringIndents) {
  Para(0).LeftIndent = 20;
  Para(0).RightIndent = 30;
  Text("ab");
  data.AppendDefaultLine();
  Text("cd");
  Format();
  EXPECT_EQ(Dump(), "|25,5 12x13 0:1+2 |5,18 300x11 1:0+0 |25,29 12x13 2:1+2");
  EXPECT_EQ(data.DocumentHeight, 29 + 13 + 5);
}

TEST_F(FormatLineTest, DocumentStartingWithAHorizontalLine) {
  data.AppendDefaultLine();
  Format();
  EXPECT_EQ(Dump(), "|5,5 300x11 0:0+0");
  EXPECT_EQ(data.DocumentHeight, 5 + 11 + 5);
}

// A full-line kind other than a horizontal line, placed by the paragraph's alignment.
class TTestFullLine : public TKDFullLineItemInfo {
 public:
  TTestFullLine() : TKDFullLineItemInfo(nullptr) { StyleNo = -21; }
  int32_t BoxWidth() const override { return 40; }
  int32_t BoxHeight() const override { return 8; }
};

TEST_F(FormatLineTest, OtherFullLineItemsFollowTheParagraphAlignment) {
  Para(1).LeftIndent = 10;  // style 1 is centred
  auto item = std::make_unique<TTestFullLine>();
  item->ParaNo = 1;
  data.AppendItem("", std::move(item));
  Text("ab");
  Format();
  // Line width 290 from x 15: 15 + (290 - 40) / 2.
  EXPECT_EQ(Dump(), "|140,5 40x8 0:0+0 |5,13 12x13 1:1+2");
}

}  // namespace
}  // namespace kd
