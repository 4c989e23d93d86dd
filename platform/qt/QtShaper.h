// Private to platform/qt: shaping of text runs that per-character advances cannot lay out
// (joining scripts, Indic scripts, combining marks, variation selectors, emoji sequences, and
// characters the font lacks, which come from a fallback face that fontconfig chooses).
//
// A run is split into items of one face, one script and one bidirectional level; each item is
// shaped by HarfBuzz with the face's own advances (the hinted integer advances that the
// per-character path uses too), and the items are laid out in visual order. Measuring and
// drawing both read the same shaped run, so painted glyphs end where the extent says.
#pragma once

#include <QRawFont>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/qt/QtFonts.h"

namespace kd::qt {

struct TShapingFace;

// One glyph of a shaped run, in visual order. Positions are in 1/64 pixel.
struct TShapedGlyph {
  const TShapingFace* Face = nullptr;
  uint32_t Glyph = 0;
  int32_t Cluster = 0;  // first byte of the characters it shows
  int32_t X = 0;        // pen position from the run's left edge, before the offsets
  int32_t Dx = 0, Dy = 0;
};

// A shaped run: its glyphs and, for every byte offset, the width of the run up to there.
struct TShapedRun {
  std::string Text;
  int32_t CharExtra = 0;
  bool Rtl = false;
  const TQtFont* Font = nullptr;
  std::vector<TShapedGlyph> Glyphs;
  // Prefix[b]: width in 1/64 pixel of the bytes before b when a shaping of those bytes alone
  // gives the same glyphs (b starts a shaping cluster that is safe to break at); -1 otherwise.
  std::vector<int64_t> Prefix;
  // Sum[b]: width in 1/64 pixel of the bytes before b where b starts a shaping cluster or ends
  // the run, whether or not it is safe to break there; -1 inside a cluster.
  std::vector<int64_t> Sum;
  int64_t Width64 = 0;

  // Whole-pixel width of the run (rounded), and of the first n bytes when known (-1 if not).
  int32_t Width() const { return static_cast<int32_t>((Width64 + 32) >> 6); }
  int32_t PrefixWidth(int32_t n) const;
};

// Whether the first n bytes of s need the shaper with this font.
bool NeedsShaping(TQtFont& font, const std::vector<TCharSpan>& chars);

// Shapes s with the font; rtl: the run's reading order is right to left. charExtra pixels are
// added after every grapheme cluster.
void ShapeRun(TQtFont& font, std::string_view s, bool rtl, int32_t charExtra, TShapedRun& out);
// The same with the characters of s already decoded (DecodeUtf8 of all of s).
void ShapeRun(TQtFont& font, std::string_view s, const std::vector<TCharSpan>& chars, bool rtl,
              int32_t charExtra, TShapedRun& out);

// The raw font a glyph of the face is drawn with.
const QRawFont& RawFontOf(const TShapingFace& face);

}  // namespace kd::qt
