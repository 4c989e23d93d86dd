// The scroller: construction, window creation, scroll ranges and positions, scroll-bar
// requests, keys and wheel, child controls. The themed border and the palette are in
// KDScrollPalette.cpp.
#include "control/KDScroll.h"
#include "platform/KDScopeExit.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kd {

namespace {

// Keeps one scroll position per axis in step with its scroll bar, the content size and the child
// controls. Content sizes enter through UpdateScrollRanges, which sets the ranges and clamps the
// positions. Bar requests, keys and the wheel end in SetHorzOffset or, by way of ScrollVertSteps
// and ScrollVertTo, in MoveVert. These two settle the clamped position, call BeforeScroll, shift
// the pixels and children by the difference and finish with AfterHorzScroll or AfterVertScroll.
// Both do nothing without a window. Sums that could leave 32 bits are taken in 64 and brought back
// by Saturate.
int32_t Saturate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// pos clamped to 0 .. max(0, rangeMax - page + 1): the last page is a full one.
int32_t ClampToRange(int32_t pos, int32_t rangeMax, int32_t page) {
  // With rangeMax 99 and page 20 the last position is 80, so 95 becomes 80. With page 120 it would
  // be -20; the outer max is applied last and makes that 0.
  const int64_t hi = int64_t{rangeMax} - page + 1;
  return Saturate(std::max<int64_t>(std::min<int64_t>(pos, hi), 0));
}

}  // namespace

TKDScroller::TKDScroller(TComponent* owner) : TCustomControl(owner) { TabStop = true; }

TKDScroller::~TKDScroller() {
  // Window destruction (the theme data is closed) before the palette goes.
  if (HandleAllocated()) AttachHost(nullptr);
  DeletePalette_();
}

// ---------------------------------------------------------------------------
// Properties.

void TKDScroller::SetBorderStyle(TBorderStyle v) {
  if (v == borderStyle_) return;
  borderStyle_ = v;
  // The border is a window style chosen in CreateParams, so changing it takes a new window.
  RecreateWnd();
}

void TKDScroller::SetVScrollVisible(bool v) {
  if (v == vScrollVisible_) return;
  vScrollVisible_ = v;
  // The recorded size is passed back unchanged, so only the bars are refreshed. False leaves the
  // horizontal bar alone; SetHScrollVisible passes true and refreshes both.
  UpdateScrollRanges(ContentWidth, ContentHeightUnits, false);
}

void TKDScroller::SetHScrollVisible(bool v) {
  if (v == hScrollVisible_) return;
  hScrollVisible_ = v;
  UpdateScrollRanges(ContentWidth, ContentHeightUnits, true);
}

void TKDScroller::SetBiDiMode(TKDBiDiMode v) {
  if (v == biDiMode_) return;
  biDiMode_ = v;
  RecreateWnd();
}

void TKDScroller::Ctl3DChanged() {
  // CreateParams looks at Ctl3D only for bsSingle, so other borders need no new window.
  if (borderStyle_ == bsSingle) RecreateWnd();
}

// ---------------------------------------------------------------------------
// Window.

void TKDScroller::CreateParams(TCreateParams& params) const {
  TCustomControl::CreateParams(params);
  if (borderStyle_ == bsSingle) params.Style |= WS_BORDER;
  // The sunken edge replaces the thin border set just above, so the window never carries both.
  if (SystemSettings().NewStyleControls && Ctl3D() && borderStyle_ == bsSingle) {
    params.Style &= ~WS_BORDER;
    params.ExStyle |= WS_EX_CLIENTEDGE;
  }
  if (biDiMode_ == kdbdRightToLeft) params.ExStyle |= WS_EX_LEFTSCROLLBAR;
  // Both bars are requested even when turned off; UpdateScrollRanges then hides them through their
  // ranges.
  params.Style |= WS_VSCROLL | WS_HSCROLL | WS_CLIPCHILDREN;
}

void TKDScroller::CreateWnd() {
  TCustomControl::CreateWnd();
  // The unit size must be set before InitScrollRanges, which divides by it.
  VertUnitSize = DefaultVertUnitSize();
  ResetScrollPosition();
  OpenEditTheme();
  InitScrollRanges();
}

void TKDScroller::DestroyWnd() {
  TCustomControl::DestroyWnd();
  CloseEditTheme();
}

void TKDScroller::ResetScrollPosition() {
  HorzOffset = 0;
  VertPosition = 0;
  VertFine = 0;
}

void TKDScroller::InitScrollRanges() {
  // Until a real size is reported the content counts as large as the client area, so there is
  // nothing to scroll: 405 pixels at 10 per unit give 40 units and a page of 40, hence a last
  // position of 0.
  UpdateScrollRanges(ClientWidth(), ClientHeight() / VertUnitSize, true);
}

void TKDScroller::SetVertUnitSize(int32_t value) {
  // Positions are divided by the unit size everywhere: a size below 1 is refused.
  if (value > 0) VertUnitSize = value;
}

// ---------------------------------------------------------------------------
// Ranges and positions.

void TKDScroller::HideBar(TScrollBarKind kind) {
  const TScrollInfo hidden{0, 1, 0, 0};
  if (Host()->GetScrollInfo(kind) == hidden) return;
  // The range 0..1 has two positions and a page of 2 covers both, which leaves nothing to scroll,
  // so the bar disappears.
  Host()->SetScrollInfo(kind, TScrollInfo{0, 1, 2, 0}, true);
}

void TKDScroller::UpdateScrollRanges(int32_t width, int32_t heightUnits, bool updateHorz) {
  // Setting the bars or raising OnResize can lead back here. Such a nested call is dropped, and
  // the sizes it brings are not recorded.
  if (updatingRanges_ || !HandleAllocated()) return;
  updatingRanges_ = true;
  // Clears the flag on every way out, including the early return for design mode.
  const TScopeExit clear([this] { updatingRanges_ = false; });
  TKDWindowHost* host = Host();
  if (ComponentState().Contains(csDesigning)) {
    host->SetScrollInfo(sbHorizontal, TScrollInfo{}, true);
    host->SetScrollInfo(sbVertical, TScrollInfo{}, true);
    return;
  }
  const int32_t clientWidth = ClientWidth();
  if (updateHorz) {
    ContentWidth = width;
    HorzPageWidth = clientWidth;
    // The range ends at the last pixel: a width of 500 gives 499. Empty content gives -1, which
    // ClampToRange still turns into offset 0.
    HorzRangeMax = Saturate(int64_t{width} - 1);
    // Clamped with the bar hidden too, as the vertical position is: scrolling by keys still
    // works then, and narrower content must not leave the view past its right edge.
    HorzOffset = ClampToRange(HorzOffset, HorzRangeMax, clientWidth);
    if (hScrollVisible_) {
      host->SetScrollInfo(sbHorizontal, TScrollInfo{0, HorzRangeMax, clientWidth, HorzOffset},
                          true);
    } else {
      HideBar(sbHorizontal);
    }
  }
  ContentHeightUnits = heightUnits;
  // Read after the horizontal bar has been set, so that height taken by that bar is already gone.
  // A partly visible unit at the bottom is not counted.
  VertPageUnits = ClientHeight() / VertUnitSize;
  VertRangeMax = Saturate(int64_t{heightUnits} - 1);
  VertPosition = ClampToRange(VertPosition, VertRangeMax, VertPageUnits);
  if (vScrollVisible_)
    host->SetScrollInfo(sbVertical, TScrollInfo{0, VertRangeMax, VertPageUnits, VertPosition},
                        true);
  else
    HideBar(sbVertical);
  // The bars may have changed the client area.
  if (OnResize) OnResize(this);
}

void TKDScroller::SetVertPosition(int32_t pos, bool repaint) { MoveVert(pos, 0, repaint); }

void TKDScroller::MoveVert(int32_t pos, int32_t fine, bool repaint) {
  if (!HandleAllocated()) return;
  TKDWindowHost* host = Host();
  const int32_t old = VertPosition;
  // Taken before VertPosition and VertFine change, because an override of VertPixelOffset may
  // depend on both.
  const int64_t oldOffset = VertPixelOffset(old);
  VertPosition = pos;
  if (vScrollVisible_) {
    // The bar's present values are read first so that only Pos changes and the range and page
    // stay.
    TScrollInfo si = host->GetScrollInfo(sbVertical);
    si.Pos = pos;
    host->SetScrollInfo(sbVertical, si, true);
    VertPosition = host->GetScrollInfo(sbVertical).Pos;
  } else {
    VertPosition = ClampToRange(VertPosition, VertRangeMax, VertPageUnits);
  }
  const int32_t oldFine = VertFine;
  VertFine = VertPosition == pos ? fine : 0;  // a position pulled back starts at its unit
  const int64_t newOffset = VertPixelOffset(VertPosition);
  // The pixel offset is compared as well, since a move within one unit changes only VertFine. If
  // the offset does not show that either, nothing scrolls and the old VertFine is put back.
  if (VertPosition == old && newOffset == oldOffset) {
    VertFine = oldFine;
    return;
  }
  BeforeScroll();
  // Negative when moving down: from position 10 to 13 at 10 pixels per unit the offsets are 100
  // and 130, so the content shifts by -30.
  const int32_t shift = Saturate(oldOffset - newOffset);
  if (!repaint) {
    MoveChildControls(0, shift);  // the caller repaints
  } else if (RepaintWholeOnScroll) {
    MoveChildControls(0, shift);
    Repaint();
  } else {
    host->ScrollClient(0, shift);
    MoveChildControls(0, shift);
    // Comes last so that the uncovered strip is painted with the children already in their new
    // places.
    host->UpdateNow();
  }
  AfterVertScroll();
}

void TKDScroller::SetHorzOffset(int32_t pos) {
  if (!HandleAllocated()) return;
  TKDWindowHost* host = Host();
  const int32_t old = HorzOffset;
  HorzOffset = pos;
  if (hScrollVisible_) {
    TScrollInfo si = host->GetScrollInfo(sbHorizontal);
    si.Pos = pos;
    host->SetScrollInfo(sbHorizontal, si, true);
    HorzOffset = host->GetScrollInfo(sbHorizontal).Pos;
  } else {
    HorzOffset = ClampToRange(HorzOffset, HorzRangeMax, HorzPageWidth);
  }
  if (HorzOffset == old) return;
  BeforeScroll();
  const int32_t shift = Saturate(int64_t{old} - HorzOffset);
  if (RepaintWholeOnScroll) {
    MoveChildControls(shift, 0);
    Repaint();
  } else {
    host->ScrollClient(shift, 0);
    MoveChildControls(shift, 0);
    host->UpdateNow();
  }
  AfterHorzScroll();
}

void TKDScroller::ScrollVertSteps(int64_t delta, int32_t /*pageDirection*/) {
  // The direction matters only to overrides. A target outside the range is fine here, as MoveVert
  // clamps it.
  ScrollVertTo(Saturate(VertPosition + delta));
}

void TKDScroller::AfterVertScroll() {
  if (OnVScrolled) OnVScrolled(this);
}

void TKDScroller::AfterHorzScroll() {
  if (OnHScrolled) OnHScrolled(this);
}

void TKDScroller::MoveChildControls(int32_t dx, int32_t dy) {
  if (dx == 0 && dy == 0) return;
  // Alignment is held off while the children move, so that it cannot rearrange them halfway;
  // resume turns it on again on leaving, even by an exception.
  DisableAlign();
  struct TResume {
    TKDScroller& s;
    ~TResume() { s.EnableAlign(); }
  } resume{*this};
  for (int32_t i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    int32_t top = c->Top();
    int32_t left = c->Left();
    if (dy != 0) {
      // Tag keeps the true top that the clamping would lose: 9500 moved by 1000 gives Tag 10500
      // and top 10000, and moving back by 1000 restores 9500.
      c->Tag = Saturate(int64_t{c->Tag} + dy);
      top = std::clamp(c->Tag, -10000, 10000);
    }
    if (dx != 0) left = Saturate(int64_t{left} + dx);
    c->SetBounds(left, top, c->Width(), c->Height());
  }
}

// ---------------------------------------------------------------------------
// Scroll-bar requests, keys and the wheel.

void TKDScroller::WMScroll(TScrollBarKind kind, TScrollCode code, int32_t thumbPos) {
  if (kind == sbVertical) {
    const int32_t page = ClientHeight() / VertUnitSize;
    switch (code) {
      case SB_LINEUP:
        ScrollVertSteps(-int64_t{LineScrollUnits}, 0);
        break;
      case SB_LINEDOWN:
        ScrollVertSteps(LineScrollUnits, 0);
        break;
      case SB_PAGEUP:
        ScrollVertSteps(-int64_t{page}, -1);
        break;
      case SB_PAGEDOWN:
        ScrollVertSteps(page, 1);
        break;
      case SB_THUMBTRACK:
        // Without Tracking the view waits for SB_THUMBPOSITION.
        if (Tracking) ScrollVertTo(thumbPos);
        break;
      case SB_THUMBPOSITION:
        ScrollVertTo(thumbPos);
        break;
      case SB_TOP:
        ScrollVertTo(0);
        break;
      case SB_BOTTOM:
        // Deliberately past the end; clamping gives the last full page, position 80 for 100 units
        // and a page of 20.
        ScrollVertTo(ContentHeightUnits);
        break;
      default:
        break;
    }
    return;
  }
  // A horizontal line step borrows the vertical unit: 10 pixels per unit and one unit per line
  // make 10 pixels.
  const int64_t line = int64_t{VertUnitSize} * LineScrollUnits;
  switch (code) {
    case SB_LINEUP:
      SetHorzOffset(Saturate(HorzOffset - line));
      break;
    case SB_LINEDOWN:
      SetHorzOffset(Saturate(HorzOffset + line));
      break;
    case SB_PAGEUP:
      SetHorzOffset(Saturate(int64_t{HorzOffset} - ClientWidth()));
      break;
    case SB_PAGEDOWN:
      SetHorzOffset(Saturate(int64_t{HorzOffset} + ClientWidth()));
      break;
    case SB_THUMBTRACK:
      if (Tracking) SetHorzOffset(thumbPos);
      break;
    case SB_THUMBPOSITION:
      SetHorzOffset(thumbPos);
      break;
    case SB_TOP:
      SetHorzOffset(0);
      break;
    case SB_BOTTOM:
      SetHorzOffset(ContentWidth);
      break;
    default:
      break;
  }
}

void TKDScroller::WMKeyDown(uint16_t& key, TShiftState s) {
  TCustomControl::WMKeyDown(key, s);  // raises OnKeyDown, which may cancel the key
  switch (key) {
    case VK_PRIOR:
      // Keys take the same path as the bars, so they are clamped alike and still scroll when a bar
      // is hidden.
      WMScroll(sbVertical, SB_PAGEUP, 0);
      break;
    case VK_NEXT:
      WMScroll(sbVertical, SB_PAGEDOWN, 0);
      break;
    case VK_HOME:
      WMScroll(sbVertical, SB_TOP, 0);
      break;
    case VK_END:
      WMScroll(sbVertical, SB_BOTTOM, 0);
      break;
    case VK_UP:
      WMScroll(sbVertical, SB_LINEUP, 0);
      break;
    case VK_DOWN:
      WMScroll(sbVertical, SB_LINEDOWN, 0);
      break;
    case VK_LEFT:
      WMScroll(sbHorizontal, SB_LINEUP, 0);
      break;
    case VK_RIGHT:
      WMScroll(sbHorizontal, SB_LINEDOWN, 0);
      break;
    default:
      break;
  }
}

void TKDScroller::WMMouseDown(TMouseButton b, TShiftState s, int32_t x, int32_t y) {
  TCustomControl::WMMouseDown(b, s, x, y);
}

bool TKDScroller::WantsKey(uint16_t key) const {
  return key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN ||
         TCustomControl::WantsKey(key);
}

bool TKDScroller::WheelScroll(int32_t direction) {
  // False tells the caller that the wheel was not used.
  if (WheelStep == 0) return false;
  const TKDSystemSettings& sys = SystemSettings();
  const int32_t lines = sys.WheelScrollLinesReadable ? sys.WheelScrollLines : 3;
  if (lines == 0) return false;
  // A negative line count stands for a whole page per notch.
  if (lines < 0) {
    ScrollVertSteps(direction * int64_t{ClientHeight() / VertUnitSize}, direction);  // a page
  } else {
    // Nearest integer, halves to even (the default rounding mode). The steps are of device
    // pixels: on a screen of more pixels per inch a notch takes as many more of them, so that
    // it scrolls the same distance as at 96.
    const auto delta = static_cast<int64_t>(
        std::nearbyint(static_cast<double>(WheelStep) * lines / 3.0 * WheelPixelScale()));
    // With WheelStep 2, 3 lines and 144 pixels per inch, delta is 2 * 3 / 3 * 1.5 = 3 units.
    ScrollVertSteps(direction * delta, 0);
  }
  return true;
}

double TKDScroller::WheelPixelScale() const {
  const TCanvas* c = Canvas();
  const int32_t ppi = c != nullptr ? c->DevicePpiY() : 96;
  // Screens below 96 do not slow the wheel down.
  return ppi > 96 ? ppi / 96.0 : 1.0;
}

bool TKDScroller::DoMouseWheelDown(TShiftState s, TPoint p) {
  if (TCustomControl::DoMouseWheelDown(s, p)) return true;  // OnMouseWheelDown handled it
  return WheelScroll(1);
}

bool TKDScroller::DoMouseWheelUp(TShiftState s, TPoint p) {
  if (TCustomControl::DoMouseWheelUp(s, p)) return true;
  return WheelScroll(-1);
}

}  // namespace kd
