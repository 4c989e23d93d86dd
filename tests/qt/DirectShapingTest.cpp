// Words that the face's shaping leaves alone are laid out from the face's glyphs and advances
// without HarfBuzz; the run must come out exactly as HarfBuzz shapes it: widths, break
// positions, glyphs, clusters and offsets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtFonts.h"
#include "platform/qt/QtShaper.h"

namespace kd {
namespace {

std::string Utf8(char32_t from, char32_t to) {
  std::u32string s;
  for (char32_t c = from; c <= to; ++c) s += c;
  return QString::fromUcs4(s.data(), static_cast<qsizetype>(s.size())).toStdString();
}

struct TDirectCase {
  const char* Name;
  std::string Text;
  bool Rtl;
  bool SomeDirect;  // at least one word takes the direct path
};

std::vector<TDirectCase> Cases() {
  return {
      {"Japanese", "日本語のテキストは、単語の間に空白がないので「行」で折り返されます。", false,
       true},
      {"AllKana", Utf8(0x3041, 0x3096) + Utf8(0x30A1, 0x30FA) + "ー・", false, true},
      {"FullwidthAndHalfwidth", Utf8(0xFF01, 0xFF5E) + "ﾊﾟﾋﾞ ｱｲｳ", false, true},
      // Marks, a variation selector and an ideographic space keep their words with HarfBuzz
      // (the spaces between the words are direct).
      {"MarksAndSelectors", "か\u3099き\u309A 葛\U000E0100城 東京\u3000大阪 e\u0301t\u00E9", false,
       true},
      {"LatinGreekCyrillic", "office fine AVA Ωμέγα Жизнь 12,345.67", false, true},
      // Left-to-right words inside right-to-left text (an even level) take the direct path too.
      {"KanaInRightToLeft", "مرحبا 日本語 بالعالم かな", true, true},
      // The single spaces between right-to-left words are taken directly, two spaces are not.
      {"Arabic", "مرحبا بالعالم  السلام", true, true},
      {"ArabicJoined", "مرحبا", true, false},
      {"MixedInLeftToRight", "abc 日本語 مرحبا def カタカナ 123", false, true},
  };
}

TEST(DirectShapingTest, WordsComeOutAsHarfBuzzShapesThem) {
  qt::InitForTests();
  TFont f;
  f.SetName("Arial");
  f.SetHeight(-15);
  qt::TQtFont& font = qt::RealiseFont(f);
  for (const TDirectCase& c : Cases()) {
    for (const int32_t extra : {0, 3}) {
      SCOPED_TRACE(std::string(c.Name) + " extra " + std::to_string(extra));
      qt::TShapedRun direct, shaped;
      qt::SetDirectShaping(true);
      qt::ShapeRun(font, c.Text, c.Rtl, extra, direct);
      qt::SetDirectShaping(false);
      qt::ShapeRun(font, c.Text, c.Rtl, extra, shaped);
      qt::SetDirectShaping(true);
      bool anyDirect = false;
      for (const qt::TShapedPart& p : direct.Parts) anyDirect |= p.Direct;
      EXPECT_EQ(anyDirect, c.SomeDirect);
      EXPECT_EQ(direct.Width64, shaped.Width64);
      EXPECT_EQ(direct.Prefix, shaped.Prefix);
      EXPECT_EQ(direct.Sum, shaped.Sum);
      const std::vector<qt::TShapedGlyph>& a = direct.Glyphs();
      const std::vector<qt::TShapedGlyph>& b = shaped.Glyphs();
      ASSERT_EQ(a.size(), b.size());
      for (size_t g = 0; g < a.size(); ++g) {
        SCOPED_TRACE("glyph " + std::to_string(g));
        EXPECT_EQ(a[g].Face, b[g].Face);
        EXPECT_EQ(a[g].Glyph, b[g].Glyph);
        EXPECT_EQ(a[g].Cluster, b[g].Cluster);
        EXPECT_EQ(a[g].X, b[g].X);
        EXPECT_EQ(a[g].Dx, b[g].Dx);
        EXPECT_EQ(a[g].Dy, b[g].Dy);
      }
    }
  }
}

}  // namespace
}  // namespace kd
