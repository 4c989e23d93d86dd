// A run drawn through a narrow clip gives, inside the clip, exactly the pixels of the same run
// drawn whole (the Qt canvas builds glyphs and steps underline patterns only near the clip),
// and nothing outside it.
#include <gtest/gtest.h>

#include <string>

#include "platform/qt/QtCanvas.h"
#include "style/KDStyle.h"

namespace kd {
namespace {

constexpr int kWidth = 700, kHeight = 30, kLeft = 3, kTop = 6;

class ClippedRunPixels : public testing::Test {
 protected:
  static void SetUpTestSuite() { qt::InitForTests(); }

  // The run text in style styleNo onto a white bitmap, through clip when it is not empty.
  void Draw(TBitmap& bmp, int32_t styleNo, const std::string& text, int32_t charExtra,
            const TRect& clip) {
    TCanvas& c = bmp.Canvas();
    c.Brush().Style = bsSolid;
    c.Brush().Color = clWhite;
    c.FillRect({0, 0, kWidth, kHeight});
    if (!clip.IsEmpty()) c.IntersectClipRect(clip);
    sheet.ApplyStyle(c, styleNo, kdbdUnspecified);
    sheet.ApplyStyleColor(c, styleNo, {});
    c.SetTextCharacterExtra(charExtra);
    const int32_t width = c.TextWidth(text);
    sheet.TextStyles->Items(styleNo)->DrawRunText(text, c, 0, kLeft, kTop, width, 16, {}, false,
                                                  false, kdbdUnspecified, nullptr);
  }

  int32_t Style(TFontStyles fontStyle, TKDUnderlineType underline, TColor back) {
    TFontInfo* f = sheet.TextStyles->Add();
    f->Style = fontStyle;
    f->UnderlineType = underline;
    f->UnderlineColor = clRed;  // drawn by hand, through the pattern
    f->BackColor = back;
    return sheet.TextStyles->Count() - 1;
  }

  TKDStyle sheet{nullptr};
};

TEST_F(ClippedRunPixels, ClippedPaintMatchesTheWholeRun) {
  // ASCII text, and text with Latin letters beyond it (the canvas's other path of unshaped
  // runs).
  std::string ascii, latin;
  while (ascii.size() < 120) ascii += "Wavy fjord quilts; jinx {AVA} -- ";
  while (latin.size() < 160) latin += "W\u00E4vy fj\u00F8rd qu\u00EFlts; j\u00EEnx -- ";
  const TFontStyles underline{fsUnderline};
  const TFontStyles italicUnderline{fsUnderline, fsItalic};
  const struct {
    const char* name;
    int32_t style;
    int32_t charExtra;
    bool beyondAscii = false;
  } cases[] = {
      {"plain", 0, 0},
      {"plain, beyond ASCII", 0, 0, true},
      {"dotted underline, beyond ASCII, spacing", Style({fsUnderline}, kdutDotted, clNone), 1,
       true},
      {"dotted underline", Style(underline, kdutDotted, clNone), 0},
      {"dash-dotted underline, background", Style(underline, kdutDashDotted, clYellow), 0},
      {"thick dash-dot-dotted, italic, spacing",
       Style(italicUnderline, kdutThickDashDotDotted, clNone), 2},
      {"plain underline, background, spacing", Style(underline, kdutNormal, clAqua), 1},
  };
  // Windows at the start, cutting glyphs and pattern periods in the middle, and at the end.
  const TRect clips[] = {Rect(0, 0, 41, kHeight), Rect(157, 2, 203, 25), Rect(333, 0, 334, kHeight),
                         Rect(600, 0, kWidth, kHeight)};
  for (const auto& c : cases) {
    TBitmap whole(kWidth, kHeight, pf32bit);
    const std::string& text = c.beyondAscii ? latin : ascii;
    Draw(whole, c.style, text, c.charExtra, TRect{});
    int inked = 0;  // inside the clips, over all of them: the comparison saw ink
    for (const TRect& clip : clips) {
      TBitmap part(kWidth, kHeight, pf32bit);
      Draw(part, c.style, text, c.charExtra, clip);
      int wrong = 0, outside = 0;
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          const TColor p = part.PixelColor(x, y);
          if (clip.Contains(TPoint{x, y})) {
            wrong += p != whole.PixelColor(x, y);
            inked += p != clWhite;
          } else {
            outside += p != clWhite;
          }
        }
      }
      EXPECT_EQ(wrong, 0) << c.name << ", clip from x " << clip.Left;
      EXPECT_EQ(outside, 0) << c.name << ", clip from x " << clip.Left;
    }
    EXPECT_GT(inked, 100) << c.name;
  }
}

}  // namespace
}  // namespace kd
