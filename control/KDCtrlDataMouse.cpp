// The pointer over the control's document: cursors, hover over hypertext areas with its
// repaints and OnKDMouseMove, the pressed jump and OnJump, the item pointer handlers and the
// OnKDMouseDown / OnKDMouseUp / OnKDDblClick / OnKDRightClick events. Selection by dragging is
// in KDCtrlDataSelection.cpp.
#include "control/KDCtrlData.h"
#include "document/KDItemBase.h"
#include "style/KDStyle.h"

namespace kd {

namespace {

// Areas are in document coordinates; the pointer in client ones. Areas, offsets and the pointer
// may each lie anywhere in 32 bits: the tests are made in 64 bits.
bool AreaHoldsHalfOpen(const TKDJumpInfo& a, int32_t X, int32_t Y, int32_t HOffs, int32_t VOffs) {
  // The right and bottom edges lie outside: an area with Left 100 and Width 10 under HOffs 30
  // holds client X 70 to 79, so two areas that touch do not both claim the pointer while hovering.
  const int64_t l = int64_t{a.Left} - HOffs, t = int64_t{a.Top} - VOffs;
  return X >= l && X < l + a.Width && Y >= t && Y < t + a.Height;
}

// Here the far edges belong to the area: with Left 100, Width 10 and HOffs 30, client X 80 still
// hits. Areas that touch share that edge, and JumpIdAt and MouseDown settle it by taking the first
// hit in list order.
bool AreaHoldsClosed(const TKDJumpInfo& a, int32_t X, int32_t Y, int32_t HOffs, int32_t VOffs) {
  const int64_t l = int64_t{a.Left} - HOffs, t = int64_t{a.Top} - VOffs;
  return X >= l && X <= l + a.Width && Y >= t && Y <= t + a.Height;
}

// The position of a client point relative to a drawing item, for the item's pointer handlers.
TPoint InDrawItem(const TKDDrawLineInfo& di, int32_t X, int32_t Y, int32_t HOffs, int32_t VOffs) {
  // Adding the scroll offset gives document coordinates, and subtracting the item's corner makes
  // them relative to it: X 15 with HOffs 100 and Left 90 gives 25.
  return {Sat32(int64_t{X} + HOffs - di.Left), Sat32(int64_t{Y} + VOffs - di.Top)};
}

}  // namespace

int32_t TKDControlData::JumpIdAt(int32_t X, int32_t Y) const {
  const int32_t hOffs = GetHorzOffset(), vOffs = GetVertOffset();
  // The range narrows the candidates by document Y; the area test below still decides. The flag
  // goes with the edge rule of that test: true where closed edges are tested, false for the
  // half-open test of HoverOverJumps.
  const auto [first, last] = JumpAreaIndex().RangeAt(SatAdd(Y, vOffs), true);
  for (int32_t k = first; k < last; ++k) {
    const TKDJumpInfo& a = *JumpList[k];
    if (AreaHoldsClosed(a, X, Y, hOffs, vOffs)) {
      // An area without Data belongs to this document. Jump indexes count within their own data,
      // so that data's FirstJumpNo turns them into identifiers: FirstJumpNo 10 and index 2 give
      // 12.
      const TCustomKDFormattedData* data = a.Data != nullptr ? a.Data : this;
      return SatAdd(data->FirstJumpNo, a.JumpIndex);
    }
  }
  return -1;
}

// ---------------------------------------------------------------------------
// Hover.

void TKDControlData::RepaintJumpArea(int32_t JumpIndex) {
  TWinControl* control = OwningControl();
  // A negative index is accepted and does nothing, which lets MouseLeave pass -1 when no jump was
  // hovered.
  if (control == nullptr || JumpIndex < 0) return;
  const TKDStyle* style = GetStyle();
  if (style != nullptr && style->FullRedraw) {
    control->Invalidate();
  } else {
    const int32_t hOffs = GetHorzOffset(), vOffs = GetVertOffset();
    for (const int32_t k : JumpAreaIndex().AreasOfJump(JumpIndex)) {
      const TKDJumpInfo* a = JumpList[k];
      // Left 100, Width 40 and hOffs 20 give l = 75 and a right edge of 75 + 40 + 10 = 125, five
      // pixels beyond the area on either side.
      const int32_t l = Sat32(int64_t{a->Left} - hOffs - 5), t = Sat32(int64_t{a->Top} - vOffs - 5);
      control->InvalidateRect(
          Rect(l, t, Sat32(int64_t{l} + a->Width + 10), Sat32(int64_t{t} + a->Height + 10)));
    }
  }
  if (TKDWindowHost* host = control->Host()) host->UpdateNow();
}

void TKDControlData::ClearHover() {
  // Taken before the fields are reset, because the event at the end depends on it. That event
  // comes last so that its handler finds the hover already gone. Nothing is repainted here; a
  // caller that wants the old jump redrawn must keep its index first.
  const bool hovered = HoveredData != nullptr;
  if (hovered) {
    HoveredData->DocState.Exclude(dsJumpHovered);
    HoveredData->HoveredJump = -1;
    HoveredData->PressedJump = -1;
  }
  DocState.Exclude(dsJumpHovered);
  HoveredJump = -1;
  PressedJump = -1;
  HoveredData = nullptr;
  if (hovered) DoKDMouseMove(-1);
}

void TKDControlData::HoverOverJumps(TShiftState Shift, int32_t X, int32_t Y, int32_t HOffs,
                                    int32_t VOffs, bool& OverJump) {
  OverJump = false;
  // Handles the first area under the pointer and returns. The order is: cursor, event, removal of
  // the old highlight, record of the new hover, the item's own handler, new highlight.
  const auto [first, last] = JumpAreaIndex().RangeAt(SatAdd(Y, VOffs), false);
  for (int32_t k = first; k < last; ++k) {
    const TKDJumpInfo* a = JumpList[k];
    if (!AreaHoldsHalfOpen(*a, X, Y, HOffs, VOffs)) continue;
    OverJump = true;
    // Copies: the handlers below may change the document.
    TKDJumpInfo area = *a;
    TCustomKDFormattedData* data = area.Data != nullptr ? area.Data : this;
    SetControlCursor(area.Cursor);
    // Moves within the jump already hovered do not raise the event again.
    if (HoveredData == nullptr || HoveredData->HoveredJump != area.JumpIndex) {
      DoKDMouseMove(SatAdd(data->FirstJumpNo, area.JumpIndex));
      // The handler may have formatted or replaced the document: the hover goes to the area
      // under the pointer now, or to none (the event is not raised again).
      const auto same = [&area](const TKDJumpInfo& b) {
        return b.Left == area.Left && b.Top == area.Top && b.Width == area.Width &&
               b.Height == area.Height && b.JumpIndex == area.JumpIndex &&
               b.DrawItemIndex == area.DrawItemIndex && b.Data == area.Data;
      };
      // Index k may now lie past the end or name another area, so the bound is tested first and
      // the entry is then compared with the copy, field by field.
      if (k >= JumpList.Count() || !same(*JumpList[k])) {
        const TKDJumpInfo* now = nullptr;
        // The index range found before the event may no longer fit, so the whole list is searched,
        // with the current scroll offsets.
        for (const auto& b : JumpList)
          if (AreaHoldsHalfOpen(*b, X, Y, GetHorzOffset(), GetVertOffset())) now = b;
        if (now == nullptr) {
          if (HoveredData != nullptr) {
            HoveredData->DocState.Exclude(dsJumpHovered);
            HoveredData->HoveredJump = -1;
          }
          HoveredData = nullptr;
          return;
        }
        area = *now;
        data = area.Data != nullptr ? area.Data : this;
        // The handler may have scrolled too, and InDrawItem below needs offsets that match the
        // area just found.
        HOffs = GetHorzOffset();
        VOffs = GetVertOffset();
      }
    }
    if (HoveredData != nullptr && HoveredData->DocState.Contains(dsJumpHovered) &&
        HoveredData->HoveredJump != area.JumpIndex) {
      // The flag goes before the repaint because RepaintJumpArea updates the window at once, and
      // that paint must already find the jump unhovered.
      HoveredData->DocState.Exclude(dsJumpHovered);
      RepaintJumpArea(HoveredData->HoveredJump);
    }
    data->HoveredJump = area.JumpIndex;
    HoveredData = data;
    // An area without a valid drawing item still counts as hovered; it just has no item to pass
    // the move to.
    if (area.DrawItemIndex < 0 || area.DrawItemIndex >= data->DrawItems.Count()) return;
    const TKDDrawLineInfo& di = *data->DrawItems[area.DrawItemIndex];
    const int32_t itemNo = di.ItemNo;
    TCustomKDItemInfo* item = data->ItemAt(itemNo);
    const TPoint at = InDrawItem(di, X, Y, HOffs, VOffs);
    item->HandleMouseMove(Shift, at.X, at.Y, itemNo, data);
    // The flag stays set while the jump remains hovered, so an item that asks for hover repainting
    // gets one repaint on entry, not one for each move.
    if (!data->DocState.Contains(dsJumpHovered) &&
        item->QueryStyledFlag(kdbxHoverRepaint, data->GetStyle())) {
      data->DocState.Include(dsJumpHovered);
      RepaintJumpArea(area.JumpIndex);
    }
    return;
  }
}

bool TKDControlData::ItemMouseMove(TShiftState Shift, int32_t X, int32_t Y, int32_t HOffs,
                                   int32_t VOffs) {
  // The result tells MouseMove whether the item dealt with the move; on false it restores the
  // normal cursor.
  UpdateLastHit(X, Y, HOffs, VOffs);
  if (LastHitDrawItem < 0) {
    if (GetOptions().Contains(kdoShowItemHints)) SetControlHint(std::string());
    return false;
  }
  const TKDDrawLineInfo& di = *DrawItems[LastHitDrawItem];
  const int32_t itemNo = di.ItemNo;
  const TPoint at = InDrawItem(di, X, Y, HOffs, VOffs);
  return ItemAt(itemNo)->HandleMouseMove(Shift, at.X, at.Y, itemNo, this);
}

void TKDControlData::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  TKDStyle* style = GetStyle();
  if (style == nullptr) return;
  if (DocState.Contains(dsSelecting) && !Shift.Contains(ssLeft)) {
    // The button went up outside the window: the drag is over.
    DocState.Exclude(dsSelecting);
    SelectingInfo.reset();
  }
  // There is no return after the drag step: jumps and items below still get the move.
  if (DocState.Contains(dsSelecting)) SelectionDrag(X, Y);

  const int32_t hOffs = GetHorzOffset(), vOffs = GetVertOffset();
  // A LineSelectCursor of -1 turns this off. With a left margin of 20 and hOffs 5, client X 14 is
  // in the margin and 15 is not.
  if (style->LineSelectCursor != -1 && !DocState.Contains(dsSelecting) &&
      GetBiDiMode() != kdbdRightToLeft && int64_t{X} + hOffs < GetLeftMargin() &&
      GetOptions().Contains(kdoAllowSelection)) {
    SetControlCursor(style->LineSelectCursor);
    return;
  }
  if (GetControlFlags().Contains(cfTrackJumps)) {
    bool overJump = false;
    HoverOverJumps(Shift, X, Y, hOffs, vOffs, overJump);
    if (overJump) return;
    // The pointer is over no jump any more. The repaint needs HoveredJump, so the index is reset
    // after it, and the event follows once the state is settled.
    if (HoveredData != nullptr) {
      TCustomKDFormattedData* data = HoveredData;
      data->DocState.Exclude(dsJumpHovered);
      RepaintJumpArea(data->HoveredJump);
      data->HoveredJump = -1;
      HoveredData = nullptr;
      DoKDMouseMove(-1);
    }
  }
  if (!ItemMouseMove(Shift, X, Y, hOffs, vOffs)) SetControlCursor(NormalCursor());
}

void TKDControlData::MouseLeave() {
  if (!GetControlFlags().Contains(cfTrackJumps)) return;
  // ClearHover resets the index, so it is saved here; repainting afterwards shows the jump without
  // its hover state.
  const int32_t jump = HoveredData != nullptr ? HoveredData->HoveredJump : -1;
  ClearHover();
  RepaintJumpArea(jump);
}

// ---------------------------------------------------------------------------
// Press and release.

void TKDControlData::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  const int32_t hOffs = GetHorzOffset(), vOffs = GetVertOffset();
  UpdateLastHit(X, Y, hOffs, vOffs);
  const int32_t d = LastHitDrawItem;
  const int32_t itemNo = d >= 0 ? DrawItems[d]->ItemNo : -1;
  TWinControl* control = OwningControl();
  // The second press of a double click leaves the window focus alone.
  if (!Shift.Contains(ssDouble) && control != nullptr) {
    control->SetFocus();
    // When the window has the focus now, its focus entry (if any) is over: a later one must
    // not take this press for its cause.
    if (control->Focused()) DocState.Exclude(dsFocusFromMouse);
  }
  // Index d was found before SetFocus ran, so it is checked against the list again.
  if (d >= 0 && d < DrawItems.Count()) {
    const TKDDrawLineInfo& di = *DrawItems[d];
    const TPoint at = InDrawItem(di, X, Y, hOffs, vOffs);
    ItemAt(itemNo)->HandleMouseDown(Button, Shift, at.X, at.Y, itemNo, this);
  }
  // Raised for every button, with itemNo -1 when no item was hit; what follows is for the left
  // button.
  DoKDMouseDown(Button, Shift, itemNo, X, Y);
  if (Button != mbLeft) return;

  // The press just records the jump. PointerRelease raises the event if the button comes up over
  // the same jump.
  PressedJump = -1;
  const auto [first, last] = JumpAreaIndex().RangeAt(SatAdd(Y, vOffs), true);
  for (int32_t k = first; k < last; ++k)
    if (AreaHoldsClosed(*JumpList[k], X, Y, hOffs, vOffs)) {
      PressedJump = JumpList[k]->JumpIndex;
      break;
    }
  if (DocState.Contains(dsWordJustSelected)) return;  // the press of a double click
  const TKDOptions options = GetOptions();
  // In single-click mode the double-click event is raised by the press, provided there is a word
  // at the point.
  if (options.Contains(kdoSingleClick) && EventAssigned(kddeKDDblClick)) {
    TKDWordAtPoint w;
    if (WordAtPoint(X, Y, true, w)) DoKDDblClick(w.Word, w.StyleNo);
  }
  if (options.Contains(kdoAllowSelection) && Shift.Contains(ssLeft)) SelectionPress(Shift, X, Y);
}

void TKDControlData::PointerRelease(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  // Read before the release or a right click can change the selection. A selection existing at
  // this moment, such as one just dragged, keeps the release from focusing an item or firing a
  // jump.
  const bool hadSelection = HasSelection(true);
  DocState.Exclude(dsWordJustSelected);
  if (Button == mbLeft && DocState.Contains(dsSelecting)) SelectionRelease(X, Y);
  if (Button == mbRight && GetOptions().Contains(kdoRClickDeselects)) RightClickDeselect(X, Y);

  // Offsets and hit item are taken after the selection handling, so they match the document as it
  // stands then.
  const int32_t hOffs = GetHorzOffset(), vOffs = GetVertOffset();
  UpdateLastHit(X, Y, hOffs, vOffs);
  const int32_t d = LastHitDrawItem;
  const int32_t itemNo = d >= 0 ? DrawItems[d]->ItemNo : -1;
  if (itemNo >= 0) {
    const TKDDrawLineInfo& di = *DrawItems[d];
    TCustomKDItemInfo* item = ItemAt(itemNo);
    const TPoint at = InDrawItem(di, X, Y, hOffs, vOffs);
    item->HandleMouseUp(Button, Shift, at.X, at.Y, itemNo, this);
    if (!hadSelection && (Button == mbLeft || Button == mbRight) &&
        item->QueryStyledFlag(kdbxFocusable, GetStyle()) && TabNavigation != kdtnNone) {
      // SetFocusedItem makes the previously focused item drop its focus and records the new one
      // before FocusByClick tells that item.
      SetFocusedItem(itemNo, this);
      item->FocusByClick();
    }
  }
  DoKDMouseUp(Button, Shift, itemNo, X, Y);

  if (Button == mbRight && EventAssigned(kddeKDRightClick)) {
    TKDWordAtPoint w;
    if (WordAtPoint(X, Y, true, w)) {
      // This event gets screen coordinates, unlike DoKDMouseUp above, which gets client ones.
      const TPoint screen = ClientToScreen({X, Y});
      DoKDRightClick(w.Word, w.StyleNo, screen.X, screen.Y);
    }
  }
  if (Button == mbLeft && PressedJump != -1 && EventAssigned(kddeJump) && !hadSelection) {
    // Fires only when the release is over an area of the jump pressed.
    const int32_t jump = PressedJump;
    bool over = false;
    for (const int32_t k : JumpAreaIndex().AreasOfJump(jump))
      if (AreaHoldsClosed(*JumpList[k], X, Y, hOffs, vOffs)) {
        over = true;
        break;
      }
    // Cleared before DoJump, so a handler finds no press pending. FirstJumpNo 5 and jump 2 raise
    // identifier 7.
    PressedJump = -1;
    if (over) DoJump(SatAdd(FirstJumpNo, jump));
  }
}

void TKDControlData::DblClick() {
  const TKDOptions options = GetOptions();
  const bool hasHandler = EventAssigned(kddeKDDblClick);
  if ((options.Contains(kdoSingleClick) || !hasHandler) &&
      !options.Contains(kdoDblClickSelectsWord))
    return;
  // Word selection takes precedence, and SelectWordAtCursor raises the event itself; going on
  // would raise it twice.
  if (options.Contains(kdoDblClickSelectsWord) && options.Contains(kdoAllowSelection)) {
    SelectWordAtCursor();
    return;
  }
  if (!hasHandler) return;
  // A double click arrives without a position, so the platform cursor is asked for it.
  const TPoint p = CursorPosIn(OwningControl());
  TKDWordAtPoint w;
  if (WordAtPoint(p.X, p.Y, true, w)) DoKDDblClick(w.Word, w.StyleNo);
}

}  // namespace kd
