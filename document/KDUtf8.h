// Character boundaries in UTF-8 text held as bytes.
//
// Offsets stay byte offsets, but no cut may fall inside a multi-byte character. A byte counts as
// inside a character only when a lead byte before it announces a sequence that covers it, so
// stray bytes of text in another code page are single characters and never swallowed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kd::utf8 {

inline bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the sequence a lead byte announces (1 for ASCII and for bytes that lead nothing).
inline int32_t SequenceLength(unsigned char c) {
  if (c >= 0xF0 && c <= 0xF4) return 4;
  if (c >= 0xE0) return c <= 0xEF ? 3 : 1;
  if (c >= 0xC2) return 2;
  return 1;
}

// The start of the character that contains byte pos (pos itself when pos starts a character or
// lies at either end of the text).
inline int32_t CharStart(std::string_view s, int32_t pos) {
  const int32_t n = static_cast<int32_t>(s.size());
  if (pos <= 0 || pos >= n) return pos;
  int32_t lead = pos;
  for (int32_t k = 0; k < 3 && lead > 0 && IsContinuation(static_cast<unsigned char>(s[lead])); ++k)
    --lead;
  if (lead == pos) return pos;
  const int32_t len = SequenceLength(static_cast<unsigned char>(s[lead]));
  return len > pos - lead ? lead : pos;  // a lead byte that does not reach pos leaves it alone
}

// Byte length of the character starting at pos (at least 1, at most what is left of the text).
inline int32_t CharLength(std::string_view s, int32_t pos) {
  const int32_t n = static_cast<int32_t>(s.size());
  if (pos < 0 || pos >= n) return 0;
  int32_t len = SequenceLength(static_cast<unsigned char>(s[pos]));
  int32_t k = 1;
  while (k < len && pos + k < n && IsContinuation(static_cast<unsigned char>(s[pos + k]))) ++k;
  return k;
}

// pos moved to the end of the character it cuts (pos itself when it is a boundary).
inline int32_t CharEnd(std::string_view s, int32_t pos) {
  const int32_t start = CharStart(s, pos);
  if (start == pos) return pos;
  return start + CharLength(s, start);
}

inline bool IsBoundary(std::string_view s, int32_t pos) { return CharStart(s, pos) == pos; }

// Byte length of the first count characters of s (all of s when it has fewer).
inline int32_t PrefixOfChars(std::string_view s, int32_t count) {
  const int32_t n = static_cast<int32_t>(s.size());
  int32_t pos = 0;
  for (int32_t k = 0; k < count && pos < n; ++k) pos += CharLength(s, pos);
  return pos;
}

// Number of characters of s.
inline int32_t CharCount(std::string_view s) {
  const int32_t n = static_cast<int32_t>(s.size());
  int32_t chars = 0;
  for (int32_t pos = 0; pos < n; pos += CharLength(s, pos)) ++chars;
  return chars;
}

// Whether the len bytes at pos (len = CharLength) are one well-formed character: ASCII, or a
// complete sequence without overlong forms, surrogates or values above U+10FFFF. Canvases may
// measure a malformed or cut sequence differently at the end of a text than inside it.
inline bool IsWellFormed(std::string_view s, int32_t pos, int32_t len) {
  const auto b = [&](int32_t k) { return static_cast<unsigned char>(s[pos + k]); };
  const unsigned char lead = b(0);
  if (lead < 0x80) return len == 1;
  if (len < 2 || len != SequenceLength(lead)) return false;
  const unsigned char second = b(1);
  if (lead == 0xE0 && second < 0xA0) return false;
  if (lead == 0xED && second > 0x9F) return false;
  if (lead == 0xF0 && second < 0x90) return false;
  if (lead == 0xF4 && second > 0x8F) return false;
  return true;  // CharLength took only continuation bytes
}

// Appends code point c (below 0x110000) in UTF-8.
inline void Append(uint32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace kd::utf8
