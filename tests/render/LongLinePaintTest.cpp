// One line of thousands of drawing items (WordWrap off), on the fixed-metrics canvas: painting
// and hit testing step over the blocks of it that lie beside the view or the point, and what
// they find is what a walk over every drawing item finds: the same pixels as a paint that
// walks them all (a style event set makes painting visit every item), the same drawing item
// under each point as a scan of all boxes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "control/Keldoc.h"
#include "style/KDStyle.h"
#include "tests/render/PaintedViewer.h"
#include "tests/support/FakeWindowHost.h"
#include "tests/support/FixedCanvas.h"

namespace kd {
namespace {

constexpr int32_t kWidth = 300, kHeight = 120;

struct LongLine : ::testing::Test {
  TScopedFixedBitmapCanvases fixedBitmaps;
  TKDStyle style{nullptr};
  TPaintedViewer viewer{nullptr};
  std::unique_ptr<TFakeWindowHost> host;

  void SetUp() override {
    viewer.SetName("Keldoc1");
    viewer.SetStyle(&style);
    viewer.WordWrap = false;
    host = std::make_unique<TFakeWindowHost>(viewer, TSize{kWidth, kHeight});
    // 3000 items in one line, words of varying length in three styles (4 is a jump, 2 is
    // larger), then a short paragraph.
    for (int32_t k = 0; k < 3000; ++k)
      viewer.AppendTextRun(std::string(1 + k % 4, static_cast<char>('a' + k % 26)) + " ",
                           k % 3 == 0   ? 4
                           : k % 7 == 0 ? 2
                                        : 0,
                           k ? -1 : 0);
    viewer.AppendTextRun("after", 0, 0);
    viewer.FormatDocument();
  }
  void TearDown() override { host.reset(); }

  std::unique_ptr<TBitmap> Painted() {
    auto bitmap = std::make_unique<TBitmap>(kWidth, kHeight, pf24bit);
    viewer.Paint(bitmap->Canvas(), Rect(0, 0, kWidth, kHeight));
    return bitmap;
  }
};

TEST_F(LongLine, PaintsWhatAWalkOfEveryItemPaints) {
  const TKeldocKDData& data = viewer.KDData();
  ASSERT_GT(data.DrawItems.Count(), 2000);
  const int32_t lineWidth = data.DrawItems[data.DrawItems.Count() - 2]->Left;
  // Views inside the first block (which holds the line start), in the middle of the line, at
  // its end, and across the edges of blocks of 256 drawing items.
  for (const int32_t at :
       {0, 1000, lineWidth / 2, lineWidth - kWidth / 2, data.DrawItems[512]->Left - kWidth / 2,
        data.DrawItems[768]->Left - 5, data.DrawItems[1024]->Left - kWidth + 5}) {
    viewer.SetHorzOffset(at);
    style.OnApplyStyle = nullptr;
    const std::unique_ptr<TBitmap> skipping = Painted();
    style.OnApplyStyle = [](TKDStyle*, TCanvas*, int32_t, bool&) {};
    const std::unique_ptr<TBitmap> walking = Painted();
    int32_t differ = 0, ink = 0;
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) {
        differ += skipping->PixelColor(x, y) != walking->PixelColor(x, y);
        ink += skipping->PixelColor(x, y) != clWhite;
      }
    EXPECT_EQ(differ, 0) << "horizontal offset " << at;
    EXPECT_GT(ink, 100) << "horizontal offset " << at << ": nothing painted";
  }
}

TEST_F(LongLine, HitTestFindsTheFirstBoxHoldingThePoint) {
  const TKeldocKDData& data = viewer.KDData();
  const int32_t n = data.DrawItems.Count();
  const auto scan = [&](int32_t x, int32_t y) {
    for (int32_t d = 0; d < n; ++d) {
      const TKDDrawLineInfo& di = *data.DrawItems[d];
      if (x >= di.Left && x < di.Left + di.Width && y >= di.Top - di.SpaceAbove &&
          y < di.Top + di.Height)
        return d;
    }
    return -1;
  };
  const TKDDrawLineInfo& first = *data.DrawItems[0];
  const TKDDrawLineInfo& last = *data.DrawItems[n - 1];
  const int32_t lineY = first.Top + first.Height / 2, afterY = last.Top + 1;
  const int32_t lineEnd = data.DrawItems[n - 2]->Left + data.DrawItems[n - 2]->Width;
  for (const int32_t x :
       {0, first.Left, first.Left + 1, 700, 5000, lineEnd / 2, lineEnd - 1, lineEnd, lineEnd + 50})
    for (const int32_t y : {lineY, first.Top, first.Top + first.Height, afterY, afterY + 500})
      EXPECT_EQ(data.FindDrawItemAt(x, y), scan(x, y)) << "at " << x << ", " << y;
  EXPECT_NE(data.FindDrawItemAt(lineEnd / 2, lineY), -1);
  EXPECT_EQ(data.FindDrawItemAt(first.Left, afterY), n - 1);
}

}  // namespace
}  // namespace kd
