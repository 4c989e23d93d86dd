// Drawing helpers: scaling, small queries, device colours, palettes, graphic output on the
// recording canvas, and the patterned lines as pixels on the Qt canvas.
#include "render/KDFuncs.h"

#include <gtest/gtest.h>

#include <climits>

#include "platform/qt/QtCanvas.h"
#include "style/KDStyle.h"
#include "tests/support/FixedCanvas.h"

namespace kd {
namespace {

// Exercises the drawing helpers in three ways. The scaling, query and colour tests compare return
// values with numbers worked out by hand. The graphic and clip tests read the call log that
// TFixedCanvas keeps, and the bitmap copy is checked by its pixels. The styled-line fixture paints
// on a Qt bitmap that stays in a member, so one drawing can be scanned at several rows. The tests
// build their own canvases and bitmaps and do not depend on each other.
TKDResolution Res(int32_t screen, int32_t device) {
  TKDResolution r;
  r.ScreenPpiX = r.ScreenPpiY = screen;
  r.DevicePpiX = r.DevicePpiY = device;
  return r;
}

TEST(KDFuncsTest, ScalingBetweenScreenAndDevice) {
  // Device units are screen units times device ppi over screen ppi: 48 * 600 / 96 = 300, and
  // unscaling turns 300 back into 48.
  TKDResolution printer = Res(96, 600);
  EXPECT_EQ(ScaleX(48, printer), 300);
  EXPECT_EQ(ScaleY(48, printer), 300);
  EXPECT_EQ(UnscaleY(300, printer), 48);
  EXPECT_EQ(ScaleY(5, Res(96, 144)), 8) << "7.5 rounds away from zero";
  EXPECT_EQ(ScaleX(-5, Res(96, 144)), -8);
  EXPECT_EQ(ScaleX(17, Res(96, 96)), 17);

  // The two axes get different resolutions so that swapping them would show, and LeftOffset is
  // preset so that overwriting it would show.
  TFixedCanvas device;
  device.PpiX = 600;
  device.PpiY = 300;
  TKDResolution r;
  r.LeftOffset = 7;
  FillResolution(r, device);
  EXPECT_EQ(r.DevicePpiX, 600);
  EXPECT_EQ(r.DevicePpiY, 300);
  EXPECT_EQ(r.ScreenPpiX, 96);
  EXPECT_EQ(r.ScreenPpiY, 96);
  EXPECT_EQ(r.LeftOffset, 7) << "only the four resolutions are set";
}

TEST(KDFuncsTest, SmallQueries) {
  // The box is half-open: x 10 to 14 and y 20 to 24 are inside, while 15 and 25, the origin plus
  // the size, are already outside.
  struct Box {
    int32_t x, y;
    bool inside;
  } points[] = {{10, 20, true},  {14, 24, true}, {15, 20, false},
                {10, 25, false}, {9, 20, false}, {10, 19, false}};
  for (const Box& p : points)  // box 10,20 size 5 x 5
    EXPECT_EQ(PointInBounds(p.x, p.y, 10, 20, 5, 5), p.inside) << p.x << "," << p.y;
  // Left plus width exceeds INT32_MAX here, so adding them in 32 bits would overflow and could
  // reject a point that is inside.
  EXPECT_TRUE(PointInBounds(INT32_MAX - 1, 0, INT32_MAX - 2, 0, 10, 1))
      << "no wrap near the end of the range";

  // A tab becomes a fixed number of spaces and is not aligned to a column: after "a" it still
  // gives four, not three.
  EXPECT_EQ(ExpandTabs("a\tb", 4), "a    b");
  EXPECT_EQ(ExpandTabs("a\tb", 0), "ab");
  EXPECT_EQ(ExpandTabs("\t\t", 1), "  ");
  // A count set by code beyond the sheet's range is cut to it: memory follows the tabs present.
  const std::string wide = ExpandTabs("a\tb", 1000000000);
  // The 2 counts the letters "a" and "b"; the single tab contributes the clamped maximum.
  EXPECT_EQ(wide.size(), 2u + TKDStyle::MaxSpacesInTab);
  EXPECT_LE(wide.capacity(), 2u * wide.size());

  const char data[] = "abcabc";
  // Positions count from 1, which leaves 0 free to mean "not found": the first 'c' has index 2 and
  // gives 3.
  EXPECT_EQ(ByteIndex(data, 'c', 6), 3);
  EXPECT_EQ(ByteIndex(data, 'c', 2), 0) << "only the first Count bytes";
  EXPECT_EQ(ByteIndex(nullptr, 'c', 6), 0);
  EXPECT_EQ(ByteIndex(data, 'z', 6), 0);

  // The sizes sit on both sides of each step, at 23, 38 and 53, so a threshold moved by one fails.
  struct Thick {
    int32_t size, t;
  } sizes[] = {{8, 1}, {22, 1}, {23, 2}, {37, 2}, {38, 3}, {52, 3}, {53, 4}};
  for (const Thick& k : sizes) EXPECT_EQ(LineThicknessForFontSize(k.size), k.t) << k.size;
}

TEST(KDFuncsTest, DeviceColours) {
  EXPECT_EQ(GreyscaleColor(clWhite), clWhite);
  // The expected greys fit weights of 0.30, 0.59 and 0.11 for red, green and blue: 255 * 0.59 =
  // 150.45 gives 150, and 255 * 0.11 = 28.05 gives 28.
  EXPECT_EQ(GreyscaleColor(clLime), RGB(150, 150, 150));
  EXPECT_EQ(GreyscaleColor(clBlue), RGB(28, 28, 28));
  EXPECT_EQ(GreyscaleColor(clNone), clNone);
  // Exact halves go to the even neighbour: 1.5 -> 2, 4.5 -> 4.
  EXPECT_EQ(Luminance(RGB(5, 0, 0)), 2);
  EXPECT_EQ(Luminance(RGB(15, 0, 0)), 4);
  EXPECT_EQ(Luminance(clWindowText), 0) << "system colours resolve first";

  // In the two-tone and black-text rows white stays white and the other real colours turn black,
  // even RGB(254, 255, 255). The fixed-system rows replace the listed system colours by constants
  // but leave clHighlight alone. clNone passes through unchanged.
  struct Case {
    TColor in;
    TKDColorMode mode;
    TColor out;
  } cases[] = {
      {clBtnFace, kdcmGreyscale, 0xC0C0C0},
      {clBtnFace, kdcmFixedSystem, 0xC0C0C0},
      {clScrollBar, kdcmFixedSystem, 0xC0C0C0},
      {clWindow, kdcmFixedSystem, clWhite},
      {clBtnHighlight, kdcmFixedSystem, clWhite},
      {clWindowText, kdcmFixedSystem, clBlack},
      {clBtnShadow, kdcmFixedSystem, 0x808080},
      {clHighlight, kdcmFixedSystem, clHighlight},
      {clRed, kdcmGreyscale, RGB(76, 76, 76)} /* 76.5 */,
      {clBtnFace, kdcmAsIs, clBtnFace},
      {clWhite, kdcmTwoTone, clWhite},
      {clYellow, kdcmTwoTone, clBlack},
      {clWhite, kdcmBlackText, clWhite},
      {RGB(254, 255, 255), kdcmBlackText, clBlack},
      {clNone, kdcmTwoTone, clNone},
      {clNone, kdcmGreyscale, clNone},
  };
  for (const Case& k : cases)
    EXPECT_EQ(ColorForMode(k.in, k.mode), k.out) << std::hex << k.in << " mode " << k.mode;
}

TEST(KDFuncsTest, OutlineMetricsOrNone) {
  TFixedCanvas c;
  c.Font().SetHeight(-16);
  std::unique_ptr<TOutlineTextMetric> otm = GetOutlineMetrics(c);
  // ASSERT rather than EXPECT, because the next lines dereference the pointer.
  ASSERT_NE(otm, nullptr);
  EXPECT_EQ(otm->otmptSubscriptSize.cy, 10);
  EXPECT_EQ(otm->otmTextMetrics.tmAscent, 12);
  c.HasOutlineMetrics = false;
  EXPECT_EQ(GetOutlineMetrics(c), nullptr);
}

TEST(KDFuncsTest, TransparencyAndPalettes) {
  TBitmap bmp(2, 2, pf24bit);
  EXPECT_FALSE(IsGraphicTransparent(bmp));
  bmp.SetTransparent(true);
  EXPECT_TRUE(IsGraphicTransparent(bmp));
  TPngImage png;
  EXPECT_TRUE(IsGraphicTransparent(png)) << "every other kind counts as transparent";

  // The count covers palettes living outside this test too, so later checks compare with this
  // starting value instead of zero.
  int32_t before = LivePaletteCount();
  TLogPalette lp;
  lp.palPalEntry.resize(16);
  ApplyLogPalette(bmp, nullptr);
  EXPECT_EQ(bmp.Palette(), 0u);
  ApplyLogPalette(bmp, &lp);
  ASSERT_NE(bmp.Palette(), 0u) << "a bitmap keeps the palette";
  EXPECT_EQ(PaletteEntries(bmp.Palette())->palPalEntry.size(), 16u);
  EXPECT_EQ(LivePaletteCount(), before + 1);
  ApplyLogPalette(png, &lp);  // does not keep it: deleted again
  EXPECT_EQ(LivePaletteCount(), before + 1);
  // Clearing the palette must also release it; the count returning to its start shows that nothing
  // leaked.
  bmp.SetPalette(0);
  EXPECT_EQ(LivePaletteCount(), before);
}

TEST(KDFuncsTest, DrawGraphicScaled) {
  TBitmap bmp(4, 2, pf24bit);
  TFixedCanvas c;
  // A size of -1 takes the graphic's own: 4 x 2 placed at 1,2 ends at 5,4.
  DrawGraphicScaled(c, 1, 2, -1, -1, nullptr, bmp, true);
  TKDResolution printer = Res(96, 192);
  // At twice the resolution the given width 10 becomes 20 and the natural height 2 becomes 4,
  // while the position 1,2 is not scaled: the rectangle ends at 21,6.
  DrawGraphicScaled(c, 1, 2, 10, -1, &printer, bmp, true);
  DrawGraphicScaled(c, 0, 0, -1, -1, &printer, bmp, false);  // through device-independent bits
  TPngImage png;
  DrawGraphicScaled(c, 0, 0, 5, 5, nullptr, png, false);  // not a bitmap: not drawn
  EXPECT_EQ(c.LogText(),
            "StretchDraw 1,2,5,4 TBitmap 4x2\n"
            "StretchDraw 1,2,21,6 TBitmap 4x2\n"
            "StretchDraw 0,0,8,4 TBitmap 4x2");
}

TEST(KDFuncsTest, BitmapThroughDeviceIndependentBitsIsOpaque) {
  TBitmap target(4, 1, pf24bit);
  TFixedCanvas c(target);
  // Red marks untouched pixels: if the copy honoured transparency, red would remain where the
  // source is black.
  c.Brush().Color = clRed;
  c.FillRect(Rect(0, 0, 4, 1));
  TBitmap src(2, 1, pf24bit);
  src.SetPixelColor(0, 0, clBlue);  // the rest is black
  src.SetTransparent(true);
  src.SetTransparentColor(clBlack);
  DrawBitmapAsDIB(c, 0, 0, 4, 1, src);  // stretched twice as wide
  // Each source pixel covers two target pixels, so x 1 comes from the blue one and x 3 from the
  // black one.
  EXPECT_EQ(target.PixelColor(1, 0), clBlue);
  EXPECT_EQ(target.PixelColor(3, 0), clBlack) << "a plain copy ignores transparency";
}

// DrawStyledHLine as pixels on the Qt canvas.
class StyledLineTest : public ::testing::Test {
 protected:
  void SetUp() override { qt::InitForTests(); }

  // Draws into a fresh white 40 x 12 bitmap and returns row y as '#' (black) and '.'.
  std::string Row(TKDLineKind kind, int32_t t, int32_t right, int32_t period, int32_t y,
                  int32_t ppi = 96) {
    // Replaces the previous drawing, so a later Scan reads the result of the latest Row call.
    bmp_ = std::make_unique<TBitmap>(40, 12, pf32bit);
    TCanvas& c = bmp_->Canvas();
    c.Brush().Color = clWhite;
    c.Brush().Style = bsSolid;
    c.FillRect(Rect(0, 0, 40, 12));
    c.Font().SetPixelsPerInch(ppi);
    DrawStyledHLine(c, clBlack, kind, t, 0, right, 5, period);
    // Scans two columns beyond Right, so a mark running past the end shows up in the string.
    return Scan(y, right + 2);
  }
  std::string Scan(int32_t y, int32_t width) {
    std::string s;
    // The second condition keeps x inside the 40-pixel bitmap. Only exact black counts as a mark,
    // so a blended edge pixel would read as '.'.
    for (int32_t x = 0; x < width && x < 40; ++x)
      s += bmp_->PixelColor(x, y) == clBlack ? '#' : '.';
    return s;
  }
  std::unique_ptr<TBitmap> bmp_;
};

TEST_F(StyledLineTest, PatternsAt96PixelsPerInch) {
  // A nonzero period is the length of one whole pattern: 12 gives a dash of 8 and a gap of 4, and
  // 14 gives 8 on, 2 off, 2 on, 2 off. With period 0 the lengths follow the thickness. Dashes are
  // cut at Right, as in the row with period 24, where the second dash starts at 24 and stops at
  // 30.
  struct Case {
    const char* name;
    TKDLineKind kind;
    int32_t t, right, period;
    const char* row5;
  } cases[] = {
      {"solid", kdlkSolid, 1, 10, 0, "##########.."},
      {"short dashes, no period", kdlkShortDashes, 1, 10, 0, "#.#.#.#.#..."},
      {"dots end before Right", kdlkDots, 1, 9, 0, "#.#.#.#...."},
      {"dotted underline", kdlkShortDashes, 1, 16, 4, "##..##..##..##...."},
      {"dashed", kdlkDashes, 1, 24, 12, "########....########......"},
      {"long dashed", kdlkDashes, 1, 30, 24, "################........######.."},
      {"dash dot", kdlkDashDot, 1, 28, 14, "########..##..########..##...."},
      {"dash dot dot", kdlkDashDotDot, 1, 32, 16, "######..##..##..######..##..##...."},
      {"dash cut at Right", kdlkDashes, 1, 5, 12, "#####.."},
      {"dash dot without period", kdlkDashDot, 1, 10, 0, "##.#.##.#..."},
  };
  for (const Case& k : cases) EXPECT_EQ(Row(k.kind, k.t, k.right, k.period, 5), k.row5) << k.name;
}

TEST_F(StyledLineTest, ThicknessBandAndResolution) {
  // Thickness 3 at Y 5: the band is rows 4 to 6.
  Row(kdlkSolid, 3, 6, 0, 5);
  // These scans reuse the bitmap just drawn. The band starts at 5 - 3 div 2 = 4 and is 3 rows
  // high, so rows 3 and 7 must stay white.
  EXPECT_EQ(Scan(3, 8), "........");
  EXPECT_EQ(Scan(4, 8), "######..");
  EXPECT_EQ(Scan(6, 8), "######..");
  EXPECT_EQ(Scan(7, 8), "........");
  // Thickness 2: rows 4 and 5 (Y - T div 2 = 4).
  EXPECT_EQ(Row(kdlkShortDashes, 2, 8, 0, 4), "##..##....");
  EXPECT_EQ(Scan(6, 8), "........");
  // A font at 192 pixels per inch doubles the period.
  EXPECT_EQ(Row(kdlkShortDashes, 1, 16, 4, 5, 192), "####....####......");
  // Round dots of thickness 3 every 6 pixels, each inside its 3 x 3 box.
  Row(kdlkDots, 3, 12, 0, 5);
  // Row 5 is the middle of the band, where a round dot reaches its full width of 3.
  EXPECT_EQ(Scan(5, 12), "###...###...");
  // Thickness 0 draws nothing (and ends).
  EXPECT_EQ(Row(kdlkDots, 0, 10, 0, 5), "............");
}

// A patterned line across all of 32 bits costs what the clip shows: the marks inside a clip of
// 40 pixels, none for an empty clip (stepping such a line takes minutes).
TEST(StyledLineSteps, BoundedByTheClip) {
  for (TKDLineKind kind : {kdlkDots, kdlkShortDashes, kdlkDashDotDot}) {
    SCOPED_TRACE(kind);
    // A new canvas for each kind, since the empty clip set below would otherwise carry over to the
    // next one.
    TFixedCanvas c(TSize{40, 12});
    DrawStyledHLine(c, clBlack, kind, 1, INT32_MIN, INT32_MAX, 5, 0);
    const size_t marks = c.LogOf("FillRect").size();
    // The lower bound proves that the visible part is still drawn; the upper one allows fewer
    // marks than the clip has pixel columns.
    EXPECT_GT(marks, 5u);
    EXPECT_LT(marks, 40u);
    // Without this the marks of the first drawing would still be in the log and fail the empty
    // check.
    c.ClearLog();
    c.IntersectClipRect(Rect(0, 0, 0, 0));
    DrawStyledHLine(c, clBlack, kind, 1, INT32_MIN, INT32_MAX, 5, 0);
    EXPECT_TRUE(c.LogOf("FillRect").empty());
  }
}

}  // namespace
}  // namespace kd
