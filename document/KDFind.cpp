// Finding text in a document (document/KDFind.h).
#include "document/KDFind.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "document/CKDData.h"

namespace kd {

namespace {

// One character of a loaded stretch: its folded code point and the byte position where it
// starts in the stretch's text (the items' texts one after the other). Its item, offset and
// length follow from the items' starts, so a unit takes 8 bytes: a stretch of millions of
// characters (one long paragraph) loads in a buffer of twice its text, not sixteen times.
struct TUnit {
  char32_t Folded = 0;
  uint32_t Pos = 0;
};

// The code point at s[i] and its length in bytes; an invalid sequence is its first byte.
char32_t DecodeAt(std::string_view s, size_t i, int32_t& bytes) {
  const auto b = static_cast<unsigned char>(s[i]);
  int32_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (n <= 1 || i + static_cast<size_t>(n) > s.size()) {
    bytes = 1;
    return b;
  }
  char32_t c = b & (0x7F >> n);
  for (int32_t k = 1; k < n; ++k) {
    const auto t = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
    if ((t & 0xC0) != 0x80) {
      bytes = 1;
      return b;
    }
    c = (c << 6) | (t & 0x3F);
  }
  bytes = n;
  return c;
}

char32_t FoldCase(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c < 0xC0) return c;
  if (c <= 0xDE) return c == 0xD7 ? c : c + 32;  // Latin-1 capitals (not the multiplication sign)
  if (c >= 0x100 && c <= 0x137) return c | 1;    // Latin Extended-A pairs: capital even
  if (c >= 0x139 && c <= 0x148) return (c & 1) ? c + 1 : c;  // ... here capital odd
  if (c >= 0x14A && c <= 0x177) return c | 1;
  if (c == 0x178) return 0xFF;
  if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c + 1 : c;
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;  // Greek capitals
  if (c >= 0x400 && c <= 0x40F) return c + 80;                // Cyrillic Ѐ..Џ
  if (c >= 0x410 && c <= 0x42F) return c + 32;                // Cyrillic А..Я
  return c;
}

// Appends the characters of text, which starts at byte pos of the stretch.
void AddText(std::vector<TUnit>& out, const std::string& text, uint32_t pos, bool fold) {
  for (size_t i = 0; i < text.size();) {
    int32_t bytes = 0;
    const char32_t c = DecodeAt(text, i, bytes);
    out.push_back({fold ? FoldCase(c) : c, pos + static_cast<uint32_t>(i)});
    i += static_cast<size_t>(bytes);
  }
}

// The search over one stretch of text at a time: the items between two line starts or
// non-text items, which no match crosses (the document as one text would hold a break there).
// Forward searches walk the stretches from the starting one on and stop at the first match,
// so finding costs the distance to the match, not the document.
class TSearch {
 public:
  TSearch(const TCustomKDData& doc, const std::string& what, TKDSearchOptions options)
      : doc_(doc), options_(options), fold_(!options.Contains(kdsoMatchCase)) {
    std::vector<TUnit> units;
    AddText(units, what, 0, fold_);
    for (const TUnit& u : units) pattern_.push_back(u.Folded);
  }
  bool Empty() const { return pattern_.empty(); }

  // The stretch holding item i, [first, end); a non-text item is a stretch of its own.
  void StretchOf(int32_t i, int32_t& first, int32_t& end) const {
    first = end = i;
    ++end;
    if (doc_.ItemAt(i)->StyleNo < 0) return;
    while (first > 0 && !doc_.StartsLine(first) && doc_.ItemAt(first - 1)->StyleNo >= 0) --first;
    const int32_t count = doc_.CountItems();
    while (end < count && !doc_.StartsLine(end) && doc_.ItemAt(end)->StyleNo >= 0) ++end;
  }

  // Loads the text of stretch [first, end); for item fromItem, sets from to its first unit at
  // or after fromOffset (the end of its units when none is).
  void Load(int32_t first, int32_t end, int32_t fromItem, int32_t fromOffset, size_t& from) {
    text_.clear();
    starts_.clear();
    first_ = first;
    if (doc_.ItemAt(first)->StyleNo < 0) return;
    size_t bytes = 0;
    for (int32_t i = first; i < end; ++i) bytes += doc_.TextOf(i).size();
    text_.reserve(bytes);
    uint32_t pos = 0;
    for (int32_t i = first; i < end; ++i) {
      const std::string& t = doc_.TextOf(i);
      starts_.push_back(pos);
      AddText(text_, t, pos, fold_);
      pos += static_cast<uint32_t>(t.size());
    }
    starts_.push_back(pos);
    if (fromItem < first || fromItem >= end) return;
    const auto k = static_cast<size_t>(fromItem - first);
    const uint32_t at =
        std::min(starts_[k + 1], starts_[k] + static_cast<uint32_t>(std::max(fromOffset - 1, 0)));
    from =
        static_cast<size_t>(std::lower_bound(text_.begin(), text_.end(), at,
                                             [](const TUnit& u, uint32_t p) { return u.Pos < p; }) -
                            text_.begin());
  }

  // A match in the loaded stretch starting in [lo, hi] (the first one, or the last one
  // backward).
  bool Scan(size_t lo, size_t hi, bool backward, TKDTextRange& found) const {
    const size_t n = text_.size(), m = pattern_.size();
    if (m > n) return false;
    hi = std::min(hi, n - m);
    if (lo > hi) return false;
    for (size_t k = 0; k <= hi - lo; ++k) {
      const size_t i = backward ? hi - k : lo + k;
      if (MatchAt(i)) {
        int32_t aItem = 0, aOffset = 0, bItem = 0, bOffset = 0;
        Locate(text_[i].Pos, aItem, aOffset);
        Locate(UnitEnd(i + m - 1) - 1, bItem, bOffset);
        found = {aItem, aOffset, bItem, bOffset + 1};
        return true;
      }
    }
    return false;
  }

  // Stretch by stretch from the one after (forward) or before (backward) item i.
  bool ScanFrom(int32_t i, bool backward, TKDTextRange& found) {
    const int32_t count = doc_.CountItems();
    size_t unused = 0;
    while (backward ? i >= 0 : i < count) {
      int32_t first = 0, end = 0;
      StretchOf(i, first, end);
      Load(first, end, -1, 0, unused);
      if (Scan(0, SIZE_MAX, backward, found)) return true;
      i = backward ? first - 1 : end;
    }
    return false;
  }

  size_t PatternSize() const { return pattern_.size(); }

 private:
  // Where unit i ends in the stretch (the next one's start, or the stretch's end).
  uint32_t UnitEnd(size_t i) const {
    return i + 1 < text_.size() ? text_[i + 1].Pos : starts_.back();
  }

  // The item holding byte pos of the stretch and the item position before that byte.
  void Locate(uint32_t pos, int32_t& itemNo, int32_t& offset) const {
    const auto k = std::upper_bound(starts_.begin(), starts_.end() - 1, pos) - starts_.begin() - 1;
    itemNo = first_ + static_cast<int32_t>(k);
    offset = static_cast<int32_t>(pos - starts_[static_cast<size_t>(k)]) + 1;
  }

  bool IsBoundary(size_t i) const {
    int32_t itemNo = 0, offset = 0;
    Locate(text_[i].Pos, itemNo, offset);
    const std::string& text = doc_.TextOf(itemNo);
    return doc_.IsWordDelimiter(std::string_view(text).substr(
        static_cast<size_t>(offset - 1), static_cast<size_t>(UnitEnd(i) - text_[i].Pos)));
  }

  bool MatchAt(size_t i) const {
    const size_t n = text_.size(), m = pattern_.size();
    for (size_t k = 0; k < m; ++k)
      if (text_[i + k].Folded != pattern_[k]) return false;
    if (options_.Contains(kdsoWholeWord)) {
      // The stretch's edges are line starts, non-text items or the document's edges.
      if (i > 0 && !IsBoundary(i - 1)) return false;
      if (i + m < n && !IsBoundary(i + m)) return false;
    }
    return true;
  }

  const TCustomKDData& doc_;
  const TKDSearchOptions options_;
  const bool fold_;
  std::vector<char32_t> pattern_;
  std::vector<TUnit> text_;       // the loaded stretch
  std::vector<uint32_t> starts_;  // where each of its items starts, then its end
  int32_t first_ = 0;             // its first item
};

}  // namespace

bool FindText(const TCustomKDData& Doc, const std::string& What, TKDSearchOptions Options,
              int32_t FromItemNo, int32_t FromOffset, TKDTextRange& Found) {
  TSearch search(Doc, What, Options);
  if (search.Empty()) return false;
  const int32_t count = Doc.CountItems();
  if (count == 0) return false;
  const bool backward = Options.Contains(kdsoBackward);
  const size_t m = search.PatternSize();

  if (FromItemNo < 0 || FromItemNo >= count) {
    // From the top, or from the end (backward, or forward from past the end: nothing).
    if (backward) {
      if (search.ScanFrom(count - 1, true, Found)) return true;
    } else if (FromItemNo < 0 && search.ScanFrom(0, false, Found)) {
      return true;
    }
  } else {
    int32_t first = 0, end = 0;
    search.StretchOf(FromItemNo, first, end);
    if (Doc.ItemAt(FromItemNo)->StyleNo < 0) {
      // A non-text item starts no match and ends none.
      if (search.ScanFrom(backward ? first - 1 : end, backward, Found)) return true;
    } else {
      size_t from = 0;
      search.Load(first, end, FromItemNo, FromOffset, from);
      // Forward: a match starting at or after from; backward: one ending at or before it.
      const bool here = backward ? from >= m && search.Scan(0, from - m, true, Found)
                                 : search.Scan(from, SIZE_MAX, false, Found);
      if (here || search.ScanFrom(backward ? first - 1 : end, backward, Found)) return true;
    }
  }
  // Wrapping: the first match from the top, or the last one from the end.
  return Options.Contains(kdsoWrap) && search.ScanFrom(backward ? count - 1 : 0, backward, Found);
}

}  // namespace kd
