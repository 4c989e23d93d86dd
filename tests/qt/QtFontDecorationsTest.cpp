// Fonts that differ from a realised one only in underline or strike-out start as a copy of it;
// they must be what realising them afresh gives.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtFonts.h"

namespace kd {
namespace {

struct TSeen {
  TTextMetric Metrics;
  bool Underline = false, StrikeOut = false;
  int32_t UnderlineTop = 0, UnderlineSize = 0, StrikeTop = 0, StrikeSize = 0;
  std::vector<int32_t> Advances;
  std::vector<uint32_t> Glyphs;
};

TSeen Seen(const TFont& f) {
  qt::TQtFont& q = qt::RealiseFont(f);
  TSeen s;
  s.Metrics = q.Metrics();
  s.Underline = q.Underline;
  s.StrikeOut = q.StrikeOut;
  s.UnderlineTop = q.UnderlineTop;
  s.UnderlineSize = q.UnderlineSize;
  s.StrikeTop = q.StrikeTop;
  s.StrikeSize = q.StrikeSize;
  for (char32_t c : {U'H', U'x', U'g', U' ', U'.', U'A', U'V', U'W', U'\u00E9', U'\u0416'}) {
    s.Advances.push_back(q.Advance(c));
    s.Glyphs.push_back(q.Glyph(c));
  }
  return s;
}

void ExpectSame(const TSeen& a, const TSeen& b) {
  const TTextMetric &x = a.Metrics, &y = b.Metrics;
  EXPECT_EQ(x.tmHeight, y.tmHeight);
  EXPECT_EQ(x.tmAscent, y.tmAscent);
  EXPECT_EQ(x.tmDescent, y.tmDescent);
  EXPECT_EQ(x.tmInternalLeading, y.tmInternalLeading);
  EXPECT_EQ(x.tmExternalLeading, y.tmExternalLeading);
  EXPECT_EQ(x.tmAveCharWidth, y.tmAveCharWidth);
  EXPECT_EQ(x.tmMaxCharWidth, y.tmMaxCharWidth);
  EXPECT_EQ(x.tmWeight, y.tmWeight);
  EXPECT_EQ(x.tmItalic, y.tmItalic);
  EXPECT_EQ(x.tmUnderlined, y.tmUnderlined);
  EXPECT_EQ(x.tmStruckOut, y.tmStruckOut);
  EXPECT_EQ(x.tmPitchAndFamily, y.tmPitchAndFamily);
  EXPECT_EQ(a.Underline, b.Underline);
  EXPECT_EQ(a.StrikeOut, b.StrikeOut);
  EXPECT_EQ(a.UnderlineTop, b.UnderlineTop);
  EXPECT_EQ(a.UnderlineSize, b.UnderlineSize);
  EXPECT_EQ(a.StrikeTop, b.StrikeTop);
  EXPECT_EQ(a.StrikeSize, b.StrikeSize);
  EXPECT_EQ(a.Advances, b.Advances);
  EXPECT_EQ(a.Glyphs, b.Glyphs);
}

TEST(QtFontDecorationsTest, ADecoratedVariantIsTheFontRealisedAfresh) {
  qt::InitForTests();
  // A size and weight no other test realises, so this thread's cache starts without them.
  TFont plain;
  plain.SetName("Arial");
  plain.SetHeight(-23);
  plain.SetStyle({fsBold});
  TFont under, struck, both;
  under.Assign(plain);
  under.SetStyle({fsBold, fsUnderline});
  struck.Assign(plain);
  struck.SetStyle({fsBold, fsStrikeOut});
  both.Assign(plain);
  both.SetStyle({fsBold, fsUnderline, fsStrikeOut});

  // Here the plain font is realised and measured first, and the variants are made from it; a
  // thread of its own has a cache of its own, where each is realised from its description.
  const TSeen plainHere = Seen(plain);
  const TSeen copied[] = {Seen(under), Seen(struck), Seen(both)};
  TSeen fresh[3], plainThere;
  std::thread([&] {
    fresh[0] = Seen(under);
    fresh[1] = Seen(struck);
    fresh[2] = Seen(both);
    plainThere = Seen(plain);  // made from the underlined one there
  }).join();

  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    ExpectSame(copied[k], fresh[k]);
  }
  ExpectSame(plainHere, plainThere);
  EXPECT_TRUE(copied[0].Underline && !copied[0].StrikeOut && copied[0].Metrics.tmUnderlined);
  EXPECT_TRUE(!copied[1].Underline && copied[1].StrikeOut && copied[1].Metrics.tmStruckOut);
  EXPECT_FALSE(plainThere.Underline || plainThere.Metrics.tmUnderlined);
}

}  // namespace
}  // namespace kd
