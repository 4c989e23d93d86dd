// The fixed-metrics canvas is what every logic test measures with: its numbers are checked here
// so that a wrong metric fails loudly in one place.
#include "tests/support/FixedCanvas.h"

#include <gtest/gtest.h>

namespace kd {
namespace {

TEST(FixedCanvasTest, MetricsOfTheDocumentedHeights) {
  TFixedCanvas c;
  struct Case {
    // In these rows the advance is half the absolute height and the ascent four fifths of it, both
    // rounded down; the descent is the rest. For 13 that gives 6, 10 and 3.
    int32_t height, advance, ascent, descent, underscore, subSize, subOffset, superOffset;
  } cases[] = {
      {-13, 6, 10, 3, 1, 8, 2, 5},
      {-16, 8, 12, 4, 1, 10, 3, 6},
      {24, 12, 19, 5, 2, 16, 4, 9},  // positive (cell) heights measure the same way
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.height);
    c.Font().SetHeight(k.height);
    EXPECT_EQ(c.TextExtent("abc"), (TSize{3 * k.advance, std::abs(k.height)}));
    TTextMetric tm;
    ASSERT_TRUE(c.GetTextMetrics(tm));
    EXPECT_EQ(tm.tmAscent, k.ascent);
    EXPECT_EQ(tm.tmDescent, k.descent);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    TOutlineTextMetric otm;
    ASSERT_TRUE(c.GetOutlineTextMetrics(otm));
    EXPECT_EQ(otm.otmsUnderscoreSize, k.underscore);
    EXPECT_EQ(otm.otmptSubscriptSize.cy, k.subSize);
    EXPECT_EQ(otm.otmptSubscriptOffset.cy, k.subOffset);
    EXPECT_EQ(otm.otmptSuperscriptOffset.cy, k.superOffset);
  }
  // The flag turns off the outline metrics alone, to stand for a font that has none.
  c.HasOutlineMetrics = false;
  TOutlineTextMetric otm;
  EXPECT_FALSE(c.GetOutlineTextMetrics(otm));
}

TEST(FixedCanvasTest, SizeGoesThroughPixelsPerInch) {
  TFixedCanvas c;
  // The density must be set first: SetSize works out the height from the density at that moment,
  // and a later change leaves the height alone. 10 * 144 / 72 = 20 pixels gives an advance of 10,
  // so two characters are 20 wide.
  c.Font().SetPixelsPerInch(144);
  c.Font().SetSize(10);  // 10 pt at 144 ppi = 20 px
  EXPECT_EQ(c.TextExtent("ab"), (TSize{20, 20}));
}

TEST(FixedCanvasTest, Utf8CharactersAndCharacterExtra) {
  TFixedCanvas c;                      // height 13: advance 6
  const std::string s = "a\xC3\xA9z";  // a, e-acute (2 bytes), z
  EXPECT_EQ(c.TextExtent(s).cx, 18);
  // The length counts bytes: two bytes are the "a" and half of the next character.
  EXPECT_EQ(c.TextExtent(s, 2).cx, 6) << "a cut character measures nothing";
  c.SetTextCharacterExtra(2);
  // The extra is added after each character, the last one included: 3 * (6 + 2) = 24.
  EXPECT_EQ(c.TextExtent(s).cx, 24);
  c.SetTextCharacterExtra(0);

  int32_t fit = -1;
  std::vector<int32_t> ext;
  // `fit` and the extents count bytes too. The first byte of the two-byte character still has the
  // extent 6 reached before it, and its last byte has 12.
  TSize all = c.TextExtentFit(s, 4, 11, &fit, &ext);
  EXPECT_EQ(all.cx, 18);
  EXPECT_EQ(fit, 1) << "the second character ends at 12 > 11";
  EXPECT_EQ(ext, (std::vector<int32_t>{6, 6, 12, 18}));
  // An end exactly on the limit still fits: the second character ends at 12, after three bytes.
  // The extents may be left out with null.
  c.TextExtentFit(s, 4, 12, &fit, nullptr);
  EXPECT_EQ(fit, 3) << "never inside the two-byte character";
  c.TextExtentFit(s, 4, 5, &fit, nullptr);
  EXPECT_EQ(fit, 0);
}

TEST(FixedCanvasTest, LogLines) {
  TFixedCanvas c;
  c.Font().SetStyle({fsBold});
  c.Font().SetColor(clRed);
  c.Brush().Style = bsClear;
  c.TextOutAdvances(10, 20, 0, nullptr, "abc", {6, 6, 6});
  c.Brush().Style = bsSolid;
  c.Brush().Color = clWindow;
  c.FillRect(Rect(0, 0, 10, 2));
  c.Pen().Color = RGB(1, 2, 3);
  c.MoveTo(0, 5);
  c.LineTo(10, 5);
  // The font, brush and pen are logged with the operation that uses them. A system colour appears
  // by name, unresolved, and LineTo also logs where it started.
  EXPECT_EQ(c.LogText(),
            "TextOutAdvances 10,20 \"abc\" [6,6,6] font=Arial/-13/B color=#FF0000\n"
            "FillRect 0,0,10,2 brush=clWindow/solid\n"
            "MoveTo 0,5\n"
            "LineTo 10,5 from=0,5 pen=#010203/1/solid");
  EXPECT_EQ(c.LogOf("FillRect").size(), 1u);
  EXPECT_TRUE(c.LogOf("Fill").empty()) << "whole operation names only";
}

TEST(FixedCanvasTest, DrawsIntoItsBitmapWithClipAndState) {
  TBitmap bmp(8, 4, pf24bit);
  TFixedCanvas c(bmp);
  c.Brush().Color = clWhite;
  c.FillRect(Rect(0, 0, 8, 4));
  int32_t id = c.SaveState();
  c.ExcludeClipRect(Rect(2, 0, 4, 4));
  // The excluded rectangle was given before the origin moved, so it stays at device columns 2 and
  // 3, while the fill of 0..3 shifts to 1..4. Columns 1 and 4 are left to be painted.
  c.MoveOrigin(1, 0);
  c.Brush().Color = clBlue;
  c.FillRect(Rect(0, 1, 4, 2));  // device columns 1..4, 2 and 3 excluded
  c.RestoreState(id);
  EXPECT_EQ(c.Origin(), (TPoint{0, 0}));
  EXPECT_EQ(c.Brush().Color, clBlue) << "the brush is not part of the saved state";
  std::string row;
  for (int x = 0; x < 8; ++x) row += bmp.PixelColor(x, 1) == clBlue ? 'B' : '.';
  EXPECT_EQ(row, ".B..B...");

  c.Brush().Color = clNone;  // clNone draws nothing
  c.FillRect(Rect(0, 0, 8, 4));
  c.Pen().Color = clNone;
  c.Rectangle(0, 0, 8, 4);
  // Still white from the first fill, so neither the clNone brush nor the clNone pen touched it.
  EXPECT_EQ(bmp.PixelColor(0, 0), clWhite);
  EXPECT_EQ(c.ClipBox(), Rect(0, 0, 8, 4));
}

TEST(FixedCanvasTest, BitmapCanvasFactoryIsScoped) {
  TBitmapCanvasFactory before = BitmapCanvasFactory();
  {
    TScopedFixedBitmapCanvases fixed;
    TBitmap bmp(4, 4, pf32bit);
    auto* c = dynamic_cast<TFixedCanvas*>(&bmp.Canvas());
    // Must end the test if the cast failed, since c is dereferenced next.
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->TargetBitmap(), &bmp);
    c->Brush().Color = clRed;
    c->FillRect(Rect(0, 0, 4, 4));
    EXPECT_EQ(bmp.PixelColor(3, 3), clRed);
  }
  // Compares only whether a factory is set, not which one.
  EXPECT_EQ(static_cast<bool>(BitmapCanvasFactory()), static_cast<bool>(before));
}

}  // namespace
}  // namespace kd
