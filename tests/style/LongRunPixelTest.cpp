// A long run beyond ASCII drawn whole gives the pixels of the same run drawn from the advances
// formatting measured for it (the path that places every character, or for shaped text draws
// every glyph of its shaping), wherever the view lies in the run, on fresh canvases that share
// what earlier paints learnt of the run, and after the run's text changed in place.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/qt/QtCanvas.h"
#include "tests/style/RunPage.h"

namespace kd {
namespace {

constexpr int kWidth = 400, kHeight = 30, kTop = 4;

struct TLook {
  const char* Name;
  TFontStyles Style;
  TColor Back;  // clNone: no background
  int32_t Extra;
};

class LongRunPixels : public testing::Test {
 protected:
  static void SetUpTestSuite() { qt::InitForTests(); }

  void Prepare(TCanvas& c, const TLook& look) {
    PrepareRunPage(c, kWidth, kHeight, look.Style, look.Extra);
    c.Brush().Style = look.Back == clNone ? bsClear : bsSolid;
    c.Brush().Color = look.Back;
  }

  // The run with its x-th pixel at the bitmap's left edge: drawn as one run, or from the
  // per-byte advances of its measuring (the reference).
  std::unique_ptr<TBitmap> Draw(const std::string& text, const TLook& look, int32_t x,
                                bool fromAdvances) {
    auto bmp = std::make_unique<TBitmap>(kWidth, kHeight, pf32bit);
    TCanvas& c = bmp->Canvas();
    Prepare(c, look);
    if (fromAdvances) {
      std::vector<int32_t> extents, advances(text.size());
      c.TextExtentFit(text, static_cast<int32_t>(text.size()), 0, nullptr, &extents);
      for (size_t k = 0; k < text.size(); ++k) advances[k] = extents[k] - (k ? extents[k - 1] : 0);
      c.TextOutAdvances(-x, kTop, 0, nullptr, text, advances);
    } else {
      c.TextOut(-x, kTop, text);
    }
    return bmp;
  }

  // Pixels that differ between the two bitmaps; ink counts the non-white ones of a.
  static int Differences(TBitmap& a, TBitmap& b, int& ink) {
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const TColor p = a.PixelColor(x, y);
        wrong += p != b.PixelColor(x, y);
        ink += p != clWhite;
      }
    return wrong;
  }
};

std::string Repeat(const std::string& unit, size_t bytes) {
  std::string s;
  while (s.size() < bytes) s += unit;
  return s;
}

TEST_F(LongRunPixels, WholeRunMatchesThePlacedCharacters) {
  // Cyrillic, Greek, and accented Latin among ASCII (characters of one and two bytes).
  const std::string texts[] = {
      Repeat("\u0430\u0431\u0432\u0433\u0434\u0436\u0449\u044E\u044F", 40000),
      Repeat("\u03B1\u03B2\u03B3\u03B4\u03A9\u03C8\u03BB", 40000),
      Repeat("W\u00E4vy fj\u00F8rd qu\u00EFlts -- \u00C5\u00E9", 40000),
  };
  const TLook looks[] = {
      {"plain", {}, clNone, 0},
      {"underline, strike-out, background", {fsUnderline, fsStrikeOut}, clYellow, 0},
      {"italic, spacing", {fsItalic}, clNone, 2},
  };
  for (const std::string& text : texts) {
    for (const TLook& look : looks) {
      TBitmap measure(1, 1, pf32bit);
      Prepare(measure.Canvas(), look);
      const int32_t width = measure.Canvas().TextWidth(text);
      // The start, two places inside (one not on a character edge), and the end.
      for (const int32_t x : {0, width / 3, width / 2 + 3, width - kWidth + 20}) {
        auto whole = Draw(text, look, x, false);
        auto reference = Draw(text, look, x, true);
        int ink = 0;
        EXPECT_EQ(Differences(*whole, *reference, ink), 0) << look.Name << " at " << x;
        EXPECT_GT(ink, 200) << look.Name << " at " << x;
      }
    }
  }
}

TEST_F(LongRunPixels, ShapedRunMatchesTheWholeShaping) {
  // Joined Arabic letters without a space (one word of the whole run) and Latin letters with
  // combining marks, each in both reading orders.
  const std::string texts[] = {
      Repeat("السلامعليكم", 40000),
      Repeat("éäộ ", 40000),
  };
  const TLook looks[] = {
      {"plain", {}, clNone, 0},
      {"underline, background, spacing", {fsUnderline}, clYellow, 1},
  };
  for (const std::string& text : texts) {
    for (const bool rtl : {false, true}) {
      for (const TLook& look : looks) {
        TBitmap measure(1, 1, pf32bit);
        Prepare(measure.Canvas(), look);
        const int32_t width = measure.Canvas().TextWidth(text);
        for (const int32_t x : {0, width / 3, width / 2 + 3, width - kWidth + 20}) {
          const auto draw = [&](bool reference) {
            auto bmp = std::make_unique<TBitmap>(kWidth, kHeight, pf32bit);
            TCanvas& c = bmp->Canvas();
            Prepare(c, look);
            c.SetTextAlign(rtl ? uint32_t{TA_RTLREADING} : 0u);
            // Advances are not used for shaped text: this draws the whole shaping.
            if (reference)
              c.TextOutAdvances(-x, kTop, 0, nullptr, text, std::vector<int32_t>(text.size()));
            else
              c.TextOut(-x, kTop, text);
            return bmp;
          };
          auto whole = draw(false);
          auto reference = draw(true);
          int ink = 0;
          EXPECT_EQ(Differences(*whole, *reference, ink), 0)
              << look.Name << (rtl ? ", right to left" : "") << " at " << x;
          EXPECT_GT(ink, 200) << look.Name << " at " << x;
        }
      }
    }
  }
}

TEST_F(LongRunPixels, TextChangedInPlace) {
  // Same length and buffer, a narrower character near the start: everything after it moves.
  std::string text = Repeat("\u0448\u0449\u0436\u0444", 40000);
  const TLook look{"plain", {}, clNone, 0};
  const int32_t x = 50000;
  auto before = Draw(text, look, x, false);
  text.replace(2, 2, "\u0456");  // i of two bytes in place of a wide letter
  auto whole = Draw(text, look, x, false);
  auto reference = Draw(text, look, x, true);
  int ink = 0;
  EXPECT_EQ(Differences(*whole, *reference, ink), 0);
  EXPECT_GT(ink, 200);
  int unused = 0;
  EXPECT_GT(Differences(*before, *whole, unused), 0) << "the change moved nothing";
}

}  // namespace
}  // namespace kd
