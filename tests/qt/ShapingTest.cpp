// Shaped text on the Qt canvas: runs that need shaping are drawn as Qt's own text layout draws
// them with the same font and size, their ink ends at their measured extent, prefixes measure as
// if shaped alone, and characters the font lacks come from a fallback face.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/KDTextBreaks.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtFonts.h"

namespace kd {
namespace {

constexpr int kW = 300, kH = 48, kX = 10, kTop = 8;

struct TInk {
  int Left = kW, Right = -1, Top = kH, Bottom = -1;
  int64_t Sum = 0;  // total darkness
};

int Darkness(QRgb p) { return 255 - qGray(p); }

TInk InkOf(const QImage& img) {
  TInk ink;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const int d = Darkness(img.pixel(x, y));
      if (d < 64) continue;
      ink.Left = std::min(ink.Left, x);
      ink.Right = std::max(ink.Right, x);
      ink.Top = std::min(ink.Top, y);
      ink.Bottom = std::max(ink.Bottom, y);
      ink.Sum += d;
    }
  return ink;
}

// Share of the ink of a that b does not have at the same pixels (0: the same drawing).
double Difference(const QImage& a, const QImage& b) {
  int64_t diff = 0, ink = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const int da = Darkness(a.pixel(x, y)), db = Darkness(b.pixel(x, y));
      diff += std::abs(da - db);
      ink += std::max(da, db);
    }
  return ink == 0 ? 1.0 : static_cast<double>(diff) / static_cast<double>(ink);
}

struct TShapedCase {
  const char* Name;
  const char* Family;
  std::string Text;
  bool Unshaped;  // drawn character by character the text looks different (it needs shaping)
};

const TShapedCase kCases[] = {
    {"ArabicWord", "DejaVu Sans", "مرحبا بالعالم", true},
    {"HebrewAndLatin", "DejaVu Sans", "שלום world עולם", false},
    // Brackets at an odd level take their mirrored glyph: a run all right to left, and one
    // with Latin about it; brackets of a pair placed by Latin context stay as they are.
    {"HebrewBrackets", "DejaVu Sans", "שלום (עולם) [טוב]", false},
    {"HebrewBracketsInLatin", "DejaVu Sans", "ab שלום (עולם) טוב [cd]", false},
    // Levels 0, 1 and 2 without spaces (digits after Hebrew): several level runs in one run.
    {"LatinHebrewDigitsWithoutSpaces", "DejaVu Sans", "abשל12וםcd(א)efבג", false},
    {"LatinWithCombiningMarks", "Arial", "cafe\u0301 n\u0303o u\u0308\u0301ber", true},
    {"Devanagari", "Lohit Devanagari", "नमस्ते दुनिया", true},
    // A character the face lacks (ideographs in the Latin face) comes from a fallback face.
    {"FallbackForMissingGlyphs", "Arial", "abc 日本語 def", false},
};

class ShapingTest : public ::testing::TestWithParam<TShapedCase> {
 protected:
  void SetUp() override {
    qt::InitForTests();
    bmp_ = std::make_unique<TBitmap>(kW, kH, pf32bit);
    Clear();
    TCanvas& c = Canvas();
    c.Font().SetName(GetParam().Family);
    c.Font().SetHeight(-20);
    c.Font().SetColor(clBlack);
    if (QFontInfo(Font()).family() != GetParam().Family &&
        GetParam().Family != std::string("Arial"))
      GTEST_SKIP() << GetParam().Family << " is not installed (scripts/deps installs it)";
  }
  TCanvas& Canvas() { return bmp_->Canvas(); }
  const QFont& Font() { return qt::RealiseFont(Canvas().Font()).Font(); }
  void Clear() {
    Canvas().Brush().Style = bsSolid;
    Canvas().Brush().Color = clWhite;
    Canvas().FillRect(Rect(0, 0, kW, kH));
    Canvas().Brush().Style = bsClear;
  }
  QImage Painted() { return qt::ToQImage(*bmp_); }
  // Qt's own layout of the text with the same font, on the same baseline.
  QImage Reference(const std::string& text) {
    QImage img(kW, kH, QImage::Format_RGB32);
    img.fill(Qt::white);
    QTextLayout layout(QString::fromStdString(text), Font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(10000);
    layout.endLayout();
    QPainter p(&img);
    p.setPen(Qt::black);
    const int baseline = kTop + qt::RealiseFont(Canvas().Font()).Ascent();
    layout.draw(&p, QPointF(kX, baseline - line.ascent()));
    return img;
  }
  std::unique_ptr<TBitmap> bmp_;
};

// Drawn as Qt's text layout draws it: the same ink box (within a pixel for rounding of
// positions) and nearly the same pixels. The text drawn character by character, as runs
// without shaping are, fails the same comparison, so it does tell shaped from unshaped text.
TEST_P(ShapingTest, DrawnAsQtsOwnLayoutDrawsIt) {
  const TShapedCase& c = GetParam();
  Canvas().TextOut(kX, kTop, c.Text);
  const QImage ours = Painted(), ref = Reference(c.Text);
  const TInk a = InkOf(ours), b = InkOf(ref);
  ASSERT_GT(a.Sum, 0);
  EXPECT_NEAR(a.Left, b.Left, 1);
  EXPECT_NEAR(a.Right, b.Right, 1);
  EXPECT_NEAR(a.Top, b.Top, 1);
  EXPECT_NEAR(a.Bottom, b.Bottom, 1);
  const double d = Difference(ours, ref);
  EXPECT_LT(d, 0.05) << "ours and Qt's differ in " << d * 100 << "% of the ink";

  if (!c.Unshaped) return;
  Clear();
  int32_t x = kX;
  for (const qt::TCharSpan& ch : qt::DecodeUtf8(c.Text, static_cast<int32_t>(c.Text.size()))) {
    const std::string one =
        c.Text.substr(static_cast<size_t>(ch.Offset), static_cast<size_t>(ch.Length));
    Canvas().TextOut(x, kTop, one);
    x += Canvas().TextExtent(one).cx;
  }
  EXPECT_GT(Difference(Painted(), ref), 0.05);  // fails the comparison above
}

// The painted glyphs end where the extent says.
TEST_P(ShapingTest, InkEndsAtTheMeasuredExtent) {
  const TShapedCase& c = GetParam();
  Canvas().TextOut(kX, kTop, c.Text);
  const int32_t end = kX + Canvas().TextExtent(c.Text).cx;
  const TInk ink = InkOf(Painted());
  EXPECT_LE(ink.Right, end);
  EXPECT_GE(ink.Right, end - 3);
}

// A prefix measures as the prefix shaped by itself, whether read from the shaping of the whole
// run (at a break that leaves the glyphs as they are) or shaped anew (inside a joined word).
TEST_P(ShapingTest, PrefixesMeasureAsIfShapedAlone) {
  const TShapedCase& c = GetParam();
  std::vector<int32_t> ends;
  text::ClusterBoundaries(c.Text, ends);
  for (const int32_t b : ends) {
    const int32_t fromWhole = (Canvas().TextExtent(c.Text), Canvas().TextExtent(c.Text, b).cx);
    EXPECT_EQ(fromWhole, Canvas().TextExtent(c.Text.substr(0, static_cast<size_t>(b))).cx)
        << "prefix of " << b << " bytes";
  }
}

INSTANTIATE_TEST_SUITE_P(Scripts, ShapingTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// An emoji sequence joined by U+200D draws as the one glyph of a colour font, where one is
// installed.
TEST(ShapingEmojiTest, ZwjSequenceIsOneColourGlyph) {
  qt::InitForTests();
  if (!QFontDatabase::families().contains("Noto Color Emoji"))
    GTEST_SKIP() << "no colour emoji font installed";
  TBitmap bmp(kW, kH, pf32bit);
  TCanvas& c = bmp.Canvas();
  c.Brush().Color = clWhite;
  c.FillRect(Rect(0, 0, kW, kH));
  c.Brush().Style = bsClear;
  c.Font().SetName("Arial");
  c.Font().SetHeight(-20);
  c.Font().SetColor(clBlack);
  const std::string seq = "\U0001F469\u200D\U0001F4BB";  // woman, ZWJ, laptop
  const int32_t whole = c.TextExtent(seq).cx;
  const int32_t parts = c.TextExtent("\U0001F469").cx + c.TextExtent("\U0001F4BB").cx;
  EXPECT_GT(whole, 0);
  EXPECT_LT(whole, parts);  // one glyph, not two side by side
  c.TextOut(kX, kTop, seq);
  const QImage img = qt::ToQImage(bmp);
  int coloured = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const QColor p = img.pixelColor(x, y);
      if (std::abs(p.red() - p.green()) > 40 || std::abs(p.green() - p.blue()) > 40) ++coloured;
    }
  EXPECT_GT(coloured, 20);
}

}  // namespace
}  // namespace kd
