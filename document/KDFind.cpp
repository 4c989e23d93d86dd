// Finding text in a document (document/KDFind.h).
#include "document/KDFind.h"

#include <algorithm>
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

}  // namespace

bool FindText(const TCustomKDData& Doc, const std::string& What, TKDSearchOptions Options,
              int32_t FromItemNo, int32_t FromOffset, TKDTextRange& Found) {
  const bool fold = !Options.Contains(kdsoMatchCase);
  std::vector<TUnit> pattern;
  AddText(pattern, What, -1, fold);
  if (pattern.empty()) return false;

  // The document as one text, a break before every line start and for every non-text item.
  std::vector<TUnit> text;
  const int32_t count = Doc.CountItems();
  size_t from = 0;  // the first unit at or after the starting position
  bool fromSet = FromItemNo < 0;
  for (int32_t i = 0; i < count; ++i) {
    if (i > 0 && Doc.StartsLine(i)) text.push_back(TUnit{});
    if (!fromSet && i == FromItemNo) {
      from = text.size();
      fromSet = true;
    }
    if (Doc.ItemAt(i)->StyleNo < 0) {
      TUnit u;
      u.ItemNo = i;
      if (i == FromItemNo && FromOffset > 0) from = text.size() + 1;
      text.push_back(u);
      continue;
    }
    const size_t first = text.size();
    AddText(text, Doc.TextOf(i), i, fold);
    if (i == FromItemNo) {
      from = text.size();
      for (size_t k = first; k < text.size(); ++k)
        if (text[k].Offset >= FromOffset) {
          from = k;
          break;
        }
    }
  }
  if (!fromSet) from = text.size();
  if (FromItemNo < 0 && Options.Contains(kdsoBackward)) from = text.size();

  const size_t n = text.size(), m = pattern.size();
  if (m > n) return false;
  const auto matchAt = [&](size_t i) {
    for (size_t k = 0; k < m; ++k)
      if (text[i + k].Folded != pattern[k].Folded) return false;
    if (Options.Contains(kdsoWholeWord)) {
      if (i > 0 && !IsBoundary(Doc, text[i - 1])) return false;
      if (i + m < n && !IsBoundary(Doc, text[i + m])) return false;
    }
    return true;
  };
  const auto found = [&](size_t i) {
    const TUnit& a = text[i];
    const TUnit& b = text[i + m - 1];
    Found = {a.ItemNo, a.Offset, b.ItemNo, b.Offset + b.Bytes};
    return true;
  };
  // Forward: starts in [lo, hi]; backward: the same range scanned from its end.
  const auto scan = [&](size_t lo, size_t hi) {
    if (Options.Contains(kdsoBackward)) {
      for (size_t i = hi + 1; i-- > lo;)
        if (matchAt(i)) return found(i);
    } else {
      for (size_t i = lo; i <= hi; ++i)
        if (matchAt(i)) return found(i);
    }
    return false;
  };
  const size_t last = n - m;  // the last possible start
  if (Options.Contains(kdsoBackward)) {
    if (from >= m && scan(0, std::min(last, from - m))) return true;
  } else if (from <= last && scan(from, last)) {
    return true;
  }
  return Options.Contains(kdsoWrap) && scan(0, last);
}

}  // namespace kd
