// Underline kinds as pixels on the real (Qt) canvas at 96 pixels per inch.
#include <gtest/gtest.h>

#include "platform/qt/QtCanvas.h"
#include "style/KDStyle.h"

namespace kd {
namespace {

constexpr int kWidth = 40, kHeight = 16, kY = 8;

// A row of kWidth pixels as '#' (drawn) and '.', from a repeating on/off sequence.
std::string Pattern(std::initializer_list<int> onOff) {
  std::string row;
  while (static_cast<int>(row.size()) < kWidth) {
    bool on = true;
    for (int n : onOff) {
      row.append(static_cast<size_t>(n), on ? '#' : '.');
      on = !on;
    }
  }
  return row.substr(0, kWidth);
}

class UnderlinePixels : public testing::Test {
 protected:
  static void SetUpTestSuite() { qt::InitForTests(); }

  // The rows kY-2 .. kY+2 after drawing the underline kind at kY with thickness 1.
  std::vector<std::string> Draw(TKDUnderlineType type) {
    // Eight spare columns on the right stay white unless a line overshoots its right end.
    TBitmap bmp(kWidth + 8, kHeight, pf32bit);
    TCanvas& c = bmp.Canvas();
    c.Brush().Style = bsSolid;
    c.Brush().Color = clWhite;
    c.FillRect({0, 0, kWidth + 8, kHeight});
    // The dash lengths in the table are pixels at this resolution.
    EXPECT_EQ(c.Font().PixelsPerInch(), 96);
    DrawUnderline(c, type, clBlack, 0, kWidth, kY, 1);
    std::vector<std::string> rows;
    for (int y = kY - 2; y <= kY + 2; ++y) {
      std::string row;
      for (int x = 0; x < kWidth + 8; ++x) {
        const TColor p = bmp.PixelColor(x, y);
        // An antialiased line would leave grey pixels, which the '#' and '.' rows cannot express,
        // so they fail here.
        EXPECT_TRUE(p == clBlack || p == clWhite) << "blended pixel at " << x << "," << y;
        row += p == clBlack ? '#' : '.';
      }
      // Nothing past Right.
      EXPECT_EQ(row.substr(kWidth), std::string(8, '.')) << "row " << y;
      rows.push_back(row.substr(0, kWidth));
    }
    return rows;
  }
};

TEST_F(UnderlinePixels, Kinds) {
  const std::string none(kWidth, '.');
  const std::string solid(kWidth, '#');
  struct Case {
    const char* Name;
    TKDUnderlineType Type;
    // Thickening adds the row above kY, while the double line uses the rows on both sides of kY
    // and leaves kY itself blank.
    std::vector<std::string> Rows;  // kY-2 .. kY+2
  } cases[] = {
      {"normal", kdutNormal, {none, none, solid, none, none}},
      {"thick", kdutThick, {none, solid, solid, none, none}},
      {"double", kdutDouble, {none, solid, none, solid, none}},
      {"dotted", kdutDotted, {none, none, Pattern({2, 2}), none, none}},
      {"thick dotted", kdutThickDotted, {none, Pattern({2, 2}), Pattern({2, 2}), none, none}},
      {"dashed", kdutDashed, {none, none, Pattern({8, 4}), none, none}},
      {"thick dashed", kdutThickDashed, {none, Pattern({8, 4}), Pattern({8, 4}), none, none}},
      {"long dashed", kdutLongDashed, {none, none, Pattern({16, 8}), none, none}},
      {"thick long dashed",
       kdutThickLongDashed,
       {none, Pattern({16, 8}), Pattern({16, 8}), none, none}},
      {"dash-dotted", kdutDashDotted, {none, none, Pattern({8, 2, 2, 2}), none, none}},
      {"thick dash-dotted",
       kdutThickDashDotted,
       {none, Pattern({8, 2, 2, 2}), Pattern({8, 2, 2, 2}), none, none}},
      {"dash-dot-dotted", kdutDashDotDotted, {none, none, Pattern({6, 2, 2, 2, 2, 2}), none, none}},
      {"thick dash-dot-dotted",
       kdutThickDashDotDotted,
       {none, Pattern({6, 2, 2, 2, 2, 2}), Pattern({6, 2, 2, 2, 2, 2}), none, none}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> got = Draw(c.Type);
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_EQ(got[i], c.Rows[i]) << "row " << (kY - 2 + static_cast<int>(i));
  }
}

TEST_F(UnderlinePixels, HandDrawnUnderlineOfARunLiesUnderTheText) {
  TBitmap bmp(60, 30, pf32bit);
  TCanvas& c = bmp.Canvas();
  c.Brush().Color = clWhite;
  c.FillRect({0, 0, 60, 30});
  TFontInfo f(nullptr);
  f.Style = {fsUnderline};
  f.UnderlineType = kdutDouble;
  f.Color = clBlack;
  f.ApplyFont(c, kdbdUnspecified, nullptr, false);
  f.ApplyColors(c, nullptr, {}, false, kdcmAsIs);
  // Measured after ApplyFont, since the extent depends on the font now in the canvas.
  const TSize ext = c.TextExtent("xx");
  f.DrawRunText("xx", c, 0, 2, 2, ext.cx, ext.cy, {}, true, false, kdbdUnspecified, nullptr);
  EXPECT_TRUE(c.Font().Style().Contains(fsUnderline)) << "the font's underline is back";
  // Two full-width lines below the glyphs' baseline, separated by a white row.
  TOutlineTextMetric otm;
  ASSERT_TRUE(c.GetOutlineTextMetrics(otm));
  int full = 0;
  for (int y = 2; y < 30; ++y) {
    bool whole = true;
    // A row counts when it has no white pixel from 2 to the end of the text. Rows through the
    // glyphs keep white gaps between the strokes, so they drop out, and a blended pixel still
    // counts as drawn.
    for (int x = 2; x < 2 + ext.cx; ++x) whole = whole && bmp.PixelColor(x, y) != clWhite;
    if (whole) {
      ++full;
      // The baseline is at 2 + tmAscent; up to two pixels above it are tolerated.
      EXPECT_GE(y, 2 + otm.otmTextMetrics.tmAscent - 2) << "line above the baseline";
    }
  }
  // A filled gap between the lines would raise the count to three.
  EXPECT_EQ(full, 2);
}

}  // namespace
}  // namespace kd
