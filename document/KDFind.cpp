// Finding text in a document (document/KDFind.h).
#include "document/KDFind.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "document/CKDData.h"

namespace kd {

namespace {

// Stands for a line start or a non-text item; no character folds to it.
constexpr char32_t kBreak = 0xFFFFFFFFu;

// One character of the searched text: its folded code point and where it is.
struct TUnit {
  char32_t Folded = kBreak;
  int32_t ItemNo = -1;
  int32_t Offset = 0;  // the item position before the character
  int32_t Bytes = 0;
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

void AddText(std::vector<TUnit>& out, const std::string& text, int32_t itemNo, bool fold) {
  for (size_t i = 0; i < text.size();) {
    TUnit u;
    u.ItemNo = itemNo;
    u.Offset = static_cast<int32_t>(i) + 1;
    const char32_t c = DecodeAt(text, i, u.Bytes);
    u.Folded = fold ? FoldCase(c) : c;
    out.push_back(u);
    i += static_cast<size_t>(u.Bytes);
  }
}

bool IsBoundary(const TCustomKDData& doc, const TUnit& u) {
  if (u.Folded == kBreak) return true;
  const std::string& text = doc.TextOf(u.ItemNo);
  return doc.IsWordDelimiter(std::string_view(text).substr(static_cast<size_t>(u.Offset - 1),
                                                           static_cast<size_t>(u.Bytes)));
}

// The search over one stretch of text at a time: the items between two line starts or
// non-text items, which no match crosses (the document as one text would hold a break there).
// Forward searches walk the stretches from the starting one on and stop at the first match,
// so finding costs the distance to the match, not the document.
class TSearch {
 public:
  TSearch(const TCustomKDData& doc, const std::string& what, TKDSearchOptions options)
      : doc_(doc), options_(options), fold_(!options.Contains(kdsoMatchCase)) {
    AddText(pattern_, what, -1, fold_);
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
    if (doc_.ItemAt(first)->StyleNo < 0) return;
    for (int32_t i = first; i < end; ++i) {
      const size_t begin = text_.size();
      AddText(text_, doc_.TextOf(i), i, fold_);
      if (i != fromItem) continue;
      from = text_.size();
      for (size_t k = begin; k < text_.size(); ++k)
        if (text_[k].Offset >= fromOffset) {
          from = k;
          break;
        }
    }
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
        const TUnit& a = text_[i];
        const TUnit& b = text_[i + m - 1];
        found = {a.ItemNo, a.Offset, b.ItemNo, b.Offset + b.Bytes};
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
  bool MatchAt(size_t i) const {
    const size_t n = text_.size(), m = pattern_.size();
    for (size_t k = 0; k < m; ++k)
      if (text_[i + k].Folded != pattern_[k].Folded) return false;
    if (options_.Contains(kdsoWholeWord)) {
      // The stretch's edges are line starts, non-text items or the document's edges.
      if (i > 0 && !IsBoundary(doc_, text_[i - 1])) return false;
      if (i + m < n && !IsBoundary(doc_, text_[i + m])) return false;
    }
    return true;
  }

  const TCustomKDData& doc_;
  const TKDSearchOptions options_;
  const bool fold_;
  std::vector<TUnit> pattern_, text_;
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
