// Formatting shaped text on the Qt canvas: every part of a run is as wide as its own text
// shaped by itself, which is what painting draws, at every width; parts begin and end on
// grapheme cluster boundaries.
#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>

#include "platform/KDTextBreaks.h"
#include "platform/qt/QtCanvas.h"
#include "tests/layout/FormatFixture.h"
#include "tests/layout/FormatSnapshot.h"
#include "tests/layout/QtMeasuring.h"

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
    // Parts measured from one shaping of the whole run: sentences, commas and full stops.
    {"ArabicParagraph", "DejaVu Sans",
     "هذا نص عربي طويل. والحروف متصلة ببعضها، كلمات كثيرة جدا. من اليمين إلى اليسار في "
     "الكتابة. مرحبا بالعالم والسلام"},
    // Mixed directions and numbers take the general bidirectional algorithm.
    {"HebrewLatinAndDigits", "DejaVu Sans", "שלום world 2024 עולם, hello שלום (טוב) 15 מילים"},
};

class ShapedFormatTest : public FormatFixture, public ::testing::WithParamInterface<TShapedText> {};

TEST_P(ShapedFormatTest, PartsMeasureAsTheirOwnShapedText) {
  TQtMeasuring measuring(data);
  TCanvas& qc = measuring.Canvas();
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

// Lam followed by alef is one ligature glyph: a point anywhere on the run puts the caret
// before or after the ligature, never between its two characters.
using ShapedCaretTest = FormatFixture;

TEST_F(ShapedCaretTest, NeverInsideALamAlefLigature) {
  qt::InitForTests();
  TBitmap bmp(10, 10, pf32bit);
  data.View.FormatCanvas = &bmp.Canvas();
  style.TextStyles->Items(0)->FontName = "DejaVu Sans";
  const std::string text = "كلام لا إلا";
  Text(text);
  data.View.ClientWidth = 400;
  Format();
  ASSERT_EQ(Count(), 1) << Dump();
  // Byte offsets just after a lam that an alef (plain or with hamza or madda) follows.
  std::set<int32_t> inside;
  for (size_t b = 0; b + 4 <= text.size(); ++b)
    if (text.compare(b, 2, "\u0644") == 0)
      for (const char* alef : {"\u0627", "\u0623", "\u0625", "\u0622"})
        if (text.compare(b + 2, 2, alef) == 0) inside.insert(static_cast<int32_t>(b) + 2);
  ASSERT_EQ(inside.size(), 3u);
  std::set<int32_t> reached;
  for (int32_t x = D(0).Left - 2; x <= D(0).Left + D(0).Width + 2; ++x) {
    int32_t d = -1, o = -1;
    data.FindCaretPos(x, D(0).Top + 1, false, d, o);
    ASSERT_EQ(d, 0);
    const int32_t byte = D(0).Offset - 1 + o - 1;
    EXPECT_EQ(inside.count(byte), 0u) << "x " << x << " puts the caret at byte " << byte;
    reached.insert(byte);
  }
  EXPECT_GE(reached.size(), 8u);  // the caret does move from character to character
}

// Shaped paragraphs laid out on several threads (each shapes with faces of its own, which
// once were shared and crashed) give the single-threaded layout.
TEST(ShapedParallelFormatTest, LaidOutAsOnOneThread) {
  qt::InitForTests();
  std::string layouts[2];
  for (const bool parallel : {false, true}) {
    TBitmap bmp(10, 10, pf32bit);
    TKDStyle sheet(nullptr);
    TCustomKDFormattedData doc;
    doc.View.Style = &sheet;
    doc.View.FormatCanvas = &bmp.Canvas();
    doc.View.ClientWidth = 292;
    doc.View.ClientHeight = 315;
    doc.View.FormatThreads = parallel ? 4 : 1;
    doc.View.ParallelMinItems = 64;
    for (int32_t p = 0; p < 800; ++p)
      doc.AppendTextRun(kTexts[static_cast<size_t>(p) % std::size(kTexts)].Text, 0, 0);
    doc.DoFormat(false, true, true, nullptr);
    layouts[parallel ? 1 : 0] = LayoutSnapshot(doc);
    EXPECT_TRUE(!parallel || doc.LastLayoutRuns > 1) << doc.LastLayoutRuns;
  }
  EXPECT_EQ(layouts[1], layouts[0]);
}

}  // namespace
}  // namespace kd
