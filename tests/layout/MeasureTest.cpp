// The fitting search, display text, character set tables and the complex-script operations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/KDUtf8.h"
#include "layout/KDMeasure.h"
#include "platform/qt/QtCanvas.h"
#include "style/KDStyle.h"
#include "tests/layout/FormatFixture.h"
#include "tests/support/FixedCanvas.h"

namespace kd {
namespace {

// Fixed metrics at height 16: every character advances 8 pixels.
class FitCharsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    canvas.Font().SetHeight(-16);
    ASSERT_EQ(8, canvas.Advance());
    ASSERT_EQ(40, canvas.TextExtent("hello").cx);
    ASSERT_EQ(16, canvas.TextExtent("\xC3\xA9\xC3\xA9").cx);  // two 2-byte characters
    canvas.LogMeasurements = true;
  }
  int32_t Measurements() const { return static_cast<int32_t>(canvas.LogOf("TextExtent").size()); }
  TFixedCanvas canvas;
};

TEST_F(FitCharsTest, Widths) {
  struct {
    const char* Name;
    const char* Text;
    int32_t Avail;
    int32_t Expected;
    int32_t MaxMeasurements;
  } const cases[] = {
      {"avail 0", "hello", 0, 0, 4},
      {"negative avail", "hello", -5, 0, 4},
      {"narrower than one character", "hello", 7, 0, 4},
      {"exactly one character", "hello", 8, 1, 4},
      {"all fit exactly, no search", "hello", 40, 5, 1},
      {"all fit, no search", "hello", 100, 5, 1},
      {"empty text", "", 0, 0, 1},
      // 11 characters, 88 pixels: the first estimate 11 * 40 / 88 = 5 hits 40 exactly.
      {"exact fit stops the search", "hello world", 40, 5, 2},
      {"between two characters", "hello world", 43, 5, 6},
      {"all but the last", "hello world", 87, 10, 6},
  };
  for (const auto& c : cases) {
    canvas.ClearLog();
    EXPECT_EQ(c.Expected, FitChars(canvas, c.Text, c.Avail, TKDFitState{})) << c.Name;
    EXPECT_LE(Measurements(), c.MaxMeasurements) << c.Name;
  }
}

TEST_F(FitCharsTest, WrappingAndLineLimit) {
  const std::string text = "hello world";  // 88 pixels
  struct {
    const char* Name;
    TKDFitState State;
    int32_t Avail;
    int32_t Expected;
  } const cases[] = {
      {"no-wrap paragraph takes everything", {0, 0, true, true}, 10, 11},
      {"word wrap off takes everything", {0, 0, false, false}, 0, 11},
      {"no wrap ignores the line limit", {4, 0, true, true}, 10, 11},
      {"line limit cuts the run", {10, 7, false, true}, 1000, 3},
      {"line limit and width", {10, 2, false, true}, 24, 3},
      {"line already over its limit", {10, 12, false, true}, 1000, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.Expected, FitChars(canvas, text, c.Avail, c.State)) << c.Name;
}

// The answer is the longest prefix of whole characters that fits, for every width: a UTF-8
// word is never cut inside a character, whatever the interpolation estimates.
TEST_F(FitCharsTest, Utf8NeverCutInsideACharacter) {
  // a, e-acute (2 bytes), euro (3 bytes), a 4-byte emoji, a 1-byte character, 2-byte again.
  const std::string word =
      "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"
      "b\xC3\xA9";
  const std::vector<int32_t> ends = {1, 3, 6, 10, 11, 13};  // byte end of each character
  for (int32_t avail = -1; avail <= 56; ++avail) {
    int32_t expected = 0;
    for (size_t k = 0; k < ends.size(); ++k)
      if (8 * static_cast<int32_t>(k + 1) <= avail) expected = ends[k];
    EXPECT_EQ(expected, FitChars(canvas, word, avail, TKDFitState{})) << "avail " << avail;
  }
  // The line limit counts characters, not bytes.
  EXPECT_EQ(11, FitChars(canvas, word, 1000, {5, 0, false, true}));
  EXPECT_EQ(6, FitChars(canvas, word, 1000, {5, 2, false, true}));
}

// A prefix of zero-width characters fits any width: the search goes on past it instead of
// taking it for one that is too wide.
TEST(FitCharsZeroWidth, ZeroWidthPrefixFits) {
  TZeroWidthSpaceCanvas canvas;
  canvas.Font().SetHeight(-16);  // 8 pixels a character, U+200B none
  const std::string zw = TZeroWidthSpaceCanvas::ZWSP;
  struct {
    std::string Text;
    int32_t Avail, Expected;
  } const cases[] = {
      {zw + "WWWW", 8, 4},  // the first estimate lands just after U+200B
      {zw + "WWWW", 12, 4},
      {zw + "WWWW", 0, 3},  // nothing but U+200B fits no width
      {zw + zw + "WWWW", 16, 8},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.Expected, FitChars(canvas, c.Text, c.Avail, TKDFitState{}))
        << c.Text.size() << " bytes, avail " << c.Avail;
}

// On real fonts with their uneven widths the search still finds the longest fitting prefix.
TEST(FitCharsQt, LongestPrefixWithProportionalWidths) {
  qt::InitForTests();
  TBitmap bmp(10, 10, pf32bit);
  TCanvas& canvas = bmp.Canvas();
  canvas.Font().SetName("Arial");
  canvas.Font().SetHeight(-15);
  const std::string text = "Illuminating wide WWW and narrow iii: na\xC3\xAFve caf\xC3\xA9s";
  const int32_t n = static_cast<int32_t>(text.size());
  const int32_t full = canvas.TextExtent(text).cx;
  ASSERT_GT(full, 100);
  for (int32_t avail = 0; avail <= full + 2; avail += 3) {
    int32_t expected = 0;
    for (int32_t k = 1; k <= n; ++k)
      if (utf8::IsBoundary(text, k) && canvas.TextExtent(text, k).cx <= avail) expected = k;
    EXPECT_EQ(expected, FitChars(canvas, text, avail, TKDFitState{})) << "avail " << avail;
  }
}

TEST(DisplayText, AllCapsKeepsEveryOffset) {
  TKDStyle sheet(nullptr);
  TFontInfo* style = sheet.TextStyles->Add();
  const std::string text = "caf\xC3\xA9 \xCF\x89 x\xC4\xB1y";  // café ω xıy
  EXPECT_EQ(text, DisplayText(text, *style));
  style->StyleEx = TKDFontStyles{kdfsAllCaps};
  // Dotless i upper-cases to a one-byte I, so it stays as it is.
  EXPECT_EQ("CAF\xC3\x89 \xCE\xA9 X\xC4\xB1Y", DisplayText(text, *style));
  // Invalid UTF-8 bytes pass through unchanged.
  EXPECT_EQ(
      "A\xFF"
      "B\xA9",
      UpperCaseKeepingOffsets("a\xFF"
                              "b\xA9"));
}

TEST(CharsetTables, CodePagesLanguagesAndLocales) {
  struct {
    int32_t Charset, CodePage, Language;
  } const rows[] = {{0, 1252, 0},      {1, 0, 0},         {2, 0, 1024},      {77, 2, 1024},
                    {128, 932, 1041},  {130, 1361, 2066}, {161, 1253, 1032}, {178, 1256, 0},
                    {204, 1251, 1049}, {238, 1250, 0},    {255, 1, 1024},    {3, 0, 1024},
                    {200, 0, 1024},    {-1, 0, 1024}};
  for (const auto& r : rows) {
    EXPECT_EQ(r.CodePage, CharsetToCodePage(r.Charset)) << "charset " << r.Charset;
    EXPECT_EQ(r.Language, CharsetToLanguage(r.Charset)) << "charset " << r.Charset;
  }

  TKDStyle sheet(nullptr);
  sheet.TextStyles->Items(0)->Charset = 204;
  sheet.TextStyles->Add()->Charset = 130;
  const int32_t johab = sheet.TextStyles->Count() - 1;
  EXPECT_EQ(0x419u, LocaleOfStyle(&sheet, 0));      // 1049 already has sublanguage 1
  EXPECT_EQ(0xC12u, LocaleOfStyle(&sheet, johab));  // 2066 or-ed with 0x400
  EXPECT_EQ(0x400u, LocaleOfStyle(&sheet, -1));     // non-text item: language 0
  EXPECT_EQ(0x400u, LocaleOfStyle(nullptr, 0));     // no sheet
}

// ---------------------------------------------------------------------------
// Complex scripts on a canvas whose placement the test scripts.

class TPlacingCanvas : public TFixedCanvas {
 public:
  bool GetCharacterPlacement(const std::string& s, int32_t, uint32_t flags,
                             TCharacterPlacement& result) override {
    Requests.push_back(flags);
    Texts.push_back(s);
    if (!Accept) return false;
    result = (flags & GCP_LIGATE) ? Ligated : Placement;
    return true;
  }
  bool Accept = true;
  TCharacterPlacement Placement, Ligated;
  std::vector<uint32_t> Requests;
  std::vector<std::string> Texts;
};

// "abcde": abc left to right, then "de" right to left shown as e, d.
TCharacterPlacement MixedPlacement() {
  TCharacterPlacement p;
  p.Order = {0, 1, 2, 4, 3};
  p.Dx = {8, 8, 8, 8, 8};
  p.Classes = {0, 0, 0, 1, 1};
  p.GlyphCount = 5;
  p.Extent = {40, 16};
  return p;
}

TEST(Complex, CharPositionsAndAcceptance) {
  TPlacingCanvas canvas;
  canvas.Placement = MixedPlacement();
  std::vector<int32_t> pos;
  ASSERT_TRUE(ComplexCharPositions(canvas, "abcde", 40, 0, false, pos));
  // After an LTR character: its right edge + 1; after an RTL one: its left edge.
  EXPECT_EQ((std::vector<int32_t>{0, 9, 17, 25, 32, 24}), pos);
  ASSERT_FALSE(canvas.Requests.empty());
  EXPECT_EQ(GCP_REORDER | GCP_GLYPHSHAPE | GCP_DIACRITIC, canvas.Requests[0]);

  struct {
    const char* Name;
    int32_t Expected;
    int32_t Height;
    bool Accepted;
  } const cases[] = {{"one pixel wider", 41, 16, true},
                     {"one pixel narrower", 39, 16, true},
                     {"two pixels off", 42, 16, false},
                     {"no height", 40, 0, false}};
  for (const auto& c : cases) {
    canvas.Placement.Extent.cy = c.Height;
    int32_t glyphs = -1;
    EXPECT_EQ(c.Accepted, ComplexGlyphCount(canvas, "abcde", c.Expected, 0, false, glyphs))
        << c.Name;
    EXPECT_EQ(c.Accepted ? 5 : -1, glyphs) << c.Name;
    EXPECT_EQ(c.Accepted, ComplexCharPositions(canvas, "abcde", c.Expected, 0, false, pos))
        << c.Name;
    if (!c.Accepted) {
      EXPECT_EQ(std::vector<int32_t>(6, -1), pos) << c.Name;
    }
  }

  // The fixed canvas cannot place characters: not accepted, the caller's ordinary path.
  TFixedCanvas plain;
  EXPECT_FALSE(ComplexCharPositions(plain, "abcde", 30, 0, false, pos));
  EXPECT_FALSE(ComplexDrawSelection(0, 0, 30, 0, 0, 2, plain, plain, "abcde", 16, false));
}

TEST(Complex, UnshownCharactersAndWideText) {
  TPlacingCanvas canvas;
  // "ab" "c" "d" where b and c form one ligature shown in one slot (c shown by none).
  canvas.Placement.Order = {0, 1, 3};
  canvas.Placement.Dx = {8, 12, 8};
  canvas.Placement.Classes = {0, 0, 0, 0};
  canvas.Placement.Extent = {28, 16};
  std::vector<int32_t> pos;
  ASSERT_TRUE(ComplexCharPositions(canvas, "abcd", 28, 0, false, pos));
  EXPECT_EQ((std::vector<int32_t>{0, 9, 21, 21, 29}), pos);

  // Wide text a, U+200B, b: the zero-width space takes no room. The ligated request comes
  // first and its size is compared; the arrays come from the plain request.
  const std::string wide(
      "a\0\x0B\x20"
      "b\0",
      6);
  EXPECT_EQ(3, ComplexCharCount(wide, true));
  canvas.Placement.Order = {0, 1, 2};
  canvas.Placement.Dx = {8, 3, 8};
  canvas.Placement.Classes = {0, 2, 0};
  canvas.Placement.Extent = {99, 16};  // not the compared one
  canvas.Ligated = canvas.Placement;
  canvas.Ligated.Extent = {16, 16};
  canvas.Requests.clear();
  canvas.Texts.clear();
  ASSERT_TRUE(ComplexCharPositions(canvas, wide, 16, 0, true, pos));
  EXPECT_EQ((std::vector<int32_t>{0, 9, 9, 17}), pos);
  ASSERT_EQ(2u, canvas.Requests.size());
  EXPECT_TRUE(canvas.Requests[0] & GCP_LIGATE);
  EXPECT_FALSE(canvas.Requests[1] & GCP_LIGATE);
  EXPECT_EQ(
      "a\xE2\x80\x8B"
      "b",
      canvas.Texts[0]);  // the canvas gets UTF-8
}

TEST(Complex, DrawSelectionClipsEachVisualRun) {
  TPlacingCanvas ref;
  ref.Placement = MixedPlacement();
  TFixedCanvas paint;
  // Characters 1..3 selected: b c form one run at slots 1-2; d stands alone at slot 4.
  ASSERT_TRUE(ComplexDrawSelection(10, 4, 40, 0, 1, 3, ref, paint, "abcde", 16, false));
  const std::vector<std::string> out = paint.LogOf("TextOutAdvances");
  ASSERT_EQ(2u, out.size()) << paint.LogText();
  EXPECT_NE(std::string::npos, out[0].find("10,4 \"abcde\" [8,8,8,8,8]")) << out[0];
  EXPECT_NE(std::string::npos, out[0].find("clip=18,4,34,20")) << out[0];
  EXPECT_NE(std::string::npos, out[0].find("opaque")) << out[0];
  EXPECT_NE(std::string::npos, out[1].find("clip=42,4,50,20")) << out[1];

  // The selected e, d are consecutive in both orders (backwards): one run.
  paint.ClearLog();
  ASSERT_TRUE(ComplexDrawSelection(0, 0, 40, 0, 3, 4, ref, paint, "abcde", 16, false));
  ASSERT_EQ(1u, paint.LogOf("TextOutAdvances").size()) << paint.LogText();
  EXPECT_NE(std::string::npos, paint.LogOf("TextOutAdvances")[0].find("clip=24,0,40,16"));
}

// The Qt shaper behind the canvas: Hebrew runs right to left, so the caret after each
// character stands further left.
TEST(ComplexQt, HebrewPositionsRunRightToLeft) {
  qt::InitForTests();
  TBitmap bmp(10, 10, pf32bit);
  TCanvas& canvas = bmp.Canvas();
  canvas.Font().SetName("Arial");
  canvas.Font().SetHeight(-16);
  const std::string hebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";  // shalom, 4 letters
  const int32_t width = canvas.TextExtent(hebrew).cx;
  std::vector<int32_t> pos;
  if (!ComplexCharPositions(canvas, hebrew, width, 0, false, pos))
    GTEST_SKIP() << "this font set places no Hebrew";
  ASSERT_EQ(5u, pos.size());
  for (size_t k = 1; k < pos.size(); ++k) EXPECT_LT(pos[k], pos[k - 1]) << k;
  EXPECT_NEAR(width, pos[0], 1);
  EXPECT_EQ(0, pos[4]);
}

}  // namespace
}  // namespace kd
