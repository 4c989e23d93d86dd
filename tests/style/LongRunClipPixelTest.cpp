// A long run drawn through a narrow clip gives, inside the clip, the pixels of the same run
// drawn whole by the path that places every character or glyph, and nothing outside the clip:
// shaped runs drawn from segments (cut where the shaping allows, laid out as far as the clip),
// plain runs from the characters of their marks near the clip (in reverse at level 1, found
// without bisection when advances are negative; by level runs when levels are mixed), wherever the
// clip falls in the run, in both reading orders and alignments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtShaper.h"
#include "tests/style/RunPage.h"

namespace kd {
namespace {

constexpr int kWidth = 300, kHeight = 30, kTop = 4;
const TRect kClip = Rect(37, 2, 251, 27);

std::string Repeat(const std::string& unit, size_t bytes) {
  std::string s;
  while (s.size() < bytes) s += unit;
  return s;
}

struct TCase {
  const char* Name;
  std::string Text;
  uint32_t Align;
  int32_t Extra;
  bool Underline;
};

class LongRunClipPixels : public testing::Test {
 protected:
  static void SetUpTestSuite() { qt::InitForTests(); }

  static void Prepare(TCanvas& c, const TCase& k) {
    PrepareRunPage(c, kWidth, kHeight, k.Underline ? TFontStyles{fsUnderline} : TFontStyles{},
                   k.Extra);
    c.SetTextAlign(k.Align);
    c.Brush().Style = k.Underline ? bsSolid : bsClear;
    c.Brush().Color = clYellow;
  }

  // The run drawn through kClip at pens through the whole run against the reference drawn
  // whole.
  static void Check(const TCase& k) {
    TBitmap measure(1, 1, pf32bit);
    Prepare(measure.Canvas(), k);
    std::vector<int32_t> extents, advances(k.Text.size());
    measure.Canvas().TextExtentFit(k.Text, static_cast<int32_t>(k.Text.size()), 0, nullptr,
                                   &extents);
    for (size_t b = 0; b < k.Text.size(); ++b) advances[b] = extents[b] - (b ? extents[b - 1] : 0);
    const int32_t width = measure.Canvas().TextWidth(k.Text);
    int32_t origin = 0;  // where x puts the run's left edge
    if ((k.Align & TA_CENTER) == TA_CENTER)
      origin = -(width / 2);
    else if ((k.Align & TA_CENTER) == TA_RIGHT)
      origin = -width;
    // The reference places every character at the advances measured (shaped text ignores them
    // and draws its whole shaping), on one canvas, which keeps the shaping between positions.
    TBitmap reference(kWidth, kHeight, pf32bit);
    int inked = 0;
    // Pens through the whole run (which goes left with negative advances) put in the middle
    // of the bitmap, so the clip crosses the cuts between segments and many marks.
    for (int step = 0; step <= 24; ++step) {
      const int32_t left = static_cast<int32_t>(int64_t{width} * step / 24);
      const int32_t x = kWidth / 2 - left - origin;
      Prepare(reference.Canvas(), k);
      reference.Canvas().TextOutAdvances(x, kTop, 0, nullptr, k.Text, advances);
      TBitmap part(kWidth, kHeight, pf32bit);
      Prepare(part.Canvas(), k);
      part.Canvas().IntersectClipRect(kClip);
      part.Canvas().TextOut(x, kTop, k.Text);
      int wrong = 0, outside = 0;
      for (int y = 0; y < kHeight; ++y)
        for (int px = 0; px < kWidth; ++px) {
          const TColor p = part.PixelColor(px, y);
          if (kClip.Contains(TPoint{px, y})) {
            wrong += p != reference.PixelColor(px, y);
            inked += p != clWhite;
          } else {
            outside += p != clWhite;
          }
        }
      EXPECT_EQ(wrong, 0) << k.Name << ", pen " << left << " in the middle";
      EXPECT_EQ(outside, 0) << k.Name << ", pen " << left << " in the middle";
    }
    EXPECT_GT(inked, 2000) << k.Name;
  }
};

TEST_F(LongRunClipPixels, ShapedRunsFromSegments) {
  // Joined Arabic without spaces (one word: cuts inside it), Arabic words (cuts at and between
  // words), Hebrew with Arabic (one level, shaped), Latin letters with combining marks (level 0).
  const std::string arabic =
      Repeat("\u0627\u0644\u0633\u0644\u0627\u0645\u0639\u0644\u064A", 40000);
  std::string words = Repeat("\u0645\u0631\u062D\u0628\u0627 \u0628\u0643\u0645 ", 40000);
  words.pop_back();  // ends on a letter: the whole run is at one level in both reading orders
  const std::string mixed = Repeat("\u05E9\u05DC\u05D5\u05DD \u0633\u0644\u0627\u0645 ", 30000);
  const std::string marks = Repeat("e\u0301a\u0308o\u0323\u0302 ", 40000);
  const TCase cases[] = {
      {"Arabic, one word", arabic, 0, 0, false},
      {"Arabic, one word, right to left, spacing, underline", arabic, TA_RTLREADING, 2, true},
      {"Arabic words, centred", words, TA_CENTER, 0, false},
      {"Arabic words, right to left, right-aligned", words, TA_RTLREADING | TA_RIGHT, 1, true},
      {"Hebrew and Arabic", mixed, 0, 0, false},
      {"combining marks", marks, 0, 0, true},
      {"combining marks, centred, spacing", marks, TA_CENTER, 3, false},
  };
  for (const TCase& k : cases) Check(k);
}

TEST_F(LongRunClipPixels, PlainRunsFromTheirMarks) {
  // Hebrew (at level 1 in both reading orders, its brackets mirrored), Cyrillic and ASCII with
  // negative spacing (pens going back once it passes the advances) and the alignments that need
  // the run's width.
  std::string hebrew = Repeat("\u05E9\u05DC\u05D5\u05DD (\u05E2\u05D5\u05DC\u05DD) \u05D0 ", 40000);
  hebrew.pop_back();
  const std::string cyrillic = Repeat("\u0430\u0431\u0432\u0433 \u0434\u0436\u0449\u044E ", 40000);
  const std::string ascii = Repeat("Wavy fjord quilts; jinx {AVA} -- ", 40000);
  const TCase cases[] = {
      {"Hebrew (level 1)", hebrew, 0, 0, true},
      {"Hebrew, right to left, centred, spacing", hebrew, TA_RTLREADING | TA_CENTER, 2, false},
      {"Hebrew, negative spacing", hebrew, 0, -3, false},
      {"Cyrillic, negative spacing", cyrillic, 0, -2, true},
      {"Cyrillic, pens going back", cyrillic, 0, -20, false},
      {"Cyrillic, right-aligned", cyrillic, TA_RIGHT, 0, false},
      {"ASCII, centred, underline", ascii, TA_CENTER, 0, true},
      {"ASCII, negative spacing", ascii, 0, -1, false},
      {"ASCII, pens going back, right-aligned", ascii, TA_RIGHT, -12, false},
  };
  for (const TCase& k : cases) Check(k);
}

TEST_F(LongRunClipPixels, PlainRunsOfMixedLevelsFromTheirLevelRuns) {
  // Latin and Hebrew without spaces (short level runs, many in the clip); digits after Hebrew
  // (level 2) and brackets; long Latin stretches between Hebrew words, so the clip falls inside
  // a level run many marks long (at level 2 in right-to-left reading).
  const std::string letters = Repeat("abc\u05E9\u05DC\u05D5\u05DDdef", 30000);
  const std::string digits =
      Repeat("\u05E9\u05DC\u05D5\u05DD 123 (\u05E2\u05D5\u05DC\u05DD) [ab] 45.6 ", 30000);
  const std::string stretches = Repeat(std::string(1500, 'x') + "\u05E9\u05DC\u05D5\u05DD", 30000);
  const TCase cases[] = {
      {"Latin and Hebrew", letters, 0, 0, true},
      {"Latin and Hebrew, right to left", letters, TA_RTLREADING, 0, false},
      {"Latin and Hebrew, right to left, centred, spacing", letters, TA_RTLREADING | TA_CENTER, 2,
       true},
      {"digits and brackets", digits, 0, 1, false},
      {"digits and brackets, right to left, right-aligned", digits, TA_RTLREADING | TA_RIGHT, 0,
       true},
      {"long Latin stretches", stretches, 0, 0, false},
      {"long Latin stretches, right to left", stretches, TA_RTLREADING, 0, false},
  };
  for (const TCase& k : cases) Check(k);
}

TEST_F(LongRunClipPixels, TextOfOneLevelIsReversedByTheBidirectionalAlgorithm) {
  // Both paths lay text whose characters all take level 1 out in reverse; ICU's algorithm (the
  // order of other text, which the character placement reports) agrees, and the level is told
  // apart from text that needs it.
  const struct {
    const char* Name;
    std::string Text;
    bool Rtl;
    int32_t Level;
  } cases[] = {
      {"Hebrew words", "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD", false, 1},
      {"punctuation between", "\u05E9\u05DC\u05D5\u05DD, \u05E2\u05D5\u05DC\u05DD.\u05D0", false,
       1},
      {"brackets and a stop, right to left", "(\u05E9\u05DC\u05D5\u05DD) \u05E2\u05D5\u05DC\u05DD!",
       true, 1},
      {"a space before", " \u05E9\u05DC\u05D5\u05DD", false, -1},
      {"a Latin word", "\u05E9\u05DC\u05D5\u05DD abc \u05E9", false, -1},
      {"digits", "\u05E9\u05DC\u05D5\u05DD 123 \u05E9", true, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qt::UniformLevel(c.Text, c.Rtl), c.Level) << c.Name;
    if (c.Level != 1) continue;
    TBitmap bmp(1, 1, pf32bit);
    bmp.Canvas().Font().SetName("Arial");
    bmp.Canvas().SetTextAlign(c.Rtl ? uint32_t{TA_RTLREADING} : 0u);
    TCharacterPlacement placement;
    ASSERT_TRUE(bmp.Canvas().GetCharacterPlacement(c.Text, 0, 0, placement)) << c.Name;
    std::vector<int32_t> reversed(placement.Order.size());
    for (size_t i = 0; i < reversed.size(); ++i)
      reversed[i] = static_cast<int32_t>(reversed.size() - 1 - i);
    EXPECT_EQ(placement.Order, reversed) << c.Name;
  }
}

}  // namespace
}  // namespace kd
