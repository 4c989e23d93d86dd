// Text on the Qt canvas: measuring and painting agree to the pixel, fitting never splits a
// character, metrics and outline metrics of the real test font.
#include <gtest/gtest.h>

#include <QFontInfo>

#include <string>
#include <vector>

#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtFonts.h"

namespace kd {
namespace {

class QtTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qt::InitForTests();
    bmp_ = std::make_unique<TBitmap>(400, 40, pf32bit);
    Clear();
    Canvas().Font().SetName("Arial");
    Canvas().Font().SetHeight(-20);
    Canvas().Font().SetColor(clBlack);
    Canvas().Brush().Style = bsClear;
    // Every expectation below assumes the metric-compatible face behind "Arial".
    ASSERT_EQ(QFontInfo(qt::RealiseFont(Canvas().Font()).Font()).family(), "Liberation Sans");
  }
  TCanvas& Canvas() { return bmp_->Canvas(); }
  void Clear() {
    bmp_->Canvas().Brush().Style = bsSolid;
    bmp_->Canvas().Brush().Color = clWhite;
    bmp_->Canvas().FillRect(Rect(0, 0, bmp_->Width(), bmp_->Height()));
    bmp_->Canvas().Brush().Style = bsClear;
  }
  // Rightmost column with a non-white pixel, -1 when nothing was painted.
  int InkRight() {
    for (int x = bmp_->Width() - 1; x >= 0; --x)
      for (int y = 0; y < bmp_->Height(); ++y)
        if (bmp_->PixelColor(x, y) != clWhite) return x;
    return -1;
  }
  std::vector<TColor> Pixels() {
    std::vector<TColor> px;
    for (int y = 0; y < bmp_->Height(); ++y)
      for (int x = 0; x < bmp_->Width(); ++x) px.push_back(bmp_->PixelColor(x, y));
    return px;
  }
  std::unique_ptr<TBitmap> bmp_;
};

// Runs with kerning pairs, multi-byte characters and character spacing.
struct TRunCase {
  const char* Name;
  std::string Text;
  int32_t Extra;
};
const TRunCase kRuns[] = {
    {"kerning pairs", "AVAWATToYa", 0},
    {"mixed", "Hello, World!", 0},
    {"multibyte",
     "Gr\xC3\xB6\xC3\x9F"
     "e \xE2\x82\xAC"
     "5",
     0},
    {"spacing", "AVATo", 3},
};

TEST_F(QtTextTest, ExtentIsTheSumOfTheCharacterAdvances) {
  for (const TRunCase& c : kRuns) {
    SCOPED_TRACE(c.Name);
    Canvas().SetTextCharacterExtra(c.Extra);
    int32_t sum = 0;
    for (const qt::TCharSpan& ch : qt::DecodeUtf8(c.Text, static_cast<int32_t>(c.Text.size())))
      sum += Canvas().TextExtent(c.Text.substr(ch.Offset, ch.Length)).cx;
    EXPECT_EQ(Canvas().TextExtent(c.Text).cx, sum);
    EXPECT_GT(sum, 0);
  }
}

// Painting a run draws exactly what painting its characters one by one at the measured
// offsets draws, and the painted glyphs end at the extent.
TEST_F(QtTextTest, PaintedGlyphsSitAtTheMeasuredPositions) {
  for (const TRunCase& c : kRuns) {
    SCOPED_TRACE(c.Name);
    Canvas().SetTextCharacterExtra(c.Extra);
    Clear();
    Canvas().TextOut(10, 5, c.Text);
    const std::vector<TColor> whole = Pixels();
    const int ink = InkRight();
    Clear();
    int32_t x = 10;
    for (const qt::TCharSpan& ch : qt::DecodeUtf8(c.Text, static_cast<int32_t>(c.Text.size()))) {
      const std::string one = c.Text.substr(ch.Offset, ch.Length);
      Canvas().TextOut(x, 5, one);
      x += Canvas().TextExtent(one).cx;
    }
    EXPECT_TRUE(Pixels() == whole);
    const int32_t end = 10 + Canvas().TextExtent(c.Text).cx - c.Extra;
    EXPECT_LE(ink, end);
    EXPECT_GE(ink, end - 3);
  }
}

TEST_F(QtTextTest, ExplicitAdvancesPlaceEveryCharacter) {
  const std::string s = "Wi\xC3\xA9W";  // W i é W, é two bytes
  const std::vector<int32_t> adv = {25, 25, 25, 0, 25};
  Canvas().TextOutAdvances(10, 5, 0, nullptr, s, adv);
  const std::vector<TColor> given = Pixels();
  Clear();
  Canvas().TextOut(10, 5, "W");
  Canvas().TextOut(35, 5, "i");
  Canvas().TextOut(60, 5, "\xC3\xA9");
  Canvas().TextOut(85, 5, "W");
  EXPECT_TRUE(Pixels() == given);
}

TEST_F(QtTextTest, FitTakesTheLongestPrefixOfWholeCharacters) {
  const std::string s =
      "ab\xE2\x82\xAC"
      "cd";  // a b € c d: bytes 0 1 2-4 5 6
  const int32_t n = static_cast<int32_t>(s.size());
  std::vector<int32_t> ext;
  int32_t fit = -1;
  const TSize all = Canvas().TextExtentFit(s, n, 10000, &fit, &ext);
  EXPECT_EQ(fit, n);
  EXPECT_EQ(all.cx, Canvas().TextExtent(s).cx);
  ASSERT_EQ(ext.size(), s.size());
  for (int32_t k = 0; k < n; ++k) EXPECT_EQ(ext[k], Canvas().TextExtent(s, k + 1).cx) << k;
  // A partial character measures as nothing.
  EXPECT_EQ(Canvas().TextExtent(s, 3).cx, Canvas().TextExtent(s, 2).cx);
  EXPECT_EQ(Canvas().TextExtent(s, 4).cx, Canvas().TextExtent(s, 2).cx);

  struct {
    int32_t MaxWidth, Fit;
  } cases[] = {
      {ext[4], 5},     {ext[4] - 1, 2}, {ext[1], 2}, {ext[0], 1},
      {ext[0] - 1, 0}, {0, 0},          {-5, 0},     {ext[6], 7},
  };
  for (const auto& c : cases) {
    Canvas().TextExtentFit(s, n, c.MaxWidth, &fit, nullptr);
    EXPECT_EQ(fit, c.Fit) << "max width " << c.MaxWidth;
  }
  // A count that cuts the euro sign fits only the whole characters before it.
  Canvas().TextExtentFit(s, 3, 10000, &fit, &ext);
  EXPECT_EQ(fit, 2);
  EXPECT_EQ(ext.size(), 3u);
}

// A long run with a character spacing near the largest measure passes 32 bits: its extent and
// the prefix extents saturate instead of wrapping to negative widths.
TEST_F(QtTextTest, ExtentsOfAVeryWideRunSaturate) {
  Canvas().SetTextCharacterExtra(KDMaxMeasure);
  for (const std::string& text :
       {std::string(300, 'a'), std::string(150, 'a') + "\xC3\xA9" + std::string(149, 'a')}) {
    SCOPED_TRACE(text.size());
    const auto n = static_cast<int32_t>(text.size());
    EXPECT_EQ(Canvas().TextExtent(text, n).cx, INT32_MAX);
    EXPECT_EQ(Canvas().TextExtent(text, 100).cx, 100 * Canvas().TextExtent("a", 1).cx);
    int32_t fit = -1;
    std::vector<int32_t> extents;
    EXPECT_EQ(Canvas().TextExtentFit(text, n, INT32_MAX - 1, &fit, &extents).cx, INT32_MAX);
    EXPECT_EQ(fit, 127);  // 128 characters pass INT32_MAX - 1
    ASSERT_EQ(extents.size(), text.size());
    for (size_t i = 1; i < extents.size(); ++i) ASSERT_GE(extents[i], extents[i - 1]) << i;
    EXPECT_EQ(extents.back(), INT32_MAX);
  }
}

TEST_F(QtTextTest, MalformedBytesAreCharactersOfTheirOwn) {
  const std::string bad =
      "a\xFF\x80"
      "b";
  const auto chars = qt::DecodeUtf8(bad, static_cast<int32_t>(bad.size()));
  ASSERT_EQ(chars.size(), 4u);
  EXPECT_EQ(chars[1].Code, 0xFFFDu);
  EXPECT_EQ(chars[2].Code, 0xFFFDu);
  // A lead byte followed by a non-continuation byte stands alone, the next byte is kept.
  const auto cut = qt::DecodeUtf8(
      "\xE2"
      "A",
      2);
  ASSERT_EQ(cut.size(), 2u);
  EXPECT_EQ(cut[1].Code, U'A');
  int32_t fit = 0;
  Canvas().TextExtentFit(bad, 4, 10000, &fit, nullptr);
  EXPECT_EQ(fit, 4);
}

TEST_F(QtTextTest, TextMetricsOfTheFont) {
  TTextMetric tm;
  ASSERT_TRUE(Canvas().GetTextMetrics(tm));
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 20);
  EXPECT_GT(tm.tmInternalLeading, 0);
  EXPECT_EQ(tm.tmWeight, 400);
  EXPECT_GT(tm.tmAveCharWidth, 5);
  EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
  EXPECT_EQ(Canvas().TextExtent("x").cy, tm.tmHeight);

  // A positive height asks for the cell height.
  Canvas().Font().SetHeight(tm.tmHeight);
  TTextMetric cell;
  Canvas().GetTextMetrics(cell);
  EXPECT_NEAR(cell.tmHeight, tm.tmHeight, 1);

  Canvas().Font().SetHeight(-20);
  Canvas().Font().SetStyle({fsBold});
  TTextMetric bold;
  Canvas().GetTextMetrics(bold);
  EXPECT_EQ(bold.tmWeight, 700);
  EXPECT_GT(Canvas().TextWidth("Hello"), 0);
}

TEST_F(QtTextTest, OutlineMetricsOfLiberationSans) {
  Canvas().Font().SetHeight(-100);  // an em of 100 pixels: values are per cent of the em
  TOutlineTextMetric otm;
  ASSERT_TRUE(Canvas().GetOutlineTextMetrics(otm));
  EXPECT_EQ(otm.otmEMSquare, 2048u);
  EXPECT_EQ(otm.otmTextMetrics.tmInternalLeading, otm.otmTextMetrics.tmHeight - 100);
  EXPECT_LT(otm.otmsUnderscorePosition, 0);
  EXPECT_GT(otm.otmsUnderscorePosition, -25);
  EXPECT_GE(otm.otmsUnderscoreSize, 3);
  EXPECT_LE(otm.otmsUnderscoreSize, 15);
  EXPECT_GT(otm.otmsStrikeoutPosition, 10);
  EXPECT_LT(otm.otmsStrikeoutPosition, otm.otmTextMetrics.tmAscent);
  EXPECT_GT(otm.otmsStrikeoutSize, 0);
  for (const TSize& size : {otm.otmptSubscriptSize, otm.otmptSuperscriptSize}) {
    EXPECT_GT(size.cy, 40);
    EXPECT_LT(size.cy, 90);
  }
  EXPECT_GT(otm.otmptSubscriptOffset.cy, 0);  // the table gives it as a distance below
  EXPECT_GT(otm.otmptSuperscriptOffset.cy, 20);
  EXPECT_GT(otm.otmAscent, 50);
  EXPECT_LT(otm.otmDescent, 0);
}

TEST_F(QtTextTest, LogicalFontWidthNarrowsAndWidens) {
  const int32_t natural = Canvas().TextWidth("MMMMMMMM");
  TTextMetric tm;
  Canvas().GetTextMetrics(tm);
  TLogFont lf;
  lf.lfHeight = -20;
  std::strcpy(lf.lfFaceName, "Arial");
  lf.lfWidth = tm.tmAveCharWidth / 2;
  Canvas().Font().SetLogFont(lf);
  const int32_t narrow = Canvas().TextWidth("MMMMMMMM");
  lf.lfWidth = tm.tmAveCharWidth * 2;
  Canvas().Font().SetLogFont(lf);
  const int32_t wide = Canvas().TextWidth("MMMMMMMM");
  EXPECT_LT(narrow, natural * 3 / 4);
  EXPECT_GT(wide, natural * 3 / 2);
  // The narrowed run still paints where it was measured.
  lf.lfWidth = tm.tmAveCharWidth / 2;
  Canvas().Font().SetLogFont(lf);
  Canvas().TextOut(10, 5, "MMMMMMMM");
  EXPECT_LE(InkRight(), 10 + narrow);
  EXPECT_GE(InkRight(), 10 + narrow - 3);
}

TEST_F(QtTextTest, DecorationsSpanTheRunAndClearColoursPaintNothing) {
  Canvas().Font().SetStyle({fsUnderline});
  Canvas().TextOut(10, 5, "a b");
  const int32_t w = Canvas().TextWidth("a b");
  TTextMetric tm;
  Canvas().GetTextMetrics(tm);
  // The underline is unbroken under the space.
  bool found = false;
  for (int y = 5 + tm.tmAscent; y < 5 + tm.tmHeight && !found; ++y) {
    bool row = true;
    for (int x = 10; x < 10 + w; ++x) row = row && bmp_->PixelColor(x, y) == clBlack;
    found = row;
  }
  EXPECT_TRUE(found);

  Clear();
  Canvas().Font().SetColor(clNone);
  Canvas().Brush().Style = bsSolid;
  Canvas().Brush().Color = clNone;
  Canvas().TextOut(10, 5, "Nothing");
  EXPECT_EQ(InkRight(), -1);
}

TEST_F(QtTextTest, OpaqueTextFillsItsCellWithTheBrush) {
  Canvas().Brush().Style = bsSolid;
  Canvas().Brush().Color = clYellow;
  Canvas().TextOut(10, 5, "ab");
  const TSize e = Canvas().TextExtent("ab");
  EXPECT_EQ(bmp_->PixelColor(10, 5), clYellow);
  EXPECT_EQ(bmp_->PixelColor(10 + e.cx - 1, 5 + e.cy - 1), clYellow);
  EXPECT_EQ(bmp_->PixelColor(10 + e.cx, 5), clWhite);
  EXPECT_EQ(bmp_->PixelColor(9, 5), clWhite);
}

TEST_F(QtTextTest, RightToLeftPlacement) {
  const std::string hebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";  // four Hebrew letters
  Canvas().SetTextAlign(TA_RTLREADING);
  TCharacterPlacement cp;
  ASSERT_TRUE(Canvas().GetCharacterPlacement(hebrew, 0, GCP_REORDER, cp));
  EXPECT_EQ(cp.Order, (std::vector<int32_t>{3, 2, 1, 0}));
  EXPECT_EQ(cp.Classes, (std::vector<uint8_t>{1, 1, 1, 1}));
  ASSERT_EQ(cp.Dx.size(), 4u);
  int32_t sum = 0;
  for (int32_t dx : cp.Dx) sum += dx;
  EXPECT_EQ(cp.Extent.cx, sum);
  EXPECT_NEAR(sum, Canvas().TextWidth(hebrew), 1);
  EXPECT_FALSE(Canvas().GetCharacterPlacement("", 0, 0, cp));

  // Drawn right to left: the first letter is the rightmost one.
  Canvas().TextOut(10, 5, hebrew);
  const std::vector<TColor> whole = Pixels();
  Clear();
  const std::string first = hebrew.substr(0, 2);
  Canvas().TextOut(10 + Canvas().TextWidth(hebrew) - Canvas().TextWidth(first), 5, first);
  const std::vector<TColor> alone = Pixels();
  int inked = 0;
  for (size_t i = 0; i < alone.size(); ++i) {
    if (alone[i] == clWhite) continue;
    ++inked;
    ASSERT_EQ(whole[i], alone[i]) << "pixel " << i;
  }
  EXPECT_GT(inked, 0);
}

// Left-to-right letters in right-to-left reading keep their order: a run " de" of such a
// paragraph shows "de" with the space on its right (the letter after a direction change was
// placed after its neighbour, showing "ed").
TEST_F(QtTextTest, LeftToRightLettersInRightToLeftReading) {
  Canvas().SetTextAlign(TA_RTLREADING);
  TCharacterPlacement cp;
  ASSERT_TRUE(Canvas().GetCharacterPlacement(" de", 0, GCP_REORDER, cp));
  EXPECT_EQ(cp.Order, (std::vector<int32_t>{1, 2, 0}));
  ASSERT_EQ(cp.Dx.size(), 3u);
  EXPECT_EQ(cp.Dx[0], Canvas().TextWidth("d"));
  EXPECT_EQ(cp.Dx[1], Canvas().TextWidth("e"));
  EXPECT_EQ(cp.Dx[2], Canvas().TextWidth(" "));

  Canvas().TextOut(10, 5, " de");
  const std::vector<TColor> rtl = Pixels();
  Clear();
  Canvas().SetTextAlign(0);
  Canvas().TextOut(10, 5, "de");
  EXPECT_TRUE(rtl == Pixels()) << "\" de\" right to left is not drawn as \"de\"";
}

}  // namespace
}  // namespace kd
