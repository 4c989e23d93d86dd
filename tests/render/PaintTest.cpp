// Painting logic of the formatted document on the recording canvas: which drawing items are
// painted for a rectangle, the text calls of selected text, non-text paint states, the line
// selection band, paragraph marks, paragraph backgrounds, marks and item backgrounds.
//
// The drawing items are made by hand (no formatting runs), so every coordinate is known. The
// fixed-metrics canvas gives the default 10-point "Arial" a height of 13 and an advance of 6.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "document/KDItem.h"
#include "layout/CKDFData.h"
#include "render/KDBack.h"
#include "style/KDStyle.h"
#include "tests/support/FixedCanvas.h"

namespace kd {
namespace {

// A formatted document scrolled by (HorzOffset, VertOffset).
class TScrolledData : public TCustomKDFormattedData {
 public:
  int32_t HorzOffset = 0, VertOffset = 0;
  int32_t GetHorzOffset() const override { return HorzOffset; }
  int32_t GetVertOffset() const override { return VertOffset; }
};

// A non-text item that records the paint states it is painted with.
class TProbeItem : public TKDNonTextItemInfo {
 public:
  explicit TProbeItem(TCustomKDData* data) : TKDNonTextItemInfo(data) { StyleNo = -20; }
  bool QueryStyledFlag(uint8_t Prop, TKDStyle* Style) const override {
    if (Prop == kdbxHypertext) return Hypertext;
    return TKDNonTextItemInfo::QueryStyledFlag(Prop, Style);
  }
  void PaintAt(int32_t X, int32_t Y, TCanvas&, TKDPaintStates State, TKDStyle*,
               TKDDrawLineInfo*) override {
    if (!Error.empty()) throw EKeldocError(Error);
    Painted.push_back({X, Y, State});
  }
  bool RenderToBitmap(TBitmap& Bitmap, bool, TControl*, TKDDrawLineInfo*, int32_t Part,
                      int32_t) override {
    Rendered.push_back({Bitmap.Width(), Bitmap.Height(), Part});
    return true;
  }
  int32_t PictureWidth(TKDStyle*) const override { return 10; }
  int32_t PictureHeight(TKDStyle*) const override { return 8; }
  int32_t SpacingX() const override { return 1; }
  int32_t SpacingY() const override { return 1; }

  struct Call {
    int32_t x, y;
    TKDPaintStates states;
  };
  std::vector<Call> Painted;
  struct Render {
    int32_t width, height, part;
  };
  std::vector<Render> Rendered;  // the bitmap size and part of each RenderToBitmap
  bool Hypertext = false;
  std::string Error;  // thrown by PaintAt when not empty
};

// One DrawStyleText call as OnDrawStyleText sees it.
struct TextCall {
  std::string s;
  int32_t left, top, width;
  TKDTextDrawStates states;
  int32_t itemNo, offsetInItem;
};
std::ostream& operator<<(std::ostream& os, const TextCall& c) {
  return os << '"' << c.s << "\" at " << c.left << "," << c.top << " w=" << c.width
            << " states=" << static_cast<int>(c.states.Value()) << " item " << c.itemNo
            << " offset " << c.offsetInItem;
}
std::string Describe(const std::vector<TextCall>& calls) {
  std::ostringstream os;
  for (const TextCall& c : calls) os << "  " << c << "\n";
  return os.str();
}

class PaintTest : public ::testing::Test {
 protected:
  PaintTest() : sheet(nullptr) {
    data.View.Style = &sheet;
    data.View.ClientWidth = 300;
    data.View.ClientHeight = 200;
  }

  void RecordTextCalls() {
    sheet.OnDrawStyleText = [this](TKDStyle*, const TKDRawByteString& s, TCanvas*, int32_t, int32_t,
                                   int32_t Left, int32_t Top, int32_t Width, int32_t,
                                   TKDTextDrawStates State, bool&) {
      calls.push_back({s, Left, Top, Width, State, sheet.DrawingItemNo, sheet.DrawingOffset});
    };
  }

  // Appends a text item (ParaNo -1 joins the previous item).
  int32_t Text(const std::string& s, int32_t paraNo = 0, int32_t styleNo = 0) {
    data.AppendTextRun(s, styleNo, paraNo);
    return data.CountItems() - 1;
  }
  TProbeItem& Probe(int32_t paraNo = -1) {
    auto item = std::make_unique<TProbeItem>(&data);
    TProbeItem* p = item.get();
    item->ParaNo = paraNo;
    data.AppendItem("", std::move(item));
    return *p;
  }
  // A drawing item of item itemNo; text drawing items show length characters from offset on
  // and are 6 pixels per character wide.
  TKDDrawLineInfo& Draw(int32_t itemNo, int32_t left, int32_t top, bool beginsLine,
                        int32_t offset = 0, int32_t length = 0, int32_t width = 20) {
    if (length > 0) width = 6 * length;
    auto di = std::make_unique<TKDDrawLineInfo>(left, top, width, 16, itemNo, beginsLine);
    di->Offset = offset;
    di->Length = length;
    if (data.ItemAt(itemNo)->FirstDrawItemNo < 0)
      data.ItemAt(itemNo)->FirstDrawItemNo = data.DrawItems.Count();
    return *data.DrawItems[data.DrawItems.Add(std::move(di))];
  }
  void Select(int32_t anchor, int32_t anchorOffset, int32_t active, int32_t activeOffset) {
    data.AnchorDrawItem = anchor;
    data.AnchorOffset = anchorOffset;
    data.ActiveDrawItem = active;
    data.ActiveOffset = activeOffset;
  }
  void Paint(TRect r = Rect(0, 0, 300, 200)) { data.PaintOnScreen(canvas, r); }
  std::vector<std::string> LogWith(const std::string& part) const {
    std::vector<std::string> out;
    for (const std::string& line : canvas.Log)
      if (line.find(part) != std::string::npos) out.push_back(line);
    return out;
  }

  TKDStyle sheet;
  TScrolledData data;
  TFixedCanvas canvas;
  std::vector<TextCall> calls;
};

using TS = TKDTextDrawStates;

// Painting starts at the paint-start drawing item above the view. Limited to the view (the
// default) it stops at the first line below the view, keeping that line when it continues a
// paragraph, whatever MaxTextWidth says. Without the limit it stops after the paragraph that
// crosses the view's bottom, and with MaxTextWidth runs to the end.
TEST_F(PaintTest, PaintsFromAboveTheViewToTheFirstLineBelowIt) {
  RecordTextCalls();
  for (int i = 0; i < 6; ++i) Draw(Text("p" + std::to_string(i)), 0, 20 * i, true, 1, 2);
  const int32_t long6 = Text("aaaa bbbb cccc");
  Draw(long6, 0, 120, true, 1, 5);
  Draw(long6, 0, 140, true, 6, 5);
  Draw(long6, 0, 160, true, 11, 4);
  Draw(Text("p7"), 0, 180, true, 1, 2);
  Draw(Text("p8"), 0, 200, true, 1, 2);
  data.VertOffset = 65;

  using Strings = std::vector<std::string>;
  const Strings all = {"p2", "p3", "p4", "p5", "aaaa ", "bbbb ", "cccc", "p7", "p8"};
  const struct {
    bool visibleOnly;
    int32_t maxTextWidth, viewHeight;
    Strings painted;
  } cases[] = {
      // document y 65 .. 125: "aaaa " crosses the bottom, "bbbb " continues its paragraph
      {true, 0, 60, {"p2", "p3", "p4", "p5", "aaaa ", "bbbb "}},
      {true, 200, 60, {"p2", "p3", "p4", "p5", "aaaa ", "bbbb "}},
      // document y 65 .. 105: the first line below begins a paragraph
      {true, 200, 40, {"p2", "p3", "p4", "p5"}},
      {false, 0, 60, {"p2", "p3", "p4", "p5", "aaaa ", "bbbb ", "cccc"}},
      {false, 0, 40, {"p2", "p3", "p4", "p5"}},
      {false, 200, 60, all},
  };
  for (const auto& c : cases) {
    calls.clear();
    data.PaintView.VisibleOnly = c.visibleOnly;
    data.View.MaxTextWidth = c.maxTextWidth;
    Paint(Rect(0, 0, 300, c.viewHeight));
    Strings painted;
    for (const TextCall& call : calls) painted.push_back(call.s);
    EXPECT_EQ(painted, c.painted) << "visible only " << c.visibleOnly << ", MaxTextWidth "
                                  << c.maxTextWidth << ", height " << c.viewHeight;
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].top, 40 - 65) << "document y is moved by the scroll offset";
  }
}

// A paragraph whose first drawing item lies below the view may still reach into it: a tall
// picture later on its first line stands higher than the text before it (baseline alignment).
// Such a paragraph is painted, its background included; one wholly below is not.
TEST_F(PaintTest, ParagraphReachingUpIntoTheViewBottomIsPainted) {
  RecordTextCalls();
  sheet.ParaStyles->Items(1)->Background.Color = clYellow;
  Draw(Text("above"), 0, 0, true, 1, 5);
  Draw(Text("b", 1), 0, 50, true, 1, 1);
  TProbeItem& probe = Probe();
  Draw(2, 6, 30, false).Height = 40;
  Draw(Text("below"), 0, 90, true, 1, 5);

  Paint(Rect(0, 0, 300, 45));  // document y 0 .. 45: the picture's top 15 rows show
  EXPECT_EQ(probe.Painted.size(), 1u);
  ASSERT_EQ(calls.size(), 2u) << Describe(calls);
  EXPECT_EQ(calls[1].s, "b");
  EXPECT_EQ(LogWith("FillRect").size(), 1u) << canvas.LogText();

  calls.clear();
  probe.Painted.clear();
  canvas.ClearLog();
  Paint(Rect(0, 0, 300, 30));  // the picture starts at the view's bottom: nothing of it shows
  EXPECT_TRUE(probe.Painted.empty());
  EXPECT_EQ(calls.size(), 1u) << Describe(calls);
  EXPECT_TRUE(LogWith("FillRect").empty()) << canvas.LogText();
}

TEST_F(PaintTest, EmptyDocumentAndRectangleBelowIt) {
  RecordTextCalls();
  Paint();
  EXPECT_TRUE(canvas.Log.empty());
  Draw(Text("only"), 10, 5, true, 1, 4);
  data.VertOffset = 500;
  Paint();
  // The one line is still reached by the paint-start search, but lands far above the canvas.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].top, 5 - 500);
}

// Text calls of a selection, for a paragraph of one item on two lines: "Hello " (offsets 1..6)
// and "world" (offsets 7..11), both at x 10.
TEST_F(PaintTest, SelectedTextCalls) {
  RecordTextCalls();
  const int32_t item = Text("Hello world");
  Draw(item, 10, 5, true, 1, 6);
  Draw(item, 10, 25, true, 7, 5);
  const TS sel{kdtsSelected}, start{kdtsDrawItemStart, kdtsItemStart},
      end{kdtsDrawItemEnd, kdtsItemEnd}, dis{kdtsDrawItemStart}, die{kdtsDrawItemEnd};
  auto with = [](TS a, TS b, TS c = TS()) { return a + b + c; };

  struct Case {
    const char* name;
    int32_t anchor, anchorOffset, active, activeOffset;
    std::vector<TextCall> expected;  // itemNo 0 throughout
  } cases[] = {
      {"whole item: each drawing item in one selected call",
       0,
       1,
       1,
       6,
       {{"Hello ", 10, 5, 36, with(sel, start, die), 0, 1},
        {"world", 10, 25, 30, with(sel, dis, end), 0, 7}}},
      {"inside one drawing item: unselected first, then the part at its prefix's x",
       0,
       3,
       0,
       6,
       {{"Hello ", 10, 5, 36, with(start, die), 0, 1},
        {"llo", 22, 5, 18, sel, 0, 3},
        {"world", 10, 25, 30, with(dis, end), 0, 7}}},
      {"backwards, from the middle of the first to the end",
       1,
       6,
       0,
       3,
       {{"Hello ", 10, 5, 36, with(start, die), 0, 1},
        {"llo ", 22, 5, 24, with(sel, die), 0, 3},
        {"world", 10, 25, 30, with(sel, dis, end), 0, 7}}},
      {"from the start of the second drawing item",
       1,
       1,
       1,
       3,
       {{"Hello ", 10, 5, 36, with(start, die), 0, 1},
        {"world", 10, 25, 30, with(dis, end), 0, 7},
        {"wo", 10, 25, 12, with(sel, dis), 0, 7}}},
      {"between the drawing items: nothing selected to draw",
       0,
       7,
       1,
       1,
       {{"Hello ", 10, 5, 36, with(start, die), 0, 1},
        {"world", 10, 25, 30, with(dis, end), 0, 7}}},
      {"no selection",
       -1,
       0,
       -1,
       0,
       {{"Hello ", 10, 5, 36, with(start, die), 0, 1},
        {"world", 10, 25, 30, with(dis, end), 0, 7}}},
  };
  for (const Case& c : cases) {
    calls.clear();
    Select(c.anchor, c.anchorOffset, c.active, c.activeOffset);
    Paint();
    ASSERT_EQ(calls.size(), c.expected.size()) << c.name << "\n" << Describe(calls);
    for (size_t i = 0; i < calls.size(); ++i) {
      const TextCall &got = calls[i], &want = c.expected[i];
      EXPECT_TRUE(got.s == want.s && got.left == want.left && got.top == want.top &&
                  got.width == want.width && got.states == want.states &&
                  got.itemNo == want.itemNo && got.offsetInItem == want.offsetInItem)
          << c.name << ", call " << i << ": got " << got << ", want " << want;
    }
  }
}

// Without OnDrawStyleText the selected part is drawn with width 0: the plain text output,
// whose cell background in the selection colour is the highlight. The focus picks the colours.
TEST_F(PaintTest, SelectedPartWithoutTextEventUsesTheSelectionColours) {
  sheet.InactiveSelColor = clGray;
  const int32_t item = Text("Hello world");
  Draw(item, 10, 5, true, 1, 11);
  Select(0, 3, 0, 6);
  Paint();
  EXPECT_EQ(LogWith("\"llo\""),
            (std::vector<std::string>{"TextOut 22,5 \"llo\" font=Arial/-13 color=clHighlightText "
                                      "brush=#808080/solid"}));
  canvas.ClearLog();
  data.PaintView.Focused = true;
  Paint();
  EXPECT_EQ(LogWith("\"llo\""),
            (std::vector<std::string>{"TextOut 22,5 \"llo\" font=Arial/-13 color=clHighlightText "
                                      "brush=clHighlight/solid"}));
}

// Paint states of a non-text item between two text items of one line ("ab" | item | "cd").
TEST_F(PaintTest, NonTextPaintStates) {
  Text("ab");
  TProbeItem& probe = Probe();
  Text("cd", -1);
  Draw(0, 5, 5, true, 1, 2);
  Draw(1, 17, 5, false);
  Draw(2, 37, 5, false, 1, 2);

  struct Case {
    const char* name;
    int32_t anchor, anchorOffset, active, activeOffset;
    bool selected;
  } cases[] = {
      {"selection ends at offset 0 of the item", 0, 1, 1, 0, false},
      {"selection starts at offset 1 of the item", 1, 1, 2, 2, false},
      {"selection ends at offset 1 of the item", 0, 1, 1, 1, true},
      {"the item alone", 1, 0, 1, 1, true},
      {"across the item", 0, 2, 2, 2, true},
      {"across the item, backwards", 2, 2, 0, 2, true},
      {"no selection", -1, 0, -1, 0, false},
  };
  for (const Case& c : cases) {
    probe.Painted.clear();
    Select(c.anchor, c.anchorOffset, c.active, c.activeOffset);
    Paint();
    ASSERT_EQ(probe.Painted.size(), 1u) << c.name;
    EXPECT_EQ(probe.Painted[0].states.Contains(kdpsSelected), c.selected) << c.name;
    EXPECT_EQ(probe.Painted[0].x, 17) << c.name;
  }

  // Focus, hover (only while dsJumpHovered is set and HoveredJump names the item's
  // JumpIndex, and only for hypertext), and the fixed document flag.
  struct HoverCase {
    const char* name;
    bool focused, hypertext, hoveredState;
    int32_t hoveredJump;
    bool focusedState, hover;
  } hoverCases[] = {
      {"plain", false, false, false, -1, false, false},
      {"focused", true, false, false, -1, true, false},
      {"hovered hypertext", false, true, true, 3, false, true},
      {"hovered flag off", false, true, false, 3, false, false},
      {"another jump hovered", false, true, true, 2, false, false},
      {"not hypertext", false, false, true, 3, false, false},
  };
  probe.JumpIndex = 3;
  Select(-1, 0, -1, 0);
  for (const HoverCase& c : hoverCases) {
    probe.Painted.clear();
    probe.Hypertext = c.hypertext;
    data.PaintView.Focused = c.focused;
    data.DocState.Set(dsJumpHovered, c.hoveredState);
    data.HoveredJump = c.hoveredJump;
    Paint();
    ASSERT_EQ(probe.Painted.size(), 1u) << c.name;
    const TKDPaintStates st = probe.Painted[0].states;
    EXPECT_EQ(st.Contains(kdpsFocused), c.focusedState) << c.name;
    EXPECT_EQ(st.Contains(kdpsHover), c.hover) << c.name;
    EXPECT_TRUE(st.Contains(kdpsDocFlag)) << c.name;
    EXPECT_FALSE(st.Contains(kdpsShowSpecial)) << c.name;
  }
}

// When printing, items that ask for it render into a bitmap of their picture size, drawn at
// their content's corner; on the screen they paint themselves.
TEST_F(PaintTest, PrintingPaintsItemsThroughBitmaps) {
  Text("ab");
  TProbeItem& probe = Probe();
  Draw(0, 5, 5, true, 1, 2);
  Draw(1, 17, 5, false);
  data.PaintPrinted(canvas, Rect(0, 0, 300, 200), false);
  EXPECT_TRUE(probe.Painted.empty());
  ASSERT_EQ(probe.Rendered.size(), 1u);
  EXPECT_EQ(probe.Rendered[0].width, 10);
  EXPECT_EQ(probe.Rendered[0].height, 8);
  EXPECT_EQ(probe.Rendered[0].part, -1) << "the whole item";
  EXPECT_EQ(LogWith("StretchDraw"),
            (std::vector<std::string>{"StretchDraw 18,6,28,14 TBitmap 10x8"}));

  Paint();
  ASSERT_EQ(probe.Painted.size(), 1u);
  EXPECT_FALSE(probe.Painted[0].states.Contains(kdpsPrinting));
}

// A right-to-left item whose canvas cannot place characters draws its selection the ordinary
// way.
TEST_F(PaintTest, BidiSelectionFallsBackWithoutCharacterPlacement) {
  RecordTextCalls();
  sheet.ParaStyles->Items(0)->BiDiMode = kdbdRightToLeft;
  Draw(Text("abcdef"), 10, 5, true, 1, 6);
  Select(0, 2, 0, 4);
  Paint();
  ASSERT_EQ(calls.size(), 2u) << Describe(calls);
  EXPECT_EQ(calls[1].s, "bc");
  EXPECT_EQ(calls[1].left, 16);
  EXPECT_TRUE(calls[1].states.Contains(kdtsSelected));
}

// A hovered jump gets kdtsHover in its text and text-background calls under the same rule.
TEST_F(PaintTest, HoveredJumpText) {
  RecordTextCalls();
  std::vector<TS> backStates;
  sheet.OnDrawTextBack = [&](TKDStyle*, TCanvas*, int32_t, int32_t, int32_t, int32_t, int32_t,
                             TS State, bool&) { backStates.push_back(State); };
  const int32_t jump = Text("link", 0, 4);  // "Jump 1"
  data.ItemAt(jump)->JumpIndex = 1;
  Draw(jump, 5, 5, true, 1, 4);
  struct Case {
    bool hoveredState;
    int32_t hoveredJump;
    bool hover;
  } cases[] = {{true, 1, true}, {false, 1, false}, {true, 0, false}, {true, -1, false}};
  for (const Case& c : cases) {
    calls.clear();
    backStates.clear();
    data.DocState.Set(dsJumpHovered, c.hoveredState);
    data.HoveredJump = c.hoveredJump;
    Paint();
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(backStates.size(), 1u);
    EXPECT_EQ(calls[0].states.Contains(kdtsHover), c.hover) << c.hoveredJump;
    EXPECT_EQ(backStates[0].Contains(kdtsHover), c.hover) << c.hoveredJump;
  }
}

// The hover underline that the hovered jump's colours add to the canvas font does not leak to
// the next drawing item of the same style.
TEST_F(PaintTest, HoverUnderlineStaysWithTheHoveredJump) {
  TFontInfo& jump = *sheet.TextStyles->Items(5);
  jump.Style = TFontStyles();
  jump.HoverEffects.Include(kdheUnderline);
  Text("one", 0, 5);
  Text("two", -1, 5);
  data.ItemAt(1)->JumpIndex = 1;
  Draw(0, 5, 5, true, 1, 3);
  Draw(1, 23, 5, false, 1, 3);
  data.DocState.Include(dsJumpHovered);
  data.HoveredJump = 0;
  Paint();
  ASSERT_EQ(LogWith("TextOut").size(), 2u) << canvas.LogText();
  EXPECT_NE(LogWith("\"one\"")[0].find("font=Arial/-13/U "), std::string::npos) << canvas.LogText();
  EXPECT_NE(LogWith("\"two\"")[0].find("font=Arial/-13 "), std::string::npos) << canvas.LogText();
}

// The pilcrow after a jump is drawn in the jump's style whether or not the jump is hovered.
TEST_F(PaintTest, ParagraphMarkAfterAHoveredJumpKeepsTheJumpStyle) {
  data.SetOptions(TKDOptions(data.GetOptions()).Include(kdoShowSpecialCharacters));
  Text("link", 0, 5);
  Draw(0, 5, 5, true, 1, 4);
  Paint();
  const std::vector<std::string> plain = LogWith("\xC2\xB6");
  ASSERT_EQ(plain.size(), 1u) << canvas.LogText();
  canvas.ClearLog();
  data.DocState.Include(dsJumpHovered);
  data.HoveredJump = 0;
  Paint();
  EXPECT_EQ(LogWith("\xC2\xB6"), plain) << canvas.LogText();
}

// With SelectionStyle kdssLines, selected text is backed by a rectangle one pixel wider on
// each side and as high as the line band: SpaceBefore above a paragraph's first line,
// SpaceAfter below its last. Selected non-text items get the band across their width.
TEST_F(PaintTest, LineSelectionBand) {
  sheet.SelectionStyle = kdssLines;
  sheet.ParaStyles->Items(0)->SpaceBefore = 4;
  sheet.ParaStyles->Items(0)->SpaceAfter = 6;
  const int32_t item = Text("Hello world");
  Probe();
  Draw(item, 10, 5, true, 1, 6);
  Draw(item, 10, 25, true, 7, 5).SpaceBelow = 2;
  Draw(1, 40, 25, false).SpaceBelow = 2;
  Text("next");
  Draw(2, 10, 50, true, 1, 4);

  int32_t top = 0, bottom = 0;
  data.GetLineSelectionBand(0, top, bottom);
  EXPECT_EQ(top, 1);
  EXPECT_EQ(bottom, 21);
  data.GetLineSelectionBand(1, top, bottom);
  EXPECT_EQ(top, 25);
  EXPECT_EQ(bottom, 49);

  Select(0, 1, 2, 1);
  Paint();
  EXPECT_EQ(LogWith("FillRect"),
            (std::vector<std::string>{"FillRect 9,1,47,21 brush=clHighlight/solid",
                                      "FillRect 9,25,41,49 brush=clHighlight/solid",
                                      "FillRect 40,25,60,49 brush=clHighlight/solid"}));

  // With kdssItems there is no band.
  canvas.ClearLog();
  sheet.SelectionStyle = kdssItems;
  Paint();
  EXPECT_TRUE(LogWith("FillRect").empty());
}

// The font is applied again when a paragraph of another reading order follows with the same
// text style: the right-to-left reading of one paragraph does not carry over to the next.
TEST_F(PaintTest, ReadingOrderIsAppliedPerParagraph) {
  sheet.ParaStyles->Items(1)->BiDiMode = kdbdRightToLeft;
  sheet.ParaStyles->Add()->BiDiMode = kdbdLeftToRight;  // style 2
  Draw(Text("rtl", 1), 100, 5, true, 1, 3);
  Draw(Text("ltr", 2), 5, 25, true, 1, 3);
  Paint();
  ASSERT_EQ(LogWith("TextOut").size(), 2u) << canvas.LogText();
  EXPECT_NE(LogWith("\"rtl\"")[0].find("align=256"), std::string::npos) << canvas.LogText();
  EXPECT_EQ(LogWith("\"ltr\"")[0].find("align="), std::string::npos) << canvas.LogText();
}

// Paragraph marks with special characters shown: after the last drawing item of a paragraph
// (a pilcrow) or of a line that a forced line break ends (the return arrow of "Symbol"),
// bottom-aligned, left of the item in right-to-left paragraphs; a "Symbol" text font gets its
// pilcrow in "Arial".
TEST_F(PaintTest, ParagraphMarks) {
  data.SetOptions(TKDOptions(data.GetOptions()).Include(kdoShowSpecialCharacters));
  sheet.TextStyles->Items(1)->FontName = "Symbol";
  sheet.ParaStyles->Items(1)->BiDiMode = kdbdRightToLeft;
  Text("ab");
  Text("cd");
  data.ItemAt(1)->SetNewLine(true);
  Text("ef", 0, 1);
  Text("gh ij", 1);
  Draw(0, 5, 5, true, 1, 2);
  Draw(1, 5, 25, true, 1, 2);
  Draw(2, 5, 45, true, 1, 2);
  Draw(3, 100, 65, true, 1, 3);
  Draw(3, 100, 85, true, 4, 2);
  Paint();
  std::vector<std::string> marks = LogWith("\xC2\xB6");
  for (const std::string& s : LogWith("\xE2\x86\xB5")) marks.push_back(s);
  EXPECT_EQ(marks, (std::vector<std::string>{
                       "TextOut 17,28 \"\xC2\xB6\" font=Arial/-13 color=clWindowText",
                       "TextOut 17,48 \"\xC2\xB6\" font=Arial/-13/B color=#0000FF",
                       "TextOut 94,88 \"\xC2\xB6\" font=Arial/-13 color=clWindowText align=256",
                       "TextOut 17,8 \"\xE2\x86\xB5\" font=Symbol/-13 color=clWindowText"}));

  canvas.ClearLog();
  data.SetOptions(TKDOptions(data.GetOptions()).Exclude(kdoShowSpecialCharacters));
  Paint();
  EXPECT_TRUE(LogWith("\xC2\xB6").empty());
}

// Paragraph backgrounds: none for a plain paragraph unless OnDrawParaBack is set; the band
// reaches from the indents to the right edge the width settings give.
TEST_F(PaintTest, ParagraphBackgrounds) {
  Text("plain");
  Text("shaded", 1);
  Draw(0, 5, 5, true, 1, 5);
  Draw(1, 15, 25, true, 1, 6).SpaceAbove = 3;
  data.View.ScrollWidth = 250;
  TParaInfo& para = *sheet.ParaStyles->Items(1);
  para.LeftIndent = 10;
  para.FirstIndent = -3;
  para.RightIndent = 7;

  Paint();
  EXPECT_TRUE(LogWith("FillRect").empty()) << canvas.LogText();

  // A background colour: the fill covers the band widened by the background's offsets.
  std::vector<std::pair<int32_t, TRect>> events;
  sheet.OnDrawParaBack = [&](TKDStyle*, TCanvas*, int32_t ParaNo, const TRect& R, bool&) {
    events.push_back({ParaNo, R});
  };
  para.Background.Color = clYellow;
  para.Background.BorderOffsets.SetAll(2);
  Paint();
  ASSERT_EQ(events.size(), 2u) << "the plain paragraph is offered to the event too";
  EXPECT_EQ(events[0].first, 0);
  EXPECT_EQ(events[1].first, 1);
  EXPECT_EQ(events[1].second, Rect(10, 20, 240, 43));
  ASSERT_EQ(LogWith("FillRect").size(), 1u);
  EXPECT_NE(LogWith("FillRect")[0].find("brush=#FFFF00/solid"), std::string::npos);

  struct Case {
    const char* name;
    int32_t maxTextWidth;
    bool clientTextWidth;
    int32_t itemWidth;
    int32_t right;
  } cases[] = {
      {"content width", 0, false, 36, 250 - 5 - 7},
      {"client width", 0, true, 36, 300 - 5 - 7},
      {"maximal text width", 100, false, 36, 5 + 100 - 7},
      {"a drawing item reaching further", 100, false, 200, 15 + 200},
  };
  sheet.OnDrawParaBack = [&](TKDStyle*, TCanvas*, int32_t ParaNo, const TRect& R, bool& DoDefault) {
    events.push_back({ParaNo, R});
    DoDefault = false;
  };
  para.Background.BorderOffsets.SetAll(0);
  for (const Case& c : cases) {
    events.clear();
    data.View.MaxTextWidth = c.maxTextWidth;
    TKDOptions options = data.GetOptions();
    options.Set(kdoClientTextWidth, c.clientTextWidth);
    data.SetOptions(options);
    data.DrawItems[1]->Width = c.itemWidth;
    Paint();
    ASSERT_EQ(events.size(), 2u) << c.name;
    EXPECT_EQ(events[1].second, Rect(12, 22, c.right, 41)) << c.name;
  }
}

// Page-break and checkpoint marks at the first drawing item of their item, and the checkpoint
// waiting at the end of the document.
TEST_F(PaintTest, PageBreakAndCheckpointMarks) {
  data.SetOptions(TKDOptions(data.GetOptions()).Include(kdoShowCheckpoints));
  data.HorzOffset = 3;
  data.VertOffset = 7;
  data.PaintView.ControlWidth = 320;
  std::vector<std::string> marks;
  sheet.OnDrawPageBreak = [&](TKDStyle*, TCanvas*, int32_t Y, int32_t XShift, TKDPageBreakType,
                              TControl*, bool& DoDefault) {
    marks.push_back("break y=" + std::to_string(Y) + " shift=" + std::to_string(XShift) +
                    " item=" + std::to_string(sheet.DrawingItemNo));
    DoDefault = false;
  };
  sheet.OnDrawCheckpoint = [&](TKDStyle*, TCanvas*, int32_t X, int32_t Y, int32_t ItemNo,
                               int32_t XShift, bool RaiseEvent, TControl*, bool& DoDefault) {
    marks.push_back("checkpoint " + std::to_string(X) + "," + std::to_string(Y) +
                    " item=" + std::to_string(ItemNo) + " shift=" + std::to_string(XShift) +
                    (RaiseEvent ? " event" : ""));
    DoDefault = false;
  };
  Text("first");
  data.SetPendingCheckpoint("cp", true, 0);
  const int32_t second = Text("second part");
  data.ItemAt(second)->ItemFlags.Include(kdifStartsNewPage);
  data.SetPendingCheckpoint("end", false, 0);
  Draw(0, 5, 5, true, 1, 5);
  Draw(second, 5, 30, true, 1, 7);
  Draw(second, 5, 50, true, 8, 4);
  data.DocumentHeight = 80;
  Paint();
  EXPECT_EQ(marks, (std::vector<std::string>{
                       "break y=22 shift=3 item=1",
                       "checkpoint 2,23 item=1 shift=3 event",
                       "checkpoint -1,68 item=-1 shift=3",
                   }));

  marks.clear();
  data.SetOptions(
      TKDOptions(data.GetOptions()).Exclude(kdoShowCheckpoints).Exclude(kdoShowPageBreaks));
  Paint();
  EXPECT_TRUE(marks.empty());
}

// What lies behind an item: its paragraph's own colour, the plain viewer colour, or the
// viewer's background picture rendered for the item's picture box.
TEST_F(PaintTest, ItemBackground) {
  TScopedFixedBitmapCanvases fixedBitmaps;
  Text("x");
  TProbeItem& probe = Probe();
  Draw(0, 5, 5, true, 1, 1);
  Draw(1, 20, 30, false);
  data.HorzOffset = 2;
  data.VertOffset = 4;

  TRect rect;
  bool hasPicture = true;
  std::unique_ptr<TBitmap> bmp;
  TColor color = clNone;
  data.GetItemBackground(1, rect, hasPicture, bmp, color, true);
  EXPECT_FALSE(hasPicture);
  EXPECT_EQ(color, clWindow) << "the sheet's colour without a background painter";
  EXPECT_EQ(bmp, nullptr);

  TKDBackground back(false);
  back.Style = bsTiled;
  back.Image = std::make_unique<TBitmap>(16, 16, pf32bit);
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x)
      back.Image->SetPixelColor(x, y,
                                RGB(static_cast<uint8_t>(x * 10), static_cast<uint8_t>(y * 10), 0));
  data.PaintView.Background = &back;
  data.GetItemBackground(1, rect, hasPicture, bmp, color, true);
  EXPECT_TRUE(hasPicture);
  EXPECT_EQ(rect, Rect(21, 31, 31, 39));
  ASSERT_NE(bmp, nullptr);
  ASSERT_EQ(bmp->Width(), 10);
  ASSERT_EQ(bmp->Height(), 8);
  // The box's top-left corner is at client (19, 27), where the client-fixed tiles show their
  // pixel (3, 11).
  EXPECT_EQ(bmp->PixelColor(0, 0), RGB(30, 110, 0));
  EXPECT_EQ(bmp->PixelColor(9, 7), RGB(120, 20, 0));

  sheet.ParaStyles->Items(0)->Background.Color = clAqua;
  data.GetItemBackground(1, rect, hasPicture, bmp, color, true);
  EXPECT_FALSE(hasPicture);
  EXPECT_EQ(color, clAqua);

  sheet.ParaStyles->Items(0)->Background.Color = clNone;
  probe.FirstDrawItemNo = -1;
  bmp.reset();
  data.GetItemBackground(1, rect, hasPicture, bmp, color, true);
  EXPECT_FALSE(hasPicture) << "no drawing item";
  EXPECT_NE(bmp, nullptr);
}

}  // namespace
}  // namespace kd
