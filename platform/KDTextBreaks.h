// Unicode text segmentation of UTF-8 text, by byte offsets: grapheme cluster boundaries and
// line break opportunities (the Unicode line breaking rules, dictionary-based for scripts
// written without spaces such as Thai).
//
// Positions inside a cluster (between a base and its marks, inside an emoji sequence, between
// the jamo of a syllable) are never offered: carets, selection ends and cuts move off them.
// A byte that is not part of well-formed UTF-8 is a cluster of its own.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace kd::text {

// Whether byte offset pos of s is a grapheme cluster boundary (0 and s.size() always are).
bool IsClusterBoundary(std::string_view s, int32_t pos);
// The cluster boundary at or before pos, and at or after pos.
int32_t ClusterStart(std::string_view s, int32_t pos);
int32_t ClusterEnd(std::string_view s, int32_t pos);
// Every cluster boundary of s after 0, in increasing order (the last is s.size()).
void ClusterBoundaries(std::string_view s, std::vector<int32_t>& out);

// Every offset p, 0 < p < s.size(), before which a line may break, in increasing order.
void LineBreakOpportunities(std::string_view s, std::vector<int32_t>& out);
// Whether the rules let a line break in s only after a space: every character is an
// alphabetic or Hebrew letter, a combining mark, an infix separator (full stop, comma, colon)
// or a space, and between those the rules break nowhere else. Decides from each character's
// line-breaking class without running the break iterator; false for malformed UTF-8.
bool BreaksOnlyAfterSpaces(std::string_view s);

}  // namespace kd::text
