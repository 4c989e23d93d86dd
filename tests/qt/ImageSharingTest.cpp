// Copies of pictures share their data: an encoded image's file data and decoding, a bitmap's
// pixels until a canvas draws into one of them.
#include <gtest/gtest.h>

#include <memory>

#include "platform/qt/QtCanvas.h"

namespace kd {
namespace {

TEST(ImageSharingTest, CopiesOfAnEncodedImageShareItsDataAndDecoding) {
  qt::InitForTests();
  TBitmap source(6, 4, pf32bit);
  source.SetPixelColor(2, 1, RGB(200, 10, 10));
  for (const char* cls : {"TPngImage", "TJPEGImage"}) {
    SCOPED_TRACE(cls);
    std::unique_ptr<TGraphic> image = CreateGraphic(cls);
    auto* encoded = dynamic_cast<TEncodedImage*>(image.get());
    ASSERT_NE(encoded, nullptr);
    encoded->AssignBitmap(source);
    const std::unique_ptr<TGraphic> copy = image->Clone();
    auto* copied = dynamic_cast<TEncodedImage*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->AsBitmap32(), image->AsBitmap32());
    EXPECT_EQ(&copied->Data(), &encoded->Data());
    // Loading the original again leaves the copy's picture as it was.
    encoded->AssignBitmap(TBitmap(2, 2, pf32bit));
    EXPECT_EQ(image->Width(), 2);
    EXPECT_EQ(copy->Width(), 6);
  }
}

TEST(ImageSharingTest, DrawingOnABitmapLeavesItsCopiesAlone) {
  qt::InitForTests();
  TBitmap drawn(5, 5, pf24bit);
  const std::unique_ptr<TGraphic> before = drawn.Clone();
  TCanvas& c = drawn.Canvas();
  c.Brush().Color = clWhite;
  c.Brush().Style = bsSolid;
  c.FillRect(Rect(0, 0, 5, 5));
  const std::unique_ptr<TGraphic> after = drawn.Clone();
  c.Brush().Color = RGB(0, 0, 255);
  c.FillRect(Rect(0, 0, 5, 5));
  drawn.ReleaseCanvas();
  const auto& b = static_cast<const TBitmap&>(*before);
  const auto& a = static_cast<const TBitmap&>(*after);
  EXPECT_EQ(b.PixelColor(2, 2), clBlack);
  EXPECT_EQ(a.PixelColor(2, 2), clWhite);
  EXPECT_EQ(drawn.PixelColor(2, 2), RGB(0, 0, 255));
}

}  // namespace
}  // namespace kd
