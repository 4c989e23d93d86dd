// Private to platform/qt: realised fonts with cached integer advances, and UTF-8 decoding of
// 8-bit text runs. Measuring and drawing both take their advances from here, which is what
// makes the extent of a run the place where its painted glyphs end.
#pragma once

#include <QFont>
#include <QRawFont>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/KDGraphics.h"

namespace kd::qt {

// One character of an 8-bit text run: its code point and its bytes.
struct TCharSpan {
  char32_t Code = 0;
  int32_t Offset = 0;  // first byte
  int32_t Length = 1;  // byte count
};

// Decodes the first n bytes of s as UTF-8. A character cut off by the end of the n bytes is
// left out (a partial character measures as nothing); a malformed byte is a character of its
// own (U+FFFD), so every byte belongs to at most one character.
std::vector<TCharSpan> DecodeUtf8(const std::string& s, int32_t n);
// The same into out (its capacity is reused by callers that decode run after run).
void DecodeUtf8(const std::string& s, int32_t n, std::vector<TCharSpan>& out);
// Decodes bytes from .. n - 1 of s the same way (Offsets count from s); from must be where a
// decoding from the start reaches, which gives the same characters from there on.
void DecodeUtf8Range(const char* s, int32_t from, int32_t n, std::vector<TCharSpan>& out);
// Decodes the character at byte i of p[0 .. n) as DecodeUtf8 does: answers its byte count and
// sets c, or answers 0 for a character cut off by n. A malformed byte is U+FFFD of 1 byte.
inline int32_t DecodeChar(const uint8_t* p, int32_t i, int32_t n, char32_t& c) {
  const uint8_t lead = p[i];
  if (lead < 0x80) {
    c = lead;
    return 1;
  }
  const int32_t len = lead < 0xC2 ? 0 : lead <= 0xDF ? 2 : lead <= 0xEF ? 3 : lead <= 0xF4 ? 4 : 0;
  c = 0xFFFD;
  if (len == 0) return 1;
  // The second byte's range excludes overlong forms, surrogates and code points past U+10FFFF.
  if (i + 1 < n) {
    const uint8_t b = p[i + 1];
    const bool ok = (b & 0xC0) == 0x80 && !(lead == 0xE0 && b < 0xA0) &&
                    !(lead == 0xED && b > 0x9F) && !(lead == 0xF0 && b < 0x90) &&
                    !(lead == 0xF4 && b > 0x8F);
    if (!ok) return 1;
  }
  for (int32_t k = 2; k < len && i + k < n; ++k)
    if ((p[i + k] & 0xC0) != 0x80) return 1;
  if (i + len > n) return 0;
  char32_t v = lead & (0x7F >> len);
  for (int32_t k = 1; k < len; ++k) v = (v << 6) | (p[i + k] & 0x3F);
  c = v;
  return len;
}
// Appends the UTF-16 form of c.
void AppendUtf16(QString& out, char32_t c);

// A font realised from a TFont description. Created once per description and kept for the
// life of the process (fonts in use are few), so pointers to it stay valid.
class TQtFont {
 public:
  explicit TQtFont(const TFont& f);

  // The font used to draw characters the primary face lacks (Qt falls back through fontconfig)
  // and for shaping; kerning is off and hinting full.
  const QFont& Font() const { return font_; }
  const QRawFont& Raw() const { return raw_; }
  // Integer advance of a character in pixels (control characters advance 0).
  int32_t Advance(char32_t c) { return Info(c).Advance; }
  // Glyph of c in the primary face, 0 when the face has none (then the character is drawn as
  // text so that Qt's fallback fonts apply).
  uint32_t Glyph(char32_t c) { return Info(c).Glyph; }

  const TTextMetric& Metrics() const { return metrics_; }
  int32_t Ascent() const { return metrics_.tmAscent; }
  int32_t CellHeight() const { return metrics_.tmHeight; }
  int32_t EmPixels() const { return em_; }
  // False for fonts without outline tables (not scalable).
  bool OutlineMetrics(TOutlineTextMetric& otm) const;

  // Decoration lines drawn across whole runs, in pixels below the baseline (top of the band).
  bool Underline = false, StrikeOut = false;
  // Makes the font the same face with these decorations (what a TFont asking for them gets).
  void SetDecorations(bool AUnderline, bool AStrikeOut);
  int32_t UnderlineTop = 0, UnderlineSize = 1, StrikeTop = 0, StrikeSize = 1;

 private:
  struct TCharInfo {
    int32_t Advance = -1;  // -1: not measured yet
    uint32_t Glyph = 0;
  };
  // Inline for measured characters below 256 (nearly every character of most text) and, in
  // pages of 256 made as they are first needed, for the rest of the Basic Multilingual Plane
  // (runs of Cyrillic, Greek or CJK are measured character by character as well).
  using TPage = std::array<TCharInfo, 256>;
  const TCharInfo& Info(char32_t c) {
    if (c < small_.size()) {
      if (small_[c].Advance >= 0) return small_[c];
    } else if (c < 0x10000) {
      const TPage* page = pages_[c >> 8].get();
      if (page && (*page)[c & 0xFF].Advance >= 0) return (*page)[c & 0xFF];
    }
    return InfoOf(c);
  }
  const TCharInfo& InfoOf(char32_t c);
  TCharInfo Measure(char32_t c) const;
  void ReadTables();
  int32_t Scale(int32_t fontUnits) const;

  QFont font_;
  QRawFont raw_;
  int32_t em_ = 13;
  int32_t stretch_ = 100;
  TTextMetric metrics_;
  // Font tables of scalable faces (empty otherwise).
  QByteArray os2_, post_, head_;
  int32_t unitsPerEm_ = 0;
  std::array<TCharInfo, 256> small_;  // code points below 256
  // Pages made as needed; a copy of the font copies them.
  struct TPages {
    std::array<std::unique_ptr<TPage>, 256> Pages;
    TPages() = default;
    TPages(const TPages& Other) {
      for (size_t k = 0; k < Pages.size(); ++k)
        if (Other.Pages[k]) Pages[k] = std::make_unique<TPage>(*Other.Pages[k]);
    }
    TPages& operator=(const TPages&) = delete;
    std::unique_ptr<TPage>& operator[](size_t k) { return Pages[k]; }
    const std::unique_ptr<TPage>& operator[](size_t k) const { return Pages[k]; }
  };
  TPages pages_;                                   // code points 256 to 0xFFFF
  std::unordered_map<char32_t, TCharInfo> large_;  // beyond
};

// The realised font of a description (same description, same object).
TQtFont& RealiseFont(const TFont& f);

// Big-endian reads from font tables; 0 when the table is too short.
int32_t TableI16(const QByteArray& t, int offset);
int32_t TableU16(const QByteArray& t, int offset);

}  // namespace kd::qt
