// Break opportunities beyond spaces: the segmentation service's line breaks, filtered.
#include "layout/KDLineBreaks.h"

#include <algorithm>

#include "document/KDUtf8.h"
#include "platform/KDTextBreaks.h"

namespace kd {

namespace {

constexpr char32_t kSoftHyphen = 0x00AD;

// The code point of the character starting at pos, or 0xFFFD for a malformed one.
char32_t DecodeAt(std::string_view s, int32_t pos) {
  const int32_t len = utf8::CharLength(s, pos);
  if (len <= 0 || !utf8::IsWellFormed(s, pos, len)) return 0xFFFD;
  const auto b = [&](int32_t k) {
    return static_cast<unsigned char>(s[static_cast<size_t>(pos + k)]);
  };
  if (len == 1) return b(0);
  char32_t c = b(0) & (0x7F >> len);
  for (int32_t k = 1; k < len; ++k) c = (c << 6) | (b(k) & 0x3F);
  return c;
}

// Characters around which only spaces break: Latin, Greek and Cyrillic (everything below
// Hebrew) and the typographic quotes of the default delimiters.
bool BreaksOnlyAtSpaces(char32_t c) {
  if (c < 0x0590) return c != kSoftHyphen;
  return c == 0x2018 || c == 0x2019 || c == 0x201C || c == 0x201D || c == 0x201E;
}

// Whether the run holds a character that BreaksOnlyAtSpaces rejects: from Hebrew on (lead
// bytes 0xD6 and above) or a soft hyphen (C2 AD).
bool MayBreakBeyondSpaces(std::string_view run) {
  // Most runs have no byte from 0xC2 on at all: one pass the compiler vectorises tells.
  if (std::none_of(run.begin(), run.end(),
                   [](char c) { return static_cast<unsigned char>(c) >= 0xC2; }))
    return false;
  for (size_t k = 0; k < run.size(); ++k) {
    const auto c = static_cast<unsigned char>(run[k]);
    if (c >= 0xD6 ||
        (c == 0xC2 && k + 1 < run.size() && static_cast<unsigned char>(run[k + 1]) == 0xAD))
      return true;
  }
  return false;
}

}  // namespace

void BreaksBeyondSpaces(std::string_view run, std::vector<int32_t>& out) {
  out.clear();
  if (!MayBreakBeyondSpaces(run) || text::BreaksOnlyAfterSpaces(run)) return;
  thread_local std::vector<int32_t> all;  // its capacity serves run after run
  text::LineBreakOpportunities(run, all);
  for (const int32_t p : all) {
    if (!utf8::IsBoundary(run, p)) continue;
    // A break after a space is the formatter's own.
    if (run[static_cast<size_t>(p - 1)] == ' ') continue;
    // A character from U+05C0 on other than the quotes (lead byte E2) is kept without decoding
    // either side: most breaks of text written without spaces are before one.
    const auto lead = static_cast<unsigned char>(run[static_cast<size_t>(p)]);
    if (lead >= 0xD7 && lead != 0xE2) {
      out.push_back(p);
      continue;
    }
    const char32_t before = DecodeAt(run, utf8::CharStart(run, p - 1));
    if (BreaksOnlyAtSpaces(before) && BreaksOnlyAtSpaces(DecodeAt(run, p))) continue;
    out.push_back(p);
  }
}

bool OnlyZeroWidthBreaks(std::string_view s) {
  for (int32_t k = 0; k < static_cast<int32_t>(s.size());) {
    const char32_t c = DecodeAt(s, k);
    if (c != 0x200B && c != 0x2060 && c != 0xFEFF) return false;
    k += utf8::CharLength(s, k);
  }
  return true;
}

}  // namespace kd
