// The background band of a paragraph of thousands of lines that crosses the view: its box
// covers every drawing item of the paragraph, wherever the widest one or the one reaching
// highest lies, though painting looks only at the lines near the view.
//
// Drawing items are made by hand (no formatting runs), so every coordinate is known.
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

class TScrolledData : public TCustomKDFormattedData {
 public:
  int32_t VertOffset = 0;
  int32_t GetVertOffset() const override { return VertOffset; }
};

constexpr int32_t kLines = 2000, kLineHeight = 16, kFirstTop = 100;

struct TBandCase {
  const char* Name;
  int32_t WideLine;  // the line whose drawing item reaches right to 405 (-1: none)
  int32_t TallLine;  // the line whose drawing item has 40 pixels of space above (-1: none)
  int32_t ViewLine;  // the line at the top of the view
};

class ParagraphBand : public ::testing::TestWithParam<TBandCase> {};

TEST_P(ParagraphBand, CoversTheWholeParagraph) {
  const TBandCase& c = GetParam();
  TKDStyle sheet(nullptr);
  TScrolledData data;
  TFixedCanvas canvas;
  data.View.Style = &sheet;
  data.View.ClientWidth = 300;
  data.View.ClientHeight = 200;
  data.View.ScrollWidth = 250;
  sheet.ParaStyles->Add();
  sheet.ParaStyles->Items(1)->Background.Color = clYellow;

  // Paragraph 0: one line. Paragraph 1 (style 1): two items of 1000 lines each, the second
  // joining the first. Paragraph 2: one line.
  const std::string run(10 * kLines / 2, 'x');
  data.AppendTextRun("before", 0, 0);
  data.AppendTextRun(run, 0, 1);
  data.AppendTextRun(run, 0, -1);
  data.AppendTextRun("after", 0, 0);
  const auto draw = [&data](int32_t itemNo, int32_t left, int32_t top, int32_t offset,
                            int32_t length) -> TKDDrawLineInfo& {
    auto di = std::make_unique<TKDDrawLineInfo>(left, top, 6 * length, kLineHeight, itemNo, true);
    di->Offset = offset;
    di->Length = length;
    if (data.ItemAt(itemNo)->FirstDrawItemNo < 0)
      data.ItemAt(itemNo)->FirstDrawItemNo = data.DrawItems.Count();
    return *data.DrawItems[data.DrawItems.Add(std::move(di))];
  };
  draw(0, 5, kFirstTop - kLineHeight, 1, 6);
  for (int32_t k = 0; k < kLines; ++k) {
    const int32_t item = k < kLines / 2 ? 1 : 2, inItem = k % (kLines / 2);
    TKDDrawLineInfo& di = draw(item, 5, kFirstTop + kLineHeight * k, 1 + 10 * inItem, 10);
    if (k == c.WideLine) di.Width = 400;
    if (k == c.TallLine) di.SpaceAbove = 40;
  }
  draw(3, 5, kFirstTop + kLineHeight * kLines, 1, 5);

  std::vector<std::pair<int32_t, TRect>> events;
  sheet.OnDrawParaBack = [&](TKDStyle*, TCanvas*, int32_t ParaNo, const TRect& R, bool&) {
    events.push_back({ParaNo, R});
  };
  data.VertOffset = kFirstTop + kLineHeight * c.ViewLine;
  // Twice: the second paint reads the blocks the first one gathered.
  for (int pass = 0; pass < 2; ++pass) {
    events.clear();
    data.PaintOnScreen(canvas, Rect(0, 0, 300, 200));
    // The neighbouring paragraphs (style 0) are offered too when they come into view.
    std::erase_if(events, [](const auto& e) { return e.first != 1; });
    ASSERT_EQ(events.size(), 1u) << c.Name;
    const int32_t top = c.TallLine >= 0 ? kFirstTop + kLineHeight * c.TallLine - 40 : kFirstTop;
    const int32_t right = c.WideLine >= 0 ? 405 : 245;
    EXPECT_EQ(events[0].second, Rect(5, top - data.VertOffset, right,
                                     kFirstTop + kLineHeight * kLines - data.VertOffset))
        << c.Name << ", paint " << pass;
  }
}

// Blocks of drawing items are 256 long and start at drawing item 0 (the line before the
// paragraph), so line k is drawing item k + 1.
const TBandCase kCases[] = {
    {"no wider line", -1, -1, 1000},
    {"wide line in the partial block at the start", 100, -1, 1000},
    {"wide line in a whole block above the view", 600, -1, 1000},
    {"wide line in a whole block below the view", 1500, -1, 1000},
    {"wide line in the partial block at the end", 1990, -1, 1000},
    {"wide line in view", 1003, -1, 1000},
    {"wide line at a block edge", 255, -1, 1000},
    {"space above a later line reaching higher", -1, 1, 1000},
    {"view on the first lines", 1800, -1, 0},
    {"view on the last lines", 3, -1, kLines - 5},
};
INSTANTIATE_TEST_SUITE_P(Lines, ParagraphBand, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
}  // namespace kd
