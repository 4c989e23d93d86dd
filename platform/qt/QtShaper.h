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

// One glyph of a word's shaping, in the word's visual order. Positions are in 1/64 pixel.
struct TWordGlyph {
  uint32_t Glyph = 0;
  int32_t Cluster = 0;  // from the word's first byte
  int32_t Advance = 0;  // with the character spacing after the last glyph of its cluster
  int32_t Dx = 0, Dy = 0;
};

// A word (or the spaces between words) of a shaped run, in visual order: where it starts, the
// face it is shaped in, and where its shaping is kept (by the shaper, or by the run itself for
// a word too long to keep). A direct part is a word of characters the face's shaping leaves
// alone: a glyph a character from the face's own map and advances, kept nowhere.
struct TShapedPart {
  const TShapingFace* Face = nullptr;
  int32_t Start = 0;
  uint32_t At = 0;     // offset of the shaping in the shaper's store, or first of OwnGlyphs
  uint32_t Count = 0;  // glyphs in OwnGlyphs; bytes of a direct part
  bool Own = false;
  bool Direct = false;
};

// A shaped run: its glyphs and, for every byte offset, the width of the run up to there.
struct TShapedRun {
  std::string Text;
  int32_t CharExtra = 0;
  bool Rtl = false;
  const TQtFont* Font = nullptr;
  // Prefix[b]: width in 1/64 pixel of the bytes before b when a shaping of those bytes alone
  // gives the same glyphs (b starts a shaping cluster that is safe to break at); -1 otherwise.
  std::vector<int64_t> Prefix;
  // Sum[b]: width in 1/64 pixel of the bytes before b where b starts a shaping cluster or ends
  // the run, whether or not it is safe to break there; -1 inside a cluster.
  std::vector<int64_t> Sum;
  int64_t Width64 = 0;
  std::vector<TShapedPart> Parts;
  std::vector<TWordGlyph> OwnGlyphs;
  // The shaper's store the parts refer to, and its generation when the run was shaped.
  const void* Store = nullptr;
  uint64_t Generation = 0;

  // Whole-pixel width of the run (rounded), and of the first n bytes when known (-1 if not).
  int32_t Width() const { return static_cast<int32_t>((Width64 + 32) >> 6); }
  int32_t PrefixWidth(int32_t n) const;
  // The glyphs in visual order. Measuring needs only the widths, so the glyphs are put
  // together from the parts when first asked for (shaped again if the store has moved on).
  const std::vector<TShapedGlyph>& Glyphs() const;
  // The glyphs moved out of the run (for keeping them beyond it).
  std::vector<TShapedGlyph> TakeGlyphs();

 private:
  friend void ShapeRun(TQtFont&, std::string_view, bool, int32_t, TShapedRun&);
  mutable std::vector<TShapedGlyph> glyphs_;
  mutable bool glyphsMade_ = false;
};

// Whether the characters need the shaper with this font.
bool NeedsShaping(TQtFont& font, const std::vector<TCharSpan>& chars);
// The same for the characters of s (DecodeUtf8 of s), decoded only until one needs it.
bool NeedsShaping(TQtFont& font, std::string_view s);
// Bytes of the whole characters of s (a character cut off by its end is left out).
int32_t WholeBytes(std::string_view s);
// The bidirectional level every character of s takes when ShapeRun lays it out in the given
// reading order, or -1 when the levels differ (or need the general algorithm to tell). A run of
// one level shapes piece by piece as it shapes whole: any piece of it takes the same level
// (shaped right to left when the level is 1).
int32_t UniformLevel(std::string_view s, bool rtl);

// The bidirectional level of every unit of the UTF-16 text in the given reading order, by ICU's
// algorithm as ShapeRun resolves them (trailing whitespace at the paragraph's level); false,
// with levels left empty, when ICU fails.
bool BidiLevels(std::u16string_view text, bool rtl, std::vector<uint8_t>& levels);
// The same per character of chars (decoded text): levels[i] is the level of chars[i].
bool CharLevels(const std::vector<TCharSpan>& chars, bool rtl, std::vector<uint8_t>& levels);
// Visual slot -> index of the level runs or characters whose levels are given: sequences are
// reversed from the highest level down to the lowest odd one (the reordering of lines).
void VisualOrder(const std::vector<uint8_t>& levels, std::vector<int32_t>& order);

// Shapes s with the font; rtl: the run's reading order is right to left. charExtra pixels are
// added after every grapheme cluster.
void ShapeRun(TQtFont& font, std::string_view s, bool rtl, int32_t charExtra, TShapedRun& out);

// Whether words that the face's shaping leaves alone (no lookup of the face's plan for their
// script touches their glyphs, no marks, joiners or invisible characters, left to right) take
// their glyphs and advances straight from the face instead of from HarfBuzz: on by default; the
// result is the same, which a test checks with it off.
void SetDirectShaping(bool on);

// The raw font a glyph of the face is drawn with.
const QRawFont& RawFontOf(const TShapingFace& face);

}  // namespace kd::qt
