// Right-to-left reordering of a finished line: the drawing items keep their logical order in
// the list and get the Left values of their visual order.
#include <vector>

#include "document/KDUtf8.h"
#include "layout/KDFormatter.h"

namespace kd {

TKDCharDirection CharDirectionOf(uint32_t c) {
  // Strong right-to-left: Hebrew, Arabic, Syriac, Thaana, NKo, Samaritan, Mandaic, their
  // presentation forms, and the right-to-left blocks above the basic plane.
  if ((c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) ||
      (c >= 0xFE70 && c <= 0xFEFF) || (c >= 0x10800 && c <= 0x10FFF) ||
      (c >= 0x1E800 && c <= 0x1EFFF) || c == 0x200F)
    return kdcdRightToLeft;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == 0x200E) return kdcdLeftToRight;
  if (c < 0xC0) return kdcdNeutral;  // digits, punctuation, spaces, symbols of Latin-1
  if (c == 0xD7 || c == 0xF7) return kdcdNeutral;
  // General punctuation, symbols, arrows, box drawing, dingbats, CJK punctuation.
  if ((c >= 0x2000 && c <= 0x2BFF) || (c >= 0x3000 && c <= 0x303F) ||
      (c >= 0xFE00 && c <= 0xFE6F) || (c >= 0xFFF0 && c <= 0xFFFF))
    return kdcdNeutral;
  return kdcdLeftToRight;  // letters of the other scripts
}

namespace {

uint32_t DecodeUtf8(const std::string& T, int32_t pos, int32_t len) {
  const auto b = [&](int32_t k) {
    return static_cast<uint32_t>(static_cast<unsigned char>(T[pos + k]));
  };
  switch (len) {
    case 2:
      return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3:
      return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    case 4:
      return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    default:
      return b(0);
  }
}

}  // namespace

TKDCharDirection CharDirectionAt(const std::string& Text, int32_t From, int32_t Count, bool Last,
                                 bool Wide) {
  const int32_t size = static_cast<int32_t>(Text.size());
  if (From < 0 || Count <= 0 || From + Count > size) return kdcdNeutral;
  if (Wide) {
    if (Count < 2) return kdcdNeutral;
    const int32_t at = Last ? From + ((Count / 2) - 1) * 2 : From;
    const uint32_t u = static_cast<unsigned char>(Text[at]) |
                       (static_cast<uint32_t>(static_cast<unsigned char>(Text[at + 1])) << 8);
    return CharDirectionOf(u);
  }
  const std::string_view run(Text.data() + From, static_cast<size_t>(Count));
  const int32_t start = Last ? utf8::CharStart(run, Count - 1) : 0;
  const int32_t len = utf8::CharLength(run, start);
  return CharDirectionOf(DecodeUtf8(Text, From + start, len));
}

void TKDFormatter::ReorderRightToLeft(int32_t s, int32_t n, TKDBiDiMode m) {
  // The first line of a right-to-left paragraph has its first indent at the right.
  if (m == kdbdRightToLeft) {
    const TKDDrawLineInfo& f = DI(s);
    const TCustomKDItemInfo* it = Item(f.ItemNo);
    if (it->IsParagraphStart() && (it->StyleNo < 0 || f.Offset == 1)) {
      const int32_t shift = SX(ParaOf(f.ItemNo).FirstIndent);
      for (int32_t d = s; d <= n; ++d) DI(d).Left -= shift;
    }
  }
  if (s == n) return;

  // Visual order: a run that continues the direction of the previous one follows it in that
  // direction; any other run takes the paragraph's direction.
  std::vector<int32_t> order;
  order.reserve(static_cast<size_t>(n - s + 1));
  size_t p = 0;
  TKDBiDiMode prev = m;
  for (int32_t d = s; d <= n; ++d) {
    const TKDDrawLineInfo& di = DI(d);
    const TCustomKDItemInfo* it = Item(di.ItemNo);
    TKDBiDiMode startDir = m, endDir = m;
    if (it->StyleNo >= 0) {
      const TFontInfo& fi = *Style_.TextStyles->Items(it->EffectiveStyleNo(&Style_));
      startDir = endDir = fi.BiDiMode != kdbdUnspecified ? fi.BiDiMode : m;
      const bool wide = it->ItemFlags.Contains(kdifWideText);
      const auto strong = [](TKDCharDirection c, TKDBiDiMode keep) {
        return c == kdcdLeftToRight   ? kdbdLeftToRight
               : c == kdcdRightToLeft ? kdbdRightToLeft
                                      : keep;
      };
      startDir =
          strong(CharDirectionAt(it->TextOrName, di.Offset - 1, di.Length, false, wide), startDir);
      endDir =
          strong(CharDirectionAt(it->TextOrName, di.Offset - 1, di.Length, true, wide), endDir);
    }
    const TKDBiDiMode dir = prev == startDir ? prev : m;
    prev = endDir;
    if (dir == kdbdLeftToRight) {
      if (m == kdbdLeftToRight)
        p = order.size();
      else if (p < order.size())
        p = p + 1;
    } else if (m == kdbdRightToLeft) {
      p = 0;
    }
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(p), d);
  }

  // The space each drawing item had before it in logical order travels with it.
  std::vector<int32_t> gap(static_cast<size_t>(n - s + 1), 0);
  for (int32_t d = s + 1; d <= n; ++d)
    gap[static_cast<size_t>(d - s)] = DI(d).Left - (DI(d - 1).Left + DI(d - 1).Width);
  int32_t x = DI(s).Left;
  for (int32_t d : order) {
    TKDDrawLineInfo& di = DI(d);
    di.Left = x;
    x += di.Width + gap[static_cast<size_t>(d - s)];
  }
}

}  // namespace kd
