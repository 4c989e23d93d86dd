// Tab items and right-to-left lines on the fixed-metrics canvas (6 pixels a character).
#include "tests/layout/FormatFixture.h"

#include "document/KDItemTab.h"

namespace kd {
namespace {

class FormatTabsTest : public FormatFixture {
 protected:
  // "ab", a tab, then `after`, all on one line of paragraph 2.
  void TabLine(const std::string& after) {
    Text("ab", 0, 2);
    auto tab = std::make_unique<TKDTabItemInfo>(nullptr);
    tab->ParaNo = -1;
    tabItem = tab.get();
    data.AppendItem("", std::move(tab));
    Joined(after);
  }
  TKDTabItemInfo* tabItem = nullptr;
};

struct TTabCase {
  const char* Name;
  int32_t Position;  // -1: no tab stops
  TKDTabAlign Align;
  int32_t DefTabWidth;
  const char* After;
  int32_t TabWidth, AfterLeft;
};

// The tab starts at x 17 (margin 5 + "ab"); stops are relative to the left margin.
TEST_F(FormatTabsTest, TabReachesItsStop) {
  const TTabCase cases[] = {
      {"left stop at 100", 100, kdtaLeft, 48, "cdef", 88, 105},
      {"right stop at 100: the text after it ends there", 100, kdtaRight, 48, "cdef", 64, 81},
      {"centre stop at 200: the text after it is centred on it", 200, kdtaCenter, 48, "cdef", 176,
       193},
      {"right stop the text overflows: no width", 30, kdtaRight, 48, "cdefgh", 0, 17},
      {"stop behind the position is skipped: default stop 48", 10, kdtaLeft, 48, "cd", 36, 53},
      {"default stops", -1, kdtaLeft, 48, "cd", 36, 53},
      {"default tab width 0: stops one pixel apart", -1, kdtaLeft, 0, "cd", 1, 18},
  };
  for (const TTabCase& c : cases) {
    SCOPED_TRACE(c.Name);
    data.Clear();
    Para(2).Tabs->Clear();
    if (c.Position >= 0) Para(2).Tabs->Add(c.Position, c.Align, ".");
    style.DefTabWidth = c.DefTabWidth;
    TabLine(c.After);
    Format();
    ASSERT_EQ(Count(), 3);
    EXPECT_EQ(D(1).Left, 17);
    EXPECT_EQ(D(1).Width, c.TabWidth);
    EXPECT_EQ(D(2).Left, c.AfterLeft);
    EXPECT_FALSE(D(2).BeginsLine);
  }
}

TEST_F(FormatTabsTest, LeaderOfTheStopIsStoredInTheTabItem) {
  Para(2).Tabs->Add(100, kdtaRight, "-");
  TabLine("cd");
  Format();
  EXPECT_EQ(tabItem->Leader, "-");
}

TEST_F(FormatTabsTest, TabThatDoesNotFitStartsANewLine) {
  data.View.ClientWidth = 10 + 60;
  Para(2).Tabs->Add(100, kdtaLeft);
  TabLine("cd");
  Format();
  EXPECT_TRUE(D(1).BeginsLine);
  EXPECT_EQ(D(1).Top, 18);
}

// "ab" fills the line so far that the tab's stop (at 100) lies past the end of the 60-pixel
// line: the tab begins the next line, and there it reaches only to the line's end, whatever the
// stop's and the paragraph's alignment (unclipped, a centre stop's tab was 140 wide, and right
// alignment moved the line left of the margin).
TEST_F(FormatTabsTest, TabBeginningALineEndsAtTheLineEnd) {
  struct TCase {
    TKDTabAlign Stop;
    TKDAlignment Para;
  };
  const TCase cases[] = {{kdtaLeft, kdaLeft},    {kdtaLeft, kdaRight},    {kdtaCenter, kdaLeft},
                         {kdtaCenter, kdaRight}, {kdtaCenter, kdaCenter}, {kdtaRight, kdaRight}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "stop " << int(c.Stop) << ", paragraph " << int(c.Para));
    data.Clear();
    data.View.ClientWidth = 10 + 60;
    Para(2).Tabs->Clear();
    Para(2).Tabs->Add(100, c.Stop);
    Para(2).Alignment = c.Para;
    TabLine("cd");
    Format();
    ASSERT_EQ(Count(), 3);
    EXPECT_TRUE(D(1).BeginsLine);
    for (int32_t d = 0; d < Count(); ++d) {
      EXPECT_GE(D(d).Left, 5) << "drawing item " << d;
      EXPECT_LE(D(d).Left + D(d).Width, 65) << "drawing item " << d;
    }
  }
  // A left stop: the whole line, and the text after it on the next one.
  data.Clear();
  Para(2).Tabs->Clear();
  Para(2).Tabs->Add(100, kdtaLeft);
  Para(2).Alignment = kdaLeft;
  TabLine("cd");
  Format();
  EXPECT_EQ(D(1).Width, 60);
  EXPECT_TRUE(D(2).BeginsLine);
}

// An unwrapped line is as wide as it needs: the document takes in a left stop past the window
// and the text after it (the stop at 300, then "cd").
TEST_F(FormatTabsTest, UnwrappedLineWidensTheDocumentToItsLeftStop) {
  data.View.ClientWidth = 10 + 60;
  Para(2).Options.Include(kdpaoNoWrap);
  Para(2).Tabs->Add(300, kdtaLeft);
  TabLine("cd");
  Format();
  ASSERT_EQ(Count(), 3);
  EXPECT_EQ(D(1).Width, 300 - 12);
  EXPECT_EQ(data.DocumentWidth, 300 + 12);
  EXPECT_EQ(D(2).Left + D(2).Width, 5 + data.DocumentWidth);
}

// A right stop at 50 ends "cdefgh" at 5 + 50; the left stop after it is the one at 60, past
// the 60 pixels of the window: the document takes in "x" after it.
TEST_F(FormatTabsTest, UnwrappedLineCountsARightStopBeforeTheNextTab) {
  data.View.ClientWidth = 10 + 60;
  Para(2).Options.Include(kdpaoNoWrap);
  Para(2).Tabs->Add(50, kdtaRight);
  Para(2).Tabs->Add(60, kdtaLeft);
  TabLine("cdefgh");
  auto tab = std::make_unique<TKDTabItemInfo>(nullptr);
  tab->ParaNo = -1;
  data.AppendItem("", std::move(tab));
  Joined("x");
  Format();
  ASSERT_EQ(Count(), 5);
  EXPECT_EQ(D(2).Left + D(2).Width, 55);
  EXPECT_EQ(D(4).Left, 65);
  EXPECT_EQ(D(4).Left + D(4).Width, 5 + data.DocumentWidth);
}

class FormatBiDiTest : public FormatFixture {
 protected:
  // Lefts of the drawing items in list (logical) order.
  std::vector<int32_t> Lefts() const {
    std::vector<int32_t> v;
    for (int32_t i = 0; i < Count(); ++i) v.push_back(D(i).Left);
    return v;
  }
};

const char* const kAlefBet = "\xD7\x90\xD7\x91";  // two Hebrew letters, 12 pixels
const char* const kGimelDalet = "\xD7\x92\xD7\x93";

TEST_F(FormatBiDiTest, RightToLeftLineWithMixedRuns) {
  // Logical order: "abc" (18), "de" (12), two Hebrew letters (12). Right to left, the
  // left-to-right runs keep their order among themselves and the Hebrew run comes first.
  Para(2).BiDiMode = kdbdRightToLeft;
  Text("abc", 0, 2);
  Joined("de");
  Joined(kAlefBet);
  Format();
  EXPECT_EQ(Lefts(), (std::vector<int32_t>{17, 35, 5}));
}

TEST_F(FormatBiDiTest, LeftToRightLineWithARightToLeftRun) {
  Para(2).BiDiMode = kdbdLeftToRight;
  Text("ab", 0, 2);
  Joined(kAlefBet);
  Joined(kGimelDalet);
  Joined("cd");
  Format();
  EXPECT_EQ(Lefts(), (std::vector<int32_t>{5, 29, 17, 41}));
}

TEST_F(FormatBiDiTest, UnspecifiedModeKeepsLogicalOrder) {
  Para(2).BiDiMode = kdbdUnspecified;
  Text("ab", 0, 2);
  Joined(kAlefBet);
  Joined(kGimelDalet);
  Format();
  EXPECT_EQ(Lefts(), (std::vector<int32_t>{5, 17, 29}));
}

TEST_F(FormatBiDiTest, SpaceBeforeADrawingItemTravelsWithIt) {
  // "ab" 5..17, a 10-pixel box asking for 4 pixels before it (21..31), Hebrew text 31..43.
  // Right to left the visual order is Hebrew, box, "ab"; the box keeps its 4 pixels on its
  // leading (right) side.
  Para(2).BiDiMode = kdbdRightToLeft;
  Text("ab", 0, 2);
  Box(10, 13, kdvaOnBaseline, true)->Offset = 4;
  Joined(kAlefBet);
  Format();
  EXPECT_EQ(Lefts(), (std::vector<int32_t>{31, 17, 5}));
}

TEST_F(FormatBiDiTest, FirstIndentOfARightToLeftParagraphMovesToTheRight) {
  Para(2).BiDiMode = kdbdRightToLeft;
  Para(2).FirstIndent = 12;
  Text("ab", 0, 2);
  Format();
  EXPECT_EQ(D(0).Left, 5);
}

}  // namespace
}  // namespace kd
