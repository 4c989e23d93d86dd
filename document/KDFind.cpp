// Finding text in a document (document/KDFind.h).
#include "document/KDFind.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "document/CKDData.h"

namespace kd {

namespace {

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

// The search over one stretch of text at a time: the items between two line starts or
// non-text items, which no match crosses (the document as one text would hold a break there).
// Forward searches walk the stretches from the starting one on and stop at the first match,
// so finding costs the distance to the match, not the document.
class TSearch {
 public:
  TSearch(const TCustomKDData& doc, const std::string& what, TKDSearchOptions options)
      : doc_(doc), options_(options), fold_(!options.Contains(kdsoMatchCase)) {
    for (size_t i = 0; i < what.size();) {
      int32_t bytes = 0;
      const char32_t c = DecodeAt(what, i, bytes);
      pattern_.push_back(fold_ ? FoldCase(c) : c);
      i += static_cast<size_t>(bytes);
    }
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

  // A match in stretch [first, end) (the first one, or the last one backward). With fromItem
  // in the stretch, forward a match starts at or after (fromItem, fromOffset) and backward one
  // ends there or before. The text is decoded as the scan goes, so a search through a stretch
  // of millions of characters needs no memory for it and stops at the first match forward.
  bool Scan(int32_t first, int32_t end, int32_t fromItem, int32_t fromOffset, bool backward,
            TKDTextRange& found) const {
    if (doc_.ItemAt(first)->StyleNo < 0) return false;
    const bool limited = fromItem >= first && fromItem < end;
    // Whether the character at c starts at or after the starting position.
    const auto atOrAfter = [&](const TCursor& c) {
      return c.Item > fromItem || (c.Item == fromItem && c.Offset + 1 >= fromOffset);
    };
    TCursor c{first, 0, 0, &doc_.TextOf(first)}, prev{-1, 0, 0, nullptr};
    bool any = false;
    for (;;) {
      TCursor start = c;
      char32_t ch = 0;
      if (!Next(start, end, c, ch)) break;
      if (limited && backward && atOrAfter(start)) break;  // no later match ends before it
      if ((!limited || backward || atOrAfter(start)) && ch == pattern_[0]) {
        TCursor last = start, after = c;
        if (MatchRest(end, after, last, prev, backward && limited ? fromItem : -1, fromOffset)) {
          found = {start.Item, start.Offset + 1, last.Item, last.Offset + 1 + last.Bytes};
          any = true;
          if (!backward) return true;
        }
      }
      prev = start;
    }
    return any;
  }

  // Stretch by stretch from the one after (forward) or before (backward) item i.
  bool ScanFrom(int32_t i, bool backward, TKDTextRange& found) {
    const int32_t count = doc_.CountItems();
    while (backward ? i >= 0 : i < count) {
      int32_t first = 0, end = 0;
      StretchOf(i, first, end);
      if (Scan(first, end, -1, 0, backward, found)) return true;
      i = backward ? first - 1 : end;
    }
    return false;
  }

 private:
  // A character of a stretch: its item, the byte index in the item's text and its length, and
  // the item's text (null for none).
  struct TCursor {
    int32_t Item = 0, Offset = 0, Bytes = 0;
    const std::string* Text = nullptr;
  };

  // Decodes the character at or after c (stepping over the ends of items before end) into ch,
  // sets c to where it starts (with its length) and next to the byte after it.
  bool Next(TCursor& c, int32_t end, TCursor& next, char32_t& ch) const {
    while (static_cast<size_t>(c.Offset) >= c.Text->size()) {
      if (c.Item + 1 >= end) return false;
      c.Text = &doc_.TextOf(++c.Item);
      c.Offset = 0;
    }
    const char32_t raw = DecodeAt(*c.Text, static_cast<size_t>(c.Offset), c.Bytes);
    ch = fold_ ? FoldCase(raw) : raw;
    next = {c.Item, c.Offset + c.Bytes, 0, c.Text};
    return true;
  }

  // Whether the pattern goes on after its first character up to next (its last character then
  // in last) and, for whole words, has a boundary before (prev, Item -1 for the stretch's edge)
  // and after it. With limitItem, the match must end at or before (limitItem, limitOffset).
  bool MatchRest(int32_t end, TCursor& next, TCursor& last, const TCursor& prev, int32_t limitItem,
                 int32_t limitOffset) const {
    for (size_t k = 1; k < pattern_.size(); ++k) {
      TCursor c = next;
      char32_t ch = 0;
      if (!Next(c, end, next, ch) || ch != pattern_[k]) return false;
      last = c;
    }
    if (limitItem >= 0 && (last.Item > limitItem ||
                           (last.Item == limitItem && last.Offset + 1 + last.Bytes > limitOffset)))
      return false;
    if (!options_.Contains(kdsoWholeWord)) return true;
    if (prev.Item >= 0 && !IsDelimiter(prev)) return false;
    TCursor c = next, after;
    char32_t ch = 0;
    return !Next(c, end, after, ch) || IsDelimiter(c);
  }

  bool IsDelimiter(const TCursor& c) const {
    return doc_.IsWordDelimiter(std::string_view(*c.Text).substr(static_cast<size_t>(c.Offset),
                                                                 static_cast<size_t>(c.Bytes)));
  }

  const TCustomKDData& doc_;
  const TKDSearchOptions options_;
  const bool fold_;
  std::vector<char32_t> pattern_;
};

}  // namespace

bool FindText(const TCustomKDData& Doc, const std::string& What, TKDSearchOptions Options,
              int32_t FromItemNo, int32_t FromOffset, TKDTextRange& Found) {
  TSearch search(Doc, What, Options);
  if (search.Empty()) return false;
  const int32_t count = Doc.CountItems();
  if (count == 0) return false;
  const bool backward = Options.Contains(kdsoBackward);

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
      const bool here = search.Scan(first, end, FromItemNo, FromOffset, backward, Found);
      if (here || search.ScanFrom(backward ? first - 1 : end, backward, Found)) return true;
    }
  }
  // Wrapping: the first match from the top, or the last one from the end.
  return Options.Contains(kdsoWrap) && search.ScanFrom(backward ? count - 1 : 0, backward, Found);
}

}  // namespace kd
