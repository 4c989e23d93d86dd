// Where text breaks across lines beyond its spaces, and that fitting, line starts and carets
// keep grapheme clusters whole. The fixed-metrics canvas advances every code point 6 pixels, so
// a line of n characters is n code points wide (a line is never narrower than 20 pixels).
#include <gtest/gtest.h>

#include "tests/layout/FormatFixture.h"

namespace kd {

namespace {

struct TBreakCase {
  const char* Name;
  const char* Text;
  int32_t CharsPerLine;
  const char* Lines;  // the drawing items' texts, "|" before each line start
};

const TBreakCase kBreakCases[] = {
    // Between ideographs, but never before closing punctuation: "。" takes "す" along.
    {"JapaneseBetweenIdeographs", "日本語のテキストです。", 4, "日本語の|テキスト|です。"},
    {"JapaneseNotBeforeFullStop", "日本語です。", 5, "日本語で|す。"},
    // Small kana (ょ, っ) never begin a line.
    {"JapaneseNotBeforeSmallKana", "ちょっと待って", 3, "ちょっ|と待っ|て"},
    // Latin followed by ideographs: the label does not stand alone, the ideographs fill the line.
    {"LatinThenJapanese", "CJK: 日本語テキスト", 8, "CJK: 日本語|テキスト"},
    // Opening quotes stay with what follows, closing ones and the comma with what precedes.
    {"ChinesePunctuation", "他说：“你好。”我们走吧，好吗？", 5,
     "他说：“你|好。”我们|走吧，好|吗？"},
    // Latin words and the default delimiters break at spaces only, as they always did: a URL
    // longer than the line is cut where it stops fitting, not after a slash or a hyphen.
    {"LatinUrlBreaksOnlyAtSpaces", "see http://example.com/a/b now", 12,
     "see|http://examp|le.com/a/b|now"},
    {"LatinHyphenIsNoBreak", "a well-known word", 8, "a|well-kno|wn word"},
    // Thai has no spaces between words: the dictionary finds the words; the tone mark of "ง่าย"
    // stays on its consonant.
    {"ThaiByDictionary", "ภาษาไทยง่ายนิดเดียว", 8, "ภาษาไทย|ง่ายนิด|เดียว"},
    // A cut never separates a base from its combining accent; a line start takes the whole
    // cluster even when it does not fit.
    {"CutKeepsAccentOnItsBase", "abce\u0301fg", 4, "abc|e\u0301fg"},
    {"LineStartTakesWholeCluster", "e\u0301\u0302\u0303\u0304x", 4, "e\u0301\u0302\u0303\u0304|x"},
    // An emoji sequence joined by U+200D is one cluster.
    {"EmojiSequenceStaysWhole", "ab\U0001F469\u200D\U0001F4BB", 4, "ab|\U0001F469\u200D\U0001F4BB"},
};

class LineBreakTest : public FormatFixture, public ::testing::WithParamInterface<TBreakCase> {};

TEST_P(LineBreakTest, BreaksAsTheRulesAllow) {
  const TBreakCase& c = GetParam();
  data.View.ClientWidth = 10 + 6 * c.CharsPerLine;
  Text(c.Text);
  Format();
  EXPECT_EQ(Lines(), c.Lines) << Dump();
}

INSTANTIATE_TEST_SUITE_P(Cases, LineBreakTest, ::testing::ValuesIn(kBreakCases),
                         [](const auto& info) { return std::string(info.param.Name); });

using SoftHyphenTest = FormatFixture;

// A word broken at a soft hyphen of UTF-8 text shows the dash: the line grows by the width of
// "-", as in 16-bit text. A soft hyphen inside a line adds nothing.
TEST_F(SoftHyphenTest, BreakAtSoftHyphenAddsTheDash) {
  data.View.ClientWidth = 10 + 6 * 8;
  Text("extra\u00ADordinary ex\u00ADtra");
  Format();
  ASSERT_EQ(Lines(), "extra\u00AD|ordinary|ex\u00ADtra");
  EXPECT_EQ(D(0).Width, 6 * 6 + 6) << Dump();  // six characters and the dash
  EXPECT_EQ(D(2).Width, 6 * 6) << Dump();
}

using ClusterCaretTest = FormatFixture;

// Hit testing puts the caret on cluster boundaries only: a point between "e" and its accent
// goes to one side of the pair.
TEST_F(ClusterCaretTest, CaretNeverStandsBetweenBaseAndMark) {
  Text("xe\u0301y");  // bytes: x | e | U+0301 (2 bytes) | y
  Format();
  ASSERT_EQ(Count(), 1);
  for (int32_t x : {11, 12, 13}) {  // around the edge after "e", 12 pixels in
    int32_t d = -1, offset = -1;
    data.FindCaretPos(D(0).Left + x, D(0).Top + 2, false, d, offset);
    EXPECT_EQ(d, 0);
    EXPECT_TRUE(offset == 2 || offset == 5) << "x=" << x << " offset=" << offset;
  }
}

}  // namespace

}  // namespace kd
