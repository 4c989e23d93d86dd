// Shaping through HarfBuzz over the faces Qt realises, fallback faces through fontconfig, and
// the visual order of a run's items through ICU's bidirectional algorithm.
#include "platform/qt/QtShaper.h"

#include <fontconfig/fontconfig.h>
#include <hb-aat.h>
#include <hb-ot.h>
#include <hb.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>

#include <QChar>
#include <QFont>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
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
  // Per script and direction: a flag per glyph, set where some lookup of the face's plan for
  // them reads or changes the glyph (all set for a face laid out by AAT tables).
  std::unordered_map<uint64_t, std::vector<uint8_t>> Touched;
  // The glyph of each character from the face's map and its advance, in pages of 256 characters
  // made on first use (Advance < 0: not looked up yet).
  struct TDirect {
    uint32_t Glyph = 0;
    int32_t Advance = -1;
  };
  std::vector<std::unique_ptr<std::array<TDirect, 256>>> Direct;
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
// kept in one store, each as a header followed by the word's bytes (padded to 8), a code per
// byte (kInsideCluster inside a cluster; else the width before it in 1/64 pixel, times 2, plus 1
// where the shaping may not be cut there) and its glyphs, so that finding and reading a word
// touches one stretch of memory.
struct TWordShape {
  uint64_t Hash = 0;
  const TShapingFace* Face = nullptr;
  hb_script_t Script = HB_SCRIPT_COMMON;
  int32_t Extra = 0;
  uint32_t Length = 0, GlyphCount = 0;
  uint32_t Rtl = 0;
  int64_t Width = 0;  // in 1/64 pixel
};

constexpr size_t kKeptWordBytes = 256;  // longer words are shaped each time
constexpr int32_t kKeptExtra = 4096;    // and words with more character spacing (pixels)
constexpr int32_t kInsideCluster = INT32_MIN;

size_t Pad8(size_t n) { return (n + 7) & ~size_t{7}; }

struct TWordCache {
  std::vector<unsigned char> Store;
  // Open addressing: 0 for a free slot, else the hash's high half over (offset in Store + 1).
  std::vector<uint64_t> Slots;
  size_t Count = 0;
  uint64_t Generation = 1;  // changes when the store is emptied

  TWordShape HeaderAt(uint32_t at) const {
    TWordShape w;
    std::memcpy(&w, Store.data() + at, sizeof w);
    return w;
  }
  const char* TextAt(uint32_t at) const {
    return reinterpret_cast<const char*>(Store.data()) + at + sizeof(TWordShape);
  }
  const unsigned char* CodesAt(uint32_t at, uint32_t length) const {
    return Store.data() + at + sizeof(TWordShape) + Pad8(length);
  }
  const unsigned char* GlyphsAt(uint32_t at, uint32_t length) const {
    return CodesAt(at, length) + Pad8(4 * size_t{length});
  }

  // Bounded: the words of a new document come in. Emptied only between runs, so that a run's
  // words stay where they are while it is shaped.
  void TrimBeforeRun() {
    if (Count < 50000 && Store.size() < (size_t{1} << 25)) return;
    Store.clear();
    Slots.assign(Slots.size(), 0);
    Count = 0;
    ++Generation;
  }
};

struct TItem {
  int32_t Start = 0, End = 0;  // bytes
  uint32_t EndChar = 0;        // index of the character after it
  TShapingFace* Face = nullptr;
  hb_script_t Script = HB_SCRIPT_COMMON;
  uint8_t Level = 0;
  int32_t FirstPart = 0, EndPart = 0;  // its words in TShaperState::Parts
};

// A word of the run being shaped, between its lookup's sweeps.
struct TPendingWord {
  int32_t Start = 0, End = 0;
  uint32_t Item = 0;
  uint64_t Hash = 0;   // for a word short enough to keep
  uint32_t Guess = 0;  // offset + 1 of the first shaping in the store with the hash's tag
  uint32_t FirstChar = 0;
  bool Direct = false;  // laid out from the face's glyphs and advances
};

// Properties of a character that the shaper asks for, looked up once per character.
constexpr uint32_t kciDirMask = 0x7;            // TDirKind
constexpr uint32_t kciExtends = 1u << 3;        // belongs to the cluster of the character before
constexpr uint32_t kciShaping = 1u << 4;        // only shaping lays it out right
constexpr uint32_t kciRtlClass = 1u << 5;       // a right-to-left bidirectional class
constexpr uint32_t kciSpace = 1u << 6;          // a space by Unicode
constexpr uint32_t kciNeutralScript = 1u << 7;  // common, inherited or unknown script
constexpr uint32_t kciPlain = 1u << 8;          // shaped as its glyph alone where untouched
constexpr uint32_t kciScriptShift = 9;          // index into TShaperState::Scripts

// One character of the run being shaped.
// (No member initialisers: the run's buffer is grown by zeroing, and every member is set.)
struct TRunChar {
  char32_t Code;
  int32_t Offset;
  uint32_t Info;
  int32_t Advance;  // of a character of a direct word: its glyph's advance in 1/64 pixel
  TShapingFace* Face;
  uint8_t Length;
  uint8_t Level;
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
  TPage* LastPage = nullptr;  // of LastFont, number LastPageNo
  size_t LastPageNo = 0;
  // Character properties (kci...), in pages of 256 characters made on first use.
  using TInfoPage = std::array<uint32_t, 256>;
  std::vector<std::unique_ptr<TInfoPage>> Infos =
      std::vector<std::unique_ptr<TInfoPage>>((0x10FFFF >> 8) + 1);
  std::vector<hb_script_t> Scripts;
  TWordCache Cache;
  hb_buffer_t* Buffer = hb_buffer_create();
  UBiDi* Bidi = ubidi_open();
  // Buffers of one run, kept so that their capacity is reused run after run.
  std::vector<TRunChar> Chars;
  std::vector<UBiDiLevel> ItemLevels;
  std::vector<int32_t> At, Order;
  std::u16string U16;
  std::vector<TItem> Items;
  std::vector<TShapedPart> Parts;  // in logical order
  std::vector<TPendingWord> Pending;
  // A word's glyph flags and per-byte sums while it is shaped.
  std::vector<int64_t> WordAdvance;
  std::vector<TWordGlyph> WordGlyphs;
  std::vector<uint8_t> WordStarts, WordUnsafe;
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
  const size_t page = c >> 8;
  if (st.LastFont != &font || st.LastPageNo != page) {
    if (st.LastFont != &font) {
      st.LastPages = &st.Known[&font];
      if (st.LastPages->empty()) st.LastPages->resize((0x10FFFF >> 8) + 1);
      st.LastFont = &font;
    }
    std::unique_ptr<TShaperState::TPage>& slot =
        (*st.LastPages)[std::min(page, st.LastPages->size() - 1)];
    if (!slot) slot = std::make_unique<TShaperState::TPage>(TShaperState::TPage{});
    st.LastPage = slot.get();
    st.LastPageNo = page;
  }
  TShapingFace*& face = (*st.LastPage)[c & 0xFF];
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

// Scripts that HarfBuzz lays out with its default shaper (no reordering, joining or syllables).
bool DirectScript(hb_script_t s) {
  switch (s) {
    case HB_SCRIPT_COMMON:
    case HB_SCRIPT_LATIN:
    case HB_SCRIPT_GREEK:
    case HB_SCRIPT_CYRILLIC:
    case HB_SCRIPT_HAN:
    case HB_SCRIPT_HIRAGANA:
    case HB_SCRIPT_KATAKANA:
    case HB_SCRIPT_BOPOMOFO:
      return true;
    default:
      return false;
  }
}

// Characters that HarfBuzz turns into their nominal glyph at its own advance, with a cluster of
// their own, unless a lookup of the face touches that glyph: visible characters of a script of
// the default shaper, no marks, joiners, spaces, controls or invisible characters (which it
// hides, replaces or merges into clusters).
bool PlainCharacter(char32_t c, hb_script_t script) {
  if (c == ' ') return true;
  if (!DirectScript(script) || c < 0x21 || ExtendsCluster(c) || ShapingCharacter(c) ||
      QChar::isSpace(c) || (c >= 0xFF9E && c <= 0xFF9F))
    return false;
  if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT))
    return false;
  switch (u_charType(static_cast<UChar32>(c))) {
    case U_UNASSIGNED:
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_COMBINING_SPACING_MARK:
    case U_SPACE_SEPARATOR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
      return false;
    default:
      return true;
  }
}

// The kci... properties of character c, from its page (made on first use).
uint32_t InfoOf(TShaperState& st, char32_t c) {
  const size_t page = std::min<size_t>(c >> 8, st.Infos.size() - 1);
  std::unique_ptr<TShaperState::TInfoPage>& slot = st.Infos[page];
  if (!slot) {
    slot = std::make_unique<TShaperState::TInfoPage>();
    hb_unicode_funcs_t* ucd = hb_unicode_funcs_get_default();
    for (uint32_t k = 0; k < 256; ++k) {
      const char32_t code = static_cast<char32_t>((page << 8) | k);
      const hb_script_t script =
          code < 0x80 ? (((code | 0x20) >= 'a' && (code | 0x20) <= 'z') ? HB_SCRIPT_LATIN
                                                                        : HB_SCRIPT_COMMON)
                      : hb_unicode_script(ucd, code);
      const auto known = std::find(st.Scripts.begin(), st.Scripts.end(), script);
      const auto index = static_cast<uint32_t>(known - st.Scripts.begin());
      if (known == st.Scripts.end()) st.Scripts.push_back(script);
      (*slot)[k] = static_cast<uint32_t>(DirKindOf(code)) |
                   (ExtendsCluster(code) ? kciExtends : 0) |
                   (ShapingCharacter(code) ? kciShaping : 0) |
                   (PlainCharacter(code, script) ? kciPlain : 0) |
                   (IsRtlClass(code) ? kciRtlClass : 0) | (QChar::isSpace(code) ? kciSpace : 0) |
                   (Neutral(script) ? kciNeutralScript : 0) | (index << kciScriptShift);
    }
  }
  return (*slot)[c & 0xFF];
}

// Levels of the characters by the bidirectional algorithm. Text with strong characters of one
// direction only and nothing but neutrals and marks beside them (no numbers, controls,
// embeddings or boundary neutrals) needs no general run of the algorithm: left-to-right text
// in a left-to-right paragraph is all level 0; in a right-to-left paragraph everything is level
// 1; right-to-left text in a left-to-right paragraph is level 1 from its first to its last
// right-to-left character (with the marks on it) and level 0 outside. Other text goes to ICU.
void Levels(TShaperState& st, std::vector<TRunChar>& chars, bool rtl) {
  const size_t count = chars.size();
  for (TRunChar& c : chars) c.Level = rtl ? 1 : 0;
  bool left = false, general = false, anyRtl = false;
  size_t firstRight = count, endRight = 0;
  bool onRight = false;  // a mark here extends a right-to-left character
  for (size_t i = 0; i < count; ++i) {
    const auto kind = static_cast<TDirKind>(chars[i].Info & kciDirMask);
    left |= kind == kdkLeft;
    if (kind == kdkRight) {
      firstRight = std::min(firstRight, i);
      endRight = i + 1;
      anyRtl = true;
    } else if (kind == kdkMark && onRight) {
      endRight = i + 1;
    } else if (kind == kdkOther) {
      general = true;
      anyRtl |= (chars[i].Info & kciRtlClass) != 0;
    }
    onRight = kind == kdkRight || (kind == kdkMark && onRight);
  }
  if (!rtl && !anyRtl) return;
  if (!general && !left) {
    if (!rtl)
      for (size_t i = firstRight; i < endRight; ++i) chars[i].Level = 1;
    return;
  }

  std::u16string& u16 = st.U16;
  std::vector<int32_t>& at = st.At;
  u16.clear();
  at.clear();
  for (const TRunChar& c : chars) {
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
    for (size_t i = 0; i < count; ++i) chars[i].Level = ubidi_getLevelAt(st.Bidi, at[i]);
}

uint64_t HashBytes(const char* p, size_t n, uint64_t h) {
  constexpr uint64_t m = 0x9E3779B97F4A7C15ull;
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t x;
    std::memcpy(&x, p, 8);
    h = (h ^ x) * m;
    h ^= h >> 29;
  }
  // The last 0 to 7 bytes, read as two overlapping halves (no byte-wise copy).
  uint64_t x = 0;
  if (n >= 4) {
    uint32_t lo, hi;
    std::memcpy(&lo, p, 4);
    std::memcpy(&hi, p + n - 4, 4);
    x = lo | (static_cast<uint64_t>(hi) << 32);
  } else if (n > 0) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    x = u[0] | (static_cast<uint64_t>(u[n / 2]) << 8) | (static_cast<uint64_t>(u[n - 1]) << 16);
  }
  h = (h ^ x ^ (static_cast<uint64_t>(n) << 56)) * m;
  return h ^ (h >> 32);
}

const hb_feature_t& NoKerning() {
  static const hb_feature_t noKerning = [] {
    hb_feature_t f;
    hb_feature_from_string("kern=0", -1, &f);
    return f;
  }();
  return noKerning;
}

std::atomic<bool> directShaping{true};

// The flags of the glyphs that some lookup of the face's plan for text in the script and
// direction reads or changes (as ShapeWord shapes it: the default language, no kerning).
const std::vector<uint8_t>& TouchedGlyphs(TShapingFace& face, hb_script_t script, bool rtl) {
  const auto [it, made] =
      face.Touched.try_emplace((static_cast<uint64_t>(script) << 1) | (rtl ? 1 : 0));
  std::vector<uint8_t>& touched = it->second;
  if (!made) return touched;
  hb_face_t* hbFace = hb_font_get_face(face.Hb);
  touched.assign(size_t{hb_face_get_glyph_count(hbFace)} + 1, 0);
  if (hb_aat_layout_has_substitution(hbFace) || hb_aat_layout_has_positioning(hbFace) ||
      hb_aat_layout_has_tracking(hbFace)) {
    std::fill(touched.begin(), touched.end(), 1);
    return touched;
  }
  hb_segment_properties_t props = HB_SEGMENT_PROPERTIES_DEFAULT;
  props.direction = rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR;
  props.script = script;
  props.language = hb_language_get_default();
  hb_shape_plan_t* plan = hb_shape_plan_create_cached(hbFace, &props, &NoKerning(), 1, nullptr);
  hb_set_t* lookups = hb_set_create();
  hb_set_t* glyphs = hb_set_create();
  for (const hb_tag_t table : {HB_OT_TAG_GSUB, HB_OT_TAG_GPOS}) {
    hb_set_clear(lookups);
    hb_ot_shape_plan_collect_lookups(plan, table, lookups);
    for (hb_codepoint_t l = HB_SET_VALUE_INVALID; hb_set_next(lookups, &l);)
      hb_ot_layout_lookup_collect_glyphs(hbFace, table, l, glyphs, glyphs, glyphs, nullptr);
  }
  for (hb_codepoint_t g = HB_SET_VALUE_INVALID; hb_set_next(glyphs, &g);)
    touched[std::min<size_t>(g, touched.size() - 1)] = 1;
  touched.back() = 1;  // glyphs beyond the face's count
  hb_set_destroy(glyphs);
  hb_set_destroy(lookups);
  hb_shape_plan_destroy(plan);
  return touched;
}

// The nominal glyph of c in the face (0 for none) and its advance in 1/64 pixel.
const TShapingFace::TDirect& DirectGlyph(TShapingFace& face, char32_t c) {
  const size_t page = c >> 8;
  if (face.Direct.size() <= page) face.Direct.resize(std::max<size_t>(page + 1, 0x100));
  auto& slot = face.Direct[page];
  if (!slot) slot = std::make_unique<std::array<TShapingFace::TDirect, 256>>();
  TShapingFace::TDirect& d = (*slot)[c & 0xFF];
  if (d.Advance < 0) {
    hb_codepoint_t glyph = 0;
    if (!hb_font_get_nominal_glyph(face.Hb, c, &glyph)) glyph = 0;
    d.Glyph = glyph;
    d.Advance = glyph != 0 ? AdvanceOf(face.Hb, &face, glyph, nullptr) : 0;
  }
  return d;
}

// DirectGlyph without a call where the character was looked up before.
inline const TShapingFace::TDirect& DirectGlyphOf(TShapingFace& face, char32_t c) {
  const size_t page = c >> 8;
  if (page < face.Direct.size() && face.Direct[page]) {
    const TShapingFace::TDirect& d = (*face.Direct[page])[c & 0xFF];
    if (d.Advance >= 0) return d;
  }
  return DirectGlyph(face, c);
}

// Shapes a word by itself: its glyphs into st.WordGlyphs, and into st.WordAdvance / starts /
// unsafe the advance of the cluster that starts at each byte. Answers its width.
int64_t ShapeWord(TShaperState& st, const TShapingFace& face, bool rtl, hb_script_t script,
                  int32_t extra, std::string_view word) {
  hb_buffer_t* buffer = st.Buffer;
  const hb_feature_t& noKerning = NoKerning();
  hb_buffer_clear_contents(buffer);
  hb_buffer_add_utf8(buffer, word.data(), static_cast<int>(word.size()), 0,
                     static_cast<int>(word.size()));
  hb_buffer_set_direction(buffer, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb_buffer_set_script(buffer, Neutral(script) ? HB_SCRIPT_LATIN : script);
  hb_buffer_set_language(buffer, hb_language_get_default());
  hb_shape(face.Hb, buffer, &noKerning, 1);
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);

  const size_t len = word.size();
  st.WordAdvance.assign(len + 1, 0);
  st.WordStarts.assign(len + 1, 0);
  st.WordUnsafe.assign(len + 1, 0);
  st.WordGlyphs.clear();
  // A control character (C0 or DEL) is drawn as nothing and advances by nothing, as in text
  // measured character by character: the face's glyph for it (or its missing glyph) would
  // make a part of the run measure otherwise than the same part by itself. The space glyph
  // keeps its place in the glyph list.
  hb_codepoint_t blank = 0;
  bool blankKnown = false;
  int64_t width = 0;
  for (unsigned g = 0; g < count; ++g) {
    const auto cluster = static_cast<int32_t>(info[g].cluster);
    int64_t adv = pos[g].x_advance;
    hb_codepoint_t glyph = info[g].codepoint;
    if (cluster >= 0 && static_cast<size_t>(cluster) < len) {
      const auto c = static_cast<unsigned char>(word[static_cast<size_t>(cluster)]);
      if (c < 0x20 || c == 0x7F) {
        if (!blankKnown) {
          if (!hb_font_get_nominal_glyph(face.Hb, ' ', &blank)) blank = 0;
          blankKnown = true;
        }
        adv = 0;
        glyph = blank;
      }
    }
    // The character spacing goes after the last glyph of each cluster.
    if (g + 1 == count || info[g + 1].cluster != info[g].cluster) adv += int64_t{extra} * 64;
    st.WordGlyphs.push_back(
        {glyph, cluster,
         static_cast<int32_t>(std::clamp<int64_t>(adv, INT32_MIN / 2, INT32_MAX / 2)),
         pos[g].x_offset, pos[g].y_offset});
    width += adv;
    if (cluster < 0 || static_cast<size_t>(cluster) > len) continue;
    st.WordAdvance[static_cast<size_t>(cluster)] += adv;
    st.WordStarts[static_cast<size_t>(cluster)] = 1;
    // A word is shaped by itself, so the shaping may always be cut at its start.
    if (cluster > 0 && (hb_glyph_info_get_glyph_flags(&info[g]) & HB_GLYPH_FLAG_UNSAFE_TO_BREAK))
      st.WordUnsafe[static_cast<size_t>(cluster)] = 1;
  }
  return width;
}

uint64_t WordHash(const TShapingFace& face, bool rtl, hb_script_t script, int32_t extra,
                  std::string_view word) {
  uint64_t seed = reinterpret_cast<uintptr_t>(&face) * 0x9E3779B97F4A7C15ull;
  seed ^= (static_cast<uint64_t>(script) << 1) ^ (rtl ? 1 : 0) ^
          (static_cast<uint64_t>(static_cast<uint32_t>(extra)) << 32);
  return HashBytes(word.data(), word.size(), seed);
}

// The offset in the store of the shaping of word (at most kKeptWordBytes) in the face,
// direction, script and character spacing, found or shaped now; hash: WordHash of the same.
bool Holds(const TWordCache& c, uint32_t at, const TShapingFace& face, bool rtl, hb_script_t script,
           int32_t extra, std::string_view word) {
  const TWordShape w = c.HeaderAt(at);
  return w.Face == &face && w.Rtl == (rtl ? 1u : 0u) && w.Script == script && w.Extra == extra &&
         w.Length == word.size() && std::memcmp(c.TextAt(at), word.data(), word.size()) == 0;
}

uint32_t KeptWord(TShaperState& st, const TShapingFace& face, bool rtl, hb_script_t script,
                  int32_t extra, std::string_view word, uint64_t hash) {
  TWordCache& c = st.Cache;
  const uint64_t tag = hash & 0xFFFFFFFF00000000ull;
  size_t mask = c.Slots.size() - 1;
  size_t slot = 0;
  if (!c.Slots.empty()) {
    for (slot = hash & mask; c.Slots[slot] != 0; slot = (slot + 1) & mask) {
      if ((c.Slots[slot] & 0xFFFFFFFF00000000ull) != tag) continue;
      const auto at = static_cast<uint32_t>((c.Slots[slot] & 0xFFFFFFFFu) - 1);
      if (Holds(c, at, face, rtl, script, extra, word)) return at;
    }
  }

  TWordShape w;
  w.Hash = hash;
  w.Face = &face;
  w.Script = script;
  w.Extra = extra;
  w.Rtl = rtl ? 1 : 0;
  w.Length = static_cast<uint32_t>(word.size());
  w.Width = ShapeWord(st, face, rtl, script, extra, word);
  w.GlyphCount = static_cast<uint32_t>(st.WordGlyphs.size());
  const size_t len = word.size();
  const auto at = static_cast<uint32_t>(c.Store.size());
  c.Store.resize(at + sizeof w + Pad8(len) + Pad8(4 * len) + sizeof(TWordGlyph) * w.GlyphCount);
  unsigned char* p = c.Store.data() + at;
  std::memcpy(p, &w, sizeof w);
  std::memcpy(p + sizeof w, word.data(), len);
  unsigned char* codes = p + sizeof w + Pad8(len);
  int64_t sum = 0;
  for (size_t k = 0; k < len; ++k) {
    if (k > 0) sum += st.WordAdvance[k - 1];
    const int32_t code = st.WordStarts[k]
                             ? static_cast<int32_t>(2 * sum + (st.WordUnsafe[k] ? 1 : 0))
                             : kInsideCluster;
    std::memcpy(codes + 4 * k, &code, 4);
  }
  if (w.GlyphCount > 0)
    std::memcpy(codes + Pad8(4 * len), st.WordGlyphs.data(), sizeof(TWordGlyph) * w.GlyphCount);

  ++c.Count;
  if (2 * c.Count > c.Slots.size()) {
    // Kept at most half full: grown, and every word put in again.
    std::vector<uint64_t> old(std::max<size_t>(1024, 2 * c.Slots.size()), 0);
    old.swap(c.Slots);
    mask = c.Slots.size() - 1;
    for (const uint64_t v : old) {
      if (v == 0) continue;
      const auto o = static_cast<uint32_t>((v & 0xFFFFFFFFu) - 1);
      const TWordShape h = c.HeaderAt(o);
      size_t s = h.Hash & mask;
      while (c.Slots[s] != 0) s = (s + 1) & mask;
      c.Slots[s] = v;
    }
    slot = hash & mask;
    while (c.Slots[slot] != 0) slot = (slot + 1) & mask;
  }
  c.Slots[slot] = tag | (static_cast<uint64_t>(at) + 1);
  return at;
}

}  // namespace

bool NeedsShaping(TQtFont& font, const std::vector<TCharSpan>& chars) {
  TShaperState& st = State();
  for (const TCharSpan& c : chars) {
    if (c.Code < 0x0300) continue;
    const uint32_t info = InfoOf(st, c.Code);
    if (info & kciShaping) return true;
    if (font.Glyph(c.Code) == 0 && c.Code != 0xFFFD && !(info & kciSpace)) return true;
  }
  return false;
}

bool NeedsShaping(TQtFont& font, std::string_view s) {
  TShaperState& st = State();
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  const auto n = static_cast<int32_t>(s.size());
  for (int32_t i = 0; i < n;) {
    if (p[i] < 0xCC) {  // below U+0300
      ++i;
      continue;
    }
    char32_t c;
    const int32_t len = DecodeChar(p, i, n, c);
    if (len == 0) break;
    i += len;
    if (c < 0x0300) continue;
    const uint32_t info = InfoOf(st, c);
    if (info & kciShaping) return true;
    if (font.Glyph(c) == 0 && c != 0xFFFD && !(info & kciSpace)) return true;
  }
  return false;
}

int32_t UniformLevel(std::string_view s, bool rtl) {
  // The cases Levels settles without the general algorithm, for the whole of s.
  TShaperState& st = State();
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  const auto n = static_cast<int32_t>(s.size());
  bool left = false, general = false, anyRtl = false, onRight = false;
  bool leadingNonRight = false;   // a character before the first right-to-left one
  bool trailingNonRight = false;  // one after the last right-to-left one (or a mark on it)
  const TShaperState::TInfoPage* page = nullptr;  // of the character before, read again
  char32_t pageNo = ~char32_t{0};
  for (int32_t i = 0; i < n;) {
    char32_t c;
    const int32_t len = DecodeChar(p, i, n, c);
    if (len == 0) break;
    i += len;
    if ((c >> 8) != pageNo) {
      InfoOf(st, c);
      pageNo = c >> 8;
      page = st.Infos[std::min<size_t>(pageNo, st.Infos.size() - 1)].get();
    }
    const uint32_t info = (*page)[c & 0xFF];
    const auto kind = static_cast<TDirKind>(info & kciDirMask);
    left |= kind == kdkLeft;
    if (kind == kdkOther) {
      general = true;
      anyRtl |= (info & kciRtlClass) != 0;
    }
    if (kind == kdkRight) {
      anyRtl = true;
      trailingNonRight = false;
    } else if (!(kind == kdkMark && onRight)) {
      if (!anyRtl) leadingNonRight = true;
      trailingNonRight = true;
    }
    onRight = kind == kdkRight || (kind == kdkMark && onRight);
  }
  if (!rtl && !anyRtl) return 0;
  if (general || left) return -1;
  if (rtl) return 1;
  return leadingNonRight || trailingNonRight ? -1 : 1;
}

bool BidiLevels(std::u16string_view text, bool rtl, std::vector<uint8_t>& levels) {
  levels.clear();
  const auto n = static_cast<int32_t>(text.size());
  // ICU keeps the memory of its longest paragraph until the object is closed: a long text gets
  // an object of its own, closed at once, so the shaper's keeps the size of ordinary runs.
  constexpr int32_t kKeptUnits = 1 << 16;
  UBiDi* bidi = n > kKeptUnits ? ubidi_open() : State().Bidi;
  if (bidi == nullptr) return false;
  UErrorCode e = U_ZERO_ERROR;
  ubidi_setPara(bidi, reinterpret_cast<const UChar*>(text.data()), n, rtl ? 1 : 0, nullptr, &e);
  const UBiDiLevel* all = U_SUCCESS(e) ? ubidi_getLevels(bidi, &e) : nullptr;
  const bool ok = U_SUCCESS(e) && all != nullptr;
  if (ok) levels.assign(all, all + n);
  if (n > kKeptUnits) ubidi_close(bidi);
  return ok;
}

bool CharLevels(const std::vector<TCharSpan>& chars, bool rtl, std::vector<uint8_t>& levels) {
  TShaperState& st = State();
  std::u16string& u16 = st.U16;
  u16.clear();
  for (const TCharSpan& c : chars) {
    if (c.Code >= 0x10000) {
      u16 += static_cast<char16_t>(0xD800 + ((c.Code - 0x10000) >> 10));
      u16 += static_cast<char16_t>(0xDC00 + ((c.Code - 0x10000) & 0x3FF));
    } else {
      u16 += static_cast<char16_t>(c.Code);
    }
  }
  std::vector<uint8_t> units;
  if (!BidiLevels(u16, rtl, units)) {
    levels.clear();
    return false;
  }
  // A character's level is that of its first unit.
  levels.resize(chars.size());
  size_t u = 0;
  for (size_t i = 0; i < chars.size(); ++i) {
    levels[i] = units[u];
    u += chars[i].Code >= 0x10000 ? 2 : 1;
  }
  return true;
}

void VisualOrder(const std::vector<uint8_t>& levels, std::vector<int32_t>& order) {
  order.resize(levels.size());
  if (levels.empty()) return;
  ubidi_reorderVisual(levels.data(), static_cast<int32_t>(levels.size()), order.data());
}

int32_t WholeBytes(std::string_view s) {
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  const auto n = static_cast<int32_t>(s.size());
  // Only a lead byte among the last three can start a character that n cuts; every byte that
  // is no continuation byte starts a character.
  for (int32_t i = n - 1; i >= 0 && i >= n - 3; --i) {
    if ((p[i] & 0xC0) == 0x80) continue;
    char32_t c;
    return DecodeChar(p, i, n, c) == 0 ? i : n;
  }
  return n;
}

int32_t TShapedRun::PrefixWidth(int32_t n) const {
  if (n < 0 || n >= static_cast<int32_t>(Prefix.size())) return -1;
  const int64_t w = Prefix[static_cast<size_t>(n)];
  return w < 0 ? -1 : static_cast<int32_t>((w + 32) >> 6);
}

void ShapeRun(TQtFont& font, std::string_view s, bool rtl, int32_t charExtra, TShapedRun& out) {
  TShaperState& st = State();
  st.Cache.TrimBeforeRun();
  out.Text.assign(s);
  out.CharExtra = charExtra;
  out.Rtl = rtl;
  out.Font = &font;
  const int32_t n = static_cast<int32_t>(s.size());
  const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());

  // The characters and their properties, then their levels.
  std::vector<TRunChar>& chars = st.Chars;
  chars.resize(static_cast<size_t>(n));  // at most a character a byte; cut to the count below
  size_t count = 0;
  int32_t whole = 0;
  while (whole < n) {
    // Well-formed two- and three-byte sequences (beyond the lead bytes whose second byte has a
    // narrower range) decoded here, the rest by DecodeChar.
    const uint8_t lead = bytes[whole];
    char32_t code;
    int32_t len;
    if (lead < 0x80) {
      code = lead;
      len = 1;
    } else if (lead >= 0xC2 && lead <= 0xDF && whole + 1 < n && (bytes[whole + 1] & 0xC0) == 0x80) {
      code = (char32_t{lead & 0x1Fu} << 6) | (bytes[whole + 1] & 0x3Fu);
      len = 2;
    } else if (lead >= 0xE1 && lead <= 0xEF && lead != 0xED && whole + 2 < n &&
               (bytes[whole + 1] & 0xC0) == 0x80 && (bytes[whole + 2] & 0xC0) == 0x80) {
      code = (char32_t{lead & 0x0Fu} << 12) | (char32_t{bytes[whole + 1] & 0x3Fu} << 6) |
             (bytes[whole + 2] & 0x3Fu);
      len = 3;
    } else {
      len = DecodeChar(bytes, whole, n, code);
      if (len == 0) break;
    }
    TRunChar& c = chars[count++];
    c.Code = code;
    c.Offset = whole;
    c.Length = static_cast<uint8_t>(len);
    const TShaperState::TInfoPage* page = st.Infos[code >> 8].get();
    c.Info = page != nullptr ? (*page)[code & 0xFF] : InfoOf(st, code);
    whole += len;
  }
  chars.resize(count);
  Levels(st, chars, rtl);

  // Items: maximal spans of characters of one face, script and level. A character that extends
  // the one before it (a mark, a joiner, a variation selector, a skin tone) and the character
  // after a zero width joiner keep the face of their base.
  std::vector<TItem>& items = st.Items;
  items.clear();
  TShapingFace* face = nullptr;
  bool afterJoiner = false;
  for (uint32_t ic = 0; ic < count; ++ic) {
    const TRunChar& ch = chars[ic];
    const bool extends = (ch.Info & kciExtends) || afterJoiner;
    afterJoiner = ch.Code == 0x200D;
    if (face == nullptr || !extends) {
      // The page of the character looked up last is at hand.
      TShapingFace* known = st.LastFont == &font && st.LastPageNo == (ch.Code >> 8)
                                ? (*st.LastPage)[ch.Code & 0xFF]
                                : nullptr;
      face = known != nullptr ? known : &FaceFor(st, font, ch.Code);
    }
    const bool neutral = (ch.Info & kciNeutralScript) != 0;
    const hb_script_t script = st.Scripts[ch.Info >> kciScriptShift];
    const int32_t to = ch.Offset + ch.Length;
    if (!items.empty() && items.back().Face == face && items.back().Level == ch.Level &&
        (neutral || Neutral(items.back().Script) || items.back().Script == script)) {
      TItem& last = items.back();
      last.End = to;
      last.EndChar = ic + 1;
      if (Neutral(last.Script)) last.Script = script;
    } else {
      TItem& it = items.emplace_back();
      it.Start = ch.Offset;
      it.End = to;
      it.Face = face;
      it.Script = script;
      it.Level = ch.Level;
      it.EndChar = ic + 1;
    }
  }

  // The words and spaces of each item in logical order, shaped (or found shaped), and the
  // widths before each byte summed from them.
  out.Prefix.resize(static_cast<size_t>(n) + 1);
  out.Sum.resize(static_cast<size_t>(n) + 1);
  int64_t* prefix = out.Prefix.data();
  int64_t* sum = out.Sum.data();
  out.OwnGlyphs.clear();
  // The words of a run are looked up in three sweeps, so that the memory of each lookup is
  // fetched while the others go on (the table and the store are larger than the nearest caches):
  // hashes (fetching their slots), first guesses (fetching their shapings), then the words.
  std::vector<TPendingWord>& pending = st.Pending;
  pending.clear();
  // Kept words hold their widths in 32 bits: a word of at most kKeptWordBytes with a spacing
  // far beyond any text's is shaped each time instead.
  const bool keep = charExtra >= -kKeptExtra && charExtra <= kKeptExtra;
  TWordCache& cache = st.Cache;
  const size_t mask = cache.Slots.size() - 1;
  // Words whose glyphs no lookup touches are laid out from the face directly; the glyph flags
  // of the last few faces and scripts are kept at hand.
  const bool direct = directShaping.load(std::memory_order_relaxed);
  struct TTouchedOf {
    const TShapingFace* Face = nullptr;
    hb_script_t Script = HB_SCRIPT_INVALID;
    bool Rtl = false;
    const std::vector<uint8_t>* Touched = nullptr;
  };
  std::array<TTouchedOf, 4> touchedOf{};
  size_t nextTouched = 0;
  uint32_t ci = 0;  // the first character of the word
  for (uint32_t k = 0; k < items.size(); ++k) {
    const TItem& it = items[k];
    const std::vector<uint8_t>* touched = nullptr;
    const bool odd = it.Level & 1;
    if (direct && DirectScript(it.Script)) {
      const hb_script_t script = Neutral(it.Script) ? HB_SCRIPT_LATIN : it.Script;
      for (const TTouchedOf& t : touchedOf)
        if (t.Face == it.Face && t.Script == script && t.Rtl == odd) touched = t.Touched;
      if (touched == nullptr) {
        touched = &TouchedGlyphs(*it.Face, script, odd);
        touchedOf[nextTouched++ % touchedOf.size()] = {it.Face, script, odd, touched};
      }
    }
    for (int32_t a = it.Start; a < it.End;) {
      const bool space = bytes[a] == ' ';
      int32_t b = a + 1;
      if (space) {
        while (b < it.End && bytes[b] == ' ') ++b;
      } else {
        const void* next = std::memchr(bytes + b, ' ', static_cast<size_t>(it.End - b));
        b = next != nullptr ? static_cast<int32_t>(static_cast<const uint8_t*>(next) - bytes)
                            : it.End;
      }
      TPendingWord& w = pending.emplace_back();
      w.Start = a;
      w.End = b;
      w.Item = k;
      w.FirstChar = ci;
      // Right to left, only a single space (which mirroring leaves alone, and whose glyph
      // order cannot be reversed) is taken directly.
      bool plain = touched != nullptr && (!odd || (space && b - a == 1));
      for (; plain && ci < count && chars[ci].Offset < b; ++ci) {
        TRunChar& ch = chars[ci];
        plain = (ch.Info & kciPlain) != 0;
        if (plain) {
          const TShapingFace::TDirect& d = DirectGlyphOf(*it.Face, ch.Code);
          plain = d.Glyph != 0 && !(*touched)[std::min<size_t>(d.Glyph, touched->size() - 1)];
          ch.Advance = d.Advance;
        }
      }
      if (touched != nullptr)
        while (ci < count && chars[ci].Offset < b) ++ci;
      w.Direct = plain;
      if (!plain && keep && static_cast<size_t>(b - a) <= kKeptWordBytes) {
        w.Hash = WordHash(*it.Face, it.Level & 1, it.Script, charExtra,
                          s.substr(static_cast<size_t>(a), static_cast<size_t>(b - a)));
        if (!cache.Slots.empty()) __builtin_prefetch(&cache.Slots[w.Hash & mask]);
      }
      a = b;
    }
    ci = it.EndChar;
  }
  if (!cache.Slots.empty())
    for (TPendingWord& w : pending) {
      if (w.Direct || !keep || w.End - w.Start > static_cast<int32_t>(kKeptWordBytes)) continue;
      const uint64_t tag = w.Hash & 0xFFFFFFFF00000000ull;
      for (size_t slot = w.Hash & mask; cache.Slots[slot] != 0; slot = (slot + 1) & mask)
        if ((cache.Slots[slot] & 0xFFFFFFFF00000000ull) == tag) {
          w.Guess = static_cast<uint32_t>(cache.Slots[slot] & 0xFFFFFFFFu);
          __builtin_prefetch(cache.Store.data() + w.Guess - 1);
          __builtin_prefetch(cache.Store.data() + w.Guess - 1 + 64);
          break;
        }
    }

  std::vector<TShapedPart>& parts = st.Parts;
  parts.clear();
  int64_t base = 0;
  for (TItem& it : items) it.FirstPart = it.EndPart = -1;
  for (const TPendingWord& pw : pending) {
    TItem& it = items[pw.Item];
    if (it.FirstPart < 0) it.FirstPart = static_cast<int32_t>(parts.size());
    const int32_t a = pw.Start, b = pw.End;
    const std::string_view word = s.substr(static_cast<size_t>(a), static_cast<size_t>(b - a));
    const bool wordRtl = it.Level & 1;
    TShapedPart part;
    part.Face = it.Face;
    part.Start = a;
    if (pw.Direct) {
      // Every character a cluster of its own glyph, each safe to break before.
      part.Direct = true;
      part.Count = static_cast<uint32_t>(b - a);
      const int64_t spacing = int64_t{charExtra} * 64;
      // -1 (inside a character) is all bits set: the word's bytes are filled at once, then the
      // character starts are written.
      std::memset(sum + a, 0xFF, sizeof(int64_t) * static_cast<size_t>(b - a));
      std::memset(prefix + a, 0xFF, sizeof(int64_t) * static_cast<size_t>(b - a));
      for (uint32_t c = pw.FirstChar; c < count && chars[c].Offset < b; ++c) {
        const TRunChar& ch = chars[c];
        sum[ch.Offset] = prefix[ch.Offset] = base;
        base += ch.Advance + spacing;
      }
    } else if (keep && word.size() <= kKeptWordBytes) {
      part.At =
          pw.Guess != 0 && Holds(cache, pw.Guess - 1, *it.Face, wordRtl, it.Script, charExtra, word)
              ? pw.Guess - 1
              : KeptWord(st, *it.Face, wordRtl, it.Script, charExtra, word, pw.Hash);
      const TWordShape w = cache.HeaderAt(part.At);
      const unsigned char* codes = cache.CodesAt(part.At, w.Length);
      for (uint32_t k = 0; k < w.Length; ++k) {
        int32_t code;
        std::memcpy(&code, codes + 4 * k, 4);
        const int64_t before = base + (code >> 1);
        sum[a + k] = code == kInsideCluster ? -1 : before;
        prefix[a + k] = code == kInsideCluster || (code & 1) ? -1 : before;
      }
      base += w.Width;
    } else {
      const int64_t width = ShapeWord(st, *it.Face, wordRtl, it.Script, charExtra, word);
      part.Own = true;
      part.At = static_cast<uint32_t>(out.OwnGlyphs.size());
      part.Count = static_cast<uint32_t>(st.WordGlyphs.size());
      out.OwnGlyphs.insert(out.OwnGlyphs.end(), st.WordGlyphs.begin(), st.WordGlyphs.end());
      int64_t before = base;
      for (int32_t k = 0; k < b - a; ++k) {
        if (k > 0) before += st.WordAdvance[static_cast<size_t>(k - 1)];
        const bool start = st.WordStarts[static_cast<size_t>(k)];
        sum[a + k] = start ? before : -1;
        prefix[a + k] = start && !st.WordUnsafe[static_cast<size_t>(k)] ? before : -1;
      }
      base += width;
    }
    parts.push_back(part);
    it.EndPart = static_cast<int32_t>(parts.size());
  }
  for (int32_t b = whole; b < n; ++b) prefix[b] = sum[b] = -1;
  prefix[0] = sum[0] = 0;
  prefix[n] = sum[n] = base;
  out.Width64 = base;

  // The parts in visual order: the items reordered, the words of a right-to-left item from its
  // last.
  std::vector<int32_t>& order = st.Order;
  order.resize(items.size());
  std::vector<UBiDiLevel>& itemLevels = st.ItemLevels;
  itemLevels.clear();
  for (const TItem& it : items) itemLevels.push_back(it.Level);
  // Items of one level (most runs) keep their order, or reverse it at an odd level.
  if (std::all_of(itemLevels.begin(), itemLevels.end(),
                  [&](UBiDiLevel l) { return l == itemLevels.front(); })) {
    for (size_t k = 0; k < order.size(); ++k)
      order[k] = static_cast<int32_t>((itemLevels.front() & 1) ? order.size() - 1 - k : k);
  } else {
    ubidi_reorderVisual(itemLevels.data(), static_cast<int32_t>(items.size()), order.data());
  }
  out.Parts.clear();
  for (const int32_t k : order) {
    const TItem& it = items[static_cast<size_t>(k)];
    if (it.Level & 1)
      out.Parts.insert(out.Parts.end(), std::make_reverse_iterator(parts.begin() + it.EndPart),
                       std::make_reverse_iterator(parts.begin() + it.FirstPart));
    else
      out.Parts.insert(out.Parts.end(), parts.begin() + it.FirstPart, parts.begin() + it.EndPart);
  }
  out.Store = &st.Cache;
  out.Generation = st.Cache.Generation;
  out.glyphs_.clear();
  out.glyphsMade_ = false;
}

const std::vector<TShapedGlyph>& TShapedRun::Glyphs() const {
  if (glyphsMade_) return glyphs_;
  TShaperState& st = State();
  if (Store != &st.Cache || Generation != st.Cache.Generation) {
    // Shaped on another thread, or the words it refers to have been let go: shaped again.
    TShapedRun again;
    ShapeRun(*const_cast<TQtFont*>(Font), Text, Rtl, CharExtra, again);
    glyphs_ = again.Glyphs();
    glyphsMade_ = true;
    return glyphs_;
  }
  glyphs_.clear();
  int64_t pen = 0;
  const TWordCache& c = st.Cache;
  const auto* bytes = reinterpret_cast<const uint8_t*>(Text.data());
  const int64_t spacing = int64_t{CharExtra} * 64;
  for (const TShapedPart& part : Parts) {
    if (part.Direct) {
      auto& face = const_cast<TShapingFace&>(*part.Face);
      const int32_t end = part.Start + static_cast<int32_t>(part.Count);
      for (int32_t o = part.Start; o < end;) {
        char32_t c;
        const int32_t len = DecodeChar(bytes, o, end, c);
        if (len == 0) break;
        const TShapingFace::TDirect& d = DirectGlyphOf(face, c);
        glyphs_.push_back({part.Face, d.Glyph, o, static_cast<int32_t>(pen), 0, 0});
        pen += std::clamp<int64_t>(d.Advance + spacing, INT32_MIN / 2, INT32_MAX / 2);
        o += len;
      }
      continue;
    }
    // At indexes the run's own glyphs only for an own part (else the cache's records).
    const TWordGlyph* own = part.Own ? OwnGlyphs.data() + part.At : nullptr;
    const unsigned char* kept = nullptr;
    uint32_t count = part.Count;
    if (!part.Own) {
      const TWordShape w = c.HeaderAt(part.At);
      kept = c.GlyphsAt(part.At, w.Length);
      count = w.GlyphCount;
    }
    for (uint32_t k = 0; k < count; ++k) {
      TWordGlyph g;
      if (part.Own)
        g = own[k];
      else
        std::memcpy(&g, kept + sizeof(TWordGlyph) * k, sizeof g);
      glyphs_.push_back(
          {part.Face, g.Glyph, part.Start + g.Cluster, static_cast<int32_t>(pen), g.Dx, g.Dy});
      pen += g.Advance;
    }
  }
  glyphsMade_ = true;
  return glyphs_;
}

void SetDirectShaping(bool on) { directShaping.store(on, std::memory_order_relaxed); }

std::vector<TShapedGlyph> TShapedRun::TakeGlyphs() {
  Glyphs();
  glyphsMade_ = false;
  Parts.clear();
  OwnGlyphs.clear();
  Generation = 0;  // the glyphs are made again by shaping again
  return std::move(glyphs_);
}

}  // namespace kd::qt
