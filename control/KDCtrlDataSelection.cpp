// Selecting with the pointer in the control's document: the press that anchors a selection
// (by characters, words, paragraphs, or whole lines from the left margin), the drag that
// extends it, the release that ends it with OnSelect, the right-click rule, the double-click
// word, and keeping the selection over a resize.
#include <algorithm>

#include "control/KDCtrlData.h"
#include "document/KDItemBase.h"
#include "style/KDStyle.h"

namespace kd {

// Turns pointer positions into a selection held as an anchor and an active end, both as draw item
// and offset. SelectionPress sets the ends and dsSelecting, SelectionDrag extends, and
// SelectionRelease applies the final position, clears the selecting state and then raises
// DoSelect. dsLineSelecting, decided at the press, chooses line or word extension until the
// release. Pointer arguments are client pixels, so the scroll offsets are added before a hit test.
void TKDControlData::RepaintNow() {
  if (TWinControl* control = OwningControl()) control->Repaint();
}

void TKDControlData::SelectionPress(TShiftState Shift, int32_t X, int32_t Y) {
  TKDStyle* style = GetStyle();
  const int32_t hOffs = GetHorzOffset(), vOffs = GetVertOffset();
  DocState.Exclude(dsLineSelecting);
  HasSelection(true);  // an empty old selection is no anchor for Shift
  int32_t d = -1, o = -1;
  FindCaretPos(SatAdd(X, hOffs), SatAdd(Y, vOffs), false, d, o);
  ActiveDrawItem = d;
  ActiveOffset = o;
  if (Shift.Contains(ssShift) && AnchorDrawItem < 0 &&
      GetReaderOptions().Contains(kdroShiftClickFromClick) && clickAnchor_.ItemNo >= 0 &&
      clickAnchor_.ItemNo < CountItems()) {
    // The last plain click made no selection, but it is where a reader extends from.
    int32_t ad = -1, ao = 0;
    ItemToDrawItemPos(clickAnchor_.ItemNo, clickAnchor_.Offset, ad, ao);
    if (ad >= 0) {
      AnchorDrawItem = ad;
      AnchorOffset = ao;
    }
  }
  // Without Shift, or with no anchor to extend from, both ends meet at the press; otherwise the
  // anchor stays and the active end alone has moved.
  if (!Shift.Contains(ssShift) || AnchorDrawItem < 0) {
    AnchorDrawItem = d;
    AnchorOffset = o;
  }
  // Kept as an item position and converted to a draw item when used. Shift presses leave it alone,
  // so several in a row extend from the same plain click.
  if (!Shift.Contains(ssShift) && d >= 0)
    DrawItemToItemPos(d, o, clickAnchor_.ItemNo, clickAnchor_.Offset);
  TWinControl* control = OwningControl();
  if (d < 0) {
    DocState.Exclude(dsSelecting);
    return;
  }
  DocState.Include(dsSelecting);
  SelectingInfo.reset();
  // The sum is taken in 64 bits so it cannot overflow. With an offset of 30 and a left margin of
  // 40, X = 9 starts line selection and X = 10 does not.
  if (style != nullptr && style->LineSelectCursor != -1 && GetBiDiMode() != kdbdRightToLeft &&
      int64_t{X} + hOffs < GetLeftMargin() && !Shift.Contains(ssShift)) {
    DocState.Include(dsLineSelecting);
    ExpandToLines(true);
  } else if (style != nullptr && style->SelectionMode == kdsmParagraph) {
    StartSelectingInfo(wssParagraph);
    if (Shift.Contains(ssShift)) ExtendByWords(SatAdd(X, hOffs), SatAdd(Y, vOffs));
  } else if (style != nullptr && style->SelectionMode == kdsmWord) {
    StartSelectingInfo(IsInsideWord(AnchorDrawItem, AnchorOffset) ? wssInWord : wssFree);
  }
  if (control != nullptr) control->Invalidate();
}

void TKDControlData::ClampPointer(int32_t& X, int32_t& Y) const {
  if (GetControlFlags().Contains(cfUnclampedPointer)) return;
  // The inner max keeps the upper bound from falling below 0, which std::clamp requires. In a
  // client 200 wide, 250 becomes 200 and -5 becomes 0.
  X = std::clamp(X, 0, std::max(0, GetClientWidth()));
  Y = std::clamp(Y, 0, std::max(0, GetClientHeight()));
}

bool TKDControlData::SelectionDrag(int32_t X, int32_t Y) {
  ClampPointer(X, Y);
  const int32_t x = SatAdd(X, GetHorzOffset()), y = SatAdd(Y, GetVertOffset());
  bool changed = false;
  if (DocState.Contains(dsLineSelecting)) {
    changed = ExtendByLines(x, y);
    if (changed) ExpandToLines(false);
  } else {
    changed = ExtendByWords(x, y);
  }
  if (changed) RepaintNow();
  return changed;
}

void TKDControlData::SelectionRelease(int32_t X, int32_t Y) {
  DocState.Exclude(dsWordJustSelected);
  ClampPointer(X, Y);
  const int32_t hOffs = GetHorzOffset(), vOffs = GetVertOffset();
  if (DocState.Contains(dsLineSelecting)) {
    if (ExtendByLines(SatAdd(X, hOffs), SatAdd(Y, vOffs))) ExpandToLines(false);
  } else {
    ExtendByWords(SatAdd(X, hOffs), SatAdd(Y, vOffs));
  }
  // Cleared before DoSelect, so a handler sees the selection as finished.
  DocState.Exclude(dsSelecting).Exclude(dsLineSelecting);
  SelectingInfo.reset();
  UpdateLastHit(X, Y, hOffs, vOffs);
  RepaintNow();
  DoSelect();
}

void TKDControlData::RightClickDeselect(int32_t X, int32_t Y) {
  int32_t s = -1, e = -1, so = 0, eo = 0;
  GetSelectionEnds(true, s, e, so, eo);
  int32_t d = -1, o = -1;
  FindCaretPos(SatAdd(X, GetHorzOffset()), SatAdd(Y, GetVertOffset()), false, d, o);
  if (d < 0) return;
  // For a selection from (2, 5) to (4, 3), a hit at (2, 4) lies before it and one at (4, 4) after
  // it; both collapse the selection to the hit.
  const bool before = d < s || (d == s && o < so);
  const bool after = d > e || (d == e && o > eo);
  if (!before && !after) return;  // inside the selection (an end counts as inside): kept
  AnchorDrawItem = ActiveDrawItem = d;
  AnchorOffset = ActiveOffset = o;
  RepaintNow();
  DoSelect();
}

void TKDControlData::SetSelItemBounds(int32_t StartItemNo, int32_t StartItemOffset,
                                      int32_t EndItemNo, int32_t EndItemOffset) {
  SetSelItemBoundsQuietly(StartItemNo, StartItemOffset, EndItemNo, EndItemOffset);
  if (TWinControl* control = OwningControl()) control->Invalidate();
  DoSelect();
}

void TKDControlData::SelectWordAtCursor() {
  const TPoint p = CursorPosIn(OwningControl());
  TKDWordAtPoint w;
  if (!WordAtPoint(p.X, p.Y, true, w)) return;
  // A negative StyleNo marks an item taken whole, as offsets 0 to 1.
  if (w.StyleNo < 0)
    SetSelItemBounds(w.ItemNo, 0, w.ItemNo, 1);
  else
    SetSelItemBounds(w.ItemNo, w.Offset, w.ItemNo, w.Offset + static_cast<int32_t>(w.Word.size()));
  // Stays set until SelectionRelease clears it.
  DocState.Include(dsWordJustSelected);
  DocState.Exclude(dsSelecting);
  RepaintNow();
  if (EventAssigned(kddeKDDblClick)) DoKDDblClick(w.Word, w.StyleNo);
}

void TKDControlData::SaveSelectionForFormat() {
  GetSelItemBounds(false, savedSelection_.StartItemNo, savedSelection_.EndItemNo,
                   savedSelection_.StartOffset, savedSelection_.EndOffset);
}

void TKDControlData::RestoreSelectionAfterFormat() {
  // A negative item number means nothing is saved. The numbers are reset after use, so one save
  // restores at most once, and no DoSelect is raised here.
  if (savedSelection_.StartItemNo < 0 || savedSelection_.EndItemNo < 0) return;
  SetSelItemBoundsQuietly(savedSelection_.StartItemNo, savedSelection_.StartOffset,
                          savedSelection_.EndItemNo, savedSelection_.EndOffset);
  savedSelection_.StartItemNo = savedSelection_.EndItemNo = -1;
}

}  // namespace kd
