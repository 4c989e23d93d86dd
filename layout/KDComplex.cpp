// Complex-script operations on the canvas's character placement: glyph count, caret positions
// and the painting of a selection inside reordered text.
//
// The canvas places code points of UTF-8 text. A character of these operations is a code point
// of UTF-8 text, or a 16-bit unit of wide text (converted to UTF-8 for the canvas); each placed
// code point covers a range of characters (two units for a surrogate pair).
#include <cstdlib>

#include "document/KDUtf8.h"
#include "layout/KDMeasure.h"

namespace kd {

namespace {

// The text as the canvas sees it, with the characters each placed code point covers.
struct TPreparedText {
  std::string Utf8;
  int32_t N = 0;                    // characters
  std::vector<int32_t> Start, End;  // per code point: characters [Start, End)
  std::vector<uint32_t> Code;       // per code point (wide text only; 0 otherwise)
  std::vector<int32_t> ByteStart;   // per code point: first byte in Utf8
};

TPreparedText Prepare(const std::string& text, bool wide) {
  TPreparedText p;
  if (!wide) {
    const int32_t n = static_cast<int32_t>(text.size());
    p.Utf8 = text;
    for (int32_t pos = 0; pos < n; pos += utf8::CharLength(text, pos)) {
      p.Start.push_back(p.N);
      p.End.push_back(++p.N);
      p.Code.push_back(0);
      p.ByteStart.push_back(pos);
    }
    return p;
  }
  p.N = static_cast<int32_t>(text.size() / 2);
  const auto unit = [&](int32_t i) {
    return static_cast<uint32_t>(static_cast<unsigned char>(text[2 * i])) |
           (static_cast<uint32_t>(static_cast<unsigned char>(text[2 * i + 1])) << 8);
  };
  for (int32_t i = 0; i < p.N;) {
    uint32_t c = unit(i);
    int32_t len = 1;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < p.N) {
      const uint32_t lo = unit(i + 1);
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
        len = 2;
      }
    }
    if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;  // a lone surrogate
    p.Start.push_back(i);
    p.End.push_back(i + len);
    p.Code.push_back(c);
    p.ByteStart.push_back(static_cast<int32_t>(p.Utf8.size()));
    utf8::Append(c, p.Utf8);
    i += len;
  }
  return p;
}

// Asks for reordering, shaping and diacritics. Wide text is first placed with ligatures, and
// that placement's size is the one compared; a second request without ligatures fills the
// arrays. Accepted when the width is within 1 pixel of expectedWidth and the height at least 1.
bool Place(TCanvas& canvas, const TPreparedText& p, int32_t expectedWidth, uint32_t flags,
           bool wide, TCharacterPlacement& out) {
  if (p.N == 0) return false;
  const uint32_t f = (flags | GCP_REORDER | GCP_GLYPHSHAPE | GCP_DIACRITIC) & ~GCP_LIGATE;
  TSize size;
  int32_t glyphs = 0;
  if (wide) {
    TCharacterPlacement ligated;
    if (!canvas.GetCharacterPlacement(p.Utf8, 0, f | GCP_LIGATE, ligated)) return false;
    size = ligated.Extent;
    glyphs = ligated.GlyphCount;
  }
  if (!canvas.GetCharacterPlacement(p.Utf8, 0, f, out)) return false;
  if (!wide) {
    size = out.Extent;
    glyphs = out.GlyphCount;
  }
  out.GlyphCount = glyphs;
  // A placement whose arrays do not match the text is of no use to the callers.
  const size_t points = p.Start.size();
  if (out.Classes.size() != points || out.Dx.size() != out.Order.size() ||
      out.Order.size() > points)
    return false;
  for (int32_t k : out.Order)
    if (k < 0 || static_cast<size_t>(k) >= points) return false;
  return std::abs(size.cx - expectedWidth) <= 1 && size.cy >= 1;
}

}  // namespace

int32_t ComplexCharCount(const std::string& text, bool wideText) {
  return Prepare(text, wideText).N;
}

bool ComplexGlyphCount(TCanvas& canvas, const std::string& text, int32_t expectedWidth,
                       uint32_t flags, bool wideText, int32_t& glyphCount) {
  const TPreparedText p = Prepare(text, wideText);
  TCharacterPlacement cp;
  if (!Place(canvas, p, expectedWidth, flags, wideText, cp)) return false;
  glyphCount = cp.GlyphCount;
  return true;
}

bool ComplexCharPositions(TCanvas& canvas, const std::string& text, int32_t expectedWidth,
                          uint32_t flags, bool wideText, std::vector<int32_t>& positions) {
  const TPreparedText p = Prepare(text, wideText);
  positions.assign(static_cast<size_t>(p.N + 1), -1);
  TCharacterPlacement cp;
  if (!Place(canvas, p, expectedWidth, flags, wideText, cp)) return false;
  int32_t sum = 0;
  for (size_t j = 0; j < cp.Order.size(); ++j) {
    const auto k = static_cast<size_t>(cp.Order[j]);
    int32_t advance = cp.Dx[j];
    // Zero-width space and word joiner of wide text take no room.
    if (wideText && (p.Code[k] == 0x200B || p.Code[k] == 0x2060)) advance = 0;
    const int32_t before = p.Start[k], after = p.End[k];
    if (cp.Classes[k] == 1) {  // right-to-left: the caret after it stands at its left edge
      positions[static_cast<size_t>(after)] = sum;
      if (before == 0) positions[0] = sum + advance;
    } else {
      positions[static_cast<size_t>(after)] = sum + advance + 1;
      if (before == 0) positions[0] = sum;
    }
    sum += advance;
  }
  // Characters no slot showed (or the inside of a surrogate pair) take the position before.
  for (size_t i = 0; i < positions.size(); ++i)
    if (positions[i] == -1) positions[i] = i > 0 ? positions[i - 1] : 0;
  return true;
}

bool ComplexDrawSelection(int32_t x, int32_t y, int32_t expectedWidth, uint32_t flags,
                          int32_t first, int32_t last, TCanvas& refCanvas, TCanvas& paintCanvas,
                          const std::string& text, int32_t height, bool wideText) {
  const TPreparedText p = Prepare(text, wideText);
  TCharacterPlacement cp;
  if (!Place(refCanvas, p, expectedWidth, flags, wideText, cp)) return false;

  const size_t points = p.Start.size(), slots = cp.Order.size();
  // A code point is selected when its first character is; selected ones start as pending.
  std::vector<bool> pending(points);
  for (size_t k = 0; k < points; ++k) pending[k] = p.Start[k] >= first && p.Start[k] <= last;

  // The whole text is output with the placement's advances, per byte in logical order (the
  // canvas reorders as the placement did); each pass clips it to one run.
  std::vector<int32_t> advances(p.Utf8.size(), 0);
  std::vector<int32_t> slotLeft(slots + 1, 0);
  for (size_t j = 0; j < slots; ++j) {
    const auto k = static_cast<size_t>(cp.Order[j]);
    advances[static_cast<size_t>(p.ByteStart[k])] = cp.Dx[j];
    slotLeft[j + 1] = slotLeft[j] + cp.Dx[j];
  }

  for (;;) {
    size_t j = 0;
    while (j < slots && !pending[static_cast<size_t>(cp.Order[j])]) ++j;
    if (j == slots) break;
    // Extend over the slots that follow in visual order while their code points are pending
    // and follow in logical order too, in either direction.
    size_t end = j + 1;
    int32_t step = 0;
    while (end < slots && pending[static_cast<size_t>(cp.Order[end])]) {
      const int32_t d = cp.Order[end] - cp.Order[end - 1];
      if ((d != 1 && d != -1) || (step != 0 && d != step)) break;
      step = d;
      ++end;
    }
    for (size_t s = j; s < end; ++s) pending[static_cast<size_t>(cp.Order[s])] = false;
    const TRect clip{x + slotLeft[j], y, x + slotLeft[end], y + height};
    paintCanvas.TextOutAdvances(x, y, ETO_CLIPPED | ETO_OPAQUE, &clip, p.Utf8, advances);
  }
  return true;
}

int32_t ComplexCharByteOffset(const std::string& text, bool wideText, int32_t k) {
  if (wideText) return 2 * k;
  const int32_t n = static_cast<int32_t>(text.size());
  int32_t pos = 0;
  for (int32_t i = 0; i < k && pos < n; ++i) pos += utf8::CharLength(text, pos);
  return pos;
}

}  // namespace kd
