// Fonts at the edge of what the glyph renderer draws: a small font asked for a huge width (what
// an extreme character scale used as a super- or subscript makes) paints through the Qt canvas
// without a crash, and a large font keeps the width it asked for.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtFonts.h"

namespace kd {
namespace {

class QtFontLimitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qt::InitForTests();
    bmp_ = std::make_unique<TBitmap>(400, 120, pf32bit);
  }
  TCanvas& Canvas() { return bmp_->Canvas(); }
  // Sets a font of the given em height (pixels) and average character width.
  void SetFont(int32_t em, int32_t width) {
    TLogFont lf;
    lf.lfHeight = -em;
    lf.lfWidth = width;
    lf.lfItalic = 1;
    std::memcpy(lf.lfFaceName, "Arial", 6);
    Canvas().Font().SetLogFont(lf);
    Canvas().Font().SetColor(clBlack);
  }
  bool Inked() {
    for (int y = 0; y < bmp_->Height(); ++y)
      for (int x = 0; x < bmp_->Width(); ++x)
        if (bmp_->PixelColor(x, y) != clWhite) return true;
    return false;
  }
  std::unique_ptr<TBitmap> bmp_;
};

TEST_F(QtFontLimitsTest, HugelyWidenedSmallFontPaints) {
  // Busy glyphs of the primary face and a CJK character drawn through a fallback face.
  const std::string text = "@W&m%\xE9\xBE\x8D";
  for (int32_t em : {6, 20, 40, 64}) {
    for (int32_t width : {5000, 100000, 2000000000}) {
      SCOPED_TRACE(testing::Message() << "em " << em << ", width " << width);
      Canvas().Brush().Style = bsSolid;
      Canvas().Brush().Color = clWhite;
      Canvas().FillRect(Rect(0, 0, bmp_->Width(), bmp_->Height()));
      Canvas().Brush().Style = bsClear;
      SetFont(em, width);
      Canvas().TextOut(0, 10, text);
      EXPECT_TRUE(Inked());
      EXPECT_GT(Canvas().TextWidth("m"), em);  // widened, if not as far as asked
    }
  }
}

TEST_F(QtFontLimitsTest, LargeFontKeepsItsStretch) {
  // Beyond the glyph cache's sizes glyphs are filled as outlines: twice the width asked is
  // twice the width measured.
  SetFont(100, 0);
  TTextMetric tm;
  ASSERT_TRUE(Canvas().GetTextMetrics(tm));
  const int32_t natural = tm.tmAveCharWidth;
  SetFont(100, natural * 20);
  const int32_t wide = Canvas().TextWidth("mmmm");
  SetFont(100, natural * 40);
  EXPECT_NEAR(Canvas().TextWidth("mmmm"), 2 * wide, 8);
}

}  // namespace
}  // namespace kd
