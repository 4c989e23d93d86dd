// The shortcut that decides from line-breaking classes alone that a text breaks only after its
// spaces: it must never claim so for a text where the break iterator finds another break.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/KDTextBreaks.h"

namespace kd::text {
namespace {

struct TOnlySpacesCase {
  const char* Name;
  const char* Text;
  bool OnlyAfterSpaces;
};

const TOnlySpacesCase kCases[] = {
    {"LatinWords", "plain words, full stops. and colons: too", true},
    {"ArabicSentence", "مرحبا بالعالم. هذا نص عربي", true},
    {"ArabicWithMarks", "بِسْمِ اللَّهِ الرَّحْمَٰنِ", true},
    {"HebrewWords", "שלום עולם. טוב", true},
    {"LatinHyphen", "well-known", false},      // a break after the hyphen
    {"ArabicHyphen", "مرحبا-بالعالم", false},  // likewise
    {"Ideographs", "日本語", false},           // breaks between ideographs
    {"Digits", "page 12", false},              // numbers have rules of their own
    {"ZeroWidthSpace", "ab\u200Bcd", false},   // a break after it
    {"Slash", "a/b", false},                   // a break after it
    {"Malformed", "ab\xC3", false},
};

class BreaksOnlyAfterSpacesTest : public ::testing::TestWithParam<TOnlySpacesCase> {};

TEST_P(BreaksOnlyAfterSpacesTest, AgreesWithTheBreakIterator) {
  const std::string s = GetParam().Text;
  const bool only = BreaksOnlyAfterSpaces(s);
  EXPECT_EQ(only, GetParam().OnlyAfterSpaces);
  std::vector<int32_t> breaks;
  LineBreakOpportunities(s, breaks);
  bool elsewhere = false;
  for (const int32_t p : breaks) elsewhere |= s[static_cast<size_t>(p - 1)] != ' ';
  // The shortcut is only ever taken where the iterator breaks nowhere but after spaces.
  EXPECT_FALSE(only && elsewhere);
}

INSTANTIATE_TEST_SUITE_P(Texts, BreaksOnlyAfterSpacesTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace kd::text
