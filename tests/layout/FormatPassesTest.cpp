// The first format of a document that shows the vertical scroll bar: laid out once for the
// narrower client when the bar is foreseen, twice (full width, then narrower) when it is not;
// both ways leave the same layout. A foreseen bar that does not narrow the client still ends
// with the whole document laid out.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "layout/CKDFData.h"
#include "style/KDStyle.h"
#include "tests/layout/FormatSnapshot.h"
#include "tests/support/FixedCanvas.h"

namespace kd {
namespace {

// A viewer stand-in: a vertical bar 17 pixels wide shows while the area is taller than the
// client.
class TBarData : public TCustomKDFormattedData {
 public:
  bool Foresees = true;  // VertBarWouldAppear answers while the bar is hidden
  bool Narrows = true;   // the bar takes client width
  bool BarShown = false;
  std::vector<std::pair<int32_t, int32_t>> Areas;  // handed over, in order

  bool VertBarWouldAppear() const override { return Foresees && !BarShown; }
  void SetScrollArea(int32_t Width, int32_t Height, bool UpdateHorz) override {
    TCustomKDFormattedData::SetScrollArea(Width, Height, UpdateHorz);
    Areas.emplace_back(Width, Height);
    const bool show = Height > View.ClientHeight;
    if (show != BarShown && Narrows) View.ClientWidth += show ? -17 : 17;
    BarShown = show;
  }
};

struct TFormatted {
  std::string Layout;
  std::vector<std::pair<int32_t, int32_t>> Areas;
};

TFormatted FormatFresh(uint32_t seed, int32_t paragraphs, bool foresees, bool narrows,
                       bool resize) {
  TFixedCanvas canvas;
  TKDStyle style(nullptr);
  TBarData data;
  data.View.Style = &style;
  data.View.FormatCanvas = &canvas;
  data.View.ClientWidth = 250;
  data.View.ClientHeight = 120;
  data.Foresees = foresees;
  data.Narrows = narrows;
  MakeFuzzDocument(data, style, seed, paragraphs);
  if (resize)
    data.DoFormat(true, false, false, nullptr);
  else
    data.DoFormat(false, true, true, nullptr);
  return {LayoutSnapshot(data), data.Areas};
}

TEST(FormatPasses, ForeseenBarGivesTheLayoutOfTwoPasses) {
  int32_t cut = 0;
  for (uint32_t seed = 1; seed <= 120; ++seed) {
    const int32_t paragraphs = 1 + static_cast<int32_t>(seed % 40);
    const bool resize = seed % 5 == 0;
    const TFormatted twice = FormatFresh(seed, paragraphs, false, true, resize);
    const TFormatted once = FormatFresh(seed, paragraphs, true, true, resize);
    ASSERT_EQ(once.Layout, twice.Layout) << "seed " << seed;
    ASSERT_FALSE(once.Areas.empty());
    EXPECT_EQ(once.Areas.back(), twice.Areas.back()) << "seed " << seed;
    // A first layout that stopped early handed over less than the whole height.
    if (once.Areas.size() == 2 && once.Areas[0].second < twice.Areas[0].second) ++cut;
  }
  // The bar is foreseen and the layout stops early for the tall documents among them.
  EXPECT_GT(cut, 30);
}

TEST(FormatPasses, ForeseenBarThatKeepsTheClientStillLaysOutEverything) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    const TFormatted plain = FormatFresh(seed, 30, false, false, false);
    const TFormatted foreseen = FormatFresh(seed, 30, true, false, false);
    ASSERT_EQ(foreseen.Layout, plain.Layout) << "seed " << seed;
    EXPECT_EQ(foreseen.Areas.back(), plain.Areas.back()) << "seed " << seed;
  }
}

}  // namespace
}  // namespace kd
