// What items and documents resolve through the style sheet: the actual text style, tab
// expansion, hypertext, reading order and code pages.
#include <gtest/gtest.h>

#include "document/CKDData.h"
#include "document/KDItem.h"
#include "style/KDStyle.h"
#include "tests/document/RecordingData.h"

namespace kd {
namespace {

using test::RecordingData;

// The default sheet: text styles 0..5 (4 and 5 are jumps), paragraph styles 0 and 1.
class WithStyleSheet : public ::testing::Test {
 protected:
  // The document merely points at the sheet. Members are destroyed in reverse order, so doc,
  // declared last, goes while its sheet still exists.
  WithStyleSheet() : sheet(nullptr) { doc.Style = &sheet; }
  TKDStyle sheet;
  RecordingData doc;
};

TEST_F(WithStyleSheet, ParagraphDefaultTextStyle) {
  sheet.ParaStyles->Items(1)->DefStyleNo = 4;
  TKDTextItemInfo item(nullptr);
  item.StyleNo = kdskParaDefault;
  item.ParaNo = 1;
  // kdskParaDefault defers to the paragraph style: paragraph 1 names text style 4. When that style
  // names none (-1), the result falls back to text style 0. An ordinary number such as 3 is
  // returned unchanged.
  EXPECT_EQ(item.EffectiveStyleNo(&sheet), 4);
  sheet.ParaStyles->Items(1)->DefStyleNo = -1;
  EXPECT_EQ(item.EffectiveStyleNo(&sheet), 0);
  item.StyleNo = 3;
  EXPECT_EQ(item.EffectiveStyleNo(&sheet), 3);

  sheet.ParaStyles->Items(1)->DefStyleNo = 5;
  doc.AppendTextRun("x", -1, 1);
  doc.AppendDefaultLine();
  // The run was added with style -1 in paragraph 1 and so resolves to 5, while the line item keeps
  // its own special number.
  EXPECT_EQ(doc.ActualStyleOf(0), 5);
  EXPECT_EQ(doc.ActualStyleOf(1), kdskBreak);
}

TEST_F(WithStyleSheet, TabExpansion) {
  struct Row {
    int32_t spaces;
    const char* want;
  } rows[] = {{4, "a    b"}, {0, "ab"}, {1, "a b"}};
  for (const Row& r : rows) {
    // A tab becomes exactly this many spaces and does not advance to a column: with 4, the single
    // letter is followed by four spaces, not three. With 0 the tab disappears.
    sheet.SpacesInTab = r.spaces;
    doc.Clear();
    doc.AppendTextRun("a\tb", 0, 0);
    EXPECT_EQ(doc.TextOf(0), r.want) << r.spaces;
  }
}

TEST_F(WithStyleSheet, HypertextFollowsTheJumpOfTheActualStyle) {
  sheet.ParaStyles->Items(0)->DefStyleNo = 4;
  TKDTextItemInfo jump(nullptr), plain(nullptr), byPara(nullptr);
  jump.StyleNo = 4;
  plain.StyleNo = 1;
  byPara.StyleNo = kdskParaDefault;
  for (uint8_t p : {kdbxHypertext, kdbxFocusable, kdbxHotForControl}) {
    SCOPED_TRACE(int(p));
    EXPECT_TRUE(jump.QueryStyledFlag(p, &sheet));
    // This item has no jump style of its own; it counts as hypertext because paragraph style 0 now
    // defaults to text style 4.
    EXPECT_TRUE(byPara.QueryStyledFlag(p, &sheet));
    EXPECT_FALSE(plain.QueryStyledFlag(p, &sheet));
  }
  EXPECT_FALSE(jump.QueryStyledFlag(kdbxIsImage, &sheet));
  EXPECT_FALSE(jump.QueryStyledFlag(kdbxKeepsDrawSize, &sheet));
  // Hover repaint needs a jump that the sheet reports as hover-sensitive.
  EXPECT_FALSE(jump.QueryStyledFlag(kdbxHoverRepaint, &sheet));
  // The handler says yes for every style, so the false answer for the plain item shows that being
  // a jump is required as well.
  sheet.OnStyleHoverSensitive = [](TKDStyle*, int32_t, bool& sensitive) { sensitive = true; };
  EXPECT_TRUE(jump.QueryStyledFlag(kdbxHoverRepaint, &sheet));
  EXPECT_FALSE(plain.QueryStyledFlag(kdbxHoverRepaint, &sheet));
  EXPECT_EQ(jump.CursorForHypertext(&sheet), sheet.JumpCursor);
}

TEST_F(WithStyleSheet, ActivateHypertextRaisesTheJump) {
  doc.FirstJumpNo = 100;
  TKDTextItemInfo jump(nullptr), plain(nullptr);
  jump.StyleNo = 4;
  jump.JumpIndex = 3;
  plain.StyleNo = 0;
  jump.ActivateHypertext(&doc);
  plain.ActivateHypertext(&doc);
  TKDNonTextItemInfo box(nullptr);
  box.ActivateHypertext(&doc);
  ASSERT_EQ(doc.Jumps.size(), 1u);
  // The raised number is FirstJumpNo + JumpIndex = 100 + 3. The plain text and the box raise
  // nothing.
  EXPECT_EQ(doc.Jumps[0], 103);
}

TEST_F(WithStyleSheet, ReadingOrderAndCodePages) {
  doc.AppendTextRun("a", 0, 0);
  doc.AppendTextRun("b", 1, 1);
  EXPECT_EQ(doc.BiDiModeOfItem(0), kdbdUnspecified);  // the control's mode
  sheet.ParaStyles->Items(0)->BiDiMode = kdbdRightToLeft;
  EXPECT_EQ(doc.BiDiModeOfItem(0), kdbdRightToLeft);
  sheet.TextStyles->Items(0)->BiDiMode = kdbdLeftToRight;
  EXPECT_EQ(doc.BiDiModeOfItem(0), kdbdLeftToRight);  // the text style wins
  EXPECT_EQ(doc.BiDiModeOfPara(1), kdbdUnspecified);

  sheet.DefCodePage = 65001;
  EXPECT_EQ(doc.CodePageOfStyle(-1), 65001u);
  EXPECT_EQ(doc.CodePageOfStyle(0), 65001u);  // default character set 1
  struct Row {
    int32_t charset;
    TKDCodePage want;
  } rows[] = {{0, 1252}, {128, 932}, {204, 1251}, {255, 1}, {77, 2}, {2, 0}};
  // A character set other than the default decides by itself: 204 gives 1251 although DefCodePage
  // is still 65001.
  for (const Row& r : rows) {
    sheet.TextStyles->Items(2)->Charset = static_cast<TFontCharset>(r.charset);
    EXPECT_EQ(doc.CodePageOfStyle(2), r.want) << r.charset;
  }
  sheet.Color = clYellow;
  EXPECT_EQ(doc.GetColor(), clYellow);
}

TEST(ItemStyles, MarkAndRenumber) {
  // The lists hold one entry per style, indexed by style number, so they must be at least as long
  // as the highest number in use.
  TKDStyleUsage usage{TKDIntegerList(6, 0), TKDIntegerList(3, 0), TKDIntegerList()};
  TKDTextItemInfo text(nullptr), byPara(nullptr);
  text.StyleNo = 4;
  text.ParaNo = 2;
  byPara.StyleNo = kdskParaDefault;
  byPara.ParaNo = 0;
  text.MarkUsedStyles(usage);
  byPara.MarkUsedStyles(usage);
  EXPECT_EQ(usage.TextStyles.Get(4), 1);
  EXPECT_EQ(usage.TextStyles.Get(0), 0);  // kdskParaDefault marks no text style
  EXPECT_EQ(usage.ParaStyles.Get(0), 1);
  EXPECT_EQ(usage.ParaStyles.Get(2), 1);

  // New number = number + 1 - entry.
  TKDStyleUsage renumber{TKDIntegerList(6, 3), TKDIntegerList(3, 2), TKDIntegerList()};
  // Traced with entries 3 and 2: text style 4 becomes 4 + 1 - 3 = 2, paragraph 2 becomes 2 + 1 - 2
  // = 1, and paragraph 0 becomes -1, as nothing stops at 0. kdskParaDefault is no index into the
  // list and stays.
  text.RenumberStyles(renumber);
  byPara.RenumberStyles(renumber);
  EXPECT_EQ(text.StyleNo, 2);
  EXPECT_EQ(text.ParaNo, 1);
  EXPECT_EQ(byPara.StyleNo, kdskParaDefault);
  EXPECT_EQ(byPara.ParaNo, -1);
}

}  // namespace
}  // namespace kd
