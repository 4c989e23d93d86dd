// Controls of the platform layer without a window system: bookkeeping of parents, children and
// bounds, the default message handlers that raise the On* events, the scroll-bar rule, the
// system settings and the service registries.
#include "platform/KDControls.h"
#include "platform/KDScopeExit.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace kd {

// ---------------------------------------------------------------------------
// Scroll bars.

int32_t ClampScrollPos(const TScrollInfo& si, int32_t pos) {
  // 64-bit arithmetic: Max - Page + 1 must not overflow for extreme values.
  const int64_t page = std::max<int64_t>(int64_t{si.Page} - 1, 0);
  // The last position still shows a full page: Min 0, Max 99 and Page 10 give 99 - 9 = 90. A page
  // of 0 or 1 allows 99 itself. The outer max keeps hi from falling below Min, which std::clamp
  // requires.
  const int64_t hi = std::max<int64_t>(si.Min, int64_t{si.Max} - page);
  return static_cast<int32_t>(std::clamp<int64_t>(pos, si.Min, hi));
}

TScrollInfo NormalizeScrollInfo(const TScrollInfo& si) {
  TScrollInfo r = si;
  // The repairs build on each other: Max is raised to Min first, the count then limits Page, and
  // Pos is clamped last against the repaired values. With Min 0, Max 9 and Page 50, Page becomes
  // 10 and Pos 0.
  r.Max = std::max(r.Min, r.Max);
  const int64_t count = int64_t{r.Max} - r.Min + 1;
  r.Page = static_cast<int32_t>(std::clamp<int64_t>(r.Page, 0, count));
  r.Pos = ClampScrollPos(r, si.Pos);
  return r;
}

bool ScrollBarShown(const TScrollInfo& si) {
  if (si.Max <= si.Min) return false;
  // The bar is needed only while the page is smaller than the range. For 0 to 99 a page of 99
  // shows it and a page of 100 hides it.
  return int64_t{si.Page} <= int64_t{si.Max} - si.Min;
}

// ---------------------------------------------------------------------------
// System settings.

TKDSystemSettings& SystemSettings() {
  // One instance for the whole program, created on first use; callers get a reference and change
  // it in place.
  static TKDSystemSettings settings;
  return settings;
}

// ---------------------------------------------------------------------------
// TControl.

TControl::TControl(TComponent* owner) : TComponent(owner) {}

TControl::~TControl() {
  // The parent must not keep a pointer to a destroyed child. If the parent goes first, its
  // destructor clears parent_ and this step is skipped.
  if (parent_) parent_->RemoveControl(this);
}

void TControl::SetParent(TWinControl* p) {
  if (p == parent_) return;
  if (parent_) parent_->RemoveControl(this);
  // RemoveControl edits only the parent's list, so the link is changed here, and before
  // InsertControl, whose notice to the host should find the control with its new parent.
  parent_ = p;
  if (parent_) parent_->InsertControl(this);
}

void TControl::SetPopupMenu(TPopupMenu* menu) {
  if (menu == PopupMenu) return;
  PopupMenu = menu;
  // Asks to be told when the menu is destroyed; Notification then clears the pointer, so it does
  // not dangle.
  if (menu) FreeNotification(menu);
}

void TControl::Notification(TComponent* component, TOperation operation) {
  if (operation == opRemove && component != nullptr && component == PopupMenu) PopupMenu = nullptr;
  TComponent::Notification(component, operation);
}

void TControl::SetBounds(int32_t l, int32_t t, int32_t w, int32_t h) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  // Compared after negative sizes have become 0, so repeating a request such as width -5 causes no
  // further notices.
  if (l == left_ && t == top_ && w == width_ && h == height_) return;
  const bool sized = w != width_ || h != height_;
  left_ = l;
  top_ = t;
  width_ = w;
  height_ = h;
  // The new bounds are stored before anyone is told. The host hears of moves and size changes,
  // Resized() only of size changes.
  if (parent_ && parent_->Host()) parent_->Host()->ChildBoundsChanged(this);
  if (sized) Resized();
}

// ---------------------------------------------------------------------------
// TWinControl.

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
  // Children outlive the link: they are owned elsewhere and must not point back here.
  for (TControl* c : controls_) c->parent_ = nullptr;
  controls_.clear();
  // Derived controls have already been destroyed, so only the link is dropped here; a host that
  // outlives its control must be detached by the control's owner (AttachHost(nullptr)) first.
  if (host_) host_->ControlDetached();
  host_ = nullptr;
}

// Passing null detaches. When hosts are exchanged, the old one is let go completely before the new
// one is stored.
void TWinControl::AttachHost(TKDWindowHost* host) {
  if (host == host_) return;
  if (host_) {
    // DestroyWnd runs while host_ is still set, so that its code can reach the window it is giving
    // up.
    DestroyWnd();
    host_->ControlDetached();
    host_ = nullptr;
  }
  if (!host) return;
  // Set before the creation steps, which may use the host. Parameters are applied before
  // CreateWnd, and the host learns of the children once the window is set up.
  host_ = host;
  TCreateParams params;
  CreateParams(params);
  host_->ApplyCreateParams(params);
  CreateWnd();
  host_->ChildrenChanged();
}

// With a host, the client area is what the host reports; without one, the control's own bounds
// stand in.
int32_t TWinControl::ClientWidth() const {
  return host_ ? host_->ClientSize().cx : TControl::ClientWidth();
}

int32_t TWinControl::ClientHeight() const {
  return host_ ? host_->ClientSize().cy : TControl::ClientHeight();
}

TSize TWinControl::ClientSize() const {
  return host_ ? host_->ClientSize() : TSize{TControl::ClientWidth(), TControl::ClientHeight()};
}

TControl* TWinControl::ControlAtPos(TPoint p) const {
  // Searched from the back, so of overlapping controls the one inserted last wins. Right and
  // bottom edges are exclusive: Left 10 and Width 20 cover 10 to 29.
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    TControl* c = *it;
    if (!c->Visible) continue;
    if (p.X >= c->Left() && p.X < c->Left() + c->Width() && p.Y >= c->Top() &&
        p.Y < c->Top() + c->Height())
      return c;
  }
  return nullptr;
}

void TWinControl::SetCtl3D(bool v) {
  if (v == ctl3D_) return;
  ctl3D_ = v;
  Ctl3DChanged();
}

// Keeps the host but asks CreateParams again, so that changed settings take effect. Without a host
// nothing is lost, since AttachHost collects the parameters later.
void TWinControl::RecreateWnd() {
  if (!host_) return;
  DestroyWnd();
  host_->RecreateWindow();
  TCreateParams params;
  CreateParams(params);
  host_->ApplyCreateParams(params);
  CreateWnd();
}

void TWinControl::PaintWindow(TCanvas& canvas, const TRect& clip) {
  TCanvas* saved = paintCanvas_;
  paintCanvas_ = &canvas;
  // Restores the previous canvas even when WMPaint throws, and lets paint calls nest. Until then
  // CurrentCanvas returns the one being painted on.
  const TScopeExit restore([this, saved] { paintCanvas_ = saved; });
  WMPaint(canvas, clip);
}

TCanvas* TWinControl::CurrentCanvas() const {
  if (paintCanvas_) return paintCanvas_;
  return host_ ? host_->Canvas() : nullptr;
}

void TWinControl::InsertControl(TControl* c) {
  // A control already in the list is not added twice, as a duplicate would leave a stale pointer
  // after RemoveControl, which erases one entry.
  if (std::find(controls_.begin(), controls_.end(), c) == controls_.end()) controls_.push_back(c);
  if (host_) host_->ChildrenChanged();
}

void TWinControl::RemoveControl(TControl* c) {
  auto it = std::find(controls_.begin(), controls_.end(), c);
  if (it == controls_.end()) return;
  controls_.erase(it);
  if (host_) host_->ChildrenChanged();
}

void TWinControl::WMMouseDown(TMouseButton b, TShiftState s, int32_t x, int32_t y) {
  if (OnMouseDown) OnMouseDown(this, b, s, x, y);
}

void TWinControl::WMMouseMove(TShiftState s, int32_t x, int32_t y) {
  if (OnMouseMove) OnMouseMove(this, s, x, y);
}

void TWinControl::WMMouseUp(TMouseButton b, TShiftState s, int32_t x, int32_t y) {
  if (OnMouseUp) OnMouseUp(this, b, s, x, y);
  // A click needs the left button released inside the client area; it follows OnMouseUp.
  if (b == mbLeft && x >= 0 && y >= 0 && x < ClientWidth() && y < ClientHeight() && OnClick)
    OnClick(this);
}

void TWinControl::WMDblClick(TShiftState s, int32_t x, int32_t y) {
  (void)s;
  (void)x;
  (void)y;
  if (OnDblClick) OnDblClick(this);
}

// Positive notches mean down, while OnMouseWheel receives the opposite sign at 120 per notch: 3
// notches give -360. If that handler does not take the event, it is passed on notch by notch.
// Returns true if at least one step was handled.
bool TWinControl::WMMouseWheel(int32_t notches, TShiftState s, TPoint p) {
  if (notches == 0) return false;
  bool handled = false;
  if (OnMouseWheel) {
    // Saturating: a host may report many notches at once.
    const int64_t delta = std::clamp<int64_t>(-int64_t{notches} * 120, INT32_MIN, INT32_MAX);
    OnMouseWheel(this, s, static_cast<int32_t>(delta), p, handled);
    if (handled) return true;
  }
  // INT32_MIN has no positive counterpart, so it is replaced by the largest count instead of being
  // negated.
  const int32_t n = notches > 0 ? notches : (notches == INT32_MIN ? INT32_MAX : -notches);
  for (int32_t i = 0; i < n; ++i) {
    const bool h = notches > 0 ? DoMouseWheelDown(s, p) : DoMouseWheelUp(s, p);
    if (!h) break;  // a notch nobody handles: the rest would not be handled either
    handled = true;
  }
  return handled;
}

bool TWinControl::DoMouseWheelDown(TShiftState s, TPoint p) {
  bool handled = false;
  if (OnMouseWheelDown) OnMouseWheelDown(this, s, p, handled);
  return handled;
}

bool TWinControl::DoMouseWheelUp(TShiftState s, TPoint p) {
  bool handled = false;
  if (OnMouseWheelUp) OnMouseWheelUp(this, s, p, handled);
  return handled;
}

// The key is passed by reference, so the handler can change or clear it for the caller; WMKeyUp
// and WMChar do the same.
void TWinControl::WMKeyDown(uint16_t& key, TShiftState s) {
  if (OnKeyDown) OnKeyDown(this, key, s);
}

void TWinControl::WMKeyUp(uint16_t& key, TShiftState s) {
  if (OnKeyUp) OnKeyUp(this, key, s);
}

void TWinControl::WMChar(char& key) {
  if (OnKeyPress) OnKeyPress(this, key);
}

void TWinControl::WMContextMenu(TPoint p) {
  bool handled = false;
  if (OnContextPopup) OnContextPopup(this, p, handled);
  if (handled) return;
  // The nearest popup menu in the parent chain, shown at the request point; a keyboard request
  // ((-1, -1)) shows it at the control's top-left corner.
  TPopupMenu* menu = nullptr;
  for (TControl* c = this; c && !menu; c = c->Parent()) menu = c->PopupMenu;
  // The search ends at the nearest menu even if its AutoPopup is off; menus further up are not
  // tried.
  if (!menu || !menu->AutoPopup) return;
  TPoint client = p;
  if (p.X == -1 && p.Y == -1) client = {0, 0};
  const TPoint screen = host_ ? host_->ClientToScreen(client) : client;
  // Set before Popup so that the menu's code knows which control asked. The notification request
  // lets TPopupMenu::Notification clear it if this control is destroyed.
  menu->PopupComponent = this;
  menu->FreeNotification(this);
  menu->Popup(screen.X, screen.Y);
}

// ---------------------------------------------------------------------------
// Popup menus, forms, pictures.

namespace {
// One handler serves all popup menus. A static inside the function exists by the time it is first
// used, even during program start-up.
std::function<void(TPopupMenu&, TPoint)>& PopupHandler() {
  static std::function<void(TPopupMenu&, TPoint)> handler;
  return handler;
}
}  // namespace

void TPopupMenu::Popup(int32_t x, int32_t y) {
  // Without a handler the call does nothing.
  if (PopupHandler()) PopupHandler()(*this, TPoint{x, y});
}

void TPopupMenu::Notification(TComponent* component, TOperation operation) {
  if (operation == opRemove && component != nullptr && component == PopupComponent)
    PopupComponent = nullptr;
  TComponent::Notification(component, operation);
}

void TPopupMenu::SetPopupHandler(std::function<void(TPopupMenu&, TPoint)> h) {
  // Replaces the previous handler; an empty function switches popups off.
  PopupHandler() = std::move(h);
}

TForm::TForm(TComponent* owner) : TWinControl(owner) {}

TImage::TImage(TComponent* owner) : TControl(owner) {}

// ---------------------------------------------------------------------------
// Services.

namespace {
// Returns a reference to the pointer itself, so that SetClipboard and Clipboard work on the same
// slot. The object is not owned: whoever registers it must set null before destroying it.
TKDClipboard*& ClipboardSlot() {
  static TKDClipboard* clipboard = nullptr;
  return clipboard;
}
TKDShellOpen& ShellSlot() {
  static TKDShellOpen shell;
  return shell;
}
TKDSettingsStoreFactory& StoreFactorySlot() {
  static TKDSettingsStoreFactory factory;
  return factory;
}
}  // namespace

TKDClipboard* Clipboard() { return ClipboardSlot(); }
void SetClipboard(TKDClipboard* c) { ClipboardSlot() = c; }

void SetShellOpen(TKDShellOpen f) { ShellSlot() = std::move(f); }
// False also when no handler is registered, so callers cannot tell that from a failed open.
bool ShellOpen(const std::string& address) { return ShellSlot() ? ShellSlot()(address) : false; }

void SetSettingsStoreFactory(TKDSettingsStoreFactory f) { StoreFactorySlot() = std::move(f); }
std::unique_ptr<TKDSettingsStore> CreateSettingsStore() {
  // Null when no factory is registered, so callers must test the result. Otherwise each call runs
  // the factory and hands ownership to the caller.
  return StoreFactorySlot() ? StoreFactorySlot()() : nullptr;
}

}  // namespace kd
