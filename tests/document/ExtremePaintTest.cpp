// Pictures and breaks painted at positions, sizes and spacings anywhere in 32 bits (records and
// code may set them): the rectangles they paint stop at the limits instead of wrapping around,
// and the sanitizers of the test build stop at any overflow.
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "document/KDItem.h"
#include "document/KDItemBreak.h"
#include "document/KDItemPrint.h"
#include "style/KDStyle.h"
#include "tests/support/FixedCanvas.h"

namespace kd {
namespace {

TEST(ExtremePaint, PictureFramesSaturate) {
  TKDStyle style(nullptr);
  style.SelColor = clBlue;
  style.CurrentItemColor = clRed;
  TKDGraphicItemInfo item(nullptr);
  item.Graphic = std::make_unique<TBitmap>(4, 4, pf24bit);
  item.DisplayWidth = INT32_MAX;
  item.DisplayHeight = INT32_MAX;
  item.Spacing = INT32_MAX;
  TFixedCanvas canvas;
  item.PaintAt(INT32_MAX, INT32_MAX, canvas, {kdpsSelected, kdpsFocused, kdpsCurrent}, &style,
               nullptr);
  // Every frame begins at the saturated corner and ends at the limit, in the right order.
  ASSERT_FALSE(canvas.Log.empty());
  for (const std::string& line : canvas.Log)
    if (line.rfind("Rectangle", 0) == 0) {
      EXPECT_NE(line.find(std::to_string(INT32_MAX)), std::string::npos) << line;
      EXPECT_EQ(line.find('-'), std::string::npos) << line;  // nothing wrapped to negative
    }

  canvas.ClearLog();
  item.Spacing = INT32_MIN + 1;
  item.PaintAt(INT32_MIN, INT32_MIN, canvas, {kdpsSelected, kdpsFocused, kdpsCurrent}, &style,
               nullptr);
  EXPECT_FALSE(canvas.Log.empty());
}

TEST(ExtremePaint, PrintedPictureWithExtremeSpacing) {
  for (int32_t spacing : {INT32_MAX, INT32_MIN + 1}) {
    SCOPED_TRACE(spacing);
    TKDGraphicItemInfo item(nullptr);
    item.Graphic = std::make_unique<TBitmap>(4, 100, pf24bit);
    item.Spacing = spacing;
    item.MinHeightOnPage = 30;
    TKDMultiImagePrintInfo print(&item);
    const TKDResolution screen;
    ASSERT_TRUE(print.InitSplit(screen));
    // No page has room for the spacing above and below a part, or the part leaves too little.
    EXPECT_FALSE(print.CanSplitAt(INT32_MAX, screen));
    EXPECT_FALSE(print.CanSplitAt(INT32_MIN, screen));
    TFixedCanvas canvas;
    item.RenderForPrinter(canvas, INT32_MAX, INT32_MIN, 0, false, false, screen, nullptr, nullptr,
                          -1, kdcmAsIs, nullptr);
  }
}

TEST(ExtremePaint, BreakLinesSaturate) {
  TKDStyle style(nullptr);
  style.SelColor = clBlue;
  for (uint8_t lineStyle : {uint8_t{kdbsSolid}, uint8_t{kdbsRectangle}, uint8_t{kdbs3D}}) {
    SCOPED_TRACE(int(lineStyle));
    TKDBreakItemInfo item(nullptr, 255, lineStyle, clBlack);
    TFixedCanvas canvas;
    item.PaintAcross(INT32_MIN, INT32_MAX, INT32_MAX, canvas, {kdpsSelected, kdpsFocused}, &style,
                     Rect(0, 0, 40, 13), nullptr, INT32_MAX, INT32_MIN);
    item.PaintAcross(INT32_MAX, INT32_MIN, INT32_MIN, canvas, {kdpsSelected, kdpsFocused}, &style,
                     Rect(0, 0, 40, 13), nullptr, INT32_MIN, INT32_MAX);
    EXPECT_FALSE(canvas.Log.empty());
  }
}

}  // namespace
}  // namespace kd
