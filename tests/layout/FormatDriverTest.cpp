// The formatting pass as a whole: widths, passes when the client size changes, the resize
// variant, re-entry, failures inside the pass, hypertext areas and tolerated bad input.
#include <stdexcept>
#include <typeinfo>
#include <vector>

#include "tests/layout/FormatFixture.h"

namespace kd {
namespace {

// A formatted document whose viewer shows a 17-pixel vertical scroll bar when the document is
// taller than the client area, and which counts layouts and hand-overs.
class TScrollingData : public TCustomKDFormattedData {
 public:
  void SetScrollArea(int32_t Width, int32_t Height, bool UpdateHorz) override {
    ++ScrollAreaCalls;
    TCustomKDFormattedData::SetScrollArea(Width, Height, UpdateHorz);
    if (OnScrollArea) OnScrollArea();
    if (Flicker)  // a viewer that changes its size on every hand-over
      View.ClientWidth = (ScrollAreaCalls % 2 != 0) ? FullWidth - 17 : FullWidth;
    else
      View.ClientWidth = Height > View.ClientHeight ? FullWidth - 17 : FullWidth;
  }
  void AdjustVertUnitSize() override { ++Layouts; }
  int32_t GetVertOffset() const override { return VertOffset; }
  void ScrollToVert(int32_t Y, bool) override { ScrolledTo = Y; }

  int32_t FullWidth = 310;
  bool Flicker = false;
  std::function<void()> OnScrollArea;
  int32_t ScrollAreaCalls = 0, Layouts = 0, VertOffset = 0, ScrolledTo = -1;
};

class FormatDriverTest : public FormatFixture {
 protected:
  void SetUp() override {
    FormatFixture::SetUp();
    sdata.View.Style = &style;
    sdata.View.FormatCanvas = &canvas;
    sdata.View.ClientWidth = 310;
    sdata.View.ClientHeight = 200;
  }
  void Lines48(int32_t n) {
    for (int32_t i = 0; i < n; ++i) sdata.AppendTextRun(std::string(48, 'x'), 0, 0);
  }
  TScrollingData sdata;
};

struct TWidthCase {
  const char* Name;
  int32_t MinTextWidth, MaxTextWidth;
  bool ClientTextWidth, WordWrap;
  int32_t DocumentWidth, TextWidth;
};

TEST_F(FormatDriverTest, Widths) {
  const TWidthCase cases[] = {
      {"client width between the margins", 0, 0, false, true, 300, 300},
      {"MaxTextWidth narrows the text only", 0, 200, false, true, 300, 200},
      {"MinTextWidth widens both", 400, 0, false, true, 400, 400},
      {"a 600-pixel line without word wrap widens the document", 0, 0, false, false, 600, 600},
      {"client text width stays with the client", 0, 0, true, false, 600, 300},
      {"client text width, raised to MinTextWidth", 350, 0, true, true, 350, 350},
  };
  Text(std::string(100, 'x'));
  for (const TWidthCase& c : cases) {
    SCOPED_TRACE(c.Name);
    data.View.MinTextWidth = c.MinTextWidth;
    data.View.MaxTextWidth = c.MaxTextWidth;
    data.View.WordWrap = c.WordWrap;
    TKDOptions options = KDDefaultOptions;
    options.Set(kdoClientTextWidth, c.ClientTextWidth);
    data.SetOptions(options);
    Format();
    EXPECT_EQ(data.DocumentWidth, c.DocumentWidth);
    EXPECT_EQ(data.TextWidth, c.TextWidth);
    EXPECT_EQ(data.View.ScrollWidth, c.DocumentWidth + 10);
  }
}

TEST_F(FormatDriverTest, ScrollBarAppearingFormatsOnceMoreForTheNarrowerClient) {
  Lines48(20);  // 20 lines of 48 characters: 270 pixels at 300 wide, taller than 200
  sdata.DoFormat(false, true, true, nullptr);
  EXPECT_EQ(sdata.ScrollAreaCalls, 2);
  EXPECT_EQ(sdata.Layouts, 2);
  EXPECT_EQ(sdata.TextWidth, 283);
  EXPECT_EQ(sdata.DrawItems.Count(), 40);  // 47 characters fit now: every paragraph wraps
  EXPECT_EQ(sdata.DocumentHeight, 10 + 40 * 13);
  EXPECT_FALSE(sdata.DocState.Contains(dsFormatting));
}

TEST_F(FormatDriverTest, ClientSizeChangingOnEveryHandOverFormatsNoMoreThanTwice) {
  sdata.Flicker = true;
  Lines48(2);
  sdata.DoFormat(false, true, true, nullptr);
  EXPECT_EQ(sdata.ScrollAreaCalls, 2);
  EXPECT_EQ(sdata.Layouts, 2);
  EXPECT_FALSE(sdata.DocState.Contains(dsFormatting));
}

TEST_F(FormatDriverTest, ResizeThatKeepsTheWidthsDoesNoLayout) {
  Lines48(3);
  sdata.DoFormat(false, true, true, nullptr);
  ASSERT_EQ(sdata.Layouts, 1);
  sdata.View.ClientHeight = 100;  // taller than the document still? 3 lines: 49 < 100
  sdata.DoFormat(true, false, false, nullptr);
  EXPECT_EQ(sdata.Layouts, 1);
  EXPECT_EQ(sdata.ScrollAreaCalls, 2);
  sdata.FullWidth = 200;
  sdata.View.ClientWidth = 200;
  sdata.DoFormat(true, false, false, nullptr);
  EXPECT_EQ(sdata.Layouts, 2);
  EXPECT_EQ(sdata.DrawItems.Count(), 6);
}

TEST_F(FormatDriverTest, ResizeKeepsTheScrollAnchor) {
  for (int32_t i = 0; i < 10; ++i) sdata.AppendTextRun("aaaa bbbb", 0, 0);
  sdata.View.ClientHeight = 1000;
  sdata.DoFormat(false, true, true, nullptr);
  ASSERT_EQ(sdata.DrawItems[3]->Top, 44);
  // The view starts at 35, inside the fourth line; the anchor is the item whose drawing item
  // painting starts from (two lines up: item 1, top 18), 17 pixels below its top.
  sdata.VertOffset = 35;
  sdata.FullWidth = sdata.View.ClientWidth = 40;  // 30 wide: every item takes two lines
  sdata.DoFormat(true, false, false, nullptr);
  ASSERT_EQ(sdata.FindFirstDrawItemOfItem(1), 2);
  EXPECT_EQ(sdata.DrawItems[2]->Top, 31);
  EXPECT_EQ(sdata.ScrolledTo, 31 + 17);
}

TEST_F(FormatDriverTest, FormatRequestedDuringTheHandOverIsSwallowed) {
  Lines48(2);
  bool formatting = false;
  sdata.OnScrollArea = [&] {
    formatting = sdata.DocState.Contains(dsFormatting);
    sdata.DoFormat(true, false, false, nullptr);  // the viewer resizes itself
  };
  sdata.DoFormat(false, true, true, nullptr);
  EXPECT_TRUE(formatting);
  EXPECT_EQ(sdata.Layouts, 1);
  EXPECT_EQ(sdata.ScrollAreaCalls, 1);
  sdata.OnScrollArea = nullptr;
  sdata.DoFormat(false, true, true, nullptr);  // the guard was cleared: formats again
  EXPECT_EQ(sdata.Layouts, 2);
}

TEST_F(FormatDriverTest, ReformattingGivesPlainDrawingItemsWhateverWasThere) {
  // Drawing items of the previous result are reused by a new layout only when plain.
  Text("ab cd");
  Text("ef");
  Format();
  data.DrawItems.Put(0, std::make_unique<TKDMultiDrawItemInfo>(1, 2, 3, 4, 0, true));
  data.View.ClientWidth = 10 + 6 * 2;  // more lines than before
  Format();
  ASSERT_EQ(Lines(), "ab|cd|ef");
  for (int32_t i = 0; i < Count(); ++i) {
    const TKDDrawLineInfo& d = D(i);
    EXPECT_EQ(typeid(d), typeid(TKDDrawLineInfo));
  }
  EXPECT_EQ(Dump(), "|5,5 12x13 0:1+2 |5,18 12x13 0:4+2 |5,31 12x13 1:1+2");
}

TEST_F(FormatDriverTest, SoftHyphenAtAWrappedLineEndShowsAsADash) {
  // A 16-bit text ending with U+00AD (bytes AD 00) whose line wraps grows by the width of "-"
  // (6), unless soft hyphens are shown as special characters.
  for (bool shown : {false, true}) {
    SCOPED_TRACE(shown);
    data.Clear();
    TKDOptions options = KDDefaultOptions;
    options.Set(kdoShowSpecialCharacters, shown);
    data.SetOptions(options);
    data.View.ClientWidth = 10 + 6 * 6;
    Text(std::string("ab\xAD\x00", 4));
    data.ItemAt(0)->ItemFlags.Include(kdifWideText);
    Joined("cdefgh");
    Format();
    ASSERT_EQ(Count(), 2);
    EXPECT_EQ(D(0).Width, shown ? 24 : 30);
  }
}

// A box that records where it was placed.
class TPlacedBox : public TTestBox {
 public:
  TPlacedBox() : TTestBox(10, 10) {}
  void PlaceAt(int32_t X, int32_t Y, bool Adjusted) override {
    Placed = {X, Y};
    WasAdjusted = Adjusted;
  }
  TPoint Placed{-1, -1};
  bool WasAdjusted = false;
};

class TViewerWithChildren : public TScrollingData {
 public:
  int32_t ChildControlCount() const override { return 1; }
  int32_t GetHorzOffset() const override { return 3; }
  void SetChildAlignSuspended(bool Suspended) override { Calls.push_back(Suspended); }
  std::vector<bool> Calls;
};

TEST_F(FormatDriverTest, EmbeddedObjectsArePlacedAtTheirDrawingItemsInViewCoordinates) {
  TViewerWithChildren viewer;
  viewer.View.Style = &style;
  viewer.View.FormatCanvas = &canvas;
  viewer.View.ClientHeight = 1000;
  viewer.VertOffset = 4;
  viewer.AppendTextRun("ab", 0, 0);
  auto box = std::make_unique<TPlacedBox>();
  box->ParaNo = -1;
  TPlacedBox* placed = box.get();
  viewer.AppendItem("", std::move(box));
  viewer.DoFormat(false, true, true, nullptr);
  const TKDDrawLineInfo& d = *viewer.DrawItems[1];
  EXPECT_EQ(placed->Placed, (TPoint{d.Left - 3, d.Top - 4}));
  EXPECT_TRUE(placed->WasAdjusted);
  EXPECT_EQ(viewer.Calls, (std::vector<bool>{true, false}));  // alignment suspended, resumed
}

TEST_F(FormatDriverTest, WithoutStyleSheetThePreviousResultStays) {
  Text("ab");
  Format();
  data.View.Style = nullptr;
  Text("cd");
  Format();
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(data.LastFormattedItemNo, 0);
}

// A box whose sizing fails.
class TFailingBox : public TTestBox {
 public:
  TFailingBox() : TTestBox(10, 10) {}
  void FitDocumentWidth(int32_t, TKDDrawLineInfo*, bool, bool, int32_t&, int32_t&,
                        const TKDResolution*, TCustomKDData*, TCanvas*, bool) override {
    throw EKeldocError("box failed");
  }
};

TEST_F(FormatDriverTest, FailureInsideThePassPropagatesAfterTheGuard) {
  Text("ab");
  data.AppendItem("", std::make_unique<TFailingBox>());
  Text("cd");
  EXPECT_THROW(Format(), EKeldocError);
  EXPECT_FALSE(data.DocState.Contains(dsFormatting));
  EXPECT_EQ(data.LastFormattedItemNo, 2);
  EXPECT_EQ(data.FontInfoCache(), nullptr);
  data.RemoveItems(1, 1);
  Format();  // formats normally afterwards
  EXPECT_EQ(Lines(), "ab|cd");
}

// A box that is a hypertext area.
class THotBox : public TTestBox {
 public:
  THotBox() : TTestBox(10, 13) {}
  bool QueryStyledFlag(uint8_t Prop, TKDStyle* Style) const override {
    return Prop == kdbxHypertext || TTestBox::QueryStyledFlag(Prop, Style);
  }
  TCursor CursorForHypertext(const TKDStyle*) const override { return 77; }
};

TEST_F(FormatDriverTest, JumpNumbering) {
  // Style 4 is "Jump 1". An empty jump text takes no number; a jump over two lines has two
  // areas with one number; a hypertext box is numbered like a text jump.
  Para(2).Alignment = kdaRight;
  data.View.ClientWidth = 10 + 6 * 4;
  Text("ab", 4, 2);
  Text("", 4, 2);
  Text("x", 0, 2);
  Text("cd ef", 4, 2);
  data.AppendItem("", std::make_unique<THotBox>());
  Format();
  EXPECT_EQ(data.ItemAt(0)->JumpIndex, 0);
  EXPECT_EQ(data.ItemAt(1)->JumpIndex, -3);
  EXPECT_EQ(data.ItemAt(2)->JumpIndex, 0);  // not a jump: untouched
  EXPECT_EQ(data.ItemAt(3)->JumpIndex, 1);
  EXPECT_EQ(data.ItemAt(4)->JumpIndex, 2);
  EXPECT_EQ(data.NextJumpIndex, 3);
  ASSERT_EQ(data.JumpList.Count(), 4);
  const int32_t jumpIndex[] = {0, 1, 1, 2}, drawItem[] = {0, 3, 4, 5},
                cursor[] = {101, 101, 101, 77};
  for (int32_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const TKDJumpInfo& area = *data.JumpList[k];
    const TKDDrawLineInfo& d = D(drawItem[k]);
    EXPECT_EQ(area.Data, &data);
    EXPECT_EQ(area.JumpIndex, jumpIndex[k]);
    EXPECT_EQ(area.DrawItemIndex, drawItem[k]);
    EXPECT_EQ(area.Cursor, cursor[k]);
    // Positions follow the drawing items after alignment moved them.
    EXPECT_EQ(area.Left, d.Left);
    EXPECT_EQ(area.Top, d.Top);
    EXPECT_EQ(area.Width, d.Width);
    EXPECT_EQ(area.Height, d.Height);
  }
  EXPECT_EQ(D(0).Left, 17);  // right aligned
}

TEST_F(FormatDriverTest, JumpAreaLosesTheDroppedTrailingSpaceWithItsDrawingItem) {
  data.View.ClientWidth = 10 + 6 * 6;
  Text("x");
  Joined("ab ", 4);
  Joined("cdefgh");  // moves to the next line: "ab " loses its space
  Format();
  ASSERT_EQ(data.JumpList.Count(), 1);
  EXPECT_EQ(D(1).Width, 12);
  EXPECT_EQ(data.JumpList[0]->Width, 12);
}

TEST_F(FormatDriverTest, ClearDrawLinesDropsTheResultButKeepsTheSelection) {
  Text("ab", 4);
  Format();
  data.AnchorDrawItem = data.ActiveDrawItem = 0;
  data.ActiveOffset = 2;
  data.HoveredJump = data.PressedJump = data.LastHitDrawItem = 0;
  data.DocState.Include(dsJumpHovered).Include(dsSelecting);
  data.SelectingInfo = std::make_unique<TKDSelectingInfo>();
  data.ClearDrawLines();
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(data.JumpList.Count(), 0);
  EXPECT_EQ(data.NextJumpIndex, 0);
  EXPECT_EQ(data.LastFormattedItemNo, -1);
  EXPECT_EQ(data.DocumentHeight, 10);
  EXPECT_EQ(data.HoveredJump, -1);
  EXPECT_EQ(data.PressedJump, -1);
  EXPECT_EQ(data.LastHitDrawItem, -1);
  EXPECT_EQ(data.SelectingInfo, nullptr);
  EXPECT_FALSE(data.DocState.Contains(dsJumpHovered));
  EXPECT_FALSE(data.DocState.Contains(dsSelecting));
  EXPECT_EQ(data.AnchorDrawItem, 0);
  EXPECT_EQ(data.ActiveOffset, 2);
}

// A non-text kind that is neither a rectangle item nor a full-line item.
class TOddItem : public TKDNonTextItemInfo {
 public:
  TOddItem() : TKDNonTextItemInfo(nullptr) { StyleNo = -30; }
  int32_t BoxWidth() const override { return 30; }
  int32_t BoxHeight() const override { return 9; }
};

TEST_F(FormatDriverTest, BadInputIsFormattedWithoutFailing) {
  // Style numbers outside the collections format with the fallback styles (the fallback
  // paragraph has indents and spaces of 1); an unknown kind is a box of its reported size.
  Text("ab", 99, 99);
  auto odd = std::make_unique<TOddItem>();
  odd->ParaNo = -1;
  data.AppendItem("", std::move(odd));
  Format();
  EXPECT_EQ(Dump(), "|6,6 12x13 0:1+2 18,8 30x9 1:0+0");
}

TEST_F(FormatDriverTest, ZeroAndNegativeAdvancesTerminate) {
  // On a device of twice the screen's horizontal resolution the style's character spacing is
  // set on the canvas (scaled): -3 makes characters advance 0 pixels, -5 makes them go back.
  canvas.PpiX = 192;
  const std::string text = std::string(400, 'x') + " " + std::string(400, 'y');
  for (int32_t spacing : {-3, -5}) {
    SCOPED_TRACE(spacing);
    data.Clear();
    style.TextStyles->Items(0)->CharSpacing = spacing;
    Text(text);
    Format();
    ASSERT_GE(Count(), 1);
    // Every character is shown once, but for at most one dropped break space.
    int32_t shown = 0;
    for (int32_t i = 0; i < Count(); ++i) shown += D(i).Length;
    EXPECT_GE(shown, 800);
    EXPECT_LE(shown, 801);
    if (spacing == -3) {  // nothing is ever too wide: one line
      EXPECT_EQ(Count(), 1);
      EXPECT_EQ(D(0).Width, 0);
    }
  }
}

}  // namespace
}  // namespace kd
