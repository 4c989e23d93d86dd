// Background painting on the Qt canvas: tile grids, scrolling tiles, single placements, the
// colour rule and palette copies, checked pixel by pixel.
#include "render/KDBack.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/qt/QtCanvas.h"

namespace kd {
namespace {

constexpr TColor kPrefill = RGB(1, 2, 3);
constexpr TColor kBack = RGB(250, 240, 10);

// A picture whose every pixel tells its own coordinates: (x, y) has red 3x, green 3y.
std::unique_ptr<TBitmap> CoordinatePicture(int32_t w, int32_t h) {
  auto bmp = std::make_unique<TBitmap>(w, h, pf32bit);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      bmp->SetPixelColor(
          x, y, RGB(static_cast<uint8_t>(3 * x % 256), static_cast<uint8_t>(3 * y % 256), 128));
  bmp->Modified();
  return bmp;
}
TColor PictureAt(int32_t x, int32_t y) {
  return RGB(static_cast<uint8_t>(3 * x % 256), static_cast<uint8_t>(3 * y % 256), 128);
}

std::string Hex(TColor c) {
  char buf[16];
  snprintf(buf, sizeof buf, "#%06X", static_cast<unsigned>(c) & 0xFFFFFF);
  return buf;
}

class BackgroundTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { qt::InitForTests(); }

  // A target of w x h pixels filled with kPrefill.
  static std::unique_ptr<TBitmap> Target(int32_t w, int32_t h) {
    auto bmp = std::make_unique<TBitmap>(w, h, pf32bit);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) bmp->SetPixelColor(x, y, kPrefill);
    bmp->Modified();
    return bmp;
  }
  static TColor At(TBitmap& bmp, int32_t x, int32_t y) { return bmp.Canvas().Pixel(x, y); }
};

// The rectangle (100, 30)-(200, 90) of a client area under a tiled 70 x 70 picture: rows 0 and
// 1, columns 1 and 2, i.e. tiles whose corners land at (-30, -30), (40, -30), (-30, 40) and
// (40, 40) of a canvas that starts at the rectangle.
TEST_F(BackgroundTest, TiledGridOfAPartialRectangle) {
  TKDBackground back(false);
  back.Image = CoordinatePicture(70, 70);
  back.Style = bsTiled;
  auto target = Target(100, 60);
  back.Draw(target->Canvas(), Rect(100, 30, 200, 90), false, false, kBack, 300, 400, 0, 0, 0, 0);

  struct Probe {
    int32_t x, y, px, py;  // canvas point and the picture pixel expected there
  } probes[] = {
      {0, 0, 30, 30},  {39, 0, 69, 30}, {40, 0, 0, 30}, {99, 0, 59, 30},
      {0, 39, 30, 69}, {0, 40, 30, 0},  {40, 40, 0, 0}, {99, 59, 59, 19},
  };
  for (const Probe& p : probes)
    EXPECT_EQ(Hex(At(*target, p.x, p.y)), Hex(PictureAt(p.px, p.py)))
        << "canvas (" << p.x << ", " << p.y << ")";
}

// A rectangle reaching above and left of the area (the box of an item scrolled partly out of
// view) still gets its first row and column of tiles.
TEST_F(BackgroundTest, TiledRectangleStartingAboveTheArea) {
  TKDBackground back(false);
  back.Image = CoordinatePicture(70, 70);
  back.Style = bsTiled;
  auto target = Target(70, 70);
  back.Draw(target->Canvas(), Rect(-50, -20, 20, 50), false, false, kBack, 300, 400, 0, 0, 0, 0);
  EXPECT_EQ(Hex(At(*target, 0, 0)), Hex(PictureAt(20, 50)));
  EXPECT_EQ(Hex(At(*target, 49, 19)), Hex(PictureAt(69, 69)));
  EXPECT_EQ(Hex(At(*target, 50, 20)), Hex(PictureAt(0, 0)));
}

// With clipping the same tiles land in the rectangle of a full-size canvas, nothing outside.
TEST_F(BackgroundTest, ClippedDrawPaintsOnlyTheRectangle) {
  TKDBackground back(false);
  back.Image = CoordinatePicture(70, 70);
  back.Style = bsTiled;
  auto target = Target(300, 200);
  back.Draw(target->Canvas(), Rect(100, 30, 200, 90), false, true, kBack, 200, 300, 0, 0, 0, 0);

  EXPECT_EQ(Hex(At(*target, 100, 30)), Hex(PictureAt(30, 30)));
  EXPECT_EQ(Hex(At(*target, 140, 70)), Hex(PictureAt(0, 0)));
  EXPECT_EQ(Hex(At(*target, 199, 89)), Hex(PictureAt(59, 19)));
  for (TPoint outside : {Point(99, 30), Point(100, 29), Point(200, 89), Point(150, 90)})
    EXPECT_EQ(Hex(At(*target, outside.X, outside.Y)), Hex(kPrefill))
        << "(" << outside.X << ", " << outside.Y << ")";
  // The origin and clip are restored: a later fill reaches the whole canvas.
  target->Canvas().Brush().Color = clBlack;
  target->Canvas().Brush().Style = bsSolid;
  target->Canvas().FillRect(Rect(0, 0, 1, 1));
  EXPECT_EQ(Hex(At(*target, 0, 0)), Hex(clBlack));
}

// Tiles fixed to the document move with the scroll position; tiles fixed to the client area
// do not.
TEST_F(BackgroundTest, TiledAndScrolledFollowsTheScrollPosition) {
  struct Case {
    const char* name;
    TBackgroundStyle style;
    int32_t vs, hs;
    int32_t dx, dy;  // picture offset expected at canvas (0, 0)
  } cases[] = {
      {"scrolled, at the top", bsTiledAndScrolled, 0, 0, 0, 0},
      {"scrolled, 10 down", bsTiledAndScrolled, 10, 0, 0, 10},
      {"scrolled, 75 down 5 right", bsTiledAndScrolled, 75, 5, 5, 5},
      {"fixed, 10 down", bsTiled, 10, 0, 0, 0},
  };
  for (const Case& c : cases) {
    TKDBackground back(false);
    back.Image = CoordinatePicture(70, 70);
    back.Style = c.style;
    auto target = Target(90, 90);
    back.Draw(target->Canvas(), Rect(0, 0, 90, 90), false, false, kBack, 90, 90, 0, 0, c.vs, c.hs);
    for (TPoint p : {Point(0, 0), Point(20, 64), Point(80, 85)})
      EXPECT_EQ(Hex(At(*target, p.X, p.Y)), Hex(PictureAt((p.X + c.dx) % 70, (p.Y + c.dy) % 70)))
          << c.name << " at (" << p.X << ", " << p.Y << ")";
  }
}

// Single placements in a 100 x 80 client area; the colour fills the rest.
TEST_F(BackgroundTest, SinglePlacements) {
  struct Case {
    const char* name;
    TBackgroundStyle style;
    int32_t pw, ph;
    int32_t x, y;  // where the picture's top-left corner lands
  } cases[] = {
      {"centred", bsCentered, 20, 10, 40, 35},
      {"centred, larger than the area", bsCentered, 300, 200, -100, -60},
      {"top left", bsTopLeft, 20, 10, 0, 0},
      {"top right", bsTopRight, 20, 10, 80, 0},
      {"bottom left", bsBottomLeft, 20, 10, 0, 70},
      {"bottom right", bsBottomRight, 20, 10, 80, 70},
  };
  for (const Case& c : cases) {
    TKDBackground back(false);
    back.Image = CoordinatePicture(c.pw, c.ph);
    back.Style = c.style;
    auto target = Target(100, 80);
    back.Draw(target->Canvas(), Rect(0, 0, 100, 80), false, false, kBack, 80, 100, 0, 0, 0, 0);
    for (int32_t y = 0; y < 80; y += 3)
      for (int32_t x = 0; x < 100; x += 3) {
        const bool inside = x >= c.x && x < c.x + c.pw && y >= c.y && y < c.y + c.ph;
        const TColor want = inside ? PictureAt(x - c.x, y - c.y) : kBack;
        ASSERT_EQ(Hex(At(*target, x, y)), Hex(want)) << c.name << " at (" << x << ", " << y << ")";
      }
  }
}

TEST_F(BackgroundTest, StretchedCoversTheClientAreaFromItsCorner) {
  TKDBackground back(false);
  back.Image = CoordinatePicture(10, 10);
  back.Style = bsStretched;
  // The lower half of a 40 x 40 client area: the stretched picture's lower half shows.
  auto target = Target(40, 20);
  back.Draw(target->Canvas(), Rect(0, 20, 40, 40), false, false, kBack, 40, 40, 0, 0, 0, 0);
  EXPECT_EQ(Hex(At(*target, 1, 1)), Hex(PictureAt(0, 5)));
  EXPECT_EQ(Hex(At(*target, 38, 18)), Hex(PictureAt(9, 9)));
}

// The generic (device-independent) path puts the tiles where the direct copy does.
TEST_F(BackgroundTest, GenericPathMatchesTheDirectCopy) {
  for (TBackgroundStyle style : {bsTiled, bsCentered}) {
    TKDBackground back(false);
    back.Image = CoordinatePicture(30, 30);
    back.Style = style;
    auto direct = Target(50, 50), generic = Target(50, 50);
    back.Draw(direct->Canvas(), Rect(10, 10, 60, 60), false, false, kBack, 70, 70, 0, 0, 0, 0);
    back.Draw(generic->Canvas(), Rect(10, 10, 60, 60), true, false, kBack, 70, 70, 0, 0, 0, 0);
    for (int32_t y = 0; y < 50; y += 7)
      for (int32_t x = 0; x < 50; x += 7)
        ASSERT_EQ(Hex(At(*generic, x, y)), Hex(At(*direct, x, y)))
            << "style " << style << " at (" << x << ", " << y << ")";
  }
}

// Bad input: no picture, an empty picture, or the colour none.
TEST_F(BackgroundTest, ColourRuleForMissingAndEmptyPictures) {
  struct Case {
    const char* name;
    bool hasImage;
    TBackgroundStyle style;
    TColor color;
    TColor expected;
  } cases[] = {
      {"no picture object, tiled", false, bsTiled, kBack, kBack},
      {"empty picture, tiled", true, bsTiled, kBack, kBack},
      {"empty picture, stretched", true, bsStretched, kBack, kBack},
      {"empty picture, colour none", true, bsCentered, clNone, kPrefill},
      {"no bitmap style, colour none", true, bsNoBitmap, clNone, kPrefill},
  };
  for (const Case& c : cases) {
    TKDBackground back(c.hasImage);
    back.Style = c.style;
    auto target = Target(30, 20);
    back.Draw(target->Canvas(), Rect(5, 5, 35, 25), false, false, c.color, 50, 50, 0, 0, 0, 0);
    EXPECT_EQ(Hex(At(*target, 0, 0)), Hex(c.expected)) << c.name;
    EXPECT_EQ(Hex(At(*target, 29, 19)), Hex(c.expected)) << c.name;
  }
}

TEST_F(BackgroundTest, NoBitmapStyleIgnoresThePicture) {
  TKDBackground back(false);
  back.Image = CoordinatePicture(10, 10);
  auto target = Target(20, 20);
  back.Draw(target->Canvas(), Rect(0, 0, 20, 20), false, false, kBack, 20, 20, 0, 0, 0, 0);
  EXPECT_EQ(Hex(At(*target, 5, 5)), Hex(kBack));
}

TEST_F(BackgroundTest, IsFixed) {
  struct Case {
    TBackgroundStyle style;
    bool emptyPicture;
    bool fixed;
  } cases[] = {
      {bsTiled, false, true},     {bsTiledAndScrolled, false, false}, {bsNoBitmap, false, false},
      {bsStretched, false, true}, {bsBottomRight, false, true},       {bsTiled, true, false},
  };
  for (const Case& c : cases) {
    TKDBackground back(true);
    if (!c.emptyPicture) back.Image = CoordinatePicture(4, 4);
    back.Style = c.style;
    EXPECT_EQ(back.IsFixed(), c.fixed) << "style " << c.style << " empty " << c.emptyPicture;
  }
  TKDBackground none(false);
  none.Style = bsTiled;
  EXPECT_FALSE(none.IsFixed());
}

// Palette modes: copies are made only with a palette and a picture, painted instead of the
// picture, and dropped by every later call.
TEST_F(BackgroundTest, PaletteCopies) {
  TLogPalette palette;
  palette.palPalEntry.resize(2);
  TKDBackground back(false);
  back.Style = bsTopLeft;

  back.UpdatePalette(kdpaCreateCopies, &palette);
  EXPECT_EQ(back.ImageCopy, nullptr) << "no picture";

  back.Image = std::make_unique<TBitmap>();
  back.UpdatePalette(kdpaCreateCopies, &palette);
  EXPECT_EQ(back.ImageCopy, nullptr) << "empty picture";

  back.Image = CoordinatePicture(8, 8);
  back.UpdatePalette(kdpaCreateCopies, nullptr);
  EXPECT_EQ(back.ImageCopy, nullptr) << "no palette";

  back.UpdatePalette(kdpaCreateCopiesEx, &palette);
  ASSERT_NE(back.ImageCopy, nullptr);
  EXPECT_STREQ(back.ImageCopy->ClassName(), "TBitmap");
  EXPECT_EQ(back.PaintedImage(), back.ImageCopy.get());
  // The copy is what gets painted.
  auto& copy = static_cast<TBitmap&>(*back.ImageCopy);
  copy.SetPixelColor(0, 0, clRed);
  copy.Modified();
  auto target = Target(10, 10);
  back.Draw(target->Canvas(), Rect(0, 0, 10, 10), false, false, kBack, 10, 10, 0, 0, 0, 0);
  EXPECT_EQ(Hex(At(*target, 0, 0)), Hex(clRed));
  EXPECT_EQ(Hex(At(*target, 1, 1)), Hex(PictureAt(1, 1)));

  back.UpdatePalette(kdpaAssignPalette, &palette);
  EXPECT_EQ(back.ImageCopy, nullptr);
  back.UpdatePalette(kdpaCreateCopies, &palette);
  back.UpdatePalette(kdpaDoNothing, &palette);
  EXPECT_EQ(back.ImageCopy, nullptr);
  EXPECT_EQ(back.PaintedImage(), back.Image.get());
}

}  // namespace
}  // namespace kd
