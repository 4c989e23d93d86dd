// Text measurement for formatting, hit testing and painting: how many characters fit a width,
// widths of runs, the display form of a text, the character-set tables, and the complex-script
// operations on the canvas's character placement.
//
// Text is 8-bit; in the default code page it is UTF-8. Counts and offsets are bytes, and no
// result of these operations falls inside a multi-byte character.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/KDUtf8.h"
#include "layout/KDClusters.h"
#include "platform/KDGraphics.h"

namespace kd {

class TKDStyle;
class TCustomKDFontInfo;

// The parts of the formatting state that the fitting search reads (the formatter fills it).
struct TKDFitState {
  int32_t MaxLineChars = 0;  // MaxLength of the viewer (characters); 0 = no limit
  int32_t LineChars = 0;     // characters (and boxes) already on the current line
  bool NoWrap = false;       // the paragraph has kdpaoNoWrap
  bool WordWrapOn = true;    // WordWrap of the viewer
  bool Wraps() const { return !NoWrap && WordWrapOn; }
};

// How many leading bytes of text fit avail pixels on canvas (whose font is selected): the
// longest prefix found whose extent does not exceed avail, 0 when not even one character fits.
// Without wrapping the answer is the whole text (or the line limit) whatever the width. Uses an
// interpolating search, a handful of extent measurements instead of one per character. The
// answer is always a grapheme cluster boundary of text.
int32_t FitChars(TCanvas& canvas, std::string_view text, int32_t avail, const TKDFitState& state);

// The search of FitChars with the extents given by extentOf(e), the width of the first e bytes
// of text (e a cluster boundary, at most the line limit; the first call asks for the
// largest). Formatting runs it on extents it measured beforehand, so that its answers are
// FitChars's own. PlainBytes: text is known to be ASCII, so every byte offset is a cluster
// boundary and none need be looked for (the answers are the same).
template <bool PlainBytes = false, class TExtentOf>
int32_t FitCharsWith(std::string_view text, int32_t avail, const TKDFitState& state,
                     TExtentOf&& extentOf);

// Width of the text extent of the whole text.
int32_t TextWidthOf(const std::string& text, TCanvas& canvas);

// The text as displayed in the style: upper-cased when the style's StyleEx has kdfsAllCaps.
// Upper-casing keeps every byte offset: a character whose capital takes another number of bytes
// in UTF-8 stays as it is.
std::string DisplayText(const std::string& text, const TCustomKDFontInfo& textStyle);
// The upper-casing DisplayText applies (exposed for callers that hold no style).
std::string UpperCaseKeepingOffsets(const std::string& text);

// Character set number -> code page (0 for unknown sets) and language (1024 for unknown sets).
int32_t CharsetToCodePage(int32_t charset);
int32_t CharsetToLanguage(int32_t charset);
// Locale identifier of a text style: the language of its Charset with sublanguage "default"
// (or-ed with 0x400) and default sorting; language 0 for a negative style number or no sheet.
uint32_t LocaleOfStyle(const TKDStyle* style, int32_t styleNo);

// Process-wide: the system offers cheap per-style canvases (the fast font cache may be used).
// Set once at start; true on this platform.
extern bool IsNTPlatform;

// ---------------------------------------------------------------------------
// Complex scripts. The three operations ask the canvas's character placement for reordering,
// shaping and diacritics; the placement is accepted when its width is within 1 pixel of
// expectedWidth and its height is at least 1. A canvas that cannot place characters answers
// "not accepted", and the caller takes its ordinary path.
//
// Characters are counted as code points of the UTF-8 text, or as 16-bit units when wideText is
// set (the text then holds UTF-16 little-endian characters: kdifWideText items).

// Number of characters of text in the sense above, and the byte offset of character k.
int32_t ComplexCharCount(const std::string& text, bool wideText);
int32_t ComplexCharByteOffset(const std::string& text, bool wideText, int32_t k);

// Acceptance, and the glyph count of the placement in glyphCount.
bool ComplexGlyphCount(TCanvas& canvas, const std::string& text, int32_t expectedWidth,
                       uint32_t flags, bool wideText, int32_t& glyphCount);

// Caret x offsets from the drawing item's left edge: positions[k] is the caret before character
// k, positions[n] after the last (n + 1 entries). Positions start as -1 and stay so when the
// placement is not accepted (the answer is then false).
bool ComplexCharPositions(TCanvas& canvas, const std::string& text, int32_t expectedWidth,
                          uint32_t flags, bool wideText, std::vector<int32_t>& positions);

// Paints the selected characters first..last (0-based, inclusive) of text drawn at (x, y):
// each run of characters consecutive in logical and visual order is output clipped to its
// rectangle with the background filled. Placement is taken on refCanvas, output goes to
// paintCanvas (as glyphs when the two differ). False when the placement is not accepted; the
// caller then draws the selection in the ordinary way.
bool ComplexDrawSelection(int32_t x, int32_t y, int32_t expectedWidth, uint32_t flags,
                          int32_t first, int32_t last, TCanvas& refCanvas, TCanvas& paintCanvas,
                          const std::string& text, int32_t height, bool wideText);

// ---------------------------------------------------------------------------

template <bool PlainBytes, class TExtentOf>
int32_t FitCharsWith(std::string_view text, int32_t avail, const TKDFitState& state,
                     TExtentOf&& extentOf) {
  int32_t count = static_cast<int32_t>(text.size());
  if (state.MaxLineChars > 0 && state.Wraps()) {  // the bytes of the characters still allowed
    const int32_t allowed = std::max(0, state.MaxLineChars - state.LineChars);
    if constexpr (PlainBytes)
      count = std::min(count, allowed);
    else
      count = clusters::Start(text, utf8::PrefixOfChars(text, allowed));
  }
  const std::string_view s = text.substr(0, static_cast<size_t>(count));
  const int32_t w = extentOf(count);
  if (!state.Wraps()) return count;
  if (w >= 0 && w <= avail) return count;

  // Interpolating search between a prefix known to fit (lo) and one known not to (hi); both
  // stay cluster boundaries. The estimate assumes widths grow evenly between them. A prefix
  // of zero width fits (zero-width characters), a negative extent counts as too wide.
  int32_t lo = 0, loW = 0, hi = count, hiW = w;
  while (lo + 1 < hi) {
    if (hiW == loW) ++hiW;
    // 64-bit product: long runs times wide gaps overflow 32 bits.
    int64_t e64 = lo + static_cast<int64_t>(hi - lo) * (static_cast<int64_t>(avail) - loW) /
                           (static_cast<int64_t>(hiW) - loW);
    if (e64 < lo + 1) e64 = lo + 1;
    if (e64 > hi - 1) e64 = hi - 1;
    int32_t e = static_cast<int32_t>(e64);
    if constexpr (!PlainBytes) {
      e = clusters::Start(s, e);
      if (e <= lo) e = clusters::End(s, static_cast<int32_t>(e64));
    }
    if (e >= hi) break;  // lo and hi are neighbouring clusters
    const int32_t we = extentOf(e);
    if (we == avail) {
      lo = hi = e;
    } else if (we >= 0 && we < avail) {
      lo = e;
      loW = we;
    } else {
      hi = e;
      hiW = we;
    }
  }
  return lo;
}

}  // namespace kd
