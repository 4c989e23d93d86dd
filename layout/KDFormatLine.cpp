// Finishing a line: horizontal alignment, line-relative boxes, the four kinds of line spacing,
// and right-to-left reordering of the finished line.
#include <algorithm>
#include <climits>

#include "document/KDItemPicture.h"
#include "layout/KDFormatter.h"

namespace kd {

int32_t TKDFormatter::FinishLine() {
  if (State.SkipFirstFinish) {  // the first call comes before any line exists
    State.SkipFirstFinish = false;
    return 0;
  }
  if (State.DrawCount == 0) return 0;
  const int32_t n = State.DrawCount - 1;
  const TKDDrawLineInfo& last = DI(n);
  // Full-line items are neither aligned nor spaced.
  if (Item(last.ItemNo)->QueryFlag(kdbpOccupiesLine)) return 0;
  const TParaInfo& para = ParaOf(last.ItemNo);
  const TKDBiDiMode bidi = para.BiDiMode != kdbdUnspecified ? para.BiDiMode : Data_.GetBiDiMode();
  const int32_t s = CurrentLineStart();

  const int32_t lineRight = SatAdd(State.LineWidth, State.LineLeft);
  const int32_t lastRight = SatAdd(last.Left, last.Width);
  int32_t shift = 0;
  if (para.Alignment == kdaRight) {
    shift = SatSub(lineRight, lastRight);  // an overfull line moves left past its left edge
  } else if (para.Alignment == kdaCenter) {
    shift = std::max(0, SatSub(lineRight, lastRight) / 2);
  }

  const int32_t abs = State.HasAbsoluteBoxes ? AlignAbsoluteItems(s, n, para) : 0;

  // The vertical extent of the line's drawing items (text only, or all of them).
  const auto extent = [&](bool textOnly, int32_t& top, int32_t& bottom) {
    top = INT32_MAX;
    bottom = INT32_MIN;
    for (int32_t d = s; d <= n; ++d) {
      const TKDDrawLineInfo& di = DI(d);
      if (textOnly && Item(di.ItemNo)->StyleNo < 0) continue;
      top = std::min(top, di.Top);
      bottom = std::max(bottom, SatAdd(di.Top, di.Height));
    }
    return top != INT32_MAX;
  };

  int32_t extra = 0;
  const int32_t ls = para.LineSpacing;
  int32_t top = 0, bottom = 0;
  switch (para.LineSpacingType) {
    case kdlsPercent:
      if (ls != 100 && ls >= 50 && extent(true, top, bottom)) {
        const int64_t e = (int64_t{bottom} - top) * (ls - 100) / 100;
        extra = static_cast<int32_t>(std::clamp<int64_t>(e, INT32_MIN / 2, INT32_MAX / 2));
      }
      break;
    case kdlsSpaceBetween:
      if (ls >= 0) extra = SY(ls);
      break;
    case kdlsLineHeightAtLeast:
    case kdlsLineHeightExact:
      if (ls >= 0 && extent(false, top, bottom)) {
        const bool atLeast = para.LineSpacingType == kdlsLineHeightAtLeast;
        int32_t above = SatSub(State.SpacingAscent, SatSub(State.Y, top));
        if (atLeast) above = std::max(0, above);
        if (above != 0)
          for (int32_t d = s; d <= n; ++d) DI(d).SpaceAbove = above;
        extra = SatSub(State.SpacingDescent, SatSub(bottom, State.Y));
        if (atLeast) extra = std::max(0, extra);
      }
      break;
  }
  if (extra != 0)
    for (int32_t d = s; d <= n; ++d) DI(d).SpaceBelow = extra;
  // At-least and exact heights are already in Y and PendingDescent; SpaceAbove and SpaceBelow
  // only record them for painting and hit testing. A line-relative box that hangs below an
  // at-least line still makes it higher (an exact line stays as it is).
  if (IsExact(para))
    extra = 0;
  else if (IsAtLeast(para))
    extra = abs;
  else
    extra = SatAdd(extra, abs);

  if (shift != 0)
    for (int32_t d = s; d <= n; ++d) DI(d).Left = SatAdd(DI(d).Left, shift);
  if (bidi != kdbdUnspecified) ReorderRightToLeft(s, n, bidi);
  return extra;
}

int32_t TKDFormatter::AlignAbsoluteItems(int32_t s, int32_t n, const TParaInfo& Para) {
  const bool exact = IsExact(Para), atLeast = IsAtLeast(Para);
  int32_t top, bottom;
  if (exact || atLeast) {
    top = State.Y - State.SpacingAscent;
    bottom = State.Y + State.SpacingDescent;
  } else {
    top = bottom = DI(s).Top;
  }
  if (!exact) {
    // The band of the other drawing items of the line.
    for (int32_t d = s; d <= n; ++d) {
      if (IsLineRelativeBox(d)) continue;
      const TKDDrawLineInfo& di = DI(d);
      top = std::min(top, di.Top);
      bottom = std::max(bottom, SatAdd(di.Top, di.Height));
    }
  }
  int32_t newTop = top, newBottom = bottom;
  for (int32_t d = s; d <= n; ++d) {
    if (!IsLineRelativeBox(d)) continue;
    TKDDrawLineInfo& di = DI(d);
    switch (static_cast<const TKDRectItemInfo*>(Item(di.ItemNo))->VAlign) {
      case kdvaLineTop:
        di.Top = top;
        break;
      case kdvaLineBottom:
        di.Top = SatSub(bottom, di.Height);
        break;
      default:  // kdvaLineMiddle
        di.Top = Sat32((int64_t{top} + bottom - di.Height) / 2);
        break;
    }
    newTop = std::min(newTop, di.Top);
    newBottom = std::max(newBottom, SatAdd(di.Top, di.Height));
  }
  if (newTop < top && !exact) {
    const int32_t down = SatSub(top, newTop);
    for (int32_t d = s; d <= n; ++d) DI(d).Top = SatAdd(DI(d).Top, down);
    newBottom = SatAdd(newBottom, down);
  }
  return std::max(0, SatSub(newBottom, bottom));
}

}  // namespace kd
