// A long run of joined Arabic letters without a space wraps by cuts inside its one word: the
// lines are the ones the fit of the whole remaining run gave, and every part is as wide as its
// own text shaped by itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/qt/QtCanvas.h"
#include "tests/layout/FormatFixture.h"
#include "tests/layout/QtMeasuring.h"

namespace kd {
namespace {

// About 2.5 KB of a word repeated with no space: letters joined to either side or to the right
// only, a lam-alef ligature and a fatha on a letter.
std::string JoinedText() {
  const std::string unit = "مرحبامرحبالامرحبَا";
  std::string text;
  while (text.size() < 2500) text += unit;
  return text;
}

struct TWrap {
  int32_t ClientWidth;
  std::vector<int32_t> Lengths;  // bytes of each line, in order
};

using LongJoinedRunTest = FormatFixture;

TEST_F(LongJoinedRunTest, WrapsIntoTheSameLines) {
  TQtMeasuring measuring(data);
  TCanvas& qc = measuring.Canvas();
  // Arabic from a fallback face: its letters are much narrower than the font's average.
  style.TextStyles->Items(0)->FontName = "Arial";
  const std::string text = JoinedText();
  Text(text);
  const TWrap wraps[] = {
      {292, {100, 104, 100, 104, 102, 104, 100, 104, 102, 102, 104, 102, 104,
             100, 104, 100, 104, 102, 104, 100, 104, 102, 102, 104, 62}},
      {150, {48, 52, 50, 50, 52, 48, 52, 50, 50, 52, 48, 52, 50, 50, 52, 48, 52,
             50, 50, 52, 48, 52, 50, 50, 52, 48, 52, 50, 50, 52, 48, 52, 50, 50,
             52, 48, 52, 50, 50, 52, 48, 52, 50, 50, 52, 48, 52, 50, 50, 52}},
  };
  for (const TWrap& w : wraps) {
    data.View.ClientWidth = w.ClientWidth;
    Format();
    style.ApplyStyle(qc, 0, kdbdUnspecified);
    std::vector<int32_t> lengths;
    int32_t next = 1;
    for (int32_t i = 0; i < Count(); ++i) {
      EXPECT_TRUE(D(i).BeginsLine) << "client " << w.ClientWidth << ", part " << i;
      EXPECT_EQ(D(i).Offset, next) << "client " << w.ClientWidth << ", part " << i;
      next = D(i).Offset + D(i).Length;
      lengths.push_back(D(i).Length);
      const std::string part = data.DrawItems.GetDrawItemText(i, data.ItemList);
      EXPECT_EQ(D(i).Width, qc.TextExtent(part).cx) << "client " << w.ClientWidth << ", part " << i;
    }
    EXPECT_EQ(next - 1, static_cast<int32_t>(text.size()));
    EXPECT_EQ(lengths, w.Lengths) << "client " << w.ClientWidth;
  }
}

}  // namespace
}  // namespace kd
