// Copies of a bitmap share its pixels until one of them writes; pixels a canvas draws into are
// never shared.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/KDGraphics.h"

namespace kd {
namespace {

std::unique_ptr<TBitmap> Original() {
  auto b = std::make_unique<TBitmap>(4, 3, pf24bit);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      b->SetPixelColor(x, y, RGB(static_cast<uint8_t>(x * 50), static_cast<uint8_t>(y * 80), 7));
  return b;
}

std::unique_ptr<TBitmap> CloneOf(const TBitmap& b) {
  std::unique_ptr<TGraphic> g = b.Clone();
  return std::unique_ptr<TBitmap>(static_cast<TBitmap*>(g.release()));
}

TEST(BitmapSharing, CopiesShareUntilOneWrites) {
  const TColor seen = RGB(50, 80, 7);
  struct TCase {
    const char* Name;
    std::function<void(TBitmap&)> Write;
  };
  const TCase cases[] = {
      {"SetPixelColor", [](TBitmap& b) { b.SetPixelColor(1, 1, clWhite); }},
      {"ScanLine", [](TBitmap& b) { b.ScanLine(1)[3] = 0xFF; }},
      {"SetSize", [](TBitmap& b) { b.SetSize(5, 3); }},
      {"SetPixelFormat", [](TBitmap& b) { b.SetPixelFormat(pf32bit); }},
  };
  for (const TCase& c : cases) {
    for (const bool writeCopy : {true, false}) {
      SCOPED_TRACE(std::string(c.Name) + (writeCopy ? " on the copy" : " on the original"));
      auto original = Original();
      auto copy = CloneOf(*original);
      EXPECT_TRUE(copy->SharesPixelsWith(*original));
      TBitmap& written = writeCopy ? *copy : *original;
      TBitmap& other = writeCopy ? *original : *copy;
      c.Write(written);
      EXPECT_FALSE(copy->SharesPixelsWith(*original));
      EXPECT_EQ(other.PixelColor(1, 1), seen);
      EXPECT_EQ(other.Width(), 4);
    }
  }
}

TEST(BitmapSharing, AssignSharesAndTheConversionForDrawingIsShared) {
  auto original = Original();
  const TBitmap* rendering = original->AsBitmap32();
  ASSERT_NE(rendering, original.get());  // 24 bits: a converted copy
  TBitmap assigned;
  assigned.Assign(*original);
  EXPECT_TRUE(assigned.SharesPixelsWith(*original));
  const TBitmap* copyRendering = assigned.AsBitmap32();
  ASSERT_NE(copyRendering, nullptr);
  EXPECT_TRUE(copyRendering->SharesPixelsWith(*rendering));
  // Writing the copy drops its rendering; the original's stays as it was.
  assigned.SetPixelColor(0, 0, clWhite);
  EXPECT_EQ(assigned.AsBitmap32()->PixelColor(0, 0), clWhite);
  EXPECT_EQ(original->AsBitmap32()->PixelColor(0, 0), RGB(0, 0, 7));
}

// A canvas keeps a pointer to the pixels it draws into, so they are made the bitmap's own when
// bound and copies taken afterwards get pixels of their own.
TEST(BitmapSharing, BoundPixelsAreNeverShared) {
  auto original = Original();
  auto before = CloneOf(*original);
  uint8_t* rows = original->BindPixels();
  ASSERT_NE(rows, nullptr);
  EXPECT_FALSE(before->SharesPixelsWith(*original));
  auto after = CloneOf(*original);
  EXPECT_FALSE(after->SharesPixelsWith(*original));
  rows[0] = rows[1] = rows[2] = 0xFF;  // what a canvas drawing would do
  EXPECT_EQ(original->PixelColor(0, 0), clWhite);
  EXPECT_EQ(before->PixelColor(0, 0), RGB(0, 0, 7));
  EXPECT_EQ(after->PixelColor(0, 0), RGB(0, 0, 7));
  // Assigning into a bound bitmap copies into its buffer, which keeps its place.
  original->Assign(*before);
  EXPECT_EQ(original->BindPixels(), rows);
  EXPECT_EQ(original->PixelColor(0, 0), RGB(0, 0, 7));
}

}  // namespace
}  // namespace kd
