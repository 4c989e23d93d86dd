// The pointer over a viewer on the fake window host with the fixed-metrics canvas (13-pixel
// text, 6 pixels per character, margins 5): hit testing, hover with OnKDMouseMove and the
// widened repaints, cursors, jumps on press and release, the mouse events and the word under
// the pointer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "control/Keldoc.h"
#include "document/KDItemPicture.h"
#include "style/KDStyle.h"
#include "tests/support/FakeWindowHost.h"
#include "tests/support/FixedCanvas.h"
#include "tests/support/WindowInput.h"

namespace kd {
namespace {

std::unique_ptr<TKDGraphicItemInfo> Picture(int32_t w, int32_t h) {
  auto bmp = std::make_unique<TBitmap>(w, h, pf24bit);
  return std::make_unique<TKDGraphicItemInfo>(nullptr, std::move(bmp), kdvaOnBaseline);
}

struct MouseFixture : ::testing::Test {
  TKDSystemSettings savedSettings = SystemSettings();
  TScopedFixedBitmapCanvases fixedBitmaps;
  TKDStyle style{nullptr};
  TKeldoc viewer{nullptr};
  std::unique_ptr<TFakeWindowHost> host;
  std::vector<int32_t> moves, jumps;
  std::vector<std::string> events;

  void SetUp() override {
    viewer.SetName("Keldoc1");
    viewer.SetStyle(&style);
    viewer.Cursor = crIBeam;  // distinct from the cursors the document sets
    host = std::make_unique<TFakeWindowHost>(viewer, TSize{300, 200});
    viewer.OnKDMouseMove = [this](TObject*, int32_t id) { moves.push_back(id); };
    viewer.OnJump = [this](TObject*, int32_t id) { jumps.push_back(id); };
  }
  void TearDown() override {
    host.reset();
    SystemSettings() = savedSettings;
  }
  void Format() {
    viewer.FormatDocument();
    host->Log.clear();
  }
  TKeldocKDData& Data() { return viewer.KDData(); }
  void Move(int32_t x, int32_t y, TShiftState s = {}) { Window(viewer).WMMouseMove(s, x, y); }
  void Press(int32_t x, int32_t y, TMouseButton b = mbLeft) {
    Window(viewer).WMMouseDown(b, {b == mbLeft ? ssLeft : ssRight}, x, y);
  }
  void Release(int32_t x, int32_t y, TMouseButton b = mbLeft) {
    Window(viewer).WMMouseUp(b, {}, x, y);
  }
  void Click(int32_t x, int32_t y, TMouseButton b = mbLeft) {
    Press(x, y, b);
    Release(x, y, b);
  }
};

// "plain " then the jump "link" (style 4) on the first line: the jump's area is 41,5 24x13.
struct JumpFixture : MouseFixture {
  void SetUp() override {
    MouseFixture::SetUp();
    viewer.AppendTextRun("plain ", 0, 0);
    viewer.AppendTextRun("link", 4, -1);
    viewer.AppendTextRun("second line", 0, 0);
    Format();
    ASSERT_EQ(Data().JumpList.Count(), 1);
    const TKDJumpInfo& a = *Data().JumpList[0];
    ASSERT_EQ((TRect{a.Left, a.Top, a.Left + a.Width, a.Top + a.Height}), Rect(41, 5, 65, 18));
  }
};

TEST_F(MouseFixture, FindDrawItemAtUsesHalfOpenBoxesAndTheSpaceAbove) {
  viewer.AppendTextRun("first", 0, 0);
  viewer.AppendTextRun("two", 0, -1);
  viewer.AppendTextRun("nx", 0, 0);
  viewer.AppendTextRun("third line", 0, 0);
  Format();
  TKeldocKDData& d = Data();
  ASSERT_EQ(d.DrawItems.Count(), 4);
  // Rows: 5..18 ("first" 5..35, "two" 35..53), 18..31 ("nx" 5..17), 31..44 (5..65).
  d.DrawItems[3]->SpaceAbove = 4;  // the third line's box starts 4 pixels higher
  struct Case {
    int32_t x, y, want;
  } cases[] = {
      {5, 5, 0},    {34, 17, 0}, {35, 5, 1},  {52, 10, 1},  {53, 10, -1},  // right edges open
      {4, 10, -1},  {5, 18, 2},  {16, 30, 2}, {17, 25, -1}, {40, 27, 3},   // SpaceAbove: 27..
      {40, 26, -1}, {5, 44, -1}, {5, 2, -1},  {5, 200, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(d.FindDrawItemAt(c.x, c.y), c.want) << c.x << "," << c.y;

  // The last hit stays while its box holds the point, even where the search would find an
  // earlier drawing item (10,29 lies in both 2 and the raised box of 3).
  d.UpdateLastHit(10, 40, 0, 0);
  EXPECT_EQ(d.LastHitDrawItem, 3);
  ASSERT_EQ(d.FindDrawItemAt(10, 29), 2);
  d.UpdateLastHit(10, 29, 0, 0);
  EXPECT_EQ(d.LastHitDrawItem, 3);
  d.UpdateLastHit(10, 5, 0, 20);  // client 10,5 seen 20 pixels down: document 10,25
  EXPECT_EQ(d.LastHitDrawItem, 2);
}

TEST_F(JumpFixture, HoverEnterMoveAndLeaveRaiseOnKDMouseMoveAndRepaintWidenedAreas) {
  style.TextStyles->Items(4)->HoverColor = clRed;  // a hover look: the jump repaints
  viewer.SetFirstJumpNo(100);
  Move(50, 10);
  EXPECT_EQ(moves, std::vector<int32_t>{100});
  EXPECT_EQ(host->CurrentCursor, crJump);
  EXPECT_TRUE(Data().DocState.Contains(dsJumpHovered));
  EXPECT_EQ(Data().HoveredJump, 0);
  EXPECT_EQ(host->LogOf("Invalidate"), std::vector<std::string>{"Invalidate 36,0,70,23"});
  EXPECT_EQ(host->LogOf("UpdateNow").size(), 1u);

  host->Log.clear();
  Move(60, 12);  // still the same jump: nothing new
  EXPECT_EQ(moves.size(), 1u);
  EXPECT_TRUE(host->LogOf("Invalidate").empty());

  Move(100, 10);  // off the jump, over no drawing item
  EXPECT_EQ(moves, (std::vector<int32_t>{100, -1}));
  EXPECT_FALSE(Data().DocState.Contains(dsJumpHovered));
  EXPECT_EQ(Data().HoveredJump, -1);
  EXPECT_EQ(Data().HoveredData, nullptr);
  EXPECT_EQ(host->CurrentCursor, crIBeam);
  EXPECT_EQ(host->LogOf("Invalidate"), std::vector<std::string>{"Invalidate 36,0,70,23"});

  // Leaving the control while hovering.
  Move(42, 6);
  host->Log.clear();
  Window(viewer).WMMouseLeave();
  EXPECT_EQ(moves, (std::vector<int32_t>{100, -1, 100, -1}));
  EXPECT_EQ(host->LogOf("Invalidate"), std::vector<std::string>{"Invalidate 36,0,70,23"});
  EXPECT_FALSE(Data().DocState.Contains(dsJumpHovered));
}

TEST_F(JumpFixture, AJumpWithoutHoverLookIsNotRepaintedAndItsFarEdgeIsOutside) {
  Move(50, 10);
  EXPECT_EQ(moves, std::vector<int32_t>{0});
  EXPECT_FALSE(Data().DocState.Contains(dsJumpHovered));  // the default jump has no hover look
  EXPECT_TRUE(host->LogOf("Invalidate").empty());
  // The right edge of the area is not part of it for hovering.
  Move(65, 10);
  EXPECT_EQ(moves, (std::vector<int32_t>{0, -1}));
  Move(64, 17);
  EXPECT_EQ(moves, (std::vector<int32_t>{0, -1, 0}));
}

TEST_F(JumpFixture, DroppingTheFormattingEndsTheHover) {
  Move(50, 10);
  viewer.FormatDocument();
  EXPECT_EQ(moves, (std::vector<int32_t>{0, -1}));
  EXPECT_EQ(Data().HoveredData, nullptr);
  Move(50, 10);
  ASSERT_EQ(moves.size(), 3u);
  // A viewer going away with a hovered jump raises nothing.
  host.reset();
  {
    TKeldoc other(nullptr);
    other.SetStyle(&style);
    TFakeWindowHost otherHost(other, TSize{300, 200});
    other.AppendTextRun("link", 4, 0);
    other.FormatDocument();
    other.OnKDMouseMove = [this](TObject*, int32_t id) { moves.push_back(id); };
    Window(other).WMMouseMove({}, 10, 10);
    ASSERT_EQ(moves.size(), 4u);
    otherHost.Detach();
  }
  EXPECT_EQ(moves.size(), 4u);
}

TEST_F(JumpFixture, FullRedrawRepaintsTheWholeControl) {
  style.TextStyles->Items(4)->HoverColor = clRed;
  style.FullRedraw = true;
  Move(50, 10);
  EXPECT_EQ(host->LogOf("Invalidate"), std::vector<std::string>{"Invalidate all"});
}

TEST_F(JumpFixture, WithoutTrackJumpsNothingIsHovered) {
  viewer.ControlFlags.Exclude(cfTrackJumps);
  Move(50, 10);
  EXPECT_TRUE(moves.empty());
  EXPECT_EQ(host->CurrentCursor, crIBeam);
  Window(viewer).WMMouseLeave();
  EXPECT_TRUE(moves.empty());
}

TEST_F(MouseFixture, AJumpBrokenOverTwoLinesIsEnteredOnce) {
  host->Resize({100, 200});
  // "aaaaaaa " then a jump that wraps: two areas of jump 0.
  viewer.AppendTextRun("aaaaaaa ", 0, 0);
  viewer.AppendTextRun("bbbb cccc dddd", 4, -1);
  Format();
  ASSERT_GE(Data().JumpList.Count(), 2);
  const TKDJumpInfo& a0 = *Data().JumpList[0];
  const TKDJumpInfo& a1 = *Data().JumpList[1];
  ASSERT_EQ(a0.JumpIndex, a1.JumpIndex);
  ASSERT_GT(a1.Top, a0.Top);
  Move(a0.Left + 1, a0.Top + 1);
  Move(a1.Left + 1, a1.Top + 1);
  EXPECT_EQ(moves, std::vector<int32_t>{0});
}

TEST_F(JumpFixture, JumpFiresOnPressAndReleaseOverTheSameJump) {
  viewer.SetFirstJumpNo(7);
  Click(50, 10);
  EXPECT_EQ(jumps, std::vector<int32_t>{7});
  EXPECT_EQ(Data().PressedJump, -1);

  // The press and release tests include the far edges, unlike hovering.
  jumps.clear();
  Click(65, 18);
  EXPECT_EQ(jumps, std::vector<int32_t>{7});

  // Pressed on the jump, released elsewhere: nothing.
  jumps.clear();
  Press(50, 10);
  Release(150, 25);
  EXPECT_TRUE(jumps.empty());
  EXPECT_EQ(Data().PressedJump, -1);
  Press(50, 10);
  Move(150, 25, {ssLeft});
  Release(150, 25);
  EXPECT_TRUE(jumps.empty());

  // Pressed elsewhere, released on the jump: nothing either.
  Press(20, 30);
  Release(50, 10);
  EXPECT_TRUE(jumps.empty());

  // A selection dragged out of the jump and back suppresses it.
  Press(44, 10);
  Move(20, 25, {ssLeft});
  Move(60, 10, {ssLeft});
  Release(60, 10);
  EXPECT_TRUE(jumps.empty());
  // Back to where it was pressed, the selection is empty again: the jump fires.
  Press(44, 10);
  Move(20, 25, {ssLeft});
  Move(44, 10, {ssLeft});
  Release(44, 10);
  EXPECT_EQ(jumps, std::vector<int32_t>{7});
}

TEST_F(JumpFixture, PressTakesTheFocusAndReportsTheItem) {
  std::vector<std::string> got;
  viewer.OnKDMouseDown = [&](TCustomKeldoc*, TMouseButton b, TShiftState, int32_t item, int32_t x,
                             int32_t y) {
    got.push_back("down " + std::to_string(b) + " " + std::to_string(item) + " " +
                  std::to_string(x) + "," + std::to_string(y));
  };
  viewer.OnKDMouseUp = [&](TCustomKeldoc*, TMouseButton b, TShiftState, int32_t item, int32_t x,
                           int32_t y) {
    got.push_back("up " + std::to_string(b) + " " + std::to_string(item) + " " + std::to_string(x) +
                  "," + std::to_string(y));
  };
  std::vector<std::string> rightClicks;
  viewer.OnKDRightClick = [&](TCustomKeldoc*, const std::string& w, int32_t s, int32_t x,
                              int32_t y) {
    rightClicks.push_back(w + " " + std::to_string(s) + " " + std::to_string(x) + "," +
                          std::to_string(y));
  };
  Click(50, 10);
  EXPECT_EQ(host->LogOf("SetFocus").size(), 1u);
  EXPECT_TRUE(host->HasFocus);
  Click(200, 150, mbRight);  // empty space: item -1 and no right-click event
  Click(20, 25, mbRight);    // over "second line"
  EXPECT_EQ(got, (std::vector<std::string>{"down 0 1 50,10", "up 0 1 50,10", "down 1 -1 200,150",
                                           "up 1 -1 200,150", "down 1 2 20,25", "up 1 2 20,25"}));
  // The word under the pointer, in screen coordinates (the client starts at 100,200).
  EXPECT_EQ(rightClicks, std::vector<std::string>{"second 0 120,225"});

  // The press of a double click does not take the focus again.
  host->Log.clear();
  Window(viewer).WMMouseDown(mbLeft, {ssLeft, ssDouble}, 20, 25);
  EXPECT_TRUE(host->LogOf("SetFocus").empty());
}

TEST_F(MouseFixture, CursorInTheLeftMarginSelectsLines) {
  viewer.AppendTextRun("text", 0, 0);
  Format();
  Move(2, 8);
  EXPECT_EQ(host->CurrentCursor, style.LineSelectCursor);
  Move(10, 8);
  EXPECT_EQ(host->CurrentCursor, crIBeam);

  viewer.Options.Exclude(kdoAllowSelection);
  Move(2, 8);
  EXPECT_EQ(host->CurrentCursor, crIBeam);
  viewer.Options.Include(kdoAllowSelection);

  style.LineSelectCursor = -1;
  Move(2, 8);
  EXPECT_EQ(host->CurrentCursor, crIBeam);
  style.LineSelectCursor = crFlipArrow;

  // A right-to-left document has no line-selecting left margin.
  viewer.SetBiDiMode(kdbdRightToLeft);
  Format();
  Move(2, 8);
  EXPECT_EQ(host->CurrentCursor, crIBeam);
}

TEST_F(MouseFixture, SingleClickRaisesTheDoubleClickEventOnThePress) {
  viewer.AppendTextRun("alpha beta", 0, 0);
  Format();
  std::vector<std::string> words;
  viewer.OnKDDblClick = [&](TCustomKeldoc*, const std::string& w, int32_t) { words.push_back(w); };
  viewer.Options.Include(kdoSingleClick);
  viewer.Options.Exclude(kdoDblClickSelectsWord);
  host->Cursor = viewer.Host()->ClientToScreen({45, 8});  // over "beta"
  Press(45, 8);
  EXPECT_EQ(words, std::vector<std::string>{"beta"});
  Release(45, 8);
  Window(viewer).WMDblClick({ssLeft}, 45, 8);
  EXPECT_EQ(words.size(), 1u);
  // With word selection the double click selects and raises it again.
  viewer.Options.Include(kdoDblClickSelectsWord);
  Window(viewer).WMDblClick({ssLeft}, 45, 8);
  EXPECT_EQ(words, (std::vector<std::string>{"beta", "beta"}));
  // Without single click and without a handler nothing happens on the press.
  viewer.Options.Exclude(kdoSingleClick);
  viewer.Options.Exclude(kdoDblClickSelectsWord);
  Press(45, 8);
  Release(45, 8);
  Window(viewer).WMDblClick({ssLeft}, 45, 8);
  EXPECT_EQ(words.size(), 3u);  // the plain double click still raises it
}

TEST_F(MouseFixture, WordAtPoint) {
  // Delimiters include the typographic quotes (three bytes each in UTF-8).
  viewer.AppendTextRun("one two,\u201Cthree\u201D", 0, 0);
  viewer.AppendItem("pic", Picture(20, 20));
  Format();
  TKeldocKDData& d = Data();
  const TKDDrawLineInfo& pic = *d.DrawItems[1];
  struct Case {
    int32_t x;
    std::string word;
    int32_t offset;
  } cases[] = {
      {6, "one", 1},  {20, "one", 1},    {25, "", 4},  // the caret before the space: the empty word
      {33, "two", 5}, {65, "three", 12},
  };
  for (const Case& c : cases) {
    TCustomKDFormattedData::TKDWordAtPoint w;
    ASSERT_TRUE(d.WordAtPoint(c.x, 8, true, w)) << c.x;
    EXPECT_EQ(w.Word, c.word) << c.x;
    EXPECT_EQ(w.Offset, c.offset) << c.x;
    EXPECT_EQ(w.ItemNo, 0);
    EXPECT_EQ(w.StyleNo, 0);
  }
  TCustomKDFormattedData::TKDWordAtPoint w;
  ASSERT_TRUE(d.WordAtPoint(pic.Left + 3, pic.Top + 3, false, w));
  EXPECT_EQ(w.Word, "pic");
  EXPECT_EQ(w.StyleNo, kdskPicture);
  EXPECT_EQ(w.ItemNo, 1);
  EXPECT_FALSE(d.WordAtPoint(250, 8, true, w));  // no drawing item there
}

TEST_F(MouseFixture, WordAtPointOfABottomAlignedDocumentIsWhereThePointerIs) {
  viewer.AppendTextRun("alpha", 0, 0);
  viewer.AppendTextRun("beta", 0, 0);
  viewer.VAlign = tlBottom;
  Format();
  TKeldocKDData& d = Data();
  const int32_t shift = d.VerticalAlignmentOffset();
  ASSERT_GT(shift, 20);
  // "beta" lies on the second line, 'shift' pixels lower on the screen.
  TCustomKDFormattedData::TKDWordAtPoint w;
  ASSERT_TRUE(d.WordAtPoint(10, d.DrawItems[1]->Top + 3 + shift, true, w));
  EXPECT_EQ(w.Word, "beta");
}

TEST_F(MouseFixture, ItemHintsAreClearedOverEmptySpace) {
  viewer.AppendTextRun("text", 0, 0);
  viewer.Options.Include(kdoShowItemHints);
  viewer.OnItemHint = [](TCustomKeldoc*, TCustomKDData*, int32_t, std::string& h) { h = "hint"; };
  Format();
  Move(10, 8);
  Move(200, 100);
  EXPECT_EQ(host->LogOf("ShowHint"),
            (std::vector<std::string>{"ShowHint \"hint\" 0,0", "ShowHint \"\" 0,0"}));
}

}  // namespace
}  // namespace kd
