// How a text style is applied to a canvas and draws a run, on the fixed-metrics recording
// canvas: font on both paths, colours per drawing state, per-character output and fitting,
// underline and overline decisions.
#include <gtest/gtest.h>

#include "style/KDStyle.h"
#include "tests/support/FixedCanvas.h"

namespace kd {
namespace {

// The fixed canvas's metrics that the expectations below rest on (10 points at 96 ppi).
class Render : public testing::Test {
 protected:
  // The metrics are asserted here because a fatal failure in SetUp keeps the test body from
  // running, so a changed canvas shows up at its cause. The height follows from 10 points * 96 /
  // 72 = 13.3, cut to 13 pixels. The log is cleared last so that tests see only their own output.
  void SetUp() override {
    style.ApplyFont(canvas, kdbdUnspecified, nullptr, false);
    ASSERT_EQ(TFixedCanvas::PixelHeight(canvas.Font()), 13);
    ASSERT_EQ(canvas.Advance(), 6);
    TOutlineTextMetric otm;
    ASSERT_TRUE(canvas.GetOutlineTextMetrics(otm));
    ASSERT_EQ(otm.otmTextMetrics.tmAscent, 10);
    ASSERT_EQ(otm.otmsUnderscoreSize, 1);
    ASSERT_EQ(otm.otmsUnderscorePosition, -1);
    canvas.ClearLog();
  }
  // The run is placed at 10,20 with a height of 13 and extended output switched on, so expected
  // coordinates in the tests start from these numbers.
  void Draw(const std::string& s, int32_t spaceBefore, int32_t width, bool fit,
            TKDTextDrawStates state = {}, TCanvas* ref = nullptr,
            TKDBiDiMode bidi = kdbdUnspecified) {
    style.DrawRunText(s, canvas, spaceBefore, 10, 20, width, 13, state, true, fit, bidi, ref);
  }
  // A run must come out as exactly one text call, whichever of the two kinds it is. An empty
  // string comes back if there was none, so the caller's comparison fails without reading past the
  // end.
  std::string OnlyText() {
    std::vector<std::string> a = canvas.LogOf("TextOutAdvances"), t = canvas.LogOf("TextOut");
    EXPECT_EQ(a.size() + t.size(), 1u) << canvas.LogText();
    return a.empty() ? (t.empty() ? "" : t[0]) : a[0];
  }

  TFixedCanvas canvas;
  TFontInfo style{nullptr};
  TKDStyle sheet{nullptr};
};

TEST_F(Render, ApplyFontThroughTheFontProperties) {
  style.Style = {fsBold};
  canvas.Font().SetName("ARIAL");
  // The revision is read after the name has been changed, so from here it moves only if ApplyFont
  // writes to the font.
  const uint64_t before = canvas.Font().Revision();
  style.Style = {};
  style.ApplyFont(canvas, kdbdUnspecified, nullptr, false);
  EXPECT_EQ(canvas.Font().Revision(), before) << "nothing differs: no new font";
  EXPECT_EQ(canvas.Font().Name(), "ARIAL");  // equal without regard to case
  style.Style = {fsBold};
  style.ApplyFont(canvas, kdbdUnspecified, nullptr, false);
  EXPECT_EQ(canvas.Font().Size(), 10);
  EXPECT_EQ(canvas.Font().Style(), TFontStyles{fsBold});
  EXPECT_EQ(canvas.Font().Charset(), 1);
  EXPECT_FALSE(canvas.Font().HasLogFont());
  style.FontName = "Courier";
  style.Size = 12;
  style.Charset = 0;
  style.ApplyFont(canvas, kdbdUnspecified, nullptr, false);
  EXPECT_EQ(canvas.Font().Name(), "Courier");
  EXPECT_EQ(canvas.Font().Size(), 12);
  EXPECT_EQ(canvas.Font().Charset(), 0);
}

TEST_F(Render, ApplyFontWithScaledCharacters) {
  style.Style = {fsBold, fsUnderline};
  style.CharScale = 50;
  style.ApplyFont(canvas, kdbdUnspecified, nullptr, false);
  // A changed character width cannot be expressed through the ordinary font properties, so any
  // scale other than 100 goes through a logical font record.
  ASSERT_TRUE(canvas.Font().HasLogFont());
  const TLogFont& lf = canvas.Font().LogFont();
  EXPECT_EQ(lf.lfHeight, -13);
  EXPECT_EQ(lf.lfWeight, 700);
  // The style asks for an underline, but the record leaves it out because scaled text gets its
  // line drawn separately; setting it here would draw two.
  EXPECT_EQ(lf.lfUnderline, 0);
  EXPECT_EQ(lf.lfCharSet, 1);
  EXPECT_STREQ(lf.lfFaceName, "Arial");
  EXPECT_EQ(lf.lfWidth, 6 * 50 / 100);  // half the average character width
  // A later plain style goes back to the property path.
  TFontInfo plain(nullptr);
  plain.ApplyFont(canvas, kdbdUnspecified, nullptr, false);
  EXPECT_FALSE(canvas.Font().HasLogFont());
  EXPECT_EQ(canvas.Font().Size(), 10);
}

TEST_F(Render, AScaleBeyondTheReadersRangeIsCutToIt) {
  style.CharScale = 50000;  // set by code; a reader refuses more than MaxCharScale
  style.SubSuperScriptType = kdsssSuperScript;
  style.ApplyFont(canvas, kdbdUnspecified, nullptr, false);
  // The scale is limited before it is multiplied with 4, the average width of the smaller
  // superscript font.
  EXPECT_EQ(canvas.Font().LogFont().lfWidth, 4 * TFontInfo::MaxCharScale / 100);
}

TEST_F(Render, SubAndSuperscriptHeights) {
  struct Case {
    const char* Name;
    TKDSubSuperScriptType Type;
    int32_t CharScale;
    bool Outline;
    const int32_t* Given;
    bool Ignore;
    int32_t Height;
  };
  // The height is passed by pointer so that null can mean it is to be worked out. A given 5 is
  // stored as -5, since negative font heights count the character height in pixels.
  static const int32_t five = 5;
  // The expected heights are negative pixel sizes. Without outline metrics 13 * 2 / 3 is 8.67,
  // rounded to 9, while the metrics give 8. The ignore flag brings back the full 13 although the
  // style is still a subscript.
  const Case cases[] = {
      {"subscript, outline metrics", kdsssSubscript, 100, true, nullptr, false, -8},
      {"superscript, outline metrics", kdsssSuperScript, 100, true, nullptr, false, -8},
      {"no outline metrics: 2/3 of 13", kdsssSubscript, 100, false, nullptr, false, -9},
      {"given height", kdsssSubscript, 100, true, &five, false, -5},
      {"ignored", kdsssSubscript, 100, true, nullptr, true, -13},
      {"scaled", kdsssSuperScript, 50, true, nullptr, false, -8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TFixedCanvas cv;
    cv.HasOutlineMetrics = c.Outline;
    TFontInfo f(nullptr);
    f.SubSuperScriptType = c.Type;
    f.CharScale = c.CharScale;
    f.ApplyFont(cv, kdbdUnspecified, c.Given, c.Ignore);
    // At a scale of 100 the result is found in the font's properties, otherwise in its logical
    // record, so the two paths have to be read from different places.
    if (c.CharScale == 100) {
      EXPECT_EQ(cv.Font().Height(), c.Height);
    } else {
      EXPECT_EQ(cv.Font().LogFont().lfHeight, c.Height);
      EXPECT_EQ(cv.Font().LogFont().lfWidth, 4 * 50 / 100);  // of the smaller font
    }
  }
}

TEST_F(Render, ReadingOrder) {
  canvas.SetTextAlign(TA_RTLREADING | TA_BASELINE);
  // An unspecified direction leaves the canvas's alignment untouched, including flags that have
  // nothing to do with reading order.
  style.ApplyFont(canvas, kdbdUnspecified, nullptr, false);
  EXPECT_EQ(canvas.TextAlign(), TA_RTLREADING | TA_BASELINE);
  style.ApplyFont(canvas, kdbdLeftToRight, nullptr, false);
  // A definite direction replaces the whole alignment value, so the baseline flag set above is
  // gone too.
  EXPECT_EQ(canvas.TextAlign(), TA_LEFT);
  style.BiDiMode = kdbdRightToLeft;
  // The style's own direction takes precedence over the one passed in.
  style.ApplyBiDiMode(canvas, kdbdLeftToRight);
  EXPECT_EQ(canvas.TextAlign(), TA_RTLREADING);
}

TEST_F(Render, LogicalFontFaceNameIsCut) {
  style.FontName = std::string(40, 'a');
  TLogFont lf;
  style.FillLogFont(lf, canvas, false);
  // The face name field holds 32 bytes including the terminating zero, which leaves 31 for the
  // text.
  EXPECT_EQ(std::string(lf.lfFaceName), std::string(31, 'a'));
  // Never inside a multi-byte character: 30 bytes plus a two-byte character is cut to 30.
  style.FontName = std::string(30, 'a') + "\xC3\xA4";
  style.FillLogFont(lf, canvas, false);
  EXPECT_EQ(std::string(lf.lfFaceName), std::string(30, 'a'));
  canvas.Font().SetPixelsPerInch(144);
  style.FillLogFont(lf, canvas, false);
  // The height follows the resolution of the canvas's font: 10 * 144 / 72 = 20.
  EXPECT_EQ(lf.lfHeight, -20);
}

TEST_F(Render, ColorsPerDrawingState) {
  style.Color = clMaroon;
  style.BackColor = clYellow;
  sheet.SelColor = clNavy;
  sheet.SelTextColor = clWhite;
  sheet.InactiveSelColor = clGray;
  sheet.InactiveSelTextColor = clBlack;
  struct Case {
    const char* Name;
    TKDTextDrawStates State;
    void (*Setup)(TFontInfo&, TKDStyle&);
    TColor Font, Brush;
  };
  auto none = [](TFontInfo&, TKDStyle&) {};
  // Yellow is the style's ordinary background, but hovering drops it: without a hover background
  // the brush becomes clNone. A selection without a text colour of its own keeps the style's
  // maroon and still takes the selection's background.
  const Case cases[] = {
      {"plain", {}, none, clMaroon, clYellow},
      {"selected, focused", {kdtsSelected, kdtsControlFocused}, none, clWhite, clNavy},
      {"selected, unfocused", {kdtsSelected}, none, clBlack, clGray},
      {"selected, no text colour",
       {kdtsSelected, kdtsControlFocused},
       [](TFontInfo&, TKDStyle& s) { s.SelTextColor = clNone; },
       clMaroon,
       clNavy},
      {"hover, no hover colours", {kdtsHover}, none, clMaroon, clNone},
      {"hover, sheet colour",
       {kdtsHover},
       [](TFontInfo&, TKDStyle& s) { s.HoverColor = clRed; },
       clRed,
       clNone},
      {"hover, own colours",
       {kdtsHover},
       [](TFontInfo& f, TKDStyle& s) {
         s.HoverColor = clRed;
         // The style's own hover colour is preferred to the sheet's, so lime is expected and not
         // red.
         f.HoverColor = clLime;
         f.HoverBackColor = clAqua;
       },
       clLime,
       clAqua},
      {"selection wins over hover",
       {kdtsHover, kdtsSelected, kdtsControlFocused},
       none,
       clWhite,
       clNavy},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TFontInfo f(nullptr);
    // Each case works on fresh copies of style and sheet, since its Setup changes them and would
    // otherwise affect the cases after it.
    f.Assign(style);
    TKDStyle s(nullptr);
    s.SelColor = sheet.SelColor;
    s.SelTextColor = sheet.SelTextColor;
    s.InactiveSelColor = sheet.InactiveSelColor;
    s.InactiveSelTextColor = sheet.InactiveSelTextColor;
    c.Setup(f, s);
    f.ApplyColors(canvas, &s, c.State, false, kdcmAsIs);
    EXPECT_EQ(canvas.Font().Color(), c.Font);
    EXPECT_EQ(canvas.Brush().Color, c.Brush);
    // A background of clNone means that nothing is painted, so the brush style has to change along
    // with the colour.
    EXPECT_EQ(canvas.Brush().Style, c.Brush == clNone ? bsClear : bsSolid);
  }
}

TEST_F(Render, PrintingColorModes) {
  // Greyscale weighs the channels: pure green gives 150, where a plain average would give 85. In
  // two tones the background decides if there is one: yellow counts as light and becomes white
  // under black text, navy as dark and becomes black under white text.
  struct Case {
    TKDColorMode Mode;
    TColor Color, Back, Font, Brush;
  } cases[] = {
      {kdcmAsIs, clWindowText, clBtnFace, clWindowText, clBtnFace},
      {kdcmFixedSystem, clWindowText, clBtnFace, clBlack, 0xC0C0C0},
      {kdcmGreyscale, clLime, clBtnFace, RGB(150, 150, 150), 0xC0C0C0},
      {kdcmBlackText, clRed, clYellow, clBlack, clNone},
      {kdcmTwoTone, clWindow, clNone, clWhite, clNone},  // white text stays white
      {kdcmTwoTone, clRed, clNone, clBlack, clNone},
      {kdcmTwoTone, clNavy, clYellow, clBlack, clWhite},  // light background
      {kdcmTwoTone, clYellow, clNavy, clWhite, clBlack},  // dark background
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Mode << " " << std::hex << c.Color << "/" << c.Back);
    TFontInfo f(nullptr);
    f.Color = c.Color;
    f.BackColor = c.Back;
    // The colour mode takes effect only because the printing argument is true here.
    f.ApplyColors(canvas, &sheet, {}, true, c.Mode);
    EXPECT_EQ(canvas.Font().Color(), c.Font);
    EXPECT_EQ(canvas.Brush().Color, c.Brush);
  }
  // Not printing: the colours as they are, whatever the mode.
  TFontInfo f(nullptr);
  f.ApplyColors(canvas, &sheet, {}, false, kdcmBlackText);
  EXPECT_EQ(canvas.Font().Color(), clWindowText);
}

TEST_F(Render, HoverUnderlineEffect) {
  style.HoverEffects = {kdheUnderline};
  style.ApplyColors(canvas, &sheet, {}, false, kdcmAsIs);
  EXPECT_FALSE(canvas.Font().Style().Contains(fsUnderline));
  // The hover underline is added along with the colours and not with the font, so a change of the
  // hover state has to go through ApplyColors.
  style.ApplyColors(canvas, &sheet, {kdtsHover}, false, kdcmAsIs);
  EXPECT_TRUE(canvas.Font().Style().Contains(fsUnderline));
  // A scaled font keeps its scaling and gets the underline in its record.
  style.CharScale = 50;
  style.ApplyFont(canvas, kdbdUnspecified, nullptr, false);
  // The order matters: ApplyFont builds the record, and ApplyColors then adds the underline to it.
  // The width is still 6 * 50 / 100 = 3, so the record was amended and not replaced by a plain
  // font.
  style.ApplyColors(canvas, &sheet, {kdtsHover}, false, kdcmAsIs);
  ASSERT_TRUE(canvas.Font().HasLogFont());
  EXPECT_EQ(canvas.Font().LogFont().lfUnderline, 1);
  EXPECT_EQ(canvas.Font().LogFont().lfWidth, 3);
}

TEST_F(Render, FittingSpreadsTheRestOverTheRun) {
  struct Case {
    const char* Name;
    std::string Text;
    int32_t SpaceBefore, Width;
    std::string Expected;
  } cases[] = {
      // 5 characters, natural width 30, 7 pixels more: +1 each, then +1 at positions 1 and 2.
      {"5 characters, 7 wider", "abcde", 0, 37, "TextOutAdvances 10,20 \"abcde\" [7,8,8,7,7]"},
      {"3 narrower", "abcde", 0, 27, "TextOutAdvances 10,20 \"abcde\" [6,5,5,5,6]"},
      {"12 narrower", "abcde", 0, 18, "TextOutAdvances 10,20 \"abcde\" [4,3,3,4,4]"},
      {"space before", "abc", 4, 23, "TextOutAdvances 14,20 \"abc\" [6,7,6]"},
      {"multi-byte characters", "\xC3\xA4\xC3\xB6x", 0, 20,
       "TextOutAdvances 10,20 \"\xC3\xA4\xC3\xB6x\" [7,0,7,0,6]"},
      {"natural width: plain output", "abcde", 0, 30, "TextOut 10,20 \"abcde\""},
      {"one character: plain output", "a", 0, 30, "TextOut 10,20 \"a\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    canvas.ClearLog();
    Draw(c.Text, c.SpaceBefore, c.Width, true);
    // Searching backwards from position 0 can match only at the start, so this compares a prefix
    // and ignores the font details that follow in the log.
    EXPECT_EQ(OnlyText().rfind(c.Expected, 0), 0u) << OnlyText();
  }
}

TEST_F(Render, CharacterSpacingIsOutputPerCharacter) {
  canvas.SetTextCharacterExtra(2);
  canvas.ClearLog();
  Draw("abc", 0, 24, false);
  // Each advance is the natural 6 plus the spacing of 2.
  EXPECT_EQ(OnlyText().rfind("TextOutAdvances 10,20 \"abc\" [8,8,8]", 0), 0u) << OnlyText();
  // The spacing is already part of the advances; leaving it active on the canvas would count it
  // twice. The next check makes sure that it is put back afterwards.
  EXPECT_EQ(OnlyText().find("extra="), std::string::npos) << "spacing is 0 while drawing";
  EXPECT_EQ(canvas.TextCharacterExtra(), 2);
  // Without spacing, and without extended output, the run is drawn plainly.
  canvas.SetTextCharacterExtra(0);
  canvas.ClearLog();
  Draw("abc", 0, 24, false);
  EXPECT_EQ(OnlyText().rfind("TextOut 10,20", 0), 0u);
  canvas.SetTextCharacterExtra(2);
  canvas.ClearLog();
  // The same spacing with extended output switched off gives a plain call, as the caller has not
  // allowed output per character.
  style.DrawRunText("abc", canvas, 0, 10, 20, 24, 13, {}, false, false, kdbdUnspecified, nullptr);
  EXPECT_EQ(OnlyText().rfind("TextOut 10,20 \"abc\"", 0), 0u) << OnlyText();
}

TEST_F(Render, BackgroundFilledOnceForTheBox) {
  style.BackColor = clYellow;
  style.ApplyColors(canvas, &sheet, {}, false, kdcmAsIs);
  canvas.ClearLog();
  Draw("abcde", 0, 37, true);
  // The rectangle is the whole box, 10 + 37 = 47 and 20 + 13 = 33, and not just the natural text
  // width of 30.
  ASSERT_EQ(canvas.LogOf("FillRect"),
            std::vector<std::string>{"FillRect 10,20,47,33 brush=#FFFF00/solid"});
  EXPECT_EQ(OnlyText().find("brush="), std::string::npos) << "the text itself is transparent";
  // The brush stays clear after the run, so a caller that wants to paint with it again has to set
  // the colours anew.
  EXPECT_EQ(canvas.Brush().Style, bsClear);
}

TEST_F(Render, RightToLeftWithoutReferenceIsDrawnPlainly) {
  // Fitting is requested and 37 differs from the natural 30, yet no advances are produced for this
  // direction when there is no reference canvas.
  Draw("abcde", 0, 37, true, {}, nullptr, kdbdRightToLeft);
  EXPECT_EQ(OnlyText().rfind("TextOut 10,20 \"abcde\"", 0), 0u) << OnlyText();
}

TEST_F(Render, FittingWithAReferenceCanvasTakesItsWidths) {
  TFixedCanvas ref;
  // The reference starts with a larger font than the drawing canvas, so measuring with it
  // unchanged would give advances other than 8.
  ref.Font().SetHeight(-20);
  canvas.Font().SetHeight(-16);  // drawing font: advance 8
  // The reference's widths replace the stretching: three advances of 8 make 24, and the requested
  // 100 is not filled.
  Draw("abc", 0, 100, true, {}, &ref);
  // The reference measured with the drawing canvas's font: no stretching to 100.
  EXPECT_EQ(OnlyText().rfind("TextOutAdvances 10,20 \"abc\" [8,8,8]", 0), 0u) << OnlyText();
  EXPECT_EQ(ref.Font().Height(), -20);  // its own font is back
}

TEST_F(Render, UnderlineDrawnByFontOrByHand) {
  style.Style = {fsUnderline};
  style.ApplyFont(canvas, kdbdUnspecified, nullptr, false);
  // Font and colours have to be applied before drawing, because DrawRunText works with what is set
  // on the canvas and compares the underline colour with the font's colour.
  style.ApplyColors(canvas, &sheet, {}, false, kdcmAsIs);
  canvas.ClearLog();
  Draw("ab", 0, 12, false);
  // The log marks an underlined font with /U, which tells the font's own line from one drawn
  // separately.
  EXPECT_NE(OnlyText().find("/U"), std::string::npos) << "the font underlines";
  EXPECT_TRUE(canvas.LogOf("LineTo").empty() && canvas.LogOf("FillRect").empty());

  style.UnderlineColor = clRed;  // differs from the text colour: a line of its own
  canvas.ClearLog();
  Draw("ab", 0, 12, false);
  EXPECT_EQ(OnlyText().find("/U"), std::string::npos) << OnlyText();
  // Y = top 20 + ascent 10 - underscore position (-1) + 1 div 2 = 31.
  EXPECT_EQ(canvas.LogOf("LineTo").size(), 1u) << canvas.LogText();
  // The line spans the width of the run, from 10 to 10 + 12 = 22.
  EXPECT_EQ(canvas.LogOf("LineTo")[0].rfind("LineTo 22,31 from=10,31 pen=#FF0000", 0), 0u)
      << canvas.LogOf("LineTo")[0];
  EXPECT_TRUE(canvas.Font().Style().Contains(fsUnderline)) << "put back afterwards";

  // Selected text underlines in the text colour: the font does it again.
  canvas.ClearLog();
  canvas.Font().SetColor(clWhite);
  style.UnderlineColor = clWhite;
  Draw("ab", 0, 12, false, {kdtsSelected});
  EXPECT_NE(OnlyText().find("/U"), std::string::npos);

  // Without outline metrics the line sits at the bottom of the box.
  canvas.HasOutlineMetrics = false;
  style.UnderlineType = kdutDotted;
  canvas.ClearLog();
  Draw("ab", 0, 12, false);
  EXPECT_FALSE(canvas.LogOf("FillRect").empty());
  // Without metrics the line falls back to the lower edge of the box, 20 + 13 = 33. The dotted
  // kind is made of small filled rectangles, so it appears as FillRect and not as LineTo.
  EXPECT_EQ(canvas.LogOf("FillRect")[0].rfind("FillRect 10,33,", 0), 0u)
      << canvas.LogOf("FillRect")[0];
}

TEST_F(Render, ScaledCharactersAlwaysUnderlineByHand) {
  style.Style = {fsUnderline};
  style.CharScale = 80;
  style.ApplyFont(canvas, kdbdUnspecified, nullptr, false);
  style.ApplyColors(canvas, &sheet, {}, false, kdcmAsIs);
  canvas.ClearLog();
  Draw("ab", 0, 12, false);
  // No underline colour is set, so a normal font would underline by itself. The scaled record
  // carries no underline, and without this line the text would have none.
  EXPECT_EQ(canvas.LogOf("LineTo").size(), 1u) << canvas.LogText();
}

TEST_F(Render, Overline) {
  style.StyleEx = {kdfsOverline};
  style.Color = clBlue;
  style.ApplyColors(canvas, &sheet, {}, false, kdcmAsIs);
  canvas.ClearLog();
  Draw("ab", 0, 12, false);
  ASSERT_EQ(canvas.LogOf("LineTo").size(), 1u) << canvas.LogText();
  // The overline runs along the top edge of the box at 20 and takes the text colour, here blue,
  // over the full width of 12.
  EXPECT_EQ(canvas.LogOf("LineTo")[0].rfind("LineTo 22,20 from=10,20 pen=#0000FF", 0), 0u)
      << canvas.LogOf("LineTo")[0];
  EXPECT_EQ(canvas.Pen().Style, psSolid);
}

TEST_F(Render, UnderlineColorFor) {
  style.UnderlineColor = clRed;
  style.HoverUnderlineColor = clLime;
  canvas.Font().SetColor(clBlue);
  // The choice goes from the most specific state down: a selection takes the font's current colour
  // whatever else is set, hovering takes the hover underline colour, then comes the style's own.
  // With clNone the font's colour is used again.
  EXPECT_EQ(style.UnderlineColorFor(canvas, {}), clRed);
  EXPECT_EQ(style.UnderlineColorFor(canvas, {kdtsHover}), clLime);
  EXPECT_EQ(style.UnderlineColorFor(canvas, {kdtsHover, kdtsSelected}), clBlue);
  style.UnderlineColor = clNone;
  EXPECT_EQ(style.UnderlineColorFor(canvas, {}), clBlue);
}

TEST_F(Render, SheetEntryPointsReachTheStyle) {
  sheet.TextStyles->Items(1)->Color = clPurple;
  sheet.ApplyStyle(canvas, 1, kdbdUnspecified);
  // Text style 1 of a new sheet is bold, which shows that the number reached the right style.
  EXPECT_TRUE(canvas.Font().Style().Contains(fsBold));
  sheet.ApplyStyleColor(canvas, 1, {});
  EXPECT_EQ(canvas.Font().Color(), clPurple);
  // A broken style number draws white on red.
  sheet.ApplyStyleColor(canvas, 99, {});
  EXPECT_EQ(canvas.Font().Color(), clWhite);
  EXPECT_EQ(canvas.Brush().Color, clRed);
  canvas.ClearLog();
  const std::string text = "abcde";
  // An invalid style number must not stop the output. The fill comes from the solid red brush set
  // just above, and the seven extra pixels are spread as for any other run of five characters.
  sheet.DrawStyleText(canvas, {.Text = text,
                               .ItemNo = 0,
                               .OffsetInItem = 1,
                               .StyleNo = 99,
                               .Left = 10,
                               .Top = 20,
                               .Width = 37,
                               .Height = 13,
                               .UseExtendedOutput = true,
                               .FitToWidth = true});
  EXPECT_FALSE(canvas.LogOf("FillRect").empty());
  EXPECT_EQ(OnlyText().rfind("TextOutAdvances 10,20 \"abcde\" [7,8,8,7,7]", 0), 0u);
}

}  // namespace
}  // namespace kd
