// Shaping through HarfBuzz over the faces Qt realises, fallback faces through fontconfig, and
// the visual order of a run's items through ICU's bidirectional algorithm.
#include "platform/qt/QtShaper.h"

#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <hb.h>
#include <unicode/ubidi.h>

#include <QChar>
#include <QFont>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <unordered_map>

namespace kd::qt {

// A face the shaper works with: the raw font that draws its glyphs and a HarfBuzz font over
// the same tables, whose horizontal advances are the raw font's own (hinted, rounded to whole
// pixels as the per-character path rounds them).
struct TShapingFace {
  QRawFont Raw;
  hb_font_t* Hb = nullptr;
  std::unordered_map<uint32_t, hb_position_t> Advances;  // glyph -> advance in 1/64 pixel
};

const QRawFont& RawFontOf(const TShapingFace& face) { return face.Raw; }

namespace {

hb_blob_t* TableOf(hb_face_t*, hb_tag_t tag, void* user) {
  const auto* raw = static_cast<const QRawFont*>(user);
  const char name[5] = {static_cast<char>(tag >> 24), static_cast<char>(tag >> 16),
                        static_cast<char>(tag >> 8), static_cast<char>(tag), 0};
  auto* table = new QByteArray(raw->fontTable(name));
  if (table->isEmpty()) {
    delete table;
    return nullptr;
  }
  return hb_blob_create(table->constData(), static_cast<unsigned>(table->size()),
                        HB_MEMORY_MODE_READONLY, table,
                        [](void* p) { delete static_cast<QByteArray*>(p); });
}

hb_position_t AdvanceOf(hb_font_t*, void* fontData, hb_codepoint_t glyph, void*) {
  auto* face = static_cast<TShapingFace*>(fontData);
  auto it = face->Advances.find(glyph);
  if (it == face->Advances.end()) {
    const QList<QPointF> a = face->Raw.advancesForGlyphIndexes(QList<quint32>{glyph});
    const hb_position_t adv =
        a.isEmpty() ? 0 : static_cast<hb_position_t>(std::lround(a[0].x())) * 64;
    it = face->Advances.emplace(glyph, adv).first;
  }
  return it->second;
}

hb_font_funcs_t* AdvanceFuncs() {
  static hb_font_funcs_t* funcs = [] {
    hb_font_funcs_t* f = hb_font_funcs_create();
    hb_font_funcs_set_glyph_h_advance_func(f, AdvanceOf, nullptr, nullptr);
    hb_font_funcs_make_immutable(f);
    return f;
  }();
  return funcs;
}

// Faces live for the whole process, as realised fonts do.
std::unique_ptr<TShapingFace> MakeFace(const QRawFont& raw) {
  auto face = std::make_unique<TShapingFace>();
  face->Raw = raw;
  hb_face_t* hbFace = hb_face_create_for_tables(TableOf, &face->Raw, nullptr);
  hb_font_t* parent = hb_font_create(hbFace);
  hb_face_destroy(hbFace);
  hb_ot_font_set_funcs(parent);
  const int scale = static_cast<int>(std::lround(raw.pixelSize() * 64));
  hb_font_set_scale(parent, scale, scale);
  // Glyph offsets (marks, cursive attachment) from the font's tables, advances from Qt.
  face->Hb = hb_font_create_sub_font(parent);
  hb_font_destroy(parent);
  hb_font_set_funcs(face->Hb, AdvanceFuncs(), face.get(), nullptr);
  return face;
}

TShapingFace& PrimaryFace(const TQtFont& font) {
  static auto* faces = new std::unordered_map<const TQtFont*, std::unique_ptr<TShapingFace>>();
  auto it = faces->find(&font);
  if (it == faces->end()) it = faces->emplace(&font, MakeFace(font.Raw())).first;
  return *it->second;
}

// The family fontconfig offers for character c beside the font's own family, empty for none.
QString FallbackFamily(const QFont& font, char32_t c) {
  QString result;
  FcPattern* pattern = FcPatternCreate();
  const QByteArray family = font.families().value(0).toUtf8();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
  FcCharSet* wanted = FcCharSetCreate();
  FcCharSetAddChar(wanted, c);
  FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
  FcPatternAddInteger(pattern, FC_WEIGHT, font.bold() ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, font.italic() ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult res = FcResultNoMatch;
  FcFontSet* set = FcFontSort(nullptr, pattern, FcFalse, nullptr, &res);
  for (int k = 0; set != nullptr && k < set->nfont && result.isEmpty(); ++k) {
    FcCharSet* has = nullptr;
    FcChar8* name = nullptr;
    if (FcPatternGetCharSet(set->fonts[k], FC_CHARSET, 0, &has) == FcResultMatch &&
        FcCharSetHasChar(has, c) &&
        FcPatternGetString(set->fonts[k], FC_FAMILY, 0, &name) == FcResultMatch)
      result = QString::fromUtf8(reinterpret_cast<const char*>(name));
  }
  if (set) FcFontSetDestroy(set);
  FcCharSetDestroy(wanted);
  FcPatternDestroy(pattern);
  return result;
}

// A face that has character c for text in the font: the font's own, one of the fallback faces
// already found for it, or a new one from fontconfig; the font's own when no face has it.
TShapingFace& FaceForUncached(const TQtFont& font, char32_t c) {
  TShapingFace& primary = PrimaryFace(font);
  if (primary.Raw.supportsCharacter(c)) return primary;
  static auto* fallbacks =
      new std::map<const TQtFont*, std::vector<std::unique_ptr<TShapingFace>>>();
  static auto* missing = new std::map<std::pair<const TQtFont*, char32_t>, bool>();
  std::vector<std::unique_ptr<TShapingFace>>& list = (*fallbacks)[&font];
  for (const auto& f : list)
    if (f->Raw.supportsCharacter(c)) return *f;
  if (missing->count({&font, c})) return primary;
  const QString family = FallbackFamily(font.Font(), c);
  if (!family.isEmpty()) {
    QFont qf = font.Font();
    qf.setFamilies({family});
    QRawFont raw = QRawFont::fromFont(qf);
    if (raw.isValid() && raw.supportsCharacter(c)) {
      list.push_back(MakeFace(raw));
      return *list.back();
    }
  }
  (*missing)[{&font, c}] = true;
  return primary;
}

// FaceForUncached, with the answers kept per font and character (looking a character up in a
// face is not free).
TShapingFace& FaceFor(const TQtFont& font, char32_t c) {
  static auto* known =
      new std::unordered_map<const TQtFont*, std::unordered_map<char32_t, TShapingFace*>>();
  static const TQtFont* lastFont = nullptr;
  static std::unordered_map<char32_t, TShapingFace*>* last = nullptr;
  if (lastFont != &font) {
    last = &(*known)[&font];
    lastFont = &font;
  }
  auto it = last->find(c);
  if (it == last->end()) it = last->emplace(c, &FaceForUncached(font, c)).first;
  return *it->second;
}

// Characters that only shaping lays out right, and that per-character advances would not.
bool ShapingCharacter(char32_t c) {
  if (c < 0x0300) return false;
  if (QChar::isMark(c)) return true;        // combining marks of every script
  return (c >= 0x0600 && c <= 0x08FF) ||    // Arabic, Syriac, Thaana, N'Ko and neighbours
         (c >= 0x0900 && c <= 0x0DFF) ||    // Indic scripts
         (c >= 0x0E00 && c <= 0x0FFF) ||    // Thai, Lao, Tibetan
         (c >= 0x1000 && c <= 0x109F) ||    // Myanmar
         (c >= 0x1100 && c <= 0x11FF) ||    // Hangul jamo
         (c >= 0x1780 && c <= 0x18AF) ||    // Khmer, Mongolian
         (c >= 0x1A00 && c <= 0x1CFF) ||    // Buginese to Sundanese, Vedic
         c == 0x200C || c == 0x200D ||      // joiners
         (c >= 0xA800 && c <= 0xABFF) ||    // Indic and South-East Asian extensions
         (c >= 0xFB50 && c <= 0xFDFF) ||    // Arabic presentation forms A
         (c >= 0xFE00 && c <= 0xFE0F) ||    // variation selectors
         (c >= 0xFE70 && c <= 0xFEFF) ||    // Arabic presentation forms B
         (c >= 0x10A00 && c <= 0x11FFF) ||  // historic scripts of South Asia
         (c >= 0x1F000 && c <= 0x1FAFF) ||  // emoji, regional indicators, modifiers
         (c >= 0xE0000 && c <= 0xE01EF);    // tags, variation selectors supplement
}

bool IsRtlClass(char32_t c) {
  if (c < 0x0590) return false;
  switch (QChar::direction(c)) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirAN:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirRLI:
      return true;
    default:
      return false;
  }
}

struct TItem {
  int32_t Start = 0, End = 0;  // bytes
  TShapingFace* Face = nullptr;
  hb_script_t Script = HB_SCRIPT_COMMON;
  uint8_t Level = 0;
};

bool Neutral(hb_script_t s) {
  return s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN;
}

// Characters that belong to the cluster of the character before them.
bool ExtendsCluster(char32_t c) {
  if (c < 0x0300) return false;
  return QChar::isMark(c) || c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) ||
         (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F) ||
         (c >= 0xE0100 && c <= 0xE01EF);
}

// A word shaped by itself: joining, marks and ligatures do not reach across spaces, so a run's
// shaping is its words' shapings side by side. Words recur, and their shapings are kept.
struct TWordGlyph {
  uint32_t Glyph = 0;
  int32_t Cluster = 0;  // from the word's first byte
  int32_t Advance = 0, Dx = 0, Dy = 0;
  bool Unsafe = false;  // breaking before this glyph's cluster changes the shaping
};
struct TWordShape {
  std::vector<TWordGlyph> Glyphs;
};

const TWordShape& ShapeWord(TShapingFace& face, uint8_t level, hb_script_t script,
                            std::string_view word) {
  static auto* cache = new std::unordered_map<std::string, TWordShape>();
  thread_local std::string key;
  key.assign(reinterpret_cast<const char*>(&face), sizeof(TShapingFace*));
  key += static_cast<char>(level & 1);
  key.append(reinterpret_cast<const char*>(&script), sizeof(script));
  key.append(word);
  auto found = cache->find(key);
  if (found != cache->end()) return found->second;
  if (cache->size() > 50000) cache->clear();  // bounded: a new document's words come in

  thread_local hb_buffer_t* buffer = hb_buffer_create();
  static const hb_feature_t noKerning = [] {
    hb_feature_t f;
    hb_feature_from_string("kern=0", -1, &f);
    return f;
  }();
  hb_buffer_clear_contents(buffer);
  hb_buffer_add_utf8(buffer, word.data(), static_cast<int>(word.size()), 0,
                     static_cast<int>(word.size()));
  hb_buffer_set_direction(buffer, (level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb_buffer_set_script(buffer, Neutral(script) ? HB_SCRIPT_LATIN : script);
  hb_buffer_set_language(buffer, hb_language_get_default());
  hb_shape(face.Hb, buffer, &noKerning, 1);
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
  TWordShape shape;
  shape.Glyphs.reserve(count);
  for (unsigned g = 0; g < count; ++g)
    shape.Glyphs.push_back(
        {info[g].codepoint, static_cast<int32_t>(info[g].cluster), pos[g].x_advance,
         pos[g].x_offset, pos[g].y_offset,
         (hb_glyph_info_get_glyph_flags(&info[g]) & HB_GLYPH_FLAG_UNSAFE_TO_BREAK) != 0});
  return cache->emplace(key, std::move(shape)).first->second;
}

}  // namespace

bool NeedsShaping(TQtFont& font, const std::vector<TCharSpan>& chars) {
  for (const TCharSpan& c : chars) {
    if (c.Code < 0x0300) continue;
    if (ShapingCharacter(c.Code)) return true;
    if (font.Glyph(c.Code) == 0 && c.Code != 0xFFFD && !QChar::isSpace(c.Code)) return true;
  }
  return false;
}

int32_t TShapedRun::PrefixWidth(int32_t n) const {
  if (n < 0 || n >= static_cast<int32_t>(Prefix.size())) return -1;
  const int64_t w = Prefix[static_cast<size_t>(n)];
  return w < 0 ? -1 : static_cast<int32_t>((w + 32) >> 6);
}

void ShapeRun(TQtFont& font, std::string_view s, bool rtl, int32_t charExtra, TShapedRun& out) {
  out.Text.assign(s);
  out.CharExtra = charExtra;
  out.Rtl = rtl;
  out.Font = &font;
  out.Glyphs.clear();
  const int32_t n = static_cast<int32_t>(s.size());
  std::vector<TCharSpan> chars;
  DecodeUtf8(out.Text, n, chars);

  // Bidirectional levels per character, through ICU on the UTF-16 form of the run.
  std::vector<uint8_t> levels(chars.size(), rtl ? 1 : 0);
  const bool anyRtl = std::any_of(chars.begin(), chars.end(),
                                  [](const TCharSpan& c) { return IsRtlClass(c.Code); });
  if (anyRtl || rtl) {
    std::u16string u16;
    std::vector<int32_t> at;
    for (const TCharSpan& c : chars) {
      at.push_back(static_cast<int32_t>(u16.size()));
      if (c.Code >= 0x10000) {
        u16 += static_cast<char16_t>(0xD800 + ((c.Code - 0x10000) >> 10));
        u16 += static_cast<char16_t>(0xDC00 + ((c.Code - 0x10000) & 0x3FF));
      } else {
        u16 += static_cast<char16_t>(c.Code);
      }
    }
    UErrorCode e = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_openSized(static_cast<int32_t>(u16.size()), 0, &e);
    ubidi_setPara(bidi, reinterpret_cast<const UChar*>(u16.data()),
                  static_cast<int32_t>(u16.size()), rtl ? 1 : 0, nullptr, &e);
    if (U_SUCCESS(e))
      for (size_t i = 0; i < chars.size(); ++i) levels[i] = ubidi_getLevelAt(bidi, at[i]);
    ubidi_close(bidi);
  }

  // Items: maximal spans of characters of one face, script and level. A character that extends
  // the one before it (a mark, a joiner, a variation selector, a skin tone) and the character
  // after a zero width joiner keep the face of their base.
  std::vector<TItem> items;
  hb_unicode_funcs_t* ucd = hb_unicode_funcs_get_default();
  TShapingFace* face = nullptr;
  bool afterJoiner = false;
  for (size_t i = 0; i < chars.size(); ++i) {
    const char32_t c = chars[i].Code;
    const bool extends = ExtendsCluster(c) || afterJoiner;
    afterJoiner = c == 0x200D;
    if (face == nullptr || !extends) face = &FaceFor(font, c);
    const hb_script_t script = hb_unicode_script(ucd, c);
    const int32_t from = chars[i].Offset, to = chars[i].Offset + chars[i].Length;
    if (!items.empty() && items.back().Face == face && items.back().Level == levels[i] &&
        (Neutral(script) || Neutral(items.back().Script) || items.back().Script == script)) {
      TItem& last = items.back();
      last.End = to;
      if (Neutral(last.Script)) last.Script = script;
    } else {
      items.push_back({from, to, face, script, levels[i]});
    }
  }

  // Visual order of the items.
  std::vector<int32_t> order(items.size());
  {
    std::vector<UBiDiLevel> itemLevels;
    for (const TItem& it : items) itemLevels.push_back(it.Level);
    if (!items.empty())
      ubidi_reorderVisual(itemLevels.data(), static_cast<int32_t>(items.size()), order.data());
  }

  std::vector<int64_t> advance(static_cast<size_t>(n) + 1, 0);
  std::vector<uint8_t> starts(static_cast<size_t>(n) + 1, 0), unsafe(static_cast<size_t>(n) + 1, 0);
  const int64_t extra = static_cast<int64_t>(charExtra) * 64;
  int64_t pen = 0;
  std::vector<std::pair<int32_t, int32_t>> words;
  for (const int32_t k : order) {
    const TItem& it = items[static_cast<size_t>(k)];
    // Words with their following spaces, in visual order (right to left in odd levels).
    words.clear();
    for (int32_t a = it.Start; a < it.End;) {
      int32_t b = a;
      while (b < it.End && s[static_cast<size_t>(b)] != ' ') ++b;
      while (b < it.End && s[static_cast<size_t>(b)] == ' ') ++b;
      words.emplace_back(a, b);
      a = b;
    }
    if (it.Level & 1) std::reverse(words.begin(), words.end());
    for (const auto& [a, b] : words) {
      const TWordShape& word =
          ShapeWord(*it.Face, it.Level, it.Script,
                    s.substr(static_cast<size_t>(a), static_cast<size_t>(b - a)));
      for (size_t g = 0; g < word.Glyphs.size(); ++g) {
        const TWordGlyph& wg = word.Glyphs[g];
        const int32_t cluster = a + wg.Cluster;
        TShapedGlyph glyph;
        glyph.Face = it.Face;
        glyph.Glyph = wg.Glyph;
        glyph.Cluster = cluster;
        glyph.X = static_cast<int32_t>(pen);
        glyph.Dx = wg.Dx;
        glyph.Dy = wg.Dy;
        out.Glyphs.push_back(glyph);
        int64_t adv = wg.Advance;
        // The character spacing goes after the last glyph of each cluster.
        if (g + 1 == word.Glyphs.size() || word.Glyphs[g + 1].Cluster != wg.Cluster) adv += extra;
        pen += adv;
        if (cluster >= 0 && cluster <= n) {
          advance[static_cast<size_t>(cluster)] += adv;
          starts[static_cast<size_t>(cluster)] = 1;
          if (wg.Unsafe) unsafe[static_cast<size_t>(cluster)] = 1;
        }
      }
    }
  }
  out.Width64 = pen;
  out.Prefix.assign(static_cast<size_t>(n) + 1, -1);
  out.Sum.assign(static_cast<size_t>(n) + 1, -1);
  int64_t sum = 0;
  out.Prefix[0] = out.Sum[0] = 0;
  for (int32_t b = 1; b <= n; ++b) {
    sum += advance[static_cast<size_t>(b - 1)];
    const bool boundary = b == n || starts[static_cast<size_t>(b)];
    if (boundary) out.Sum[static_cast<size_t>(b)] = sum;
    if (boundary && (b == n || !unsafe[static_cast<size_t>(b)]))
      out.Prefix[static_cast<size_t>(b)] = sum;
  }
}

}  // namespace kd::qt
