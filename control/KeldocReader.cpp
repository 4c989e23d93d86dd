// The viewer's reader conveniences (ReaderOptions): selecting everything, the standard context
// menu, the primary selection after a pointer selection, and the sideways wheel.
#include <algorithm>
#include <cmath>

#include "control/Keldoc.h"
#include "style/KDStyle.h"

namespace kd {

// Carries out reader commands on the viewer's document: selecting, searching, offering text to the
// clipboard, a context menu, and wheel scrolling or zooming. SelectAll and Find both set the
// selection through the document data, and the menu's commands call back into the viewer. The
// horizontal wheel and the shifted vertical wheel meet in ScrollSideways, which changes only the
// horizontal offset.
void TCustomKeldoc::SelectAll() {
  const int32_t n = data_->CountItems();
  if (n == 0 || data_->DrawItems.Count() == 0) return;
  data_->SetSelItemBounds(0, data_->FirstPositionOf(0), n - 1, data_->LastPositionOf(n - 1));
}

void TCustomKeldoc::OfferPrimarySelection() {
  if (!ReaderOptions.Contains(kdroPrimarySelection)) return;
  TKDClipboard* cb = Clipboard();
  // With nothing selected the call ends here, so the primary text offered earlier stays in place.
  if (cb == nullptr || !cb->HasPrimarySelection() || !data_->HasSelection(false)) return;
  cb->SetPrimaryText(data_->SelectionText());
}

void TCustomKeldoc::ShowStandardMenu(int32_t X, int32_t Y) {
  if (!HandleAllocated()) return;
  // The point (-1, -1) marks a keyboard request; the menu then opens at the client area's top left
  // corner and has no link entry.
  const bool fromKeyboard = X == -1 && Y == -1;
  const TPoint screen = Host()->ClientToScreen(fromKeyboard ? TPoint{0, 0} : TPoint{X, Y});
  if (!standardMenu_) standardMenu_ = std::make_unique<TPopupMenu>(nullptr);
  TPopupMenu& menu = *standardMenu_;
  // The menu object is reused, but its entries are rebuilt because their enabled states and the
  // link depend on the moment it opens.
  menu.Items.clear();
  // Commands hold only a weak reference to alive_, so one that runs after it has expired does
  // nothing instead of using a dangling viewer pointer.
  const std::weak_ptr<bool> alive = alive_;
  const auto guarded = [alive](auto f) {
    return [alive, f] {
      if (!alive.expired()) f();
    };
  };
  TPopupMenu::TItem copy{"Copy", guarded([this] { CopySelection(); })};
  copy.Enabled = data_->HasSelection(false);
  menu.Items.push_back(copy);
  TPopupMenu::TItem all{"Select All", guarded([this] { SelectAll(); })};
  all.Enabled = AllowSelection() && data_->DrawItems.Count() > 0;
  menu.Items.push_back(all);
  const int32_t jump = fromKeyboard ? -1 : data_->JumpIdAt(X, Y);
  const std::string url = jump >= 0 ? data_->GetURL(jump) : std::string();
  // The command captures its own copy of the address, so it does not look the jump up again when
  // chosen.
  if (!url.empty()) {
    menu.Items.push_back({"Copy Link Address", guarded([url] {
                            TKDClipboard* cb = Clipboard();
                            if (cb == nullptr || !cb->Open()) return;
                            cb->Empty();
                            cb->SetText(url);
                            cb->Close();
                          })});
  }
  if (Host()->HasCapture()) Host()->SetCapture(false);
  menu.PopupComponent = this;
  menu.Popup(screen.X, screen.Y);
}

bool TCustomKeldoc::ScrollSideways(int32_t Notches) {
  if (WheelStep == 0 || Notches == 0) return false;
  const TKDSystemSettings& sys = SystemSettings();
  const int32_t lines = sys.WheelScrollLinesReadable ? sys.WheelScrollLines : 3;
  if (lines == 0) return false;
  // As far per notch as the vertical wheel moves, in pixels; a page setting moves a page.
  const int64_t step = lines < 0
                           ? ClientWidth()
                           : static_cast<int64_t>(std::nearbyint(static_cast<double>(WheelStep) *
                                                                 lines / 3.0 * WheelPixelScale())) *
                                 DefaultVertUnitSize();
  // Computed in 64 bits to avoid overflow, then held at 0 or above: offset 10 with a step of 12
  // and -2 notches gives -14, which becomes 0.
  const int64_t to = int64_t{HorzOffset} + step * Notches;
  SetHorzOffset(static_cast<int32_t>(std::clamp<int64_t>(to, 0, INT32_MAX)));
  return true;
}

bool TCustomKeldoc::WMMouseHWheel(int32_t Notches, TShiftState Shift, TPoint P) {
  (void)Shift;
  (void)P;
  if (!ReaderOptions.Contains(kdroHorizontalWheel)) return false;
  return ScrollSideways(Notches);
}

bool TCustomKeldoc::WMMouseWheel(int32_t Notches, TShiftState Shift, TPoint P) {
  // Ctrl takes precedence: with Ctrl and Shift both held and zooming allowed, the wheel zooms.
  const bool zoom = Shift.Contains(ssCtrl) && ReaderOptions.Contains(kdroZoomKeys);
  const bool sideways =
      !zoom && Shift.Contains(ssShift) && ReaderOptions.Contains(kdroHorizontalWheel);
  if (!zoom && !sideways) return TKDScroller::WMMouseWheel(Notches, Shift, P);
  if (OnMouseWheel) {
    bool handled = false;
    // Notches count the opposite way to the event's delta, at 120 per notch, so -1 is passed on as
    // 120.
    const int64_t delta = std::clamp<int64_t>(-int64_t{Notches} * 120, INT32_MIN, INT32_MAX);
    OnMouseWheel(this, Shift, static_cast<int32_t>(delta), P, handled);
    if (handled) return true;
  }
  if (sideways) return ScrollSideways(Notches);
  // Wheel up (away from the reader) enlarges.
  for (int32_t i = 0; i < std::min(std::abs(Notches), 8); ++i) Notches < 0 ? ZoomIn() : ZoomOut();
  return true;
}

bool TCustomKeldoc::Find(const std::string& Text, TKDSearchOptions Options) {
  if (data_->DrawItems.Count() == 0) return false;
  int32_t s = -1, e = -1, so = 0, eo = 0;
  data_->GetSelItemBounds(true, s, e, so, eo);
  const bool backward = Options.Contains(kdsoBackward);
  // The search goes on from the selection's end, or backward from its start, so repeated calls
  // move on from the match Find left selected. Without a selection, item -1 is passed instead.
  const int32_t fromItem = backward ? s : e, fromOffset = backward ? so : eo;
  TKDTextRange r;
  if (!FindText(*data_, Text, Options, s >= 0 ? fromItem : -1, fromOffset, r)) return false;
  data_->SetSelItemBounds(r.StartItemNo, r.StartOffset, r.EndItemNo, r.EndOffset);
  // Into view: from the top of the drawing item of the start to the bottom of that of the end.
  int32_t d1 = -1, o1 = 0, d2 = -1, o2 = 0;
  data_->ItemToDrawItemPos(r.StartItemNo, r.StartOffset, d1, o1);
  data_->ItemToDrawItemPos(r.EndItemNo, r.EndOffset, d2, o2);
  // A match without drawing items stays selected and counts as found, but nothing scrolls.
  if (d1 >= 0 && d2 >= 0) {
    const TKDDrawLineInfo& a = *data_->DrawItems[d1];
    const TKDDrawLineInfo& b = *data_->DrawItems[d2];
    const int32_t top = std::min(a.Top, b.Top),
                  bottom = std::max(a.Top + a.Height, b.Top + b.Height);
    // The height spans both ends while left and width come from the start alone. Items at 100 and
    // 120, each 20 high, give top 100 and height 40.
    data_->ShowRectangle(a.Left, top, a.Width, bottom - top);
  }
  return true;
}

}  // namespace kd
