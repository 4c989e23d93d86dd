// The style sheet component: defaults and default styles, cursors, the invalid picture, hover
// queries, the drawing entry points and their events, tab-stop search.
#include <gtest/gtest.h>

#include "document/CKDData.h"
#include "style/KDStyle.h"
#include "tests/support/FixedCanvas.h"

namespace kd {
namespace {

// Builds sheets on the stack, reads their public fields, calls their query and drawing methods
// directly, and compares the results with literal values. The drawing tests paint on a canvas that
// records calls as text, so they clear the log between steps and look for single kinds of entry.
// Where an event exists, the same call is made with and without a handler, to show that doDefault
// decides whether the built-in work runs. The cursor table is the one state that outlives a sheet,
// so the test that alters its hand-cursor flag saves the flag first and puts it back at the end.
TEST(StyleSheet, DefaultStylesAndProperties) {
  TKDStyle s(nullptr);
  // A wrong count must end the test here, because the loop below indexes items 0 to 5 without
  // looking at the count again.
  ASSERT_EQ(s.TextStyles->Count(), 6);
  struct Expected {
    const char* Name;
    TFontStyles Style;
    TColor Color;
    bool Jump;
  } text[] = {{"Normal text", {}, clWindowText, false}, {"Heading", {fsBold}, clBlue, false},
              {"Subheading", {fsBold}, clNavy, false},  {"Keywords", {fsItalic}, clMaroon, false},
              {"Jump 1", {fsUnderline}, clGreen, true}, {"Jump 2", {fsUnderline}, clGreen, true}};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(text[i].Name);
    const TFontInfo& f = *s.TextStyles->Items(i);
    EXPECT_EQ(f.StyleName, text[i].Name);
    EXPECT_EQ(f.Style, text[i].Style);
    EXPECT_EQ(f.Color, text[i].Color);
    EXPECT_EQ(f.Jump, text[i].Jump);
    EXPECT_EQ(f.FontName, "Arial");
    EXPECT_EQ(f.Size, 10);
    // Checked for all six styles, jumps or not: the cursor number is a plain default of the text
    // style and does not depend on the Jump flag.
    EXPECT_EQ(f.JumpCursor, 101);
  }
  ASSERT_EQ(s.ParaStyles->Count(), 2);
  EXPECT_EQ(s.ParaStyles->Items(0)->StyleName, "Paragraph Style");
  EXPECT_EQ(s.ParaStyles->Items(0)->Alignment, kdaLeft);
  EXPECT_EQ(s.ParaStyles->Items(1)->StyleName, "Centered");
  EXPECT_EQ(s.ParaStyles->Items(1)->Alignment, kdaCenter);
  EXPECT_EQ(s.ListStyles->Count(), 0);
  EXPECT_EQ(s.StyleTemplates->Count(), 0);

  EXPECT_EQ(s.SpacesInTab, 0);
  EXPECT_EQ(s.DefTabWidth, 48);
  EXPECT_EQ(s.JumpCursor, 101);
  EXPECT_EQ(s.LineSelectCursor, 106);
  EXPECT_FALSE(s.FullRedraw);
  EXPECT_TRUE(s.UseSound);
  EXPECT_EQ(s.Color, clWindow);
  EXPECT_EQ(s.HoverColor, clNone);
  EXPECT_EQ(s.CurrentItemColor, clNone);
  EXPECT_EQ(s.SelColor, clHighlight);
  EXPECT_EQ(s.SelTextColor, clHighlightText);
  EXPECT_EQ(s.InactiveSelColor, clHighlight);
  EXPECT_EQ(s.InactiveSelTextColor, clHighlightText);
  EXPECT_EQ(s.CheckpointColor, clGreen);
  EXPECT_EQ(s.CheckpointEvColor, clLime);
  EXPECT_EQ(s.PageBreakColor, clBtnShadow);
  EXPECT_EQ(s.SoftPageBreakColor, clBtnFace);
  EXPECT_EQ(s.LiveSpellingColor, clRed);
  EXPECT_EQ(s.SelectionMode, kdsmWord);
  EXPECT_EQ(s.SelectionStyle, kdssItems);
  EXPECT_EQ(s.FieldHighlightColor, clBtnFace);
  EXPECT_EQ(s.FieldHighlightType, kdfhCurrent);
  EXPECT_EQ(s.FootnoteNumbering, kdseqDecimal);
  EXPECT_EQ(s.EndnoteNumbering, kdseqLowerRoman);
  EXPECT_TRUE(s.FootnotePageReset);
  EXPECT_EQ(s.DefCodePage, 0u);
  // Tells only whether a picture was set on the sheet. InvalidPicture() still returns a picture
  // while this is false.
  EXPECT_FALSE(s.HasInvalidPicture());
  // -1 and null are the idle values of the drawing context. The drawing methods fill these fields
  // before raising their events, so a handler can learn which item it is called for.
  EXPECT_EQ(s.DrawingItemNo, -1);
  EXPECT_EQ(s.DrawingData, nullptr);
}

// Sheets are built here only for what their constructor does to the cursor table: twice without a
// standard hand cursor, then once with it.
TEST(StyleSheet, RegistersTheJumpAndFlipArrowCursors) {
  const bool hadHand = HasStandardCursor(crHandPoint);
  // Without a standard hand the sheet has to register its own image under 101, which is what makes
  // the pixel checks below possible.
  SetHasStandardCursor(crHandPoint, false);
  { TKDStyle s(nullptr); }
  const TCursorImage* jump = FindCursor(101);
  const TCursorImage* flip = FindCursor(106);
  ASSERT_TRUE(jump && flip);
  ASSERT_FALSE(jump->UsesStandardShape);
  EXPECT_EQ(jump->HotSpot, (TPoint{6, 0}));
  EXPECT_EQ(flip->HotSpot, (TPoint{11, 0}));
  // A pixel takes four bytes and the last is its opacity, so the hot spot's byte is X * 4 + 3 in
  // row Y: byte 27 of row 0 for the jump cursor at (6,0), byte 47 for the flip arrow at (11,0).
  for (const TCursorImage* c : {jump, flip}) {
    ASSERT_TRUE(c->Image);
    EXPECT_EQ(c->Image->Width(), 32);
    EXPECT_EQ(c->Image->Height(), 32);
    // The hot spot is on an opaque pixel (the finger tip, the arrow tip).
    EXPECT_EQ(c->Image->ScanLine(c->HotSpot.Y)[c->HotSpot.X * 4 + 3], 255);
  }
  // The flip arrow points right: its top row's only opaque pixel is the tip at column 11.
  for (int x = 0; x < 32; ++x) EXPECT_EQ(flip->Image->ScanLine(0)[x * 4 + 3] != 0, x == 11) << x;
  // Later sheets register the very same images: the windowing layer keeps one cursor per image,
  // and a new image could take the address of a freed one and show the other cursor.
  const TBitmap* jumpImage = jump->Image.get();
  const TBitmap* flipImage = flip->Image.get();
  { TKDStyle s(nullptr); }
  // Both cursors are looked up again instead of going through the earlier pointers, so that what
  // is compared is the table as the second sheet left it.
  EXPECT_EQ(FindCursor(101)->Image.get(), jumpImage);
  EXPECT_EQ(FindCursor(106)->Image.get(), flipImage);

  // The cursors are registered by the constructor, so one more sheet is built after this change
  // before the table is read.
  SetHasStandardCursor(crHandPoint, true);
  { TKDStyle s(nullptr); }
  EXPECT_TRUE(FindCursor(101)->UsesStandardShape);
  EXPECT_EQ(FindCursor(101)->StandardShape, crHandPoint);
  // The flag is global to the process. Leaving it changed would make later tests depend on the
  // order in which they run.
  SetHasStandardCursor(crHandPoint, hadHand);
}

// Follows the picture through its states: built-in, given back to itself, replaced by a copy, and
// built-in again after null.
TEST(StyleSheet, InvalidPicture) {
  TKDStyle s(nullptr);
  TPicture* builtIn = s.InvalidPicture();
  ASSERT_NE(builtIn->Graphic(), nullptr);
  auto* bmp = dynamic_cast<TBitmap*>(builtIn->Graphic());
  ASSERT_NE(bmp, nullptr);
  EXPECT_EQ(bmp->Width(), 32);
  EXPECT_EQ(bmp->Height(), 32);
  EXPECT_EQ(bmp->PixelFormat(), pf4bit);
  EXPECT_EQ(bmp->PixelColor(0, 0), clGray);   // grey frame
  EXPECT_EQ(bmp->PixelColor(4, 4), clWhite);  // white field
  EXPECT_EQ(bmp->PixelColor(9, 9), clGray);   // the small box's frame
  EXPECT_EQ(bmp->PixelColor(11, 11), clRed);  // its cross
  // Same row as the point before but nine columns on, so it is not on the same diagonal: both
  // strokes of the cross are looked at.
  EXPECT_EQ(bmp->PixelColor(20, 11), clRed);

  // The argument is the sheet's own picture. A setter that dropped the old picture before copying
  // the new one would read its source after freeing it, so this case has to be recognised first.
  s.SetInvalidPicture(builtIn);  // the same object: ignored
  EXPECT_EQ(s.InvalidPicture(), builtIn);
  TPicture mine;
  TBitmap small(3, 2, pf24bit);
  mine.SetGraphic(&small);
  s.SetInvalidPicture(&mine);  // copied, not shared
  EXPECT_NE(s.InvalidPicture(), &mine);
  // Width 3 tells the copy from the built-in picture, which is 32 wide.
  EXPECT_EQ(s.InvalidPicture()->Width(), 3);
  // Null means "back to the default", not "no picture": callers of InvalidPicture() can still draw
  // what they get.
  s.SetInvalidPicture(nullptr);
  EXPECT_FALSE(s.HasInvalidPicture());
  EXPECT_EQ(s.InvalidPicture()->Width(), 32);  // the built-in one again
}

TEST(StyleSheet, HoverColorAndSensitivity) {
  TKDStyle s(nullptr);
  // Style 4 is "Jump 1". The colour is looked for in the style first and in the sheet next; both
  // are clNone here, so that is the answer.
  EXPECT_EQ(s.HoverColorOf(4), clNone);
  EXPECT_FALSE(s.IsHoverSensitive(4)) << "a jump with default hover fields";
  s.HoverColor = clRed;
  EXPECT_EQ(s.HoverColorOf(0), clRed);
  EXPECT_TRUE(s.IsHoverSensitive(0)) << "being a jump plays no part";
  // With the sheet at red and the style at blue, the style's own colour wins.
  s.TextStyles->Items(0)->HoverColor = clBlue;
  EXPECT_EQ(s.HoverColorOf(0), clBlue);
  // A hover colour on the sheet makes styles sensitive by itself, so it has to go before the cases
  // below can show the effect of a single field.
  s.HoverColor = clNone;
  struct Case {
    const char* Name;
    void (*Change)(TFontInfo&);
  } cases[] = {
      {"hover back colour", [](TFontInfo& f) { f.HoverBackColor = clYellow; }},
      {"back colour alone", [](TFontInfo& f) { f.BackColor = clYellow; }},
      {"hover underline colour", [](TFontInfo& f) { f.HoverUnderlineColor = clRed; }},
      {"hover effects", [](TFontInfo& f) { f.HoverEffects = {kdheUnderline}; }},
  };
  // A case changes one field of style 2 and checks it, then overwrites the whole style with style
  // 3, whose hover fields were never touched. Without that reset an earlier case would keep the
  // later ones true.
  for (const Case& c : cases) {
    c.Change(*s.TextStyles->Items(2));
    EXPECT_TRUE(s.IsHoverSensitive(2)) << c.Name;
    s.TextStyles->Items(2)->Assign(*s.TextStyles->Items(3));
  }
  EXPECT_FALSE(s.IsHoverSensitive(2));
  // The handler gets the computed answer by reference and may change it. Inverting it for style 2
  // gives true, which also shows that the value handed in was false; style 3 keeps its computed
  // false.
  s.OnStyleHoverSensitive = [](TKDStyle*, int32_t no, bool& sensitive) {
    if (no == 2) sensitive = !sensitive;
  };
  EXPECT_TRUE(s.IsHoverSensitive(2));
  EXPECT_FALSE(s.IsHoverSensitive(3));
}

TEST(StyleSheet, EventsCanReplaceTheDefaultWork) {
  TKDStyle s(nullptr);
  TFixedCanvas c;
  int calls = 0;
  // Called before the built-in work, with doDefault already true, so a handler that leaves the
  // flag alone only adds to that work.
  s.OnApplyStyle = [&](TKDStyle* sender, TCanvas* canvas, int32_t no, bool& doDefault) {
    EXPECT_EQ(sender, &s);
    EXPECT_TRUE(doDefault);
    ++calls;
    if (no == 1) {
      canvas->Font().SetName("Handler");
      doDefault = false;
    }
  };
  s.ApplyStyle(c, 1, kdbdUnspecified);
  EXPECT_EQ(c.Font().Name(), "Handler");
  // Style 1 is "Heading", which is bold by default. The missing bold shows that nothing of the
  // built-in work ran, not merely that the font name survived.
  EXPECT_FALSE(c.Font().Style().Contains(fsBold));
  // Style 3, "Keywords". It passes through the same handler, which leaves doDefault true, so Arial
  // and italic replace what the handler set before.
  s.ApplyStyle(c, 1 + 2, kdbdUnspecified);
  EXPECT_EQ(c.Font().Name(), "Arial");
  EXPECT_TRUE(c.Font().Style().Contains(fsItalic));
  EXPECT_EQ(calls, 2);

  // The draw states reach the handler, so it can replace the colours of the hovered state alone
  // and leave the normal state to the sheet.
  s.OnApplyStyleColor = [](TKDStyle*, TCanvas*, int32_t, TKDTextDrawStates st, bool& doDefault) {
    doDefault = !st.Contains(kdtsHover);
  };
  // Aqua is not the colour of style 1, so finding it afterwards shows that the call changed
  // nothing. The second call, without the hover state, sets the style's blue.
  c.Font().SetColor(clAqua);
  s.ApplyStyleColor(c, 1, {kdtsHover});
  EXPECT_EQ(c.Font().Color(), clAqua);
  s.ApplyStyleColor(c, 1, {});
  EXPECT_EQ(c.Font().Color(), clBlue);

  // The drawing context is filled before the text event.
  TCustomKDData data;
  s.OnDrawStyleText = [&](TKDStyle* sender, const TKDRawByteString& text, TCanvas*, int32_t no,
                          int32_t, int32_t, int32_t, int32_t, int32_t, TKDTextDrawStates,
                          bool& doDefault) {
    EXPECT_EQ(sender->DrawingItemNo, 7);
    EXPECT_EQ(sender->DrawingOffset, 3);
    EXPECT_EQ(sender->DrawingData, &data);
    EXPECT_EQ(text, "abc");
    doDefault = no != 0;
  };
  c.ClearLog();
  // Kept outside the lambda so that the characters outlive the run it returns, whether or not the
  // run copies them.
  const std::string abc = "abc";
  const auto run = [&](int32_t styleNo) {
    return TKDStyleTextRun{.Text = abc,
                           .ItemNo = 7,
                           .OffsetInItem = 3,
                           .StyleNo = styleNo,
                           .Data = &data,
                           .Left = 5,
                           .Top = 6,
                           .Width = 18,
                           .Height = 13};
  };
  // The handler refuses style 0, so no text is put out. Style 1 in the next call keeps doDefault
  // true and gives exactly one TextOut.
  s.DrawStyleText(c, run(0));
  EXPECT_TRUE(c.LogOf("TextOut").empty());
  s.DrawStyleText(c, run(1));
  EXPECT_EQ(c.LogOf("TextOut").size(), 1u);

  // DrawTextBack only raises its event.
  c.ClearLog();
  s.DrawTextBack(c, 4, 0, &data, 0, 0, 10, 10, {});
  EXPECT_TRUE(c.Log.empty());
  int backs = 0;
  s.OnDrawTextBack = [&](TKDStyle* sender, TCanvas*, int32_t, int32_t, int32_t, int32_t, int32_t,
                         TKDTextDrawStates, bool&) {
    EXPECT_EQ(sender->DrawingItemNo, 4);
    ++backs;
  };
  s.DrawTextBack(c, 4, 0, &data, 0, 0, 10, 10, {});
  EXPECT_EQ(backs, 1);
}

TEST(StyleSheet, CheckpointMarks) {
  TKDStyle s(nullptr);
  TFixedCanvas c;
  // The circle has radius 2 around (20,30), hence 18,28 to 22,32. The line starts at 5 - 3 = 2 and
  // is 100 long, so it ends at 102. The true argument selects CheckpointEvColor, lime.
  s.DrawCheckpoint(c, 20, 30, 5, 100, nullptr, 2, 3, true, nullptr);
  EXPECT_EQ(c.LogOf("Ellipse"),
            std::vector<std::string>{"Ellipse 18,28,22,32 pen=#00FF00/1/solid brush=#FFFFFF/clear"})
      << c.LogText();
  EXPECT_EQ(c.LogOf("LineTo"),
            std::vector<std::string>{"LineTo 102,30 from=2,30 pen=#00FF00/1/dot"});
  // The line was drawn with a dotted pen. Pen and brush are put back to solid and clear, so later
  // drawing on the canvas does not inherit the dots.
  EXPECT_EQ(c.Pen().Style, psSolid);
  EXPECT_EQ(c.Brush().Style, bsClear);
  c.ClearLog();
  // Item number -1 leaves out the circle. With a shift of 0 the line runs from 5 to 105, and false
  // selects CheckpointColor, green.
  s.DrawCheckpoint(c, 20, 30, 5, 100, nullptr, -1, 0, false, nullptr);
  EXPECT_TRUE(c.LogOf("Ellipse").empty());
  EXPECT_EQ(c.LogOf("LineTo"),
            std::vector<std::string>{"LineTo 105,30 from=5,30 pen=#008000/1/dot"});
  s.OnDrawCheckpoint = [](TKDStyle*, TCanvas* canvas, int32_t, int32_t, int32_t, int32_t, bool,
                          TControl*, bool& doDefault) {
    canvas->Pen().Style = psDash;
    doDefault = false;
  };
  c.ClearLog();
  s.DrawCheckpoint(c, 20, 30, 5, 100, nullptr, 2, 0, false, nullptr);
  EXPECT_TRUE(c.Log.empty());
  // The handler left the pen dashed and refused the default work, yet the pen is solid again: the
  // reset is done on this path too.
  EXPECT_EQ(c.Pen().Style, psSolid);
}

// A document of fixed width, so that the right end of a page break line can be worked out by hand.
class WideDocument : public TCustomKDData {
 public:
  int32_t GetAreaWidth() const override { return 200; }
};

TEST(StyleSheet, PageBreakMarks) {
  TKDStyle s(nullptr);
  TFixedCanvas c;
  WideDocument doc;
  // The second number, 10, is a horizontal shift to the left: the line starts at 0 - 10 = -10, and
  // its right end moves by the same amount.
  s.DrawPageBreak(c, 40, 10, kdpbPageBreak, nullptr, &doc, 3);
  // E = 200 - 10 - 8 = 182.
  EXPECT_EQ(c.LogOf("LineTo"),
            std::vector<std::string>{"LineTo 182,40 from=-10,40 pen=clBtnShadow/1/solid"});
  ASSERT_EQ(c.LogOf("Polygon").size(), 1u);
  // The folded corner is 8 pixels wide and high. It starts where the line ends, at 182, and
  // reaches 190, the area's right edge of 200 less the shift of 10. It is filled with the sheet's
  // Color.
  EXPECT_EQ(c.LogOf("Polygon")[0],
            "Polygon (182,40) (190,48) (182,48) pen=clBtnShadow/1/solid brush=clWindow/solid");
  EXPECT_EQ(c.Brush().Style, bsClear);
  c.ClearLog();
  // Without a shift the line goes from 0 to 200 - 8 = 192. The soft break takes SoftPageBreakColor
  // instead of PageBreakColor.
  s.DrawPageBreak(c, 40, 0, kdpbSoftPageBreak, nullptr, &doc, 3);
  EXPECT_EQ(c.LogOf("LineTo"),
            std::vector<std::string>{"LineTo 192,40 from=0,40 pen=clBtnFace/1/solid"});
  int seen = -1;
  s.OnDrawPageBreak = [&](TKDStyle* sender, TCanvas*, int32_t, int32_t, TKDPageBreakType, TControl*,
                          bool& doDefault) {
    seen = sender->DrawingItemNo;
    doDefault = false;
  };
  c.ClearLog();
  s.DrawPageBreak(c, 40, 0, kdpbSoftPageBreak, nullptr, &doc, 9);
  EXPECT_EQ(seen, 9);
  EXPECT_TRUE(c.LogOf("LineTo").empty());
}

TEST(StyleSheet, ParagraphBackground) {
  TKDStyle s(nullptr);
  TFixedCanvas c;
  // A paragraph style without a background colour paints nothing at all, not even a fill in the
  // sheet's colour.
  s.DrawParaBack(c, 0, {0, 0, 10, 10}, false);
  EXPECT_TRUE(c.Log.empty());
  s.ParaStyles->Items(1)->Background.Color = clYellow;
  // The rectangle given includes its last column and row while FillRect leaves them out, so
  // 0,0,10,10 is filled as 0,0,11,11.
  s.DrawParaBack(c, 1, {0, 0, 10, 10}, false);
  EXPECT_EQ(c.LogOf("FillRect"),
            std::vector<std::string>{"FillRect 0,0,11,11 brush=#FFFF00/solid"});
  s.OnDrawParaBack = [](TKDStyle*, TCanvas*, int32_t no, const TRect&, bool& doDefault) {
    doDefault = no != 1;
  };
  c.ClearLog();
  s.DrawParaBack(c, 1, {0, 0, 10, 10}, false);
  EXPECT_TRUE(c.Log.empty());
}

// One call of FindNextTab: the arguments first, then the expected stop. Stops and DefTabWidth are
// pixels at 96 to the inch and are scaled to DevicePpi; X and the resulting TabPos are already in
// device pixels.
struct TabCase {
  const char* Name;
  std::vector<int32_t> Stops;  // positions; the stop at 100 is right-aligned with leader "."
  int32_t X, LeftIndent, RightIndent, DefTabWidth, DevicePpi, LeftOffset;
  TKDBiDiMode BiDi;
  int32_t TabPos;
  TKDTabAlign Align;
  const char* Leader;
};

TEST(StyleSheet, FindNextTab) {
  // At 192 ppi a default width of 48 becomes 96, so x = 100 goes on to 192, and stops 40 and 100
  // become 80 and 200. A left offset shifts the default grid: 20 + 48 = 68. An indent still ahead
  // of x acts as a left-aligned stop. Past the last stop the default grid takes over: 120 goes to
  // 3 * 48 = 144. With a default width of 0 the position moves on by one pixel, from 50 to 51.
  const TabCase cases[] = {
      {"default stop from 0", {}, 0, 0, 0, 48, 96, 0, kdbdUnspecified, 48, kdtaLeft, ""},
      {"on a default stop", {}, 48, 0, 0, 48, 96, 0, kdbdUnspecified, 96, kdtaLeft, ""},
      {"past a default stop", {}, 50, 0, 0, 48, 96, 0, kdbdUnspecified, 96, kdtaLeft, ""},
      {"DefTabWidth 0", {}, 50, 0, 0, 0, 96, 0, kdbdUnspecified, 51, kdtaLeft, ""},
      {"scaled default stops", {}, 100, 0, 0, 48, 192, 0, kdbdUnspecified, 192, kdtaLeft, ""},
      {"with left offset", {}, 30, 0, 0, 48, 96, 20, kdbdUnspecified, 68, kdtaLeft, ""},
      {"first stop beyond", {40, 100}, 40, 0, 0, 48, 96, 0, kdbdUnspecified, 100, kdtaRight, "."},
      {"stop before x is skipped",
       {40, 100},
       10,
       0,
       0,
       48,
       96,
       0,
       kdbdUnspecified,
       40,
       kdtaLeft,
       ""},
      {"indent before the next stop",
       {40, 100},
       50,
       70,
       0,
       48,
       96,
       0,
       kdbdUnspecified,
       70,
       kdtaLeft,
       ""},
      {"indent after the last stop", {40}, 50, 70, 0, 48, 96, 0, kdbdUnspecified, 70, kdtaLeft, ""},
      {"indent without stops", {}, 10, 30, 0, 48, 96, 0, kdbdUnspecified, 30, kdtaLeft, ""},
      {"beyond every stop", {40, 100}, 120, 0, 0, 48, 96, 0, kdbdUnspecified, 144, kdtaLeft, ""},
      {"scaled stops", {40, 100}, 90, 0, 0, 48, 192, 0, kdbdUnspecified, 200, kdtaRight, "."},
      // Right to left: x is moved by RightIndent - LeftIndent and the result moved back.
      {"right to left, indent", {}, 0, 10, 40, 48, 96, 0, kdbdRightToLeft, 40 - 30, kdtaLeft, ""},
      {"right to left, default", {}, 30, 0, 20, 48, 96, 0, kdbdRightToLeft, 96 - 20, kdtaLeft, ""},
  };
  // One sheet serves all cases, so the loop has to set again whatever a case depends on: the
  // stops, the default width and the resolution.
  TKDStyle s(nullptr);
  for (const TabCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TParaInfo& p = *s.ParaStyles->Items(0);
    p.Tabs->Clear();
    for (int32_t pos : c.Stops)
      if (pos == 100)
        p.Tabs->Add(pos, kdtaRight, ".");
      else
        p.Tabs->Add(pos);
    s.DefTabWidth = c.DefTabWidth;
    TKDResolution r;
    r.DevicePpiX = c.DevicePpi;
    r.LeftOffset = c.LeftOffset;
    TKDTabStop t = s.FindNextTab(0, c.X, r, c.BiDi, c.LeftIndent, c.RightIndent);
    EXPECT_EQ(t.TabPos, c.TabPos);
    EXPECT_EQ(t.Align, c.Align);
    EXPECT_EQ(t.Leader, c.Leader);
  }
}

TEST(StyleSheet, FindNextTabTakesTheParagraphsReadingOrder) {
  TKDStyle s(nullptr);
  s.ParaStyles->Items(1)->BiDiMode = kdbdRightToLeft;
  TKDResolution r;
  // An unspecified direction takes the paragraph's own, right to left: 30 + 20 = 50, the next
  // default stop is 96, and 96 - 20 = 76. The explicit left to right of the next call overrides
  // the paragraph and gives plain 48.
  EXPECT_EQ(s.FindNextTab(1, 30, r, kdbdUnspecified, 0, 20).TabPos, 76);
  EXPECT_EQ(s.FindNextTab(1, 30, r, kdbdLeftToRight, 0, 20).TabPos, 48);
  // A device so coarse that one screen pixel scales to none still advances.
  r.DevicePpiX = 40;
  // One pixel at 40 ppi is 40 / 96, which becomes 0. A step of 0 would find the same place for
  // ever, so the result is x + 1, from 7 to 8.
  s.DefTabWidth = 1;
  EXPECT_EQ(s.FindNextTab(0, 7, r, kdbdUnspecified, 0, 0).TabPos, 8);
}

// A derived sheet with derived style classes (and, for list styles, a factory of the wrong kind).
class TMyFontInfo : public TFontInfo {
 public:
  using TFontInfo::TFontInfo;
};
class TMyParaInfo : public TParaInfo {
 public:
  using TParaInfo::TParaInfo;
};
// A virtual call made while the TKDStyle constructor runs does not reach these overrides, so the
// test looks at items obtained after construction and not at the default styles already there.
class TMySheet : public TKDStyle {
 public:
  using TKDStyle::TKDStyle;
  TCollection::ItemFactory TextStyleClass() const override {
    return [](TCollection* c) -> TCollectionItem* { return new TMyFontInfo(c); };
  }
  TCollection::ItemFactory ParaStyleClass() const override {
    return [](TCollection* c) -> TCollectionItem* { return new TMyParaInfo(c); };
  }
  // TParaInfo is a valid collection item but not a list style, so adding one has to fail on the
  // item's type.
  TCollection::ItemFactory ListStyleClass() const override {
    return [](TCollection* c) -> TCollectionItem* { return new TParaInfo(c); };
  }
};

TEST(StyleSheet, DerivedSheetsUseTheirStyleClasses) {
  TMySheet s(nullptr);
  s.TextStyles->Items(0)->Size = 15;
  EXPECT_NE(dynamic_cast<TMyFontInfo*>(s.TextStyles->Add()), nullptr);
  EXPECT_NE(dynamic_cast<TMyParaInfo*>(s.ParaStyles->Add()), nullptr);
  // An index of -1 gives a fallback style instead of an error. It is made by the derived class's
  // factory and has the size of style 0, 15, not the default 10.
  TFontInfo* fallback = s.TextStyles->Items(-1);
  EXPECT_NE(dynamic_cast<TMyFontInfo*>(fallback), nullptr);
  EXPECT_EQ(fallback->Size, 15);
  EXPECT_NE(dynamic_cast<TMyParaInfo*>(s.ParaStyles->Items(-1)), nullptr);
  // An item of the wrong class is not left in the collection.
  EXPECT_THROW(s.ListStyles->Add(), EInvalidCast);
  EXPECT_EQ(s.ListStyles->Count(), 0);
}

TEST(StyleSheet, CopyingASheet) {
  TKDStyle a(nullptr), b(nullptr);
  a.TextStyles->Add()->StyleName = "Extra";
  // A tab stop sits in a collection inside a style inside a collection, so finding it in the copy
  // shows that Assign goes down all these levels.
  a.ParaStyles->Items(0)->Tabs->Add(33);
  a.SelColor = clRed;
  a.DefTabWidth = 20;
  a.StyleTemplates->Add()->SetName("Normal");
  b.Assign(a);
  EXPECT_EQ(b.TextStyles->Count(), 7);
  EXPECT_EQ(b.TextStyles->Items(6)->StyleName, "Extra");
  EXPECT_EQ(b.ParaStyles->Items(0)->Tabs->Count(), 1);
  EXPECT_EQ(b.SelColor, clRed);
  EXPECT_EQ(b.DefTabWidth, 20);
  ASSERT_EQ(b.StyleTemplates->Count(), 1);
  // Ids are carried over and not generated anew, because other styles and templates refer to a
  // template by its id.
  EXPECT_EQ(b.StyleTemplates->Items(0)->Id(), a.StyleTemplates->Items(0)->Id());
  // The pointer to the "Normal" template must lead into b's own collection. One copied from a
  // would dangle once a is gone.
  EXPECT_EQ(b.StyleTemplates->NormalStyleTemplate(), b.StyleTemplates->Items(0));
  TPen pen;
  // A pen can be passed to Assign but has nothing a sheet could take over, so the call fails with
  // an exception instead of silently doing nothing.
  EXPECT_THROW(b.Assign(pen), EConvertError);
}

}  // namespace
}  // namespace kd
