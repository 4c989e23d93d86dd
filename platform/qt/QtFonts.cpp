// Realising TFont descriptions as Qt fonts: face selection through fontconfig, pixel sizes,
// stretch, integer advances, text metrics and outline metrics from the font's own tables.
#include "platform/qt/QtFonts.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace kd::qt {

// ---------------------------------------------------------------------------
// UTF-8

std::vector<TCharSpan> DecodeUtf8(const std::string& s, int32_t n) {
  std::vector<TCharSpan> out;
  DecodeUtf8(s, n, out);
  return out;
}

void DecodeUtf8(const std::string& s, int32_t n, std::vector<TCharSpan>& out) {
  out.clear();
  n = std::clamp<int32_t>(n, 0, static_cast<int32_t>(s.size()));
  DecodeUtf8Range(s.data(), 0, n, out);
}

void DecodeUtf8Range(const char* s, int32_t from, int32_t n, std::vector<TCharSpan>& out) {
  out.clear();
  out.reserve(static_cast<size_t>(std::max(0, n - from)));
  const auto* p = reinterpret_cast<const uint8_t*>(s);
  for (int32_t i = from; i < n;) {
    char32_t c;
    const int32_t len = DecodeChar(p, i, n, c);
    if (len == 0) break;  // cut off by the end of the n bytes
    out.push_back({c, i, len});
    i += len;
  }
}

void AppendUtf16(QString& out, char32_t c) {
  if (c >= 0x10000) {
    out.append(QChar(QChar::highSurrogate(c)));
    out.append(QChar(QChar::lowSurrogate(c)));
  } else {
    out.append(QChar(static_cast<char16_t>(c)));
  }
}

int32_t TableU16(const QByteArray& t, int offset) {
  if (offset < 0 || offset + 2 > t.size()) return 0;
  return (static_cast<uint8_t>(t[offset]) << 8) | static_cast<uint8_t>(t[offset + 1]);
}

int32_t TableI16(const QByteArray& t, int offset) {
  return static_cast<int16_t>(static_cast<uint16_t>(TableU16(t, offset)));
}

// ---------------------------------------------------------------------------
// Realisation

namespace {

// What a TFont or a logical font record asks for.
struct TFontRequest {
  std::string Family;
  int32_t Height = 0;
  int32_t Width = 0;  // average character width of a logical font record, 0 for natural
  int32_t Weight = 400;
  bool Italic = false, Underline = false, StrikeOut = false, Fixed = false;
  uint8_t Charset = DEFAULT_CHARSET;
  bool operator==(const TFontRequest&) const = default;
};

// Font switches are frequent while formatting (one per style change), so the cache key is the
// request itself with a cheap hash rather than a formatted string.
struct TFontRequestHash {
  size_t operator()(const TFontRequest& r) const noexcept {
    size_t h = std::hash<std::string>()(r.Family);
    auto mix = [&h](uint64_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
    mix(static_cast<uint32_t>(r.Height));
    mix(static_cast<uint32_t>(r.Width));
    mix(static_cast<uint32_t>(r.Weight));
    mix((r.Italic ? 1u : 0u) | (r.Underline ? 2u : 0u) | (r.StrikeOut ? 4u : 0u) |
        (r.Fixed ? 8u : 0u) | (static_cast<uint32_t>(r.Charset) << 8));
    return h;
  }
};

TFontRequest RequestOf(const TFont& f) {
  TFontRequest r;
  if (f.HasLogFont()) {
    const TLogFont& lf = f.LogFont();
    r.Family.assign(lf.lfFaceName, strnlen(lf.lfFaceName, sizeof(lf.lfFaceName)));
    r.Height = lf.lfHeight;
    r.Width = lf.lfWidth;
    r.Weight = lf.lfWeight > 0 ? std::min(lf.lfWeight, 1000) : 400;
    r.Italic = lf.lfItalic != 0;
    r.Underline = lf.lfUnderline != 0;
    r.StrikeOut = lf.lfStrikeOut != 0;
    r.Fixed = (lf.lfPitchAndFamily & 3) == 1;
    r.Charset = lf.lfCharSet;
  } else {
    r.Family = f.Name();
    r.Height = f.Height();
    r.Weight = f.Style().Contains(fsBold) ? 700 : 400;
    r.Italic = f.Style().Contains(fsItalic);
    r.Underline = f.Style().Contains(fsUnderline);
    r.StrikeOut = f.Style().Contains(fsStrikeOut);
    r.Fixed = f.Pitch() == fpFixed;
    r.Charset = f.Charset();
  }
  if (r.Family.empty()) r.Family = r.Fixed ? "Courier New" : "Arial";
  return r;
}

QFont BaseFont(const TFontRequest& r) {
  QFont qf;
  qf.setFamilies({QString::fromUtf8(r.Family.data(), static_cast<qsizetype>(r.Family.size()))});
  if (r.Fixed) {
    qf.setStyleHint(QFont::TypeWriter);
    qf.setFixedPitch(true);
  }
  qf.setWeight(static_cast<QFont::Weight>(std::clamp(r.Weight, 1, 1000)));
  qf.setItalic(r.Italic);
  qf.setKerning(false);
  qf.setHintingPreference(QFont::PreferFullHinting);
  return qf;
}

// Pixel size of the em square: a negative height is the character height (em), a positive one
// the cell height (ascent + descent), 0 the default size.
int32_t EmFor(const QFont& base, int32_t height) {
  if (height < 0) return height == INT32_MIN ? 1 : std::min(-height, 4096);
  if (height == 0) return 13;
  QFont probe = base;
  probe.setPixelSize(200);
  QFontMetricsF fm(probe);
  const double cell = fm.ascent() + fm.descent();
  if (cell <= 0) return std::min(height, 4096);
  return std::clamp(static_cast<int32_t>(std::lround(height * 200.0 / cell)), 1, 4096);
}

// How far a font may be stretched (percent of its natural width). Qt rasterises glyphs of up
// to 64 pixels one by one with FreeType into its glyph cache (larger ones it fills as
// outlines); FreeType's rasteriser overflows for glyphs about 1150 pixels wide and more (less
// for busy CJK glyphs; "render glyph failed err=62", after which Qt reads a null glyph). Such
// fonts keep their stretched em within 1024 pixels, which every installed face draws, italic
// or not. Larger fonts take Qt's widest stretch.
int32_t MaxStretch(int32_t em) {
  constexpr int32_t kLargestCachedGlyph = 64, kWidestCachedEm = 1024, kQtMaxStretch = 4000;
  if (em > kLargestCachedGlyph) return kQtMaxStretch;
  return std::min(kQtMaxStretch, kWidestCachedEm * 100 / std::max(1, em));
}

}  // namespace

TQtFont::TQtFont(const TFont& f) {
  const TFontRequest r = RequestOf(f);
  font_ = BaseFont(r);
  em_ = EmFor(font_, r.Height);
  font_.setPixelSize(em_);
  raw_ = QRawFont::fromFont(font_);
  ReadTables();

  if (r.Width > 0) {
    // A logical font record's width narrows or widens the face: stretch to the average width.
    const int32_t natural = unitsPerEm_ > 0 && TableI16(os2_, 2) > 0
                                ? Scale(TableI16(os2_, 2))
                                : QFontMetrics(font_).averageCharWidth();
    if (natural > 0) {
      stretch_ = static_cast<int32_t>(
          std::clamp(std::lround(100.0 * r.Width / natural), 1L, long{MaxStretch(em_)}));
      font_.setStretch(stretch_);
      raw_ = QRawFont::fromFont(font_);
    }
  }

  QFontMetrics fm(font_);
  TTextMetric& tm = metrics_;
  tm.tmAscent = fm.ascent();
  tm.tmDescent = fm.descent();
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  tm.tmInternalLeading = tm.tmHeight - em_;
  tm.tmExternalLeading = std::max(0, fm.leading());
  tm.tmAveCharWidth = unitsPerEm_ > 0 && TableI16(os2_, 2) > 0
                          ? Scale(TableI16(os2_, 2)) * stretch_ / 100
                          : fm.averageCharWidth();
  tm.tmMaxCharWidth = fm.maxWidth();
  tm.tmWeight = r.Weight;
  tm.tmItalic = r.Italic;
  tm.tmUnderlined = r.Underline;
  tm.tmStruckOut = r.StrikeOut;
  // Bit 0 set means variable pitch (the platform's inverted sense); 6: outline (TrueType) face.
  tm.tmPitchAndFamily =
      static_cast<uint8_t>((QFontInfo(font_).fixedPitch() ? 0 : 1) | (unitsPerEm_ > 0 ? 6 : 0));
  tm.tmCharSet = r.Charset;

  Underline = r.Underline;
  StrikeOut = r.StrikeOut;
  UnderlineSize = std::max(1, fm.lineWidth());
  UnderlineTop = std::max(1, fm.underlinePos());
  StrikeSize = UnderlineSize;
  StrikeTop = -fm.strikeOutPos();
  if (!post_.isEmpty() && unitsPerEm_ > 0) {
    UnderlineSize = std::max(1, Scale(TableI16(post_, 10)));
    UnderlineTop = std::max(1, -Scale(TableI16(post_, 8)));  // top of the band
  }
  if (!os2_.isEmpty() && unitsPerEm_ > 0) {
    StrikeSize = std::max(1, Scale(TableI16(os2_, 26)));
    StrikeTop = -Scale(TableI16(os2_, 28));
  }
}

void TQtFont::SetDecorations(bool AUnderline, bool AStrikeOut) {
  Underline = AUnderline;
  StrikeOut = AStrikeOut;
  metrics_.tmUnderlined = AUnderline;
  metrics_.tmStruckOut = AStrikeOut;
}

void TQtFont::ReadTables() {
  if (!raw_.isValid()) return;
  head_ = raw_.fontTable("head");
  if (head_.size() < 20) {
    head_.clear();
    return;
  }
  unitsPerEm_ = TableU16(head_, 18);
  os2_ = raw_.fontTable("OS/2");
  post_ = raw_.fontTable("post");
  if (os2_.size() < 78) os2_.clear();  // version 0 with the Windows fields is 78 bytes
  if (post_.size() < 12) post_.clear();
}

int32_t TQtFont::Scale(int32_t fontUnits) const {
  return unitsPerEm_ > 0 ? MulDiv(fontUnits, em_, unitsPerEm_) : 0;
}

TQtFont::TCharInfo TQtFont::Measure(char32_t c) const {
  TCharInfo info;
  info.Advance = 0;
  if (c < 0x20 || c == 0x7F) return info;
  QString s;
  AppendUtf16(s, c);
  if (raw_.isValid()) {
    const QList<quint32> g = raw_.glyphIndexesForString(s);
    if (g.size() == 1 && g[0] != 0) {
      const QList<QPointF> adv = raw_.advancesForGlyphIndexes(g);
      if (adv.size() == 1) {
        info.Glyph = g[0];
        info.Advance = static_cast<int32_t>(std::lround(adv[0].x()));
        return info;
      }
    }
  }
  info.Advance = static_cast<int32_t>(std::lround(QFontMetricsF(font_).horizontalAdvance(s)));
  return info;
}

const TQtFont::TCharInfo& TQtFont::InfoOf(char32_t c) {
  if (c < small_.size()) {
    TCharInfo& info = small_[c];
    if (info.Advance < 0) info = Measure(c);
    return info;
  }
  if (c < 0x10000) {
    std::unique_ptr<TPage>& page = pages_[c >> 8];
    if (!page) page = std::make_unique<TPage>();
    TCharInfo& info = (*page)[c & 0xFF];
    if (info.Advance < 0) info = Measure(c);
    return info;
  }
  auto it = large_.find(c);
  if (it == large_.end()) it = large_.emplace(c, Measure(c)).first;
  return it->second;
}

bool TQtFont::OutlineMetrics(TOutlineTextMetric& otm) const {
  if (unitsPerEm_ <= 0 || os2_.isEmpty() || post_.isEmpty()) return false;
  otm = TOutlineTextMetric{};
  otm.otmTextMetrics = metrics_;
  otm.otmEMSquare = static_cast<uint32_t>(unitsPerEm_);
  otm.otmAscent = Scale(TableI16(os2_, 68));
  otm.otmDescent = Scale(TableI16(os2_, 70));
  otm.otmLineGap = Scale(TableI16(os2_, 72));
  otm.otmptSubscriptSize = {Scale(TableI16(os2_, 10)) * stretch_ / 100, Scale(TableI16(os2_, 12))};
  otm.otmptSubscriptOffset = {Scale(TableI16(os2_, 14)), Scale(TableI16(os2_, 16))};
  otm.otmptSuperscriptSize = {Scale(TableI16(os2_, 18)) * stretch_ / 100,
                              Scale(TableI16(os2_, 20))};
  otm.otmptSuperscriptOffset = {Scale(TableI16(os2_, 22)), Scale(TableI16(os2_, 24))};
  otm.otmsStrikeoutSize = Scale(TableI16(os2_, 26));
  otm.otmsStrikeoutPosition = Scale(TableI16(os2_, 28));
  otm.otmsUnderscorePosition = Scale(TableI16(post_, 8));
  otm.otmsUnderscoreSize = Scale(TableI16(post_, 10));
  return true;
}

TQtFont& RealiseFont(const TFont& f) {
  // Held for the whole process: canvases keep pointers to realised fonts. One cache per thread:
  // a realised font fills its character table as characters are measured, and formatting
  // measures on several threads at once.
  using TCache = std::unordered_map<TFontRequest, std::unique_ptr<TQtFont>, TFontRequestHash>;
  thread_local TCache* cache = [] {
    static std::mutex lock;
    static auto* all = new std::vector<std::unique_ptr<TCache>>();
    const std::lock_guard<std::mutex> hold(lock);
    all->push_back(std::make_unique<TCache>());
    return all->back().get();
  }();
  TFontRequest key = RequestOf(f);
  auto it = cache->find(key);
  if (it != cache->end()) return *it->second;
  // Underline and strike-out change neither the face nor its metrics and advances: a font that
  // differs from a realised one only in them starts as a copy of it (with the characters that
  // one measured), instead of opening and measuring the same face again.
  std::unique_ptr<TQtFont> font;
  for (int k = 0; k < 4 && font == nullptr; ++k) {
    TFontRequest sibling = key;
    sibling.Underline = (k & 1) != 0;
    sibling.StrikeOut = (k & 2) != 0;
    if (sibling == key) continue;
    const auto s = cache->find(sibling);
    if (s != cache->end()) {
      font = std::make_unique<TQtFont>(*s->second);
      font->SetDecorations(key.Underline, key.StrikeOut);
    }
  }
  if (font == nullptr) font = std::make_unique<TQtFont>(f);
  return *cache->emplace(std::move(key), std::move(font)).first->second;
}

}  // namespace kd::qt
