// Segmentation through ICU's break iterators, which read UTF-8 in place (UText), so their
// boundaries are byte offsets of the text as it is held.
#include "platform/KDTextBreaks.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <memory>

namespace kd::text {

namespace {

// An ICU break iterator of one kind, opened once (opening one loads its rules) and pointed at
// each text in turn.
class TBreaker {
 public:
  explicit TBreaker(UBreakIteratorType type) {
    UErrorCode e = U_ZERO_ERROR;
    iter_ = ubrk_open(type, "", nullptr, 0, &e);
    if (U_FAILURE(e)) iter_ = nullptr;
  }
  ~TBreaker() {
    if (iter_) ubrk_close(iter_);
    utext_close(&text_);
  }
  TBreaker(const TBreaker&) = delete;
  TBreaker& operator=(const TBreaker&) = delete;

  // The iterator over s, or null when ICU could not open one.
  UBreakIterator* On(std::string_view s) {
    if (!iter_) return nullptr;
    UErrorCode e = U_ZERO_ERROR;
    utext_openUTF8(&text_, s.data(), static_cast<int64_t>(s.size()), &e);
    if (U_FAILURE(e)) return nullptr;
    ubrk_setUText(iter_, &text_, &e);
    return U_FAILURE(e) ? nullptr : iter_;
  }

 private:
  UBreakIterator* iter_ = nullptr;
  UText text_ = UTEXT_INITIALIZER;
};

TBreaker& Clusters() {
  thread_local TBreaker b(UBRK_CHARACTER);
  return b;
}

TBreaker& Lines() {
  thread_local TBreaker b(UBRK_LINE);
  return b;
}

// The line-breaking classes of the Basic Multilingual Plane, read from ICU once into a table:
// ICU's own property lookup walks a trie for every character.
const uint8_t* BmpClasses() {
  static const std::unique_ptr<uint8_t[]> bmp = [] {
    auto table = std::make_unique<uint8_t[]>(0x10000);
    for (UChar32 k = 0; k < 0x10000; ++k)
      table[static_cast<size_t>(k)] =
          static_cast<uint8_t>(u_getIntPropertyValue(k, UCHAR_LINE_BREAK));
    return table;
  }();
  return bmp.get();
}

// Line-breaking class of c, with the table of BmpClasses.
inline int32_t LineBreakClass(const uint8_t* bmp, UChar32 c) {
  return c >= 0 && c < 0x10000 ? bmp[static_cast<size_t>(c)]
                               : u_getIntPropertyValue(c, UCHAR_LINE_BREAK);
}

// The breaks of text made only of ideographs, kana and the punctuation between them (classes
// ID, CJ, NS, CL and OP), where the rules come down to pairs of neighbours: a line breaks before
// an ideograph or an opening mark, except after an opening mark (nothing breaks after one), and
// never before closing punctuation or a non-starter (the iterator's rules take small kana, CJ,
// as non-starters). Answers false, leaving out alone, for text with any other character, which
// the break iterator then reads.
bool IdeographicBreaks(std::string_view s, std::vector<int32_t>& out) {
  const int32_t n = static_cast<int32_t>(s.size());
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  const size_t mark = out.size();
  const uint8_t* bmp = BmpClasses();
  int32_t before = -1;
  for (int32_t k = 0; k < n;) {
    const int32_t at = k;
    UChar32 c;
    U8_NEXT(p, k, n, c);
    const int32_t cls = c < 0x2E80 ? -1 : LineBreakClass(bmp, c);
    switch (cls) {
      case U_LB_IDEOGRAPHIC:
      case U_LB_OPEN_PUNCTUATION:
        if (at > 0 && before != U_LB_OPEN_PUNCTUATION) out.push_back(at);
        break;
      case U_LB_CONDITIONAL_JAPANESE_STARTER:
      case U_LB_NONSTARTER:
      case U_LB_CLOSE_PUNCTUATION:
        break;
      default:
        out.resize(mark);
        return false;
    }
    before = cls;
  }
  return true;
}

}  // namespace

bool IsClusterBoundary(std::string_view s, int32_t pos) {
  const int32_t n = static_cast<int32_t>(s.size());
  if (pos <= 0 || pos >= n) return true;
  UBreakIterator* bi = Clusters().On(s);
  return bi == nullptr || ubrk_isBoundary(bi, pos) != 0;
}

int32_t ClusterStart(std::string_view s, int32_t pos) {
  const int32_t n = static_cast<int32_t>(s.size());
  if (pos <= 0 || pos >= n) return pos;
  UBreakIterator* bi = Clusters().On(s);
  if (bi == nullptr || ubrk_isBoundary(bi, pos)) return pos;
  const int32_t p = ubrk_preceding(bi, pos);
  return p == UBRK_DONE ? 0 : p;
}

int32_t ClusterEnd(std::string_view s, int32_t pos) {
  const int32_t n = static_cast<int32_t>(s.size());
  if (pos <= 0 || pos >= n) return pos;
  UBreakIterator* bi = Clusters().On(s);
  if (bi == nullptr || ubrk_isBoundary(bi, pos)) return pos;
  const int32_t p = ubrk_following(bi, pos);
  return p == UBRK_DONE ? n : p;
}

void ClusterBoundaries(std::string_view s, std::vector<int32_t>& out) {
  out.clear();
  UBreakIterator* bi = Clusters().On(s);
  if (bi == nullptr) {
    for (int32_t k = 1; k <= static_cast<int32_t>(s.size()); ++k) out.push_back(k);
    return;
  }
  for (int32_t p = ubrk_next(bi); p != UBRK_DONE; p = ubrk_next(bi)) out.push_back(p);
}

void LineBreakOpportunities(std::string_view s, std::vector<int32_t>& out) {
  out.clear();
  if (IdeographicBreaks(s, out)) return;
  UBreakIterator* bi = Lines().On(s);
  if (bi == nullptr) return;
  const int32_t n = static_cast<int32_t>(s.size());
  for (int32_t p = ubrk_next(bi); p != UBRK_DONE && p < n; p = ubrk_next(bi)) out.push_back(p);
}

bool BreaksOnlyAfterSpaces(std::string_view s) {
  const int32_t n = static_cast<int32_t>(s.size());
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  const uint8_t* bmp = BmpClasses();
  // The classes that break only after spaces among themselves, one bit each.
  constexpr uint64_t kOnlyAfterSpaces =
      (uint64_t{1} << U_LB_ALPHABETIC) | (uint64_t{1} << U_LB_HEBREW_LETTER) |
      (uint64_t{1} << U_LB_COMBINING_MARK) | (uint64_t{1} << U_LB_INFIX_NUMERIC) |
      (uint64_t{1} << U_LB_SPACE);
  static_assert(U_LB_ALPHABETIC < 64 && U_LB_HEBREW_LETTER < 64 && U_LB_COMBINING_MARK < 64 &&
                U_LB_INFIX_NUMERIC < 64 && U_LB_SPACE < 64);
  for (int32_t k = 0; k < n;) {
    UChar32 c;
    U8_NEXT(p, k, n, c);
    if (c < 0) return false;
    const int32_t cls = LineBreakClass(bmp, c);
    if (cls >= 64 || !((kOnlyAfterSpaces >> cls) & 1)) return false;
  }
  return true;
}

}  // namespace kd::text
