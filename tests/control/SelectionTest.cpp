// Selecting in a viewer on the fake window host with the fixed-metrics canvas (6 pixels per
// character, text from x = 5, lines 13 pixels from y = 5): caret positions, clicks, word and
// paragraph snapping while dragging, whole lines from the left margin, the right-click rule,
// clamping to the client area, the double-click word and keeping the selection over a resize.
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

// Client x of the boundary before character k (0-based) of a line's first text.
constexpr int32_t At(int32_t k) { return 5 + 6 * k; }

// A 20 x 10 picture item continuing the paragraph before it.
std::unique_ptr<TKDGraphicItemInfo> Picture() {
  auto item = std::make_unique<TKDGraphicItemInfo>(
      nullptr, std::make_unique<TBitmap>(20, 10, pf24bit), kdvaOnBaseline);
  item->ParaNo = -1;
  return item;
}

struct SelectionFixture : ::testing::Test {
  TKDSystemSettings savedSettings = SystemSettings();
  TScopedFixedBitmapCanvases fixedBitmaps;
  TKDStyle style{nullptr};
  TKeldoc viewer{nullptr};
  std::unique_ptr<TFakeWindowHost> host;
  int32_t selects = 0;

  void SetUp() override {
    viewer.SetName("Keldoc1");
    viewer.SetStyle(&style);
    host = std::make_unique<TFakeWindowHost>(viewer, TSize{300, 200});
    viewer.OnSelect = [this](TObject*) { ++selects; };
  }
  void TearDown() override {
    host.reset();
    SystemSettings() = savedSettings;
  }
  // "alpha beta gamma" and "delta epsilon": two paragraphs of one line each.
  void TwoParagraphs() {
    viewer.AppendTextRun("alpha beta gamma", 0, 0);
    viewer.AppendTextRun("delta epsilon", 0, 0);
    viewer.FormatDocument();
  }
  TKeldocKDData& Data() { return viewer.KDData(); }
  std::string Text() { return Data().SelectionText(); }
  void Press(int32_t x, int32_t y, TShiftState extra = {}) {
    TShiftState s = extra;
    s.Include(ssLeft);
    Window(viewer).WMMouseDown(mbLeft, s, x, y);
  }
  void Drag(int32_t x, int32_t y) { Window(viewer).WMMouseMove({ssLeft}, x, y); }
  void Release(int32_t x, int32_t y, TMouseButton b = mbLeft) {
    Window(viewer).WMMouseUp(b, {}, x, y);
  }
  void DoubleClickAt(int32_t x, int32_t y) {
    host->Cursor = host->ClientToScreen({x, y});
    Window(viewer).WMDblClick({ssLeft}, x, y);
    Window(viewer).WMMouseDown(mbLeft, {ssLeft, ssDouble}, x, y);
    Release(x, y);
  }
  // The ordered selection in item terms: "item:offset-item:offset".
  std::string Bounds() {
    int32_t s = 0, e = 0, so = 0, eo = 0;
    Data().GetSelItemBounds(true, s, e, so, eo);
    return std::to_string(s) + ":" + std::to_string(so) + "-" + std::to_string(e) + ":" +
           std::to_string(eo);
  }
};

TEST_F(SelectionFixture, CaretPositions) {
  viewer.AppendTextRun("ab\u00E9cd", 0, 0);  // the e-acute takes two bytes
  viewer.AppendItem("pic", Picture());
  viewer.AppendTextRun("next", 0, 0);
  viewer.FormatDocument();
  TKeldocKDData& d = Data();
  ASSERT_EQ(d.DrawItems.Count(), 3);
  const TKDDrawLineInfo& pic = *d.DrawItems[1];
  ASSERT_EQ(pic.Left, At(5));
  const int32_t y = d.DrawItems[0]->Top + 5;
  struct Case {
    int32_t x, y;
    bool strict;
    int32_t item, offset;
  } cases[] = {
      {At(0), y, false, 0, 1},
      {At(1) - 4, y, false, 0, 1},  // nearer the start
      {At(1) - 3, y, false, 0, 1},  // half way: the earlier one
      {At(1) - 2, y, false, 0, 2},
      {At(2) + 2, y, false, 0, 3},                     // before the e-acute
      {At(2) + 4, y, false, 0, 5},                     // after it (byte offset 5)
      {0, y, false, 0, 1},                             // left of everything
      {pic.Left + pic.Width / 2, y, false, 1, 0},      // picture: left half
      {pic.Left + pic.Width / 2 + 1, y, false, 1, 1},  // right half
      {290, y, false, 1, 1},                           // right of the line
      {290, y, true, -1, -1},                          // strict: no box there
      {At(1), 100, false, 2, 2},                       // below: the last line
      {At(1), -20, false, 0, 2},                       // above: the first line
  };
  for (const Case& c : cases) {
    int32_t item = 0, offset = 0;
    d.FindCaretPos(c.x, c.y, c.strict, item, offset);
    EXPECT_EQ(item, c.item) << c.x << "," << c.y;
    EXPECT_EQ(offset, c.offset) << c.x << "," << c.y;
  }
}

TEST_F(SelectionFixture, AClickLeavesAnEmptySelectionThatShiftDoesNotExtend) {
  viewer.ReaderOptions.Exclude(kdroShiftClickFromClick);
  TwoParagraphs();
  style.SelectionMode = kdsmChar;
  Press(At(2), 8);
  Release(At(2), 8);
  EXPECT_EQ(selects, 1);
  EXPECT_EQ(Bounds(), "0:3-0:3");
  EXPECT_FALSE(Data().HasSelection(false));
  // Shift-click: the empty selection is no anchor, a new one starts at the click.
  Press(At(8), 8, {ssShift});
  Release(At(8), 8);
  EXPECT_EQ(Bounds(), "0:9-0:9");

  // From a real selection, Shift-click extends from its anchor.
  Press(At(0), 8);
  Drag(At(3), 8);
  Release(At(3), 8);
  ASSERT_EQ(Text(), "alp");
  Press(At(5), 21, {ssShift});
  Release(At(5), 21);
  EXPECT_EQ(Text(), "alpha beta gamma\r\ndelta");
}

TEST_F(SelectionFixture, DraggingSnapsToWords) {
  TwoParagraphs();
  Press(At(2), 8);  // inside "alpha", between "al" and "pha"
  Drag(At(4), 8);
  EXPECT_EQ(Text(), "ph");  // inside the pressed word: characters
  Drag(At(8), 8);
  EXPECT_EQ(Text(), "alpha beta");  // out of it: the whole pressed word and whole words
  Drag(At(7), 8);
  EXPECT_EQ(Text(), "alpha b");  // back inside the end word: that word unsnaps
  Drag(At(13), 8);
  EXPECT_EQ(Text(), "alpha beta gamma");
  Drag(At(3), 8);
  EXPECT_EQ(Text(), "p");  // back in the pressed word: characters from the press
  Release(At(3), 8);
  EXPECT_EQ(selects, 1);

  // Backwards out of a word keeps the pressed word whole too.
  Press(At(13), 8);  // "gam|ma"
  Drag(At(8), 8);
  EXPECT_EQ(Text(), "beta gamma");
  Release(At(8), 8);

  // Over to the other side of the pressed word in one move: still the whole pressed word.
  Press(At(8), 8);  // "be|ta"
  Drag(At(13), 8);
  EXPECT_EQ(Text(), "beta gamma");
  Drag(At(2), 8);
  EXPECT_EQ(Text(), "alpha beta");
  Release(At(2), 8);

  // Character mode never snaps.
  style.SelectionMode = kdsmChar;
  Press(At(2), 8);
  Drag(At(8), 8);
  EXPECT_EQ(Text(), "pha be");
  Release(At(8), 8);
}

TEST_F(SelectionFixture, ParagraphModeSelectsWholeParagraphsOnceTwoAreSpanned) {
  TwoParagraphs();
  style.SelectionMode = kdsmParagraph;
  Press(At(2), 8);
  Drag(At(8), 8);
  EXPECT_EQ(Text(), "pha be");
  Drag(At(2), 21);
  EXPECT_EQ(Text(), "alpha beta gamma\r\ndelta epsilon");
  Drag(At(6), 8);
  EXPECT_EQ(Text(), "pha ");
  Release(At(6), 8);
}

TEST_F(SelectionFixture, ParagraphModeSnapsToParagraphsOfSeveralItemsAndLines) {
  // The middle paragraph is two items over several lines: its ends lie items and lines away
  // from the pressed point.
  const std::string a = "delta epsilon delta epsilon delta epsilon delta epsilon";
  const std::string b = " eta theta iota kappa lambda mu nu xi omicron pi rho";
  viewer.AppendTextRun("alpha beta gamma", 0, 0);
  viewer.AppendTextRun(a, 0, 0);
  viewer.AppendTextRun(b, 0, -1);
  viewer.AppendTextRun("sigma tau", 0, 0);
  viewer.FormatDocument();
  ASSERT_GE(Data().DrawItems.Count(), 5) << "the middle paragraph should wrap";
  style.SelectionMode = kdsmParagraph;
  Press(At(3), 5 + 13 * 2 + 6);  // the middle paragraph's third line
  Drag(At(3), 190);              // below the last line
  EXPECT_EQ(Text(), a + b + "\r\nsigma tau");
  Drag(At(2), 11);  // up into the first paragraph
  EXPECT_EQ(Text(), "alpha beta gamma\r\n" + a + b);
  Release(At(2), 11);
}

TEST_F(SelectionFixture, APressInTheLeftMarginSelectsWholeLines) {
  TwoParagraphs();
  viewer.AppendTextRun("third", 0, 0);
  viewer.FormatDocument();
  Press(2, 21);
  EXPECT_EQ(Text(), "delta epsilon");
  Drag(2, 34);
  EXPECT_EQ(Text(), "delta epsilon\r\nthird");
  Drag(At(3), 8);  // upwards: the pressed line stays whole
  EXPECT_EQ(Text(), "alpha beta gamma\r\ndelta epsilon");
  Release(At(3), 8);
  EXPECT_FALSE(Data().DocState.Contains(dsLineSelecting));
}

TEST_F(SelectionFixture, RightClickKeepsTheSelectionInsideAndCollapsesItOutside) {
  TwoParagraphs();
  Data().SetSelItemBounds(0, 1, 0, 11);  // "alpha beta"
  selects = 0;
  Window(viewer).WMMouseDown(mbRight, {ssRight}, At(4), 8);
  Release(At(4), 8, mbRight);
  EXPECT_EQ(Bounds(), "0:1-0:11");
  Window(viewer).WMMouseDown(mbRight, {ssRight}, At(10), 8);  // the end counts as inside
  Release(At(10), 8, mbRight);
  EXPECT_EQ(Bounds(), "0:1-0:11");
  EXPECT_EQ(selects, 0);
  Window(viewer).WMMouseDown(mbRight, {ssRight}, At(12), 8);
  Release(At(12), 8, mbRight);
  EXPECT_EQ(Bounds(), "0:13-0:13");
  EXPECT_EQ(selects, 1);

  viewer.Options.Exclude(kdoRClickDeselects);
  Data().SetSelItemBounds(0, 1, 0, 11);
  Window(viewer).WMMouseDown(mbRight, {ssRight}, At(12), 8);
  Release(At(12), 8, mbRight);
  EXPECT_EQ(Bounds(), "0:1-0:11");
}

TEST_F(SelectionFixture, ARightClickDuringAWordDragKeepsTheAnchorOnThePressedWord) {
  viewer.AppendTextRun("alpha beta gamma", 0, 0);
  viewer.AppendTextRun("delta", 0, 0);  // shorter than the end of "gamma" (offset 17)
  viewer.FormatDocument();
  style.SelectionMode = kdsmWord;
  Press(At(14), 8);  // inside "gamma"
  // A right click on the second line, outside the selection, moves the anchor there.
  Window(viewer).WMMouseDown(mbRight, {ssLeft, ssRight}, At(2), 21);
  Window(viewer).WMMouseUp(mbRight, {ssLeft}, At(2), 21);
  // The left button goes up above and left of the window: the end snaps before the pressed word,
  // so the anchor is that word's end, on the pressed word's own item.
  Release(-20, -20);
  const int32_t a = Data().AnchorDrawItem;
  ASSERT_GE(a, 0);
  EXPECT_EQ(Data().DrawItems[a]->ItemNo, 0);
  EXPECT_EQ(Bounds(), "0:1-0:17");
}

TEST_F(SelectionFixture, TheDraggedEndIsClampedToTheClientArea) {
  for (int i = 0; i < 30; ++i) viewer.AppendTextRun("line " + std::to_string(i), 0, 0);
  viewer.FormatDocument();
  style.SelectionMode = kdsmChar;
  Press(At(0), 8);
  Drag(At(0), 5000);
  // The bottom edge of the client area (y = 200) lies on line 15 (y 200 .. 213).
  EXPECT_EQ(Data().DrawItems[Data().ActiveDrawItem]->ItemNo, 15);
  Release(At(0), 5000);
  EXPECT_EQ(Data().DrawItems[Data().ActiveDrawItem]->ItemNo, 15);

  viewer.ControlFlags.Include(cfUnclampedPointer);
  Press(At(0), 8);
  Drag(At(0), 5000);
  EXPECT_EQ(Data().DrawItems[Data().ActiveDrawItem]->ItemNo, 29);
  Release(At(0), 5000);
}

TEST_F(SelectionFixture, DoubleClickSelectsTheWordOrThePicture) {
  viewer.AppendTextRun("alpha beta", 0, 0);
  viewer.AppendItem("pic", Picture());
  viewer.FormatDocument();
  std::vector<std::string> words;
  viewer.OnKDDblClick = [&](TCustomKeldoc*, const std::string& w, int32_t s) {
    words.push_back(w + " " + std::to_string(s));
  };
  DoubleClickAt(At(8), 8);
  EXPECT_EQ(Text(), "beta");
  EXPECT_EQ(Bounds(), "0:7-0:11");  // the press of the double click did not start anew
  EXPECT_FALSE(Data().DocState.Contains(dsWordJustSelected));  // cleared by the release

  const TKDDrawLineInfo& pic = *Data().DrawItems[1];
  DoubleClickAt(pic.Left + 4, pic.Top + 4);
  EXPECT_EQ(Bounds(), "1:0-1:1");
  ASSERT_NE(Data().ItemAt(1)->GetImageForCopy(), nullptr);
  EXPECT_EQ(Data().SelectedPicture(), Data().ItemAt(1)->GetImageForCopy());
  EXPECT_EQ(words, (std::vector<std::string>{"beta 0", "pic -3"}));
}

TEST_F(SelectionFixture, AResizeKeepsTheSelectionByItemPositions) {
  viewer.AppendTextRun("alpha beta gamma delta epsilon zeta eta theta", 0, 0);
  viewer.FormatDocument();
  Data().SetSelItemBounds(0, 18, 0, 31);  // "delta epsilon"
  ASSERT_EQ(Text(), "delta epsilon");
  host->Resize({100, 200});
  ASSERT_GT(Data().DrawItems.Count(), 1);
  EXPECT_EQ(Bounds(), "0:18-0:31");
  EXPECT_EQ(Text(), "delta epsilon");
}

}  // namespace
}  // namespace kd
