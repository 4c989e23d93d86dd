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
  std::array<TCharInfo, 256> small_;               // code points below 256
  std::array<std::unique_ptr<TPage>, 256> pages_;  // code points 256 to 0xFFFF
  std::unordered_map<char32_t, TCharInfo> large_;  // beyond
};

// The realised font of a description (same description, same object).
TQtFont& RealiseFont(const TFont& f);

// Big-endian reads from font tables; 0 when the table is too short.
int32_t TableI16(const QByteArray& t, int offset);
int32_t TableU16(const QByteArray& t, int offset);

}  // namespace kd::qt
