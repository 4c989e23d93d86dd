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

#include "platform/KDTextBreaks.h"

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
TShapingFace& FaceFor(const TQtFont& font, char32_t c) {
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

  // Items: maximal spans of grapheme clusters of one face, script and level.
  std::vector<int32_t> bounds;
  text::ClusterBoundaries(s, bounds);
  std::vector<TItem> items;
  hb_unicode_funcs_t* ucd = hb_unicode_funcs_get_default();
  size_t ci = 0;  // index of the first character of the cluster
  int32_t start = 0;
  for (const int32_t end : bounds) {
    if (ci >= chars.size()) break;
    // The face is the one of the cluster's base; its script is the first definite one.
    TShapingFace* face = &FaceFor(font, chars[ci].Code);
    hb_script_t script = HB_SCRIPT_COMMON;
    const uint8_t level = levels[ci];
    for (size_t k = ci; k < chars.size() && chars[k].Offset < end; ++k) {
      const hb_script_t sc = hb_unicode_script(ucd, chars[k].Code);
      if (Neutral(script) && !Neutral(sc)) script = sc;
      ci = k + 1;
    }
    if (!items.empty() && items.back().Face == face && items.back().Level == level &&
        (Neutral(script) || Neutral(items.back().Script) || items.back().Script == script)) {
      TItem& last = items.back();
      last.End = end;
      if (Neutral(last.Script)) last.Script = script;
    } else {
      items.push_back({start, end, face, script, level});
    }
    start = end;
  }

  // Visual order of the items.
  std::vector<int32_t> order(items.size());
  {
    std::vector<UBiDiLevel> itemLevels;
    for (const TItem& it : items) itemLevels.push_back(it.Level);
    if (!items.empty())
      ubidi_reorderVisual(itemLevels.data(), static_cast<int32_t>(items.size()), order.data());
  }

  thread_local hb_buffer_t* buffer = hb_buffer_create();
  static const hb_feature_t noKerning = [] {
    hb_feature_t f;
    hb_feature_from_string("kern=0", -1, &f);
    return f;
  }();
  std::vector<int64_t> advance(static_cast<size_t>(n) + 1, 0);
  std::vector<uint8_t> starts(static_cast<size_t>(n) + 1, 0), unsafe(static_cast<size_t>(n) + 1, 0);
  const int64_t extra = static_cast<int64_t>(charExtra) * 64;
  int64_t pen = 0;
  for (const int32_t k : order) {
    const TItem& it = items[static_cast<size_t>(k)];
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_utf8(buffer, s.data(), n, static_cast<unsigned>(it.Start), it.End - it.Start);
    hb_buffer_set_direction(buffer, (it.Level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, Neutral(it.Script) ? HB_SCRIPT_LATIN : it.Script);
    hb_buffer_set_language(buffer, hb_language_get_default());
    hb_buffer_set_flags(buffer,
                        static_cast<hb_buffer_flags_t>((it.Start == 0 ? HB_BUFFER_FLAG_BOT : 0) |
                                                       (it.End == n ? HB_BUFFER_FLAG_EOT : 0)));
    hb_shape(it.Face->Hb, buffer, &noKerning, 1);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    for (unsigned g = 0; g < count; ++g) {
      const auto cluster = static_cast<int32_t>(info[g].cluster);
      TShapedGlyph glyph;
      glyph.Face = it.Face;
      glyph.Glyph = info[g].codepoint;
      glyph.Cluster = cluster;
      glyph.X = static_cast<int32_t>(pen);
      glyph.Dx = pos[g].x_offset;
      glyph.Dy = pos[g].y_offset;
      out.Glyphs.push_back(glyph);
      int64_t a = pos[g].x_advance;
      // The character spacing goes after the last glyph of each cluster.
      if (g + 1 == count || info[g + 1].cluster != info[g].cluster) a += extra;
      pen += a;
      if (cluster >= 0 && cluster <= n) {
        advance[static_cast<size_t>(cluster)] += a;
        starts[static_cast<size_t>(cluster)] = 1;
        if (hb_glyph_info_get_glyph_flags(&info[g]) & HB_GLYPH_FLAG_UNSAFE_TO_BREAK)
          unsafe[static_cast<size_t>(cluster)] = 1;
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
