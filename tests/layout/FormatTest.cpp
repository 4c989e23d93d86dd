// Breaking text into lines on the fixed-metrics canvas: 6 pixels a character, lines 13 high
// (ascent 10, descent 3), margins 5.
#include <algorithm>

#include "platform/qt/QtCanvas.h"
#include "tests/layout/FormatFixture.h"
#include "tests/layout/QtMeasuring.h"

namespace kd {
namespace {

using FormatTest = FormatFixture;

// Text width for n characters between the default margins.
int32_t ClientForChars(int32_t n) { return 10 + 6 * n; }

TEST_F(FormatTest, EmptyDocumentHasMarginsOnly) {
  data.View.MinTextWidth = 400;
  Format();
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(data.DocumentHeight, 10);
  EXPECT_EQ(data.DocumentWidth, 400);  // MinTextWidth beats the client width (300)
  EXPECT_EQ(data.TextWidth, 400);
  EXPECT_EQ(data.View.ScrollWidth, 410);
  EXPECT_EQ(data.View.ScrollHeight, 10);
  EXPECT_EQ(data.LastFormattedItemNo, -1);
  EXPECT_EQ(data.GetFirstVisibleItem(), -1);
}

TEST_F(FormatTest, FirstLineStartsBelowSpaceBeforeAndDocumentEndsBelowSpaceAfter) {
  Para(0).SpaceBefore = 7;
  Para(0).SpaceAfter = 4;
  Text("abc");
  Format();
  EXPECT_EQ(Dump(), "|5,12 18x13 0:1+3");
  // bottom margin 5 + baseline 22 + descent 3 + SpaceAfter 4
  EXPECT_EQ(data.DocumentHeight, 34);
  EXPECT_EQ(data.ItemAt(0)->FirstDrawItemNo, 0);
  EXPECT_EQ(data.LastFormattedItemNo, 0);
}

TEST_F(FormatTest, ParagraphsStackWithSpaceAfterAndSpaceBefore) {
  Para(2).SpaceBefore = 6;
  Para(0).SpaceAfter = 2;
  Text("ab", 0, 0);
  Text("cd", 0, 2);
  Format();
  EXPECT_EQ(Dump(), "|5,5 12x13 0:1+2 |5,26 12x13 1:1+2");  // 18 + 2 + 6
  EXPECT_EQ(data.DocumentHeight, 44);
}

TEST_F(FormatTest, LongWordIsCutAfterTheCharactersThatFit) {
  data.View.ClientWidth = ClientForChars(4);
  Text("abcdefghij");
  Format();
  EXPECT_EQ(Lines(), "abcd|efgh|ij");
  EXPECT_EQ(Dump(), "|5,5 24x13 0:1+4 |5,18 24x13 0:5+4 |5,31 12x13 0:9+2");
}

TEST_F(FormatTest, WidthBelowOneCharacterStillPlacesOneCharacterPerLine) {
  // 40 points: 53 pixels high, 26 a character; the minimal width of text is 20.
  style.TextStyles->Items(0)->Size = 40;
  data.View.ClientWidth = 12;
  Text("abc");
  Format();
  EXPECT_EQ(data.TextWidth, 20);
  EXPECT_EQ(Lines(), "a|b|c");
  EXPECT_EQ(Dump(), "|5,5 26x53 0:1+1 |5,58 26x53 0:2+1 |5,111 26x53 0:3+1");
}

TEST_F(FormatTest, BreakSpaceIsNeitherAtTheLineEndNorAtTheNextStart) {
  data.View.ClientWidth = ClientForChars(12);
  Text("hello world this is a test of the breaking");
  Format();
  EXPECT_EQ(Lines(), "hello world|this is a|test of the|breaking");
  // Offsets skip exactly the dropped spaces.
  EXPECT_EQ(Dump(), "|5,5 66x13 0:1+11 |5,18 54x13 0:13+9 |5,31 66x13 0:23+11 |5,44 48x13 0:35+8");
}

TEST_F(FormatTest, OnlyTheBreakSpaceIsDropped) {
  // The break is at the last space that fits; the space before it stays on the line.
  data.View.ClientWidth = ClientForChars(5);
  Text("abcd  efg");
  Format();
  EXPECT_EQ(Lines(), "abcd |efg");
  EXPECT_EQ(D(1).Offset, 7);
}

TEST_F(FormatTest, TrailingSpaceOfPreviousItemIsDroppedWhenTheNextItemWraps) {
  data.View.ClientWidth = ClientForChars(6);
  Text("ab");
  Joined("cd ");
  Joined("efgh");
  Format();
  EXPECT_EQ(Lines(), "ab~cd|efgh");
  EXPECT_EQ(D(1).Length, 2);
  EXPECT_EQ(D(1).Width, 12);  // shrunk by the space
  EXPECT_EQ(Dump(), "|5,5 12x13 0:1+2 17,5 12x13 1:1+2 |5,18 24x13 2:1+4");
}

TEST_F(FormatTest, TrailingSpaceStaysOnADrawingItemThatBeginsItsLine) {
  data.View.ClientWidth = ClientForChars(6);
  Text("abc ");
  Joined("defgh");
  Format();
  EXPECT_EQ(Lines(), "abc |defgh");
}

// A canvas whose space is twice as wide as the other characters (12 pixels), as in
// proportional faces where some letters are narrower than a space. Runs of ASCII only.
class TWideSpaceCanvas : public TFixedCanvas {
 public:
  using TFixedCanvas::TextExtent;
  TSize TextExtent(const std::string& s, int32_t n) override {
    TSize e = TFixedCanvas::TextExtent(s, n);
    e.cx += Advance() * static_cast<int32_t>(std::count(s.begin(), s.begin() + n, ' '));
    return e;
  }
};

TEST_F(FormatTest, TextAfterADroppedBreakSpaceStartsTheNextLine) {
  // "abc" fits the 26 pixels, "abc " does not: the line breaks at the space that ends the
  // item. The joined item's first word would fit the 8 pixels left, but it belongs to the
  // next line (it used to be glued to "abc"); so does a joined box.
  TWideSpaceCanvas wide;
  data.View.FormatCanvas = &wide;
  data.View.ClientWidth = 10 + 26;
  Text("abc ");
  Joined("d e");
  Format();
  EXPECT_EQ(Lines(), "abc|d e");

  data.Clear();
  Text("abc ");
  Box(4, 4, kdvaOnBaseline, true);
  Joined("d");
  Format();
  EXPECT_EQ(Dump(), "|5,5 18x13 0:1+3 |5,25 4x4 1:0+0 9,18 6x13 2:1+1");
}

TEST_F(FormatTest, JoinedItemsShareTheLineWhileTheyFit) {
  Text("ab ", 0);
  Joined("cd", 1);  // bold heading style: same fixed metrics
  Format();
  EXPECT_EQ(Dump(), "|5,5 18x13 0:1+3 23,5 12x13 1:1+2");
}

TEST_F(FormatTest, MaxLengthLimitsCharactersPerLine) {
  data.View.MaxLength = 3;
  Text("abcdef");
  Format();
  EXPECT_EQ(Lines(), "abc|def");
  EXPECT_EQ(Dump(), "|5,5 18x13 0:1+3 |5,18 18x13 0:4+3");

  // Characters, not bytes: two- and three-byte characters; a joined word that would pass the
  // limit of its line moves to the next one.
  data.Clear();
  Text("\xC3\xA4\xC3\xB6\xC3\xBC\xE2\x82\xAC\xC3\xA4");  // "aou" with umlauts, euro, "a"
  Text("x");
  Joined("\xC3\xA9\xC3\xA9\xC3\xA9");
  Format();
  EXPECT_EQ(Dump(), "|5,5 18x13 0:1+6 |5,18 12x13 0:7+5 |5,31 6x13 1:1+1 |5,44 18x13 2:1+6");
}

TEST_F(FormatTest, WordWrapOffKeepsTheParagraphOnOneLineAndWidensTheDocument) {
  data.View.WordWrap = false;
  Text(std::string(100, 'x') + " " + std::string(20, 'y'));
  Text("z");
  Format();
  EXPECT_EQ(Lines(), std::string(100, 'x') + " " + std::string(20, 'y') + "|z");
  EXPECT_EQ(data.DocumentWidth, 121 * 6);
  EXPECT_EQ(data.TextWidth, 121 * 6);
  EXPECT_EQ(data.View.ScrollWidth, 10 + 121 * 6);
}

TEST_F(FormatTest, NoWrapParagraphUsesTheDocumentWidth) {
  Para(2).Options.Include(kdpaoNoWrap);
  Para(2).LeftIndent = 4;
  data.View.ClientWidth = ClientForChars(5);
  data.View.MaxTextWidth = 30;
  Text("aaa bbb", 0, 0);  // wraps in the text width of 5 characters
  Text("cccccccc", 0, 2);
  Format();
  EXPECT_EQ(Lines(), "aaa|bbb|cccccccc");
  EXPECT_EQ(data.DocumentWidth, 4 + 48);  // indent + the whole text
  EXPECT_EQ(data.TextWidth, 30);
}

TEST_F(FormatTest, IndentsShapeTheLines) {
  Para(0).LeftIndent = 12;
  Para(0).RightIndent = 6;
  Para(0).FirstIndent = 18;
  data.View.ClientWidth = ClientForChars(10);  // 60 wide; first line 24, others 42
  Text("aa bbb ccc ddd eee");
  Format();
  EXPECT_EQ(Lines(), "aa|bbb ccc|ddd eee");
  EXPECT_EQ(D(0).Left, 5 + 30);
  EXPECT_EQ(D(1).Left, 5 + 12);
}

TEST_F(FormatTest, ForcedLineStartsWithoutFirstIndentAndParagraphSpacing) {
  Para(0).FirstIndent = 12;
  Para(0).SpaceBefore = 10;
  Text("ab");
  data.AppendTextRun("cd", 0, 0);
  data.ItemAt(1)->SetNewLine(true);
  Format();
  EXPECT_EQ(Dump(), "|17,15 12x13 0:1+2 |5,28 12x13 1:1+2");
}

TEST_F(FormatTest, EmptyTextItemGetsADrawingItemOfDashHeight) {
  Text("");
  Text("ab");
  Format();
  EXPECT_EQ(Dump(), "|5,5 0x13 0:1+0 |5,18 12x13 1:1+2");
  EXPECT_EQ(data.ItemAt(0)->FirstDrawItemNo, 0);
  EXPECT_EQ(data.ItemAt(1)->FirstDrawItemNo, 1);
}

TEST_F(FormatTest, JustifiedParagraphMakesOneDrawingItemPerWordRun) {
  Para(0).Alignment = kdaJustify;
  data.View.ClientWidth = ClientForChars(7);
  Text("aa bb cc dd ");
  Format();
  // Runs "aa", " bb", " cc", " dd", " "; the run that ends a wrapped line keeps no space and
  // the lone trailing space run before a break is deleted.
  EXPECT_EQ(Lines(), "aa~ bb|cc~ dd~ ");
  EXPECT_EQ(Dump(),
            "|5,5 12x13 0:1+2 17,5 18x13 0:3+3 |5,18 12x13 0:7+2 17,18 18x13 0:9+3 35,18 6x13 "
            "0:12+1");
}

TEST_F(FormatTest, MultiByteCharactersAreNeverCut) {
  data.View.ClientWidth = ClientForChars(4);
  Text("\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6");  // five two-byte characters
  Format();
  EXPECT_EQ(Dump(), "|5,5 24x13 0:1+8 |5,18 6x13 0:9+2");
}

TEST_F(FormatTest, AllCapsIsMeasuredInItsDisplayForm) {
  style.TextStyles->Items(0)->StyleEx.Include(kdfsAllCaps);
  data.View.ClientWidth = ClientForChars(4);
  Text("ab c");
  Joined("def");
  Format();
  EXPECT_EQ(Lines(), "ab c|def");  // item text stays as it is; widths are those of capitals
  EXPECT_EQ(D(0).Width, 24);
}

// A canvas that kerns: every kerned pair ("AV" by default) is one pixel narrower than its two
// characters.
class TKerningCanvas : public TFixedCanvas {
 public:
  explicit TKerningCanvas(std::string pair = "AV") : pair_(std::move(pair)) {}
  using TFixedCanvas::TextExtent;
  TSize TextExtent(const std::string& s, int32_t n) override {
    TSize e = TFixedCanvas::TextExtent(s, n);
    for (int32_t k = 0; k + 1 < n && k + 1 < static_cast<int32_t>(s.size()); ++k)
      if (s[k] == pair_[0] && s[k + 1] == pair_[1]) --e.cx;
    return e;
  }
  bool MeasuresBySummedAdvances() const override { return false; }

 private:
  std::string pair_;
};

// Runs measured once per pass must break where FitChars breaks: a zero-width character at the
// start of a line fits (it used to end the search with nothing fitting, leaving it alone on
// its line).
TEST_F(FormatTest, ZeroWidthCharacterDoesNotTakeALineOfItsOwn) {
  TZeroWidthSpaceCanvas zw;
  data.View.FormatCanvas = &zw;
  data.View.ClientWidth = ClientForChars(3);
  const std::string z = TZeroWidthSpaceCanvas::ZWSP;
  Text(z + "abcdefghijklmnopqrst");  // the first estimate, 23 * 18 / 120, lands after U+200B
  Format();
  EXPECT_EQ(Lines(), z + "abc|def|ghi|jkl|mno|pqr|st");
}

// On a device of another resolution a style's character spacing is set for items without a
// reading order: its text measures the same whether or not the style served a right-to-left
// item before, or gave the canvas to another style for a trailing space. Both on a canvas
// whose runs are summed from per-character widths and on one measured by whole runs.
TEST_F(FormatTest, CharacterSpacingIsMeasuredAlikeWhateverCameBefore) {
  data.SetOptions(data.GetOptions() + TKDOptions{kdoFastFormatting});
  style.TextStyles->Items(1)->CharSpacing = 2;
  Para(2).BiDiMode = kdbdRightToLeft;
  const auto widths = [&](int32_t item) {
    std::string w;
    for (int32_t i = 0; i < Count(); ++i)
      if (D(i).ItemNo == item) w += std::to_string(D(i).Width) + " ";
    return w;
  };
  TKerningCanvas kerning;
  for (TFixedCanvas* c : {&canvas, static_cast<TFixedCanvas*>(&kerning)}) {
    SCOPED_TRACE(c == &canvas ? "summed" : "whole runs");
    c->PpiX = 192;  // margins 10, 6 pixels a character and 4 of spacing
    data.View.FormatCanvas = c;
    data.View.ClientWidth = 60;  // lines of 40 pixels
    data.Clear();
    Text("abcdefgh", 1);
    Format();
    EXPECT_EQ(widths(0), "40 40 ");

    data.Clear();
    Text("xx", 1, 2);  // right to left: no spacing
    Text("yy", 0);
    Text("abcdefgh", 1);
    Format();
    EXPECT_EQ(widths(2), "40 40 ");

    data.Clear();
    Text("x", 0);
    Joined("y ", 0);
    Joined("abcdefgh", 1);  // moves to the next line, dropping the space of "y "
    Format();
    EXPECT_EQ(D(1).Width, 6);
    EXPECT_EQ(widths(2), "40 40 ");
  }
}

// Parts of text that is not UTF-8 (Latin-1 bytes here) are as wide as their own bytes measure,
// which is what painting draws: a byte that leads no complete character measures otherwise at
// the end of a part than inside the run.
TEST_F(FormatTest, PartsOfMalformedTextMeasureAsPaintingDraws) {
  TQtMeasuring measuring(data);
  TCanvas& qc = measuring.Canvas();
  Text(
      "caf\xE9 cr\xE8me br\xFBl\xE9"
      "e na\xEFve d\xE9j\xE0 vu \xE9t\xE9 ok");
  for (int32_t client = 20; client <= 140; client += 6) {
    data.View.ClientWidth = client;
    Format();
    style.ApplyStyle(qc, 0, kdbdUnspecified);
    for (int32_t i = 0; i < Count(); ++i)
      EXPECT_EQ(D(i).Width, qc.TextExtent(data.DrawItems.GetDrawItemText(i, data.ItemList)).cx)
          << "client " << client << ", drawing item " << i;
  }
}

TEST_F(FormatTest, KerningCanvasIsMeasuredByWholeRuns) {
  // "AVAV AVAV" is 50 pixels with kerning, 54 as a sum of characters: it fits 50.
  TKerningCanvas kerning;
  data.View.FormatCanvas = &kerning;
  data.View.ClientWidth = 60;
  Text("AVAV AVAV");
  Format();
  EXPECT_EQ(Dump(), "|5,5 50x13 0:1+9");
}

// A canvas that kerns only pairs the formatter's own kerning check does not contain is still
// measured by whole runs, because it does not say that it sums its characters.
TEST_F(FormatTest, CanvasThatKernsOtherPairsIsMeasuredByWholeRuns) {
  // "ovov ovov" is 50 pixels with kerning (two kerned "ov" pairs a word), 54 as a sum of
  // characters: it fits 50.
  TKerningCanvas kerning("ov");
  data.View.FormatCanvas = &kerning;
  data.View.ClientWidth = 60;
  Text("ovov ovov");
  Format();
  EXPECT_EQ(Dump(), "|5,5 50x13 0:1+9");
}

}  // namespace
}  // namespace kd
