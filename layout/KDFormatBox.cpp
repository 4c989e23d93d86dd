// Formatting of non-text items: boxes placed on lines by their vertical alignment, items that
// occupy a line of their own (horizontal lines and other full-line kinds), and raising the
// ascent of the current line.
#include <algorithm>

#include "document/KDItemPicture.h"
#include "layout/KDFormatter.h"

namespace kd {

namespace {

// Only these three alignments need the finished line's extent; the others can be placed as soon as
// the box is reached.
bool IsLineRelative(uint8_t VAlign) {
  return VAlign == kdvaLineTop || VAlign == kdvaLineBottom || VAlign == kdvaLineMiddle;
}

}  // namespace

// Items that are not rectangles, such as text, fail the cast and count as not line-relative.
// AlignAbsoluteItems relies on this for its unchecked static_cast.
bool TKDFormatter::IsLineRelativeBox(int32_t d) const {
  const auto* rect = dynamic_cast<const TKDRectItemInfo*>(Item(DI(d).ItemNo));
  return rect != nullptr && IsLineRelative(rect->VAlign);
}

// Y is the baseline of the current line. Raising the ascent from 12 to 20 moves Y and the items
// already on the line down by 8, so the line's top edge stays put and it grows downwards.
void TKDFormatter::RaiseLineAscent(int32_t a) {
  if (a <= State.LineAscent) return;
  if (IsExact(*Para_)) return;  // the line height is fixed
  const int32_t diff = a - State.LineAscent;
  for (int32_t d = State.DrawCount - 1; d >= 0; --d) {
    TKDDrawLineInfo& di = DI(d);
    di.Top = SatAdd(di.Top, diff);
    // Tested after the move, because the item that begins the line must shift too; the lines above
    // stay untouched.
    if (di.BeginsLine) break;
  }
  State.Y = SatAdd(State.Y, diff);
  State.LineAscent = a;
}

void TKDFormatter::FormatBoxItem(int32_t i) {
  TCustomKDItemInfo* item = Item(i);
  auto* box = dynamic_cast<TKDNonTextItemInfo*>(item);
  auto* rect = dynamic_cast<TKDRectItemInfo*>(item);
  const TParaInfo& para = *Para_;

  // The indents are summed in 64 bits, so that large values cannot overflow before Sat32 narrows
  // them.
  const int32_t avail = SatSub(
      Data_.TextWidth, SX(Sat32(int64_t{para.LeftIndent} + para.RightIndent + para.FirstIndent)));
  TKDDrawLineInfo dli;
  int32_t offset = 0, descent = 1;
  item->FitDocumentWidth(avail, &dli, State.FullFormat, false, offset, descent, &R_, &Data_,
                         State.Canvas, showSpecial_);
  if (item->QueryFlag(kdbpFixedBox)) ForgetTextStyle();

  int32_t width, height;
  if (item->QueryStyledFlag(kdbxKeepsDrawSize, &Style_)) {
    width = dli.Width;
    height = dli.Height;
  } else {
    width = SX(box != nullptr ? box->BoxWidth() : 0);
    height = SY(box != nullptr ? box->BoxHeight() : 0);
    descent = SY(descent);
  }

  // A tab counts for the new-line decision with the width up to its stop (right and centre
  // tabs that fit count less: their text comes first).
  const bool isTab = item->StyleNo == kdskTab;
  // This calls FinishTab, which can still move State.X, so it has to run before the new-line test
  // reads State.X.
  if (isTab) width = TabWidthForDecision(i);

  int32_t boxShift;
  const int32_t metricsStyle = item->GetTextStyleForMetrics();
  if (metricsStyle >= 0) {
    boxShift = EntryFor(metricsStyle)->VerticalOffset;
    RestoreTextStyle(metricsStyle);
  } else if (rect != nullptr && rect->VShiftAbs) {
    boxShift = SY(rect->VShift);
  } else {
    // A relative shift is a percentage of the box height: 25 on a box 40 high raises it by 10.
    boxShift = rect != nullptr ? MulDiv(height, rect->VShift, 100) : 0;
  }
  dli.SetSize(width, height);

  const bool joined = item->JoinsPrevious();
  // A box that ends exactly at LineWidth still fits. MaxLineChars limits the line only when
  // positive.
  const bool newLine =
      !joined || brokeAtRunEnd_ ||
      (Wraps(para) && (State.X + width > State.LineWidth ||
                       (State.MaxLineChars > 0 && State.LineChars >= State.MaxLineChars)));
  const uint8_t valign = rect != nullptr ? rect->VAlign : uint8_t{kdvaOnBaseline};
  const bool lineRel = IsLineRelative(valign);
  // The part of the box above the baseline.
  const int32_t a = valign == kdvaCentredOnBaseline ? height / 2 : lineRel ? 0 : height - descent;

  int32_t top;
  if (newLine) {
    if (joined) State.AtParagraphStart = false;
    const int32_t extra = StartNewLine(i, joined);
    dli.BeginsLine = true;
    State.X = 0;
    State.Y = SatAdd(State.Y, extra);
    // Y is still the previous baseline here. With Y 100, PendingDescent 4, height 30 and descent
    // 5, the box top is 104 and the new baseline 104 + 25 = 129.
    top = SatAdd(State.Y, State.PendingDescent);
    if (lineRel) State.HasAbsoluteBoxes = true;
    State.LineAscent = a + boxShift;
    if (IsExact(para) || (IsAtLeast(para) && State.LineAscent < State.SpacingAscent)) {
      State.LineAscent = State.SpacingAscent;
      // Keeps the box at its distance from the baseline when the ascent is replaced. In an exact
      // line the difference can be negative, and the box then reaches above the line.
      top = SatAdd(top, State.SpacingAscent - (a + boxShift));
    }
    // Has to use PendingDescent before the next statement replaces the previous line's descent
    // with this one's.
    State.Y = SatAdd(State.Y, SatAdd(State.PendingDescent, State.LineAscent));
    State.PendingDescent = lineRel ? 0 : height - State.LineAscent;
  } else {
    if (lineRel) State.HasAbsoluteBoxes = true;
    // May move the baseline, so top is taken from State.Y only afterwards.
    RaiseLineAscent(a + boxShift);
    top = SatSub(State.Y, a + boxShift);
    // A line-relative box adds no descent here; what hangs below the line is returned by
    // AlignAbsoluteItems when FinishLine runs.
    if (!lineRel) State.PendingDescent = std::max(State.PendingDescent, height - a - boxShift);
    dli.BeginsLine = false;
    ++State.LineChars;
  }
  ApplySpacingDescent(para);

  dli.Left = SatAdd(SatAdd(State.X, State.LineLeft), offset);
  // PlaceTab searches for the stop from dli.Left and records DrawCount as this item's index, so it
  // belongs after Left is set and before Insert.
  if (isTab) PlaceTab(i, dli);  // the tab's own width, now that its position is known
  width = isTab ? dli.Width : width;
  State.X = SatAdd(State.X, SatAdd(width, offset));
  dli.Top = top;
  dli.ItemNo = i;
  dli.SetSize(width, height);
  dli.Offset = dli.Length = 0;
  const int32_t left = dli.Left;
  Insert(dli, i, true);
  item->ContributeJumpAreas(left, top, Jumps_, NextJump_);
}

void TKDFormatter::FormatFullLineItem(int32_t i) {
  TCustomKDItemInfo* item = Item(i);
  auto* box = dynamic_cast<TKDNonTextItemInfo*>(item);
  const TParaInfo& para = *Para_;

  // FinishTab widens the pending tab and moves the text after it, so it must precede FinishLine,
  // which aligns by the last item's right edge.
  FinishTab();
  State.Y = SatAdd(State.Y, FinishLine());
  brokeAtRunEnd_ = false;
  if (i > 0) State.PendingDescent = SatAdd(State.PendingDescent, SY(ParaOf(i - 1).SpaceAfter));
  State.PendingDescent = SatAdd(State.PendingDescent, SY(para.SpaceBefore));

  TKDDrawLineInfo dli;
  const bool isBreak = item->StyleNo == kdskBreak;
  const int32_t k = SY(5);
  if (isBreak) {
    // A horizontal line: from the left margin over the whole text width, 5 + 1 + 5 high; no
    // indent applies.
    State.PendingDescent =
        SatAdd(State.PendingDescent, SY(Style_.ParaStyles->Items(0)->SpaceBefore));
    dli.SetPosition(R_.LeftOffset, SatAdd(State.Y, State.PendingDescent), i, true);
    dli.SetSize(Data_.TextWidth, 2 * k + 1);
  } else {
    State.LineWidth = SatSub(Data_.TextWidth, SX(SatAdd(para.LeftIndent, para.RightIndent)));
    int32_t x = SatAdd(SX(para.LeftIndent), R_.LeftOffset);
    int32_t offset = 0, descent = 1;
    item->FitDocumentWidth(State.LineWidth, &dli, State.FullFormat, false, offset, descent, &R_,
                           &Data_, State.Canvas, showSpecial_);
    if (item->QueryFlag(kdbpFixedBox)) ForgetTextStyle();
    const int32_t width = SX(box != nullptr ? box->BoxWidth() : 0);
    const int32_t height = SY(box != nullptr ? box->BoxHeight() : 0);
    // Aligned here because FinishLine returns early for items that occupy a line. A box wider than
    // the line goes left past the indent when right-aligned.
    if (para.Alignment == kdaRight) {
      x = SatAdd(x, SatSub(State.LineWidth, width));
    } else if (para.Alignment == kdaCenter) {
      x = SatAdd(x, SatSub(State.LineWidth, width) / 2);
      // The limit is the document's left edge, not the paragraph's indent.
      if (x < 0) x = 0;
    }
    dli.SetPosition(SatAdd(offset, x), SatAdd(State.Y, State.PendingDescent), i, true);
    dli.SetSize(width, height);
  }
  const int32_t left = dli.Left, top = dli.Top, height = dli.Height;
  Insert(dli, i, true);
  item->ContributeJumpAreas(left, top, Jumps_, NextJump_);

  if (isBreak) {
    // The baseline lies under the 1-high rule and the lower k stays pending. With k 5 and the
    // item's top at 104, Y becomes 110 and the next line starts at 115.
    State.Y = SatAdd(State.Y, SatAdd(k + 1, State.PendingDescent));
    State.PendingDescent = k;
    State.LineAscent = k;
  } else {
    // Y ends at the bottom of the box with nothing pending, so the next line starts directly below
    // it.
    State.Y = SatAdd(State.Y, SatAdd(State.PendingDescent, height));
    State.LineAscent = height;
    State.PendingDescent = 0;
  }
}

}  // namespace kd
