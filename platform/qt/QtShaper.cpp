// Shaping through HarfBuzz over the faces Qt realises, fallback faces through fontconfig, and
// the visual order of a run's items through ICU's bidirectional algorithm.
#include "platform/qt/QtShaper.h"

#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <hb.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>

#include <QChar>
#include <QFont>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <set>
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

// A word shaped by itself: joining, marks and ligatures do not reach across spaces, so a run's
// shaping is its words' and spaces' shapings side by side. Words recur, and their shapings are
// kept.
struct TWordGlyph {
  uint32_t Glyph = 0;
  int32_t Cluster = 0;  // from the word's first byte
  int32_t Advance = 0, Dx = 0, Dy = 0;
  bool Unsafe = false;  // breaking before this glyph's cluster changes the shaping
};
struct TWordShape {
  std::vector<TWordGlyph> Glyphs;
};

struct TItem {
  int32_t Start = 0, End = 0;  // bytes
  TShapingFace* Face = nullptr;
  hb_script_t Script = HB_SCRIPT_COMMON;
  uint8_t Level = 0;
};

// What shaping keeps between runs, one per thread: formatting shapes on several threads at
// once, each with fonts of its own (RealiseFont), so faces, their advances and the words shaped
// with them belong to one thread. Held for the whole process, as realised fonts are.
struct TShaperState {
  std::unordered_map<const TQtFont*, std::unique_ptr<TShapingFace>> Primary;
  std::map<const TQtFont*, std::vector<std::unique_ptr<TShapingFace>>> Fallbacks;
  std::set<std::pair<const TQtFont*, char32_t>> Missing;
  // The face of each character per font, in pages of 256 characters made on first use.
  using TPage = std::array<TShapingFace*, 256>;
  using TPages = std::vector<std::unique_ptr<TPage>>;
  std::unordered_map<const TQtFont*, TPages> Known;
  const TQtFont* LastFont = nullptr;
  TPages* LastPages = nullptr;
  std::unordered_map<std::string, TWordShape> Words;
  std::string Key;
  hb_buffer_t* Buffer = hb_buffer_create();
  UBiDi* Bidi = ubidi_open();
  // Buffers of one run, kept so that their capacity is reused run after run.
  std::vector<uint8_t> Levels, Starts, Unsafe;
  std::vector<UBiDiLevel> ItemLevels;
  std::vector<int32_t> At, Order;
  std::vector<int64_t> Advance;
  std::u16string U16;
  std::vector<TItem> Items;
  std::vector<std::pair<int32_t, int32_t>> WordSpans;
};

TShaperState& State() {
  thread_local TShaperState* state = [] {
    static std::mutex lock;
    static auto* all = new std::vector<std::unique_ptr<TShaperState>>();
    const std::lock_guard<std::mutex> hold(lock);
    all->push_back(std::make_unique<TShaperState>());
    return all->back().get();
  }();
  return *state;
}

TShapingFace& PrimaryFace(const TQtFont& font) {
  auto& faces = State().Primary;
  auto it = faces.find(&font);
  if (it == faces.end()) it = faces.emplace(&font, MakeFace(font.Raw())).first;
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
  TShaperState& st = State();
  std::vector<std::unique_ptr<TShapingFace>>& list = st.Fallbacks[&font];
  for (const auto& f : list)
    if (f->Raw.supportsCharacter(c)) return *f;
  if (st.Missing.count({&font, c})) return primary;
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
  st.Missing.insert({&font, c});
  return primary;
}

// FaceForUncached, with the answers kept per font and character (looking a character up in a
// face is not free).
TShapingFace& FaceFor(TShaperState& st, const TQtFont& font, char32_t c) {
  if (st.LastFont != &font) {
    st.LastPages = &st.Known[&font];
    if (st.LastPages->empty()) st.LastPages->resize((0x10FFFF >> 8) + 1);
    st.LastFont = &font;
  }
  const size_t page = std::min<size_t>(c >> 8, st.LastPages->size() - 1);
  std::unique_ptr<TShaperState::TPage>& slot = (*st.LastPages)[page];
  if (!slot) slot = std::make_unique<TShaperState::TPage>(TShaperState::TPage{});
  TShapingFace*& face = (*slot)[c & 0xFF];
  if (face == nullptr) face = &FaceForUncached(font, c);
  return *face;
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

const TWordShape& ShapeWord(TShaperState& st, TShapingFace& face, uint8_t level, hb_script_t script,
                            std::string_view word) {
  std::string& key = st.Key;
  key.assign(reinterpret_cast<const char*>(&face), sizeof(TShapingFace*));
  key += static_cast<char>(level & 1);
  key.append(reinterpret_cast<const char*>(&script), sizeof(script));
  key.append(word);
  auto found = st.Words.find(key);
  if (found != st.Words.end()) return found->second;
  if (st.Words.size() > 50000) st.Words.clear();  // bounded: a new document's words come in

  hb_buffer_t* buffer = st.Buffer;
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
  return st.Words.emplace(key, std::move(shape)).first->second;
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

// Bidirectional class of a character as far as the levels of a run need it.
enum TDirKind : uint8_t { kdkNeutral, kdkLeft, kdkRight, kdkMark, kdkOther };

TDirKind DirKindOf(char32_t c) {
  if (c < 0x80) {
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return kdkLeft;
    if (c >= '0' && c <= '9') return kdkOther;  // numbers have rules of their own
    if (c == ' ' || (c >= 0x21 && c <= 0x7E)) return kdkNeutral;
    return kdkOther;  // controls: segment and paragraph separators among them
  }
  switch (u_charDirection(static_cast<UChar32>(c))) {
    case U_LEFT_TO_RIGHT:
      return kdkLeft;
    case U_RIGHT_TO_LEFT:
    case U_RIGHT_TO_LEFT_ARABIC:
      return kdkRight;
    case U_DIR_NON_SPACING_MARK:
      return kdkMark;
    case U_WHITE_SPACE_NEUTRAL:
    case U_OTHER_NEUTRAL:
    case U_COMMON_NUMBER_SEPARATOR:
    case U_EUROPEAN_NUMBER_TERMINATOR:
    case U_EUROPEAN_NUMBER_SEPARATOR:
      return kdkNeutral;
    default:
      return kdkOther;
  }
}

// Levels of the characters by the bidirectional algorithm. Text with strong characters of one
// direction only and nothing but neutrals and marks beside them (no numbers, controls,
// embeddings or boundary neutrals) needs no general run of the algorithm: left-to-right text
// in a left-to-right paragraph is all level 0; in a right-to-left paragraph everything is level
// 1; right-to-left text in a left-to-right paragraph is level 1 from its first to its last
// right-to-left character (with the marks on it) and level 0 outside. Other text goes to ICU.
void Levels(TShaperState& st, const std::vector<TCharSpan>& chars, bool rtl,
            std::vector<uint8_t>& levels) {
  const size_t count = chars.size();
  levels.assign(count, rtl ? 1 : 0);
  bool left = false, general = false, anyRtl = false;
  size_t firstRight = count, endRight = 0;
  bool onRight = false;  // a mark here extends a right-to-left character
  for (size_t i = 0; i < count; ++i) {
    const TDirKind kind = DirKindOf(chars[i].Code);
    left |= kind == kdkLeft;
    if (kind == kdkRight) {
      firstRight = std::min(firstRight, i);
      endRight = i + 1;
      anyRtl = true;
    } else if (kind == kdkMark && onRight) {
      endRight = i + 1;
    } else if (kind == kdkOther) {
      general = true;
      anyRtl |= IsRtlClass(chars[i].Code);
    }
    onRight = kind == kdkRight || (kind == kdkMark && onRight);
  }
  if (!rtl && !anyRtl) return;
  if (!general && !left) {
    if (!rtl)
      std::fill(levels.begin() + static_cast<std::ptrdiff_t>(firstRight),
                levels.begin() + static_cast<std::ptrdiff_t>(endRight), 1);
    return;
  }

  std::u16string& u16 = st.U16;
  std::vector<int32_t>& at = st.At;
  u16.clear();
  at.clear();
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
  if (st.Bidi == nullptr) return;
  ubidi_setPara(st.Bidi, reinterpret_cast<const UChar*>(u16.data()),
                static_cast<int32_t>(u16.size()), rtl ? 1 : 0, nullptr, &e);
  if (U_SUCCESS(e))
    for (size_t i = 0; i < count; ++i) levels[i] = ubidi_getLevelAt(st.Bidi, at[i]);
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
  thread_local std::vector<TCharSpan> chars;
  const std::string text(s);
  DecodeUtf8(text, static_cast<int32_t>(text.size()), chars);
  ShapeRun(font, s, chars, rtl, charExtra, out);
}

void ShapeRun(TQtFont& font, std::string_view s, const std::vector<TCharSpan>& chars, bool rtl,
              int32_t charExtra, TShapedRun& out) {
  TShaperState& st = State();
  out.Text.assign(s);
  out.CharExtra = charExtra;
  out.Rtl = rtl;
  out.Font = &font;
  out.Glyphs.clear();
  const int32_t n = static_cast<int32_t>(s.size());

  std::vector<uint8_t>& levels = st.Levels;
  Levels(st, chars, rtl, levels);

  // Items: maximal spans of characters of one face, script and level. A character that extends
  // the one before it (a mark, a joiner, a variation selector, a skin tone) and the character
  // after a zero width joiner keep the face of their base.
  std::vector<TItem>& items = st.Items;
  items.clear();
  hb_unicode_funcs_t* ucd = hb_unicode_funcs_get_default();
  TShapingFace* face = nullptr;
  bool afterJoiner = false;
  for (size_t i = 0; i < chars.size(); ++i) {
    const char32_t c = chars[i].Code;
    const bool extends = ExtendsCluster(c) || afterJoiner;
    afterJoiner = c == 0x200D;
    if (face == nullptr || !extends) face = &FaceFor(st, font, c);
    const hb_script_t script =
        c < 0x80 ? (((c | 0x20) >= 'a' && (c | 0x20) <= 'z') ? HB_SCRIPT_LATIN : HB_SCRIPT_COMMON)
                 : hb_unicode_script(ucd, c);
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
  std::vector<int32_t>& order = st.Order;
  order.resize(items.size());
  std::vector<UBiDiLevel>& itemLevels = st.ItemLevels;
  itemLevels.clear();
  for (const TItem& it : items) itemLevels.push_back(it.Level);
  if (items.size() == 1)
    order[0] = 0;
  else if (!items.empty())
    ubidi_reorderVisual(itemLevels.data(), static_cast<int32_t>(items.size()), order.data());

  std::vector<int64_t>& advance = st.Advance;
  std::vector<uint8_t>& starts = st.Starts;
  std::vector<uint8_t>& unsafe = st.Unsafe;
  advance.assign(static_cast<size_t>(n) + 1, 0);
  starts.assign(static_cast<size_t>(n) + 1, 0);
  unsafe.assign(static_cast<size_t>(n) + 1, 0);
  const int64_t extra = static_cast<int64_t>(charExtra) * 64;
  int64_t pen = 0;
  std::vector<std::pair<int32_t, int32_t>>& words = st.WordSpans;
  for (const int32_t k : order) {
    const TItem& it = items[static_cast<size_t>(k)];
    // Words and the spaces between them, in visual order (right to left in odd levels).
    words.clear();
    for (int32_t a = it.Start; a < it.End;) {
      const bool space = s[static_cast<size_t>(a)] == ' ';
      int32_t b = a + 1;
      while (b < it.End && (s[static_cast<size_t>(b)] == ' ') == space) ++b;
      words.emplace_back(a, b);
      a = b;
    }
    if (it.Level & 1) std::reverse(words.begin(), words.end());
    for (const auto& [a, b] : words) {
      const TWordShape& word =
          ShapeWord(st, *it.Face, it.Level, it.Script,
                    s.substr(static_cast<size_t>(a), static_cast<size_t>(b - a)));
      for (size_t g = 0; g < word.Glyphs.size(); ++g) {
        const TWordGlyph& wg = word.Glyphs[g];
        const int32_t cluster = a + wg.Cluster;
        out.Glyphs.push_back({it.Face, wg.Glyph, cluster, static_cast<int32_t>(pen), wg.Dx, wg.Dy});
        int64_t adv = wg.Advance;
        // The character spacing goes after the last glyph of each cluster.
        if (g + 1 == word.Glyphs.size() || word.Glyphs[g + 1].Cluster != wg.Cluster) adv += extra;
        pen += adv;
        if (cluster >= 0 && cluster <= n) {
          advance[static_cast<size_t>(cluster)] += adv;
          starts[static_cast<size_t>(cluster)] = 1;
          // A word is shaped by itself, so the shaping may always be cut at its start.
          if (wg.Unsafe && wg.Cluster > 0) unsafe[static_cast<size_t>(cluster)] = 1;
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
