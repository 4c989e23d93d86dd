// Grapheme clusters of UTF-8 item text, the unit that fitting, line breaking, carets and
// selection ends move by. Between two characters below U+0300 (ASCII, Latin-1 and the Latin
// extensions) every character boundary is a cluster boundary, since every character that
// extends or joins a cluster lies above; there the plain character boundaries of KDUtf8.h
// serve without asking the segmentation service, so Latin text costs a byte test per question.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "document/KDUtf8.h"
#include "platform/KDTextBreaks.h"

namespace kd::clusters {

// Whether the characters on both sides of character boundary pos lie below U+0300 (UTF-8 lead
// bytes below 0xCC), or pos is an end of s.
inline bool PlainAt(std::string_view s, int32_t pos) {
  const int32_t n = static_cast<int32_t>(s.size());
  if (pos <= 0 || pos >= n) return true;
  if (static_cast<unsigned char>(s[static_cast<size_t>(pos)]) >= 0xCC) return false;
  return static_cast<unsigned char>(s[static_cast<size_t>(utf8::CharStart(s, pos - 1))]) < 0xCC;
}

// Start of the cluster that contains byte pos (pos itself at a boundary).
inline int32_t Start(std::string_view s, int32_t pos) {
  const int32_t c = utf8::CharStart(s, pos);
  return PlainAt(s, c) ? c : utf8::CharStart(s, text::ClusterStart(s, c));
}
// pos moved to the end of the cluster it cuts.
inline int32_t End(std::string_view s, int32_t pos) {
  const int32_t c = utf8::CharEnd(s, pos);
  return PlainAt(s, c) ? c : utf8::CharEnd(s, text::ClusterEnd(s, c));
}
inline bool IsBoundary(std::string_view s, int32_t pos) {
  return utf8::IsBoundary(s, pos) && (PlainAt(s, pos) || text::IsClusterBoundary(s, pos));
}
// Byte length of the cluster that starts at pos (at least one character; 0 at the end).
inline int32_t Length(std::string_view s, int32_t pos) {
  const int32_t one = utf8::CharLength(s, pos);
  return std::max(one, End(s, pos + one) - pos);
}
// Start of the cluster that ends at boundary pos (0 for pos 0).
inline int32_t Previous(std::string_view s, int32_t pos) {
  return pos <= 0 ? 0 : Start(s, utf8::CharStart(s, pos - 1));
}

}  // namespace kd::clusters
