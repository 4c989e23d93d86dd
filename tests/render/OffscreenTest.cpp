// The off-screen paint procedure on fixed-metrics canvases with pixels: one copy of background
// and document, paint errors shown as text without breaking later paints.
#include "render/KDOffscreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/KDItem.h"
#include "layout/CKDFData.h"
#include "style/KDStyle.h"
#include "tests/support/FixedCanvas.h"

namespace kd {
namespace {

// A picture-sized item whose painting fails while Error is set.
class TFailingItem : public TKDNonTextItemInfo {
 public:
  explicit TFailingItem(TCustomKDData* data) : TKDNonTextItemInfo(data) { StyleNo = -21; }
  void PaintAt(int32_t X, int32_t Y, TCanvas& Canvas, TKDPaintStates, TKDStyle*,
               TKDDrawLineInfo*) override {
    if (!Error.empty()) throw EKeldocError(Error);
    Canvas.Brush().Color = clBlack;
    Canvas.Brush().Style = bsSolid;
    Canvas.FillRect(Bounds(X, Y, 10, 10));
  }
  std::string Error;
};

class OffscreenTest : public ::testing::Test {
 protected:
  OffscreenTest() : sheet(nullptr), screen(100, 60, pf32bit), target(screen) {
    data.View.Style = &sheet;
    data.View.ClientWidth = 100;
    data.View.ClientHeight = 60;
    data.AppendTextRun("text", 0, 0);
    auto item = std::make_unique<TFailingItem>(&data);
    failing = item.get();
    item->ParaNo = -1;
    data.AppendItem("", std::move(item));
    auto text = std::make_unique<TKDDrawLineInfo>(5, 5, 24, 16, 0, true);
    text->Offset = 1;
    text->Length = 4;
    data.DrawItems.Add(std::move(text));
    data.DrawItems.Add(std::make_unique<TKDDrawLineInfo>(29, 5, 10, 10, 1, false));
  }

  // Whether every pixel of r on the screen bitmap has colour c.
  bool AllPixels(const TRect& r, TColor c) const {
    for (int32_t y = r.Top; y < r.Bottom; ++y)
      for (int32_t x = r.Left; x < r.Right; ++x)
        if (screen.PixelColor(x, y) != c) return false;
    return true;
  }

  TScopedFixedBitmapCanvases fixedBitmaps;
  TKDStyle sheet;
  TCustomKDFormattedData data;
  TFailingItem* failing = nullptr;
  TBitmap screen;
  TFixedCanvas target;
};

TEST_F(OffscreenTest, PaintsBackgroundAndDocumentInOneCopy) {
  EXPECT_EQ(PaintOffscreen(data, target, Rect(0, 0, 100, 60)), "");
  EXPECT_EQ(target.LogOf("Draw"), (std::vector<std::string>{"Draw 0,0 TBitmap 100x60"}))
      << target.LogText();
  EXPECT_EQ(target.Log.size(), 1u) << "everything else went to the off-screen bitmap";
  EXPECT_EQ(screen.PixelColor(0, 0), ColorToRGB(clWindow));
  EXPECT_EQ(screen.PixelColor(30, 6), clBlack) << "the item";
  EXPECT_FALSE(AllPixels(Rect(5, 5, 29, 21), ColorToRGB(clWindow))) << "the text's glyphs";
}

// A rectangle outside the document gets only the background.
TEST_F(OffscreenTest, RectangleOutsideTheDocumentPaintsOnlyTheBackground) {
  EXPECT_EQ(PaintOffscreen(data, target, Rect(0, 30, 100, 60)), "");
  EXPECT_EQ(PaintOffscreen(data, target, Rect(50, 0, 100, 30)), "");
  EXPECT_TRUE(AllPixels(Rect(0, 30, 100, 60), ColorToRGB(clWindow)));
  EXPECT_TRUE(AllPixels(Rect(50, 0, 100, 30), ColorToRGB(clWindow)));
}

// An item that raises while painting: the message is shown in red "Arial" 10 on white at
// (0, 0), over what was painted; the next paint works again.
TEST_F(OffscreenTest, PaintErrorIsShownAndLaterPaintsWork) {
  failing->Error = "broken picture";
  EXPECT_EQ(PaintOffscreen(data, target, Rect(0, 0, 100, 60)), "broken picture");
  ASSERT_EQ(target.Log.size(), 2u) << target.LogText();
  EXPECT_EQ(target.Log[0], "Draw 0,0 TBitmap 100x60");
  EXPECT_EQ(target.Log[1],
            "TextOut 0,0 \"Error:broken picture\" font=Arial/-13 color=#FF0000 "
            "brush=#FFFFFF/solid");
  EXPECT_FALSE(AllPixels(Rect(5, 5, 29, 21), ColorToRGB(clWindow)))
      << "the text painted before the error stays";

  failing->Error.clear();
  target.ClearLog();
  EXPECT_EQ(PaintOffscreen(data, target, Rect(0, 0, 100, 60)), "");
  EXPECT_TRUE(target.LogOf("TextOut").empty());
  EXPECT_EQ(screen.PixelColor(30, 6), clBlack);
}

TEST_F(OffscreenTest, NothingWhileFormattingOrForAnEmptyRectangle) {
  EXPECT_EQ(PaintOffscreen(data, target, Rect(10, 10, 10, 40)), "");
  data.DocState.Include(dsFormatting);
  EXPECT_EQ(PaintOffscreen(data, target, Rect(0, 0, 100, 60)), "");
  EXPECT_TRUE(target.Log.empty());
}

}  // namespace
}  // namespace kd
