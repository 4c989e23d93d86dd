// Formatting shaped text on the Qt canvas: every part of a run is as wide as its own text
// shaped by itself, which is what painting draws, at every width; parts begin and end on
// grapheme cluster boundaries.
#include <gtest/gtest.h>

#include "platform/KDTextBreaks.h"
#include "platform/qt/QtCanvas.h"
#include "tests/layout/FormatFixture.h"

namespace kd {
namespace {

struct TShapedText {
  const char* Name;
  const char* Family;
  const char* Text;
};

const TShapedText kTexts[] = {
    // Long joined words are cut at line starts: both halves are shaped again.
    {"Arabic", "DejaVu Sans", "مرحبا بالعالم، هذه جملة طويلة للاختبارالتيلاتنتهيأبدا في النهاية"},
    {"Devanagari", "Lohit Devanagari", "नमस्ते दुनिया यह एक लंबा वाक्य है जो कई पंक्तियों में टूटता है"},
    {"CombiningMarks", "DejaVu Sans", "cafe\u0301 cre\u0300me bru\u0302le\u0301e na\u0308ive"},
    {"JapaneseFromAFallbackFace", "Arial",
     "日本語のテキストは単語の間に空白がないので、行は文字の間で折り返されます。"},
};

class ShapedFormatTest : public FormatFixture, public ::testing::WithParamInterface<TShapedText> {};

TEST_P(ShapedFormatTest, PartsMeasureAsTheirOwnShapedText) {
  qt::InitForTests();
  TBitmap bmp(10, 10, pf32bit);
  TCanvas& qc = bmp.Canvas();
  data.View.FormatCanvas = &qc;
  style.TextStyles->Items(0)->FontName = GetParam().Family;
  const std::string text = GetParam().Text;
  Text(text);
  for (int32_t client = 40; client <= 400; client += 15) {
    data.View.ClientWidth = client;
    Format();
    style.ApplyStyle(qc, 0, kdbdUnspecified);
    for (int32_t i = 0; i < Count(); ++i) {
      const std::string part = data.DrawItems.GetDrawItemText(i, data.ItemList);
      EXPECT_EQ(D(i).Width, qc.TextExtent(part).cx) << "client " << client << ", part " << i;
      EXPECT_TRUE(text::IsClusterBoundary(text, D(i).Offset - 1)) << "client " << client;
      EXPECT_TRUE(text::IsClusterBoundary(text, D(i).Offset - 1 + D(i).Length));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scripts, ShapedFormatTest, ::testing::ValuesIn(kTexts),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace kd
