// Breaks of text of ideographs, kana and their punctuation are decided from the characters'
// line-breaking classes without the break iterator: they must be the iterator's own, for such
// text and for text that mixes in characters the shortcut leaves to the iterator.
#include <gtest/gtest.h>
#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/KDTextBreaks.h"

namespace kd::text {
namespace {

// Line break opportunities of s straight from ICU's line break iterator.
std::vector<int32_t> IteratorBreaks(const std::string& s) {
  std::vector<int32_t> out;
  UErrorCode e = U_ZERO_ERROR;
  UBreakIterator* bi = ubrk_open(UBRK_LINE, "", nullptr, 0, &e);
  UText text = UTEXT_INITIALIZER;
  utext_openUTF8(&text, s.data(), static_cast<int64_t>(s.size()), &e);
  ubrk_setUText(bi, &text, &e);
  EXPECT_TRUE(U_SUCCESS(e)) << u_errorName(e);
  for (int32_t p = ubrk_next(bi); p != UBRK_DONE && p < static_cast<int32_t>(s.size());
       p = ubrk_next(bi))
    out.push_back(p);
  ubrk_close(bi);
  utext_close(&text);
  return out;
}

std::string Join(const std::vector<int32_t>& v) {
  std::string s;
  for (int32_t p : v) s += std::to_string(p) + " ";
  return s;
}

// Characters of every class the shortcut reads (ideographs, kana, small kana, iteration and
// prolonged sound marks, CJK brackets and stops, full-width forms) and a few it does not
// (Latin, digits, a space, an ideographic space, a combining sound mark, a closing parenthesis
// of class CP, Hangul, an emoji with a skin tone).
const char* const kPieces[] = {"日", "本", "語", "東", "の",     "は", "テ", "キ",       "ス", "ト",
                               "ぁ", "ゃ", "ッ", "ャ", "ー",     "々", "ゝ", "・",       "、", "。",
                               "」", "「", "（", "）", "『",     "』", "ｱ",  "𠀋",       "！", "？",
                               "a",  "1",  " ",  "　", "\u3099", "］", "한", "👍🏽", "(",  ")"};

TEST(IdeographicBreaksTest, AgreeWithTheBreakIterator) {
  constexpr int kPieceCount = sizeof(kPieces) / sizeof(kPieces[0]);
  constexpr int kOnlyIdeographic = 28;  // the pieces before this index are all the shortcut's
  uint32_t state = 12345;
  const auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  for (int round = 0; round < 4000; ++round) {
    // Half the texts keep to the shortcut's characters; the rest may mix in any piece.
    const int pool = round % 2 == 0 ? kOnlyIdeographic : kPieceCount;
    std::string s;
    const int length = 1 + static_cast<int>(next() % 12);
    for (int k = 0; k < length; ++k) s += kPieces[next() % static_cast<uint32_t>(pool)];
    std::vector<int32_t> ours;
    LineBreakOpportunities(s, ours);
    const std::vector<int32_t> icu = IteratorBreaks(s);
    ASSERT_EQ(ours, icu) << "text \"" << s << "\": " << Join(ours) << "vs " << Join(icu);
  }
}

}  // namespace
}  // namespace kd::text
