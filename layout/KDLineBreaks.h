// Where text may break across lines beyond its spaces. Spaces stay the formatter's own break
// (the space is dropped at the break); on top of them the Unicode line breaking rules offer
// breaks between ideographs, inside words of scripts written without spaces (Thai), after a
// soft hyphen, around dashes. They are taken only next to a character outside Latin words,
// spaces and the default delimiters, so text made of those breaks exactly where its spaces
// alone would break it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace kd {

// The breaks of run (8-bit UTF-8 text) other than at its spaces: offsets p, 0 < p < size, in
// increasing order, before which a line may end. Empty for runs of Latin words and spaces.
void BreaksBeyondSpaces(std::string_view run, std::vector<int32_t>& out);

// Whether s holds only zero-width breaking characters (U+200B, U+2060, U+FEFF): a line of them
// alone shows nothing, so a line start does not break after them.
bool OnlyZeroWidthBreaks(std::string_view s);

// Whether the bytes of the part just before end (end > 0) are a soft hyphen (U+00AD). Inline:
// formatting asks at every line end.
inline bool EndsWithSoftHyphen(std::string_view text, int32_t end, bool wideText) {
  if (end < 2 || end > static_cast<int32_t>(text.size())) return false;
  const auto a = static_cast<unsigned char>(text[static_cast<size_t>(end - 2)]);
  const auto b = static_cast<unsigned char>(text[static_cast<size_t>(end - 1)]);
  return wideText ? (a == 0xAD && b == 0x00) : (a == 0xC2 && b == 0xAD);
}

}  // namespace kd
