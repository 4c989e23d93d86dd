// The viewer control: window and input events, autoscroll while a button is held, the hover
// replay after scrolling, focus and the popup menu.
#include "control/Keldoc.h"
#include "style/KDStyle.h"

namespace kd {

// ---------------------------------------------------------------------------
// Size.

void TCustomKeldoc::WMSize() {
  ResizeFormat();
  TKDScroller::WMSize();
}

void TCustomKeldoc::WMDeviceChanged() {
  // Every measure changes with the resolution: formatted anew, keeping the part in view.
  if (Designing()) return;
  data_->FormatKeepingView(Canvas());
  Invalidate();
}

// ---------------------------------------------------------------------------
// Autoscroll.

namespace {
// The autoscroll step for a pointer coordinate v against a client extent.
int32_t AutoScrollStep(int32_t v, int32_t extent) {
  if (v < -20) return -10;
  if (v < 0) return -1;
  if (int64_t{v} > int64_t{extent} + 20) return 10;
  if (v > extent) return 1;
  return 0;
}
}  // namespace

void TCustomKeldoc::SetAutoScrollSteps(int32_t X, int32_t Y) {
  const TSize client = ClientSize();
  AutoScrollDY = AutoScrollStep(Y, client.cy);
  AutoScrollDX = AutoScrollStep(X, client.cx);
}

void TCustomKeldoc::StartAutoScrollTimer() {
  if (AutoScrollTimerActive || !HandleAllocated()) return;
  Host()->SetTimer(AutoScrollTimerId, AutoScrollInterval);
  AutoScrollTimerActive = true;
}

void TCustomKeldoc::StopAutoScrollTimer() {
  if (!AutoScrollTimerActive) return;
  AutoScrollTimerActive = false;
  if (HandleAllocated()) Host()->KillTimer(AutoScrollTimerId);
}

void TCustomKeldoc::WMTimer(int32_t Id) {
  if (Id != AutoScrollTimerId) {
    TKDScroller::WMTimer(Id);
    return;
  }
  if (AutoScrollDY != 0) ScrollVertSteps(AutoScrollDY, 0);  // lines, as the line keys move
  if (AutoScrollDX != 0) SetHorzOffset(HorzOffset + AutoScrollDX);
  if (AutoScrollDY != 0 || AutoScrollDX != 0) UpdateHoverAtCursor();
}

void TCustomKeldoc::UpdateHoverAtCursor() {
  if (!HandleAllocated()) return;
  const TKDSystemSettings& sys = SystemSettings();
  const auto down = [&sys](uint16_t vk) { return sys.KeyDown && sys.KeyDown(vk); };
  TShiftState shift;
  if (down(VK_SHIFT)) shift.Include(ssShift);
  if (down(VK_CONTROL)) shift.Include(ssCtrl);
  if (down(VK_MENU)) shift.Include(ssAlt);
  if (down(VK_LBUTTON)) shift.Include(ssLeft);
  if (down(VK_RBUTTON)) shift.Include(ssRight);
  if (down(VK_MBUTTON)) shift.Include(ssMiddle);
  const TPoint p = Host()->ScreenToClient(Host()->CursorPos());
  if (p.X >= 0 && p.X < ClientWidth() && p.Y >= 0 && p.Y < ClientHeight())
    WMMouseMove(shift, p.X, p.Y);
}

// ---------------------------------------------------------------------------
// Pointer.

void TCustomKeldoc::WMMouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  data_->DocState.Include(dsFocusFromMouse);
  data_->MouseDown(Button, Shift, X, Y);
  TKDScroller::WMMouseDown(Button, Shift, X, Y);
  if (Button == mbLeft) StartAutoScrollTimer();
}

void TCustomKeldoc::WMMouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  SetAutoScrollSteps(X, Y);
  TKDScroller::WMMouseMove(Shift, X, Y);
  data_->MouseMove(Shift, X, Y);
}

void TCustomKeldoc::WMMouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TKDScroller::WMMouseUp(Button, Shift, X, Y);
  if (Button == mbLeft) StopAutoScrollTimer();
  const int32_t focused = data_->FocusedItemNo;
  data_->MouseUp(Button, Shift, X, Y);
  NoteFocusedItem(focused);
  if (Button == mbLeft) OfferPrimarySelection();
  if (Button == mbRight) ShowPopupMenu(X, Y);
}

void TCustomKeldoc::WMDblClick(TShiftState Shift, int32_t X, int32_t Y) {
  TKDScroller::WMDblClick(Shift, X, Y);
  data_->DblClick();
}

void TCustomKeldoc::WMMouseLeave() {
  TKDScroller::WMMouseLeave();
  data_->MouseLeave();
}

// ---------------------------------------------------------------------------
// Keyboard and focus.

void TCustomKeldoc::WMKeyDown(uint16_t& Key, TShiftState Shift) {
  TKDScroller::WMKeyDown(Key, Shift);
  const int32_t focused = data_->FocusedItemNo;
  data_->KeyDown(Key, Shift);
  NoteFocusedItem(focused);
  if (Key == 'A' && Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt) &&
      ReaderOptions.Contains(kdroSelectAllKey) && AllowSelection())
    SelectAll();
  if (Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt) && ReaderOptions.Contains(kdroZoomKeys)) {
    if (Key == VK_OEM_PLUS || Key == VK_ADD) ZoomIn();
    if (Key == VK_OEM_MINUS || Key == VK_SUBTRACT) ZoomOut();
    if (Key == '0' || Key == VK_NUMPAD0) ResetZoom();
  }
}

bool TCustomKeldoc::WantsKey(uint16_t Key) const {
  if (TKDScroller::WantsKey(Key)) return true;
  if (Key == VK_TAB && data_->TabNavigation != kdtnNone) return true;
  return data_->FocusedData != nullptr;
}

void TCustomKeldoc::RepaintForFocusChange() {
  if (style_ == nullptr) return;
  if (style_->SelColor != style_->InactiveSelColor ||
      style_->SelTextColor != style_->InactiveSelTextColor)
    Invalidate();
}

void TCustomKeldoc::WMSetFocus() {
  TKDScroller::WMSetFocus();
  if (ComponentState().Contains(csDestroying)) return;
  // The window system does not say which window had the focus before, only whether the focus
  // moved here from another window (Tab) or came with the window's activation or a press.
  const int32_t focused = data_->FocusedItemNo;
  data_->FocusEntry(nullptr, FocusFromWindow);
  NoteFocusedItem(focused);
  RepaintForFocusChange();
}

void TCustomKeldoc::WMKillFocus() {
  TKDScroller::WMKillFocus();
  RepaintForFocusChange();
}

void TCustomKeldoc::DestroyWnd() {
  StopAutoScrollTimer();
  TKDScroller::DestroyWnd();
}

// ---------------------------------------------------------------------------
// Popup menu.

void TCustomKeldoc::ShowPopupMenu(int32_t X, int32_t Y) {
  if (style_ == nullptr || Designing() || !HandleAllocated()) return;
  // This control owns its top-level data, so the point stays in its own client coordinates.
  const TPoint screen = Host()->ClientToScreen({X, Y});
  const TPoint client = Host()->ScreenToClient(screen);
  bool handled = false;
  if (OnContextPopup) OnContextPopup(this, client, handled);
  if (handled) return;
  TPopupMenu* menu = nullptr;
  for (TControl* c = this; c != nullptr && menu == nullptr; c = c->Parent()) menu = c->PopupMenu;
  if (menu == nullptr && ReaderOptions.Contains(kdroContextMenu)) {
    ShowStandardMenu(X, Y);
    return;
  }
  if (menu == nullptr || !menu->AutoPopup) return;
  if (Host()->HasCapture()) Host()->SetCapture(false);
  menu->PopupComponent = this;
  menu->Popup(screen.X, screen.Y);
}

void TCustomKeldoc::WMContextMenu(TPoint P) {
  if (Designing()) {
    TKDScroller::WMContextMenu(P);
    return;
  }
  if (P.X == -1 && P.Y == -1) {
    // From the keyboard: this control owns its top-level data.
    TPopupMenu* menu = nullptr;
    for (TControl* c = this; c != nullptr && menu == nullptr; c = c->Parent()) menu = c->PopupMenu;
    bool handled = false;
    if (menu == nullptr && ReaderOptions.Contains(kdroContextMenu) && style_ != nullptr) {
      if (OnContextPopup) OnContextPopup(this, P, handled);
      if (!handled) ShowStandardMenu(-1, -1);
      return;
    }
    TKDScroller::WMContextMenu(P);
    return;
  }
  // The pointer's menu was shown on the button release; only an embedded child control with a
  // menu of its own gets one here.
  TControl* child = ControlAtPos(P);
  if (child == nullptr || child->PopupMenu == nullptr || child->PopupMenu == PopupMenu) return;
  const TPoint screen = HandleAllocated() ? Host()->ClientToScreen(P) : P;
  child->PopupMenu->PopupComponent = child;
  child->PopupMenu->Popup(screen.X, screen.Y);
}

}  // namespace kd
