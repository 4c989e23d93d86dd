// Hit testing of the formatted document: the drawing item under a point, the caret position
// nearest to a point, the word under the pointer, and the conversions between caret positions
// on drawing items and positions in item terms.
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

#include "document/KDItemBase.h"
#include "document/KDUtf8.h"
#include "layout/CKDFData.h"
#include "layout/KDClusters.h"
#include "layout/KDMeasure.h"
#include "style/KDStyle.h"

namespace kd {

namespace {

// Drawing items, scroll offsets and pointer positions may each lie anywhere in 32 bits (sizes
// and margins set by code saturate in layout): comparisons with their sums are made in 64 bits.
bool BoxHolds(const TKDDrawLineInfo& d, int64_t X, int64_t Y) {
  return X >= d.Left && X < int64_t{d.Left} + d.Width && Y >= int64_t{d.Top} - d.SpaceAbove &&
         Y < int64_t{d.Top} + d.Height;
}

// Whether a drawing item of a block with box e may hold the point (as BoxHolds; edges that
// saturated prove nothing), or one of them begins a line.
bool BlockMayHold(const TKDDrawItemExtents::TExtent& e, int32_t X, int32_t Y) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  if (e.BeginsLine) return true;
  return X >= e.Left && (X < e.Right || e.Right == kMax) && Y >= e.Top &&
         (Y < e.HitBottom || e.HitBottom == kMax);
}

// The last drawing item in 1 .. count - 1 whose Top - SpaceAbove is at or above Y, found by
// bisection (1 when none is).
int32_t LastRowStartAtOrAbove(const TKDDrawLines& items, int32_t Y) {
  const auto top = [&items](int32_t i) { return SatSub(items[i]->Top, items[i]->SpaceAbove); };
  int32_t lo = 1, hi = items.Count() - 1;
  while (hi - lo > 1) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (Y < top(mid))
      hi = mid;
    else
      lo = mid;
  }
  if (hi > lo && Y >= top(hi)) lo = hi;
  return lo;
}

}  // namespace

// ---------------------------------------------------------------------------
// Drawing item under a point.

int32_t TCustomKDFormattedData::FindDrawItemAt(int32_t X, int32_t Y) const {
  const int32_t n = DrawItems.Count();
  if (n == 0) return -1;
  if (BoxHolds(*DrawItems[0], X, Y)) return 0;
  if (n == 1) return -1;
  int32_t lo = LastRowStartAtOrAbove(DrawItems, Y);
  // Back to the first drawing item of that row: earlier items reaching below its top.
  const int32_t rowTop = SatSub(DrawItems[lo]->Top, DrawItems[lo]->SpaceAbove);
  // (a block at a time where every item of it does, so a point below a long line costs blocks)
  constexpr int32_t kBlock = TKDDrawItemExtents::kBlock;
  while (lo > 0) {
    if (lo % kBlock == 0 && DrawItemsExtent(lo - kBlock, lo).MinHitBottom > rowTop) {
      lo -= kBlock;
      continue;
    }
    if (SatAdd(DrawItems[lo - 1]->Top, DrawItems[lo - 1]->Height) <= rowTop) break;
    --lo;
  }
  for (int32_t d = lo; d < n; ++d) {
    // A whole block inside one line whose box does not hold the point holds no drawing item
    // that does: a long line is stepped over a block at a time.
    if (d % kBlock == 0 && d > lo && n - d >= kBlock &&
        !BlockMayHold(DrawItemsExtent(d, d + kBlock), X, Y)) {
      d += kBlock - 1;
      continue;
    }
    const TKDDrawLineInfo& di = *DrawItems[d];
    if (d > lo && di.BeginsLine) {
      // Lines do not rise: once a whole line starts below the point, no later box holds it.
      int32_t e = d;
      while (e < n && (e == d || !DrawItems[e]->BeginsLine) &&
             SatSub(DrawItems[e]->Top, DrawItems[e]->SpaceAbove) > Y)
        ++e;
      if (e == n || (e > d && DrawItems[e]->BeginsLine)) return -1;
    }
    if (BoxHolds(di, X, Y)) return d;
  }
  return -1;
}

void TCustomKDFormattedData::UpdateLastHit(int32_t X, int32_t Y, int32_t HOffs, int32_t VOffs) {
  const int32_t x = SatAdd(X, HOffs), y = SatAdd(Y, VOffs);
  if (LastHitDrawItem >= 0 && LastHitDrawItem < DrawItems.Count()) {
    const TKDDrawLineInfo& d = *DrawItems[LastHitDrawItem];
    const int64_t top = int64_t{d.Top} - d.SpaceAbove;
    if (x >= d.Left && x < int64_t{d.Left} + d.Width && y >= top && y < top + d.Height) return;
  }
  LastHitDrawItem = FindDrawItemAt(x, y);
}

// ---------------------------------------------------------------------------
// Caret offsets and item positions.

int32_t TCustomKDFormattedData::DrawItemFirstOffset(int32_t d) const {
  return ItemAt(DrawItems[d]->ItemNo)->StyleNo >= 0 ? 1 : 0;
}

int32_t TCustomKDFormattedData::DrawItemLastOffset(int32_t d) const {
  const TKDDrawLineInfo& di = *DrawItems[d];
  return ItemAt(di.ItemNo)->StyleNo >= 0 ? di.Length + 1 : 1;
}

void TCustomKDFormattedData::DrawItemToItemPos(int32_t DrawItemNo, int32_t Offset, int32_t& ItemNo,
                                               int32_t& ItemOffset) const {
  if (DrawItemNo < 0 || DrawItemNo >= DrawItems.Count()) {
    ItemNo = -1;
    ItemOffset = 0;
    return;
  }
  const TKDDrawLineInfo& di = *DrawItems[DrawItemNo];
  ItemNo = di.ItemNo;
  ItemOffset = ItemAt(di.ItemNo)->StyleNo >= 0 ? Sat32(int64_t{di.Offset} + Offset - 1) : Offset;
}

void TCustomKDFormattedData::ItemToDrawItemPos(int32_t ItemNo, int32_t ItemOffset,
                                               int32_t& DrawItemNo, int32_t& Offset) const {
  DrawItemNo = -1;
  Offset = 0;
  if (ItemNo < 0 || ItemNo >= CountItems()) return;
  int32_t d = ItemAt(ItemNo)->FirstDrawItemNo;
  const int32_t n = DrawItems.Count();
  if (d < 0 || d >= n || DrawItems[d]->ItemNo != ItemNo) d = FindFirstDrawItemOfItem(ItemNo);
  if (d < 0) return;
  if (ItemAt(ItemNo)->StyleNo >= 0) {
    // The first drawing item that reaches the offset (the last one of the item past its end),
    // by bisection: a run of millions of characters has as many lines.
    int32_t last = FirstDrawItemAtOrAfterItem(DrawItems, ItemNo + 1) - 1;
    while (d < last) {
      const int32_t mid = d + (last - d) / 2;
      const TKDDrawLineInfo& m = *DrawItems[mid];
      if (ItemOffset > int64_t{m.Offset} + m.Length)
        d = mid + 1;
      else
        last = mid;
    }
    const TKDDrawLineInfo& di = *DrawItems[d];
    Offset = static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{ItemOffset} - di.Offset + 1, 1, int64_t{di.Length} + 1));
  } else {
    Offset = std::clamp(ItemOffset, 0, 1);
  }
  DrawItemNo = d;
}

// ---------------------------------------------------------------------------
// Caret position at a point.

namespace {

// The caret offset (1 .. Length + 1) in text drawing item d nearest to document x.
int32_t TextCaretOffset(TCustomKDFormattedData& data, int32_t d, int32_t X) {
  const TKDDrawLineInfo& di = *data.DrawItems[d];
  const int32_t len = di.Length;
  if (len <= 0) return 1;
  TKDStyle* style = data.GetStyle();
  TCanvas* canvas = data.GetFormattingCanvas();
  const TCustomKDItemInfo& item = *data.ItemAt(di.ItemNo);
  const bool rtl = data.BiDiModeOfItem(di.ItemNo) == kdbdRightToLeft;
  const int64_t dx = int64_t{X} - di.Left;
  std::string text = data.DrawItems.GetDrawItemText(d, data.ItemList);

  // pos[k]: the x offset of the boundary after k bytes; -1 where no caret may stand.
  std::vector<int32_t> pos(static_cast<size_t>(len) + 1, -1);
  bool complex = false;
  if (style != nullptr && canvas != nullptr) {
    const int32_t styleNo = item.EffectiveStyleNo(style);
    const TFontInfo& font = *style->TextStyles->Items(styleNo);
    text = DisplayText(text, font);
    const TKDFontScaleScope fontScale(*canvas, data.GetViewScale());
    style->ApplyStyle(*canvas, styleNo, data.BiDiModeOfPara(item.ParaNo));
    const bool wide = item.ItemFlags.Contains(kdifWideText);
    std::vector<int32_t> cp;
    if (data.BiDiModeOfItem(di.ItemNo) != kdbdUnspecified &&
        ComplexCharPositions(*canvas, text, di.Width, GCP_REORDER | GCP_GLYPHSHAPE | GCP_DIACRITIC,
                             wide, cp)) {
      complex = true;
      for (size_t k = 0; k < cp.size(); ++k) {
        const int32_t b = ComplexCharByteOffset(text, wide, static_cast<int32_t>(k));
        if (b >= 0 && b <= len) pos[static_cast<size_t>(b)] = cp[k];
      }
    } else {
      std::vector<int32_t> ext;
      canvas->TextExtentFit(text, len, 0, nullptr, &ext);
      pos[0] = 0;
      for (int32_t k = 1; k <= len; ++k)
        if (clusters::IsBoundary(text, k))
          pos[static_cast<size_t>(k)] = k - 1 < static_cast<int32_t>(ext.size()) ? ext[k - 1] : 0;
    }
    // Shaped text: no caret inside a cluster of the shaping either (a ligature of two
    // characters is one glyph, with no place between them).
    std::vector<uint8_t> shaped;
    if (canvas->ShapedClusterBoundaries(text, len, shaped))
      for (int32_t k = 1; k < len; ++k)
        if (!shaped[static_cast<size_t>(k)]) pos[static_cast<size_t>(k)] = -1;
  } else {
    // Nothing to measure on: spread the width evenly over the bytes.
    for (int32_t k = 0; k <= len; ++k)
      if (clusters::IsBoundary(text, k))
        pos[static_cast<size_t>(k)] = static_cast<int32_t>(int64_t{di.Width} * k / len);
  }
  if (rtl && !complex)
    for (int32_t& p : pos)
      if (p >= 0) p = di.Width - p;

  int32_t best = 0;
  int64_t bestDist = -1;
  for (int32_t k = 0; k <= len; ++k) {
    const int32_t p = pos[static_cast<size_t>(k)];
    if (p < 0) continue;
    const int64_t dist = std::abs(dx - p);
    bool take = bestDist < 0 || dist < bestDist;
    // On equal distance the later boundary wins when the point is at or past it (reading
    // direction); glyph placement takes only a strictly nearer one.
    if (!take && !complex && dist == bestDist) take = rtl ? dx < p : dx >= p;
    if (take) {
      best = k;
      bestDist = dist;
    }
  }
  best = clusters::End(text, best);
  return std::clamp(best + 1, 1, len + 1);
}

}  // namespace

void TCustomKDFormattedData::FindCaretPos(int32_t X, int32_t Y, bool Strict, int32_t& DrawItemNo,
                                          int32_t& Offset) {
  DrawItemNo = -1;
  Offset = -1;
  const int32_t n = DrawItems.Count();
  if (n == 0) return;
  const auto rowTop = [this](int32_t i) {
    return SatSub(DrawItems[i]->Top, DrawItems[i]->SpaceAbove);
  };

  int32_t d = 0;
  if (n > 1 && Y >= SatAdd(DrawItems[0]->Top, DrawItems[0]->Height))
    d = LastRowStartAtOrAbove(DrawItems, Y);
  int32_t first = 0, last = 0;
  GetLineRange(d, first, last);
  // A tall item of the line made the bisection stop early: a following line may still start
  // above the point.
  while (last + 1 < n) {
    int32_t nf = 0, nl = 0;
    GetLineRange(last + 1, nf, nl);
    bool below = false;
    for (int32_t i = nf; i <= nl && !below; ++i) below = rowTop(i) <= Y;
    if (!below) break;
    first = nf;
    last = nl;
  }

  // Visual order: by Left when the paragraph has an explicit reading order.
  std::vector<int32_t> order;
  order.reserve(static_cast<size_t>(last - first + 1));
  for (int32_t i = first; i <= last; ++i) order.push_back(i);
  const TKDBiDiMode paraBiDi = BiDiModeOfPara(ItemAt(DrawItems[first]->ItemNo)->ParaNo);
  if (paraBiDi != kdbdUnspecified)
    std::stable_sort(order.begin(), order.end(), [this](int32_t a, int32_t b) {
      return DrawItems[a]->Left < DrawItems[b]->Left;
    });

  int32_t cand = -1;
  for (size_t k = 0; k < order.size(); ++k) {
    const TKDDrawLineInfo& di = *DrawItems[order[k]];
    if (Strict) {
      if (X >= di.Left && X < int64_t{di.Left} + di.Width && Y >= int64_t{di.Top} - di.SpaceAbove &&
          Y <= int64_t{di.Top} + di.Height)
        cand = order[k];
    } else if (k == 0 || X >= di.Left) {
      // The visually first item takes everything to its left, each item what lies from its
      // Left to the next one's, the last everything to its right.
      cand = order[k];
    }
  }
  if (cand < 0) return;

  const TKDDrawLineInfo& di = *DrawItems[cand];
  DrawItemNo = cand;
  if (ItemAt(di.ItemNo)->StyleNo < 0) {
    const bool rtl = BiDiModeOfItem(di.ItemNo) == kdbdRightToLeft;
    const bool leftHalf = X <= int64_t{di.Left} + di.Width / 2;
    Offset = (leftHalf != rtl) ? 0 : 1;
  } else {
    Offset = TextCaretOffset(*this, cand, X);
  }
}

// ---------------------------------------------------------------------------
// Word under the pointer.

bool TCustomKDFormattedData::WordAtPoint(int32_t X, int32_t Y, bool ClientCoordinates,
                                         TKDWordAtPoint& Result) {
  Result = TKDWordAtPoint();
  if (ClientCoordinates) {
    // The vertical offset already holds the alignment offset of a short document, which is
    // this data's origin: the point maps as it does for hit testing.
    X += GetHorzOffset();
    Y += GetVertOffset();
  }
  int32_t d = -1, o = -1;
  FindCaretPos(X, Y, true, d, o);
  if (d < 0) return false;
  int32_t itemNo = -1, offs = 0;
  DrawItemToItemPos(d, o, itemNo, offs);
  const TCustomKDItemInfo& item = *ItemAt(itemNo);
  Result.Data = this;
  Result.DrawItemNo = d;
  Result.ItemNo = itemNo;
  Result.StyleNo = item.StyleNo;
  const std::string& text = item.TextOrName;
  if (item.StyleNo < 0) {
    Result.Word = text;
    Result.Offset = offs;
    return true;
  }
  const int32_t len = static_cast<int32_t>(text.size());
  // Byte b (0-based) starts a delimiter character.
  const auto delimAt = [&](int32_t b) {
    return b >= 0 && b < len &&
           IsWordDelimiter(std::string_view(text).substr(
               static_cast<size_t>(b), static_cast<size_t>(utf8::CharLength(text, b))));
  };
  Result.Offset = offs;
  if (delimAt(offs - 1)) return true;  // the empty word before a delimiter
  int32_t start = offs;                // 1-based
  while (start > 1) {
    const int32_t prev = clusters::Previous(text, start - 1);
    if (delimAt(prev)) break;
    start = prev + 1;
  }
  int32_t end = start - 1;  // 0-based, one past the word
  while (end < len && !delimAt(end)) end += std::max(1, clusters::Length(text, end));
  Result.Word = text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(end - start + 1));
  Result.Offset = start;
  return true;
}

}  // namespace kd
