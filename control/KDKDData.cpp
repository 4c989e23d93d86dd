// The viewer's document data: construction, the settings the data reads from the viewer, the
// scroller it drives, the vertical unit size, the vertical alignment and the font cache of a
// formatting pass. The events it raises are in KDKDDataEvents.cpp.
#include "control/KDKDData.h"

#include <algorithm>
#include <limits>

#include "control/Keldoc.h"
#include "style/KDStyle.h"

namespace kd {

// Answers the document's requests from the viewer's fields and methods, keeping little of its own
// beyond the last hint, so Viewer must be valid whenever these methods run. The vertical methods
// depend on one another: AdjustVertUnitSize picks the pixels per unit, SetScrollArea converts the
// document height into those units, and GetVertOffset converts the scroll position back to pixels
// less the alignment offset. Requests that depend on TopLevel fall back to the base class, return
// null or do nothing for other data.
TKeldocKDData::TKeldocKDData(TCustomKeldoc* AViewer) : Viewer(AViewer) {
  TabNavigation = kdtnTab;
  FocusedItemNo = -1;
}

// Runs while this class's overrides are still in force; during the base destructor, virtual calls
// no longer reach them.
TKeldocKDData::~TKeldocKDData() { ClearDrawLines(); }

// ---------------------------------------------------------------------------
// Vertical placement and unit size.

int32_t TKeldocKDData::VerticalAlignmentOffset() const {
  // Negative when the document is taller than the client area, which the clamp below turns into 0.
  // With a client height of 500 and a document of 300, centring gives 100 and bottom alignment
  // 200.
  const int64_t free = int64_t{GetClientHeight()} - DocumentHeight;
  int64_t offset = 0;
  switch (Viewer->VAlign) {
    case tlCenter:
      offset = free / 2;
      break;
    case tlBottom:
      offset = free;
      break;
    case tlTop:
      break;
  }
  return static_cast<int32_t>(std::clamp<int64_t>(offset, 0, std::numeric_limits<int32_t>::max()));
}

void TKeldocKDData::AdjustVertUnitSize() {
  const int32_t H = DocumentHeight;
  const int32_t U = Viewer->VertUnitSize;
  // VertUnitSize must not be zero here. For H = 1000000 and U = 10 there would be 100000 units;
  // the first guess of 31 still gives 32258, so u becomes 32, which gives 31250. H is above
  // MaxVertUnits in this branch, so u is at least 1.
  if (Viewer->VScrollVisible() && H / U > MaxVertUnits) {
    int32_t u = H / MaxVertUnits;
    if (H / u > MaxVertUnits) ++u;
    Viewer->SetVertUnitSize(u);
  } else if (U > 10 && H / 10 <= MaxVertUnits) {
    // Reached with documents up to 320009 pixels high. One of 400000 pixels at a unit of 32
    // matches neither branch and keeps its unit, since 10 would again give too many units.
    Viewer->SetVertUnitSize(10);
  }
}

int32_t TKeldocKDData::VertUnitSize() const { return Viewer->VertUnitSize; }
int32_t TKeldocKDData::VertScrollUnit() const { return Viewer->VertLineStep(); }

// ---------------------------------------------------------------------------
// Settings of the viewer.

TKDOptions TKeldocKDData::GetOptions() const { return Viewer->Options; }
// The setters write the viewer's own fields, so document and viewer share one value and there is
// no copy to keep in step.
void TKeldocKDData::SetOptions(TKDOptions Value) { Viewer->Options = Value; }
// TopLevel() reads these flags on every call, so a change to cfTopLevel takes effect with the next
// request.
TKDControlFlags TKeldocKDData::GetControlFlags() const { return Viewer->ControlFlags; }
void TKeldocKDData::SetControlFlags(TKDControlFlags Value) { Viewer->ControlFlags = Value; }
TKDFOptions TKeldocKDData::GetKDFOptions() const { return Viewer->KDFOptions; }
void TKeldocKDData::SetKDFOptions(TKDFOptions Value) { Viewer->KDFOptions = Value; }
TKDRTFOptions TKeldocKDData::GetRTFOptions() const { return Viewer->RTFOptions; }
void TKeldocKDData::SetRTFOptions(TKDRTFOptions Value) { Viewer->RTFOptions = Value; }

TKDFReaderStyleMode TKeldocKDData::GetKDFTextStylesReadMode() const {
  return Viewer->KDFTextStylesReadMode;
}

TKDFReaderStyleMode TKeldocKDData::GetKDFParaStylesReadMode() const {
  return Viewer->KDFParaStylesReadMode;
}

TKDFWarnings TKeldocKDData::GetKDFWarnings() const { return Viewer->KDFWarnings; }
void TKeldocKDData::SetKDFWarnings(TKDFWarnings Value) { Viewer->KDFWarnings = Value; }
TKDRTFReaderProperties* TKeldocKDData::GetRTFReadProperties() const {
  return Viewer->RTFReadProperties();
}
TKDStyle* TKeldocKDData::GetStyle() const { return Viewer->Style(); }
std::string TKeldocKDData::GetDelimiters() const { return Viewer->Delimiters; }

bool TKeldocKDData::GetWordWrap() const {
  return TopLevel() ? Viewer->WordWrap : TKDControlData::GetWordWrap();
}

int32_t TKeldocKDData::GetMaxLength() const {
  return TopLevel() ? Viewer->MaxLength : TKDControlData::GetMaxLength();
}

std::vector<std::string>* TKeldocKDData::DocProperties() {
  // Points at the viewer's own list, so edits through it change the viewer. Callers must expect
  // null when the data is not top-level.
  return TopLevel() ? &Viewer->DocProperties() : nullptr;
}

int32_t TKeldocKDData::GetLeftMargin() const { return Viewer->LeftMargin; }
int32_t TKeldocKDData::GetRightMargin() const { return Viewer->RightMargin; }
int32_t TKeldocKDData::GetTopMargin() const { return Viewer->TopMargin; }
int32_t TKeldocKDData::GetBottomMargin() const { return Viewer->BottomMargin; }
int32_t TKeldocKDData::GetMinTextWidth() const { return Viewer->MinTextWidth; }
int32_t TKeldocKDData::GetMaxTextWidth() const { return Viewer->MaxTextWidth; }
bool TKeldocKDData::PaintsVisibleOnly() const { return Viewer->PaintVisibleOnly; }
int32_t TKeldocKDData::GetClientWidth() const { return Viewer->ClientWidth(); }
int32_t TKeldocKDData::GetClientHeight() const { return Viewer->ClientHeight(); }
TColor TKeldocKDData::GetColor() const { return Viewer->EffectiveColor(); }
HPALETTE TKeldocKDData::GetPalette() const { return Viewer->Palette; }
// The viewer keeps ownership of the palette; the pointer must not be deleted or kept beyond it.
const TLogPalette* TKeldocKDData::GetLogPalette() const { return Viewer->PaletteEntries.get(); }
TKDPaletteAction TKeldocKDData::GetDoInPaletteMode() const { return Viewer->DoInPaletteMode(); }
TKDBiDiMode TKeldocKDData::GetBiDiMode() const { return Viewer->BiDiMode(); }
TCPEventKind TKeldocKDData::GetCPEventKind() const { return Viewer->CPEventKind; }

// ---------------------------------------------------------------------------
// Window, canvas and scroller.

TWinControl* TKeldocKDData::OwningControl() const { return Viewer; }
TCanvas* TKeldocKDData::ControlCanvas() const { return Viewer->Canvas(); }
// The viewer offers no canvas of its own for measuring: DoFormat uses the one it is given, and
// falls back to the control's canvas.
TCanvas* TKeldocKDData::GetFormattingCanvas() const { return Viewer->Canvas(); }
TKDBackground* TKeldocKDData::GetBackground() const { return &Viewer->Background(); }
bool TKeldocKDData::IsViewerFocused() const { return Viewer->Focused(); }
TControl* TKeldocKDData::GetViewerControl() const { return Viewer; }
int32_t TKeldocKDData::GetViewerWidth() const { return Viewer->Width(); }
int32_t TKeldocKDData::GetContentWidth() const { return Viewer->ContentWidth; }
TCursor TKeldocKDData::NormalCursor() const { return Viewer->Cursor; }

void TKeldocKDData::SetControlCursor(TCursor Cursor) {
  if (TKDWindowHost* host = Viewer->Host()) host->SetCursor(Cursor);
}

int32_t TKeldocKDData::GetHorzOffset() const { return Viewer->HorzOffset; }

int32_t TKeldocKDData::GetVertOffset() const {
  // A short document that is centred or at the bottom gives a negative offset. At position 0 with
  // an alignment offset of 100 the result is -100, so client Y 100 maps to document Y 0. The
  // difference is taken in 64 bits and then limited to the 32-bit range.
  const int64_t v = Viewer->VertPixelOffset(Viewer->VertPosition) - VerticalAlignmentOffset();
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

TSize TKeldocKDData::ScrollerContentSize() const {
  return {Viewer->ContentWidth, Viewer->ContentHeightUnits};
}

void TKeldocKDData::SetScrollArea(int32_t Width, int32_t Height, bool UpdateHorz) {
  const int32_t U = Viewer->VertUnitSize;
  // Rounded up so that a partial last unit can still be reached: 1005 pixels at a unit of 10 make
  // 101 units.
  int32_t units = Height / U;
  if (Height % U > 0) ++units;
  const int32_t client = Viewer->ClientHeight();
  if (Viewer->CoarseVertUnits() && Height > client) {
    // The last position is the first whose view reaches the last client height (the viewer
    // shows that at it), so no position past it repeats the same view.
    // The bar's last position is its range less a page (less one with a page under a unit).
    const int32_t bottom = Height - client;
    // For a height of 1000, a unit of 64 and a client of 120, bottom is 880, which rounds up to 14
    // units; a page of 1 makes 15, where plain rounding gave 16. The max counts a client shorter
    // than one unit as a page of 1.
    units = bottom / U + (bottom % U > 0 ? 1 : 0) + std::max(client / U, 1);
  }
  Viewer->UpdateScrollRanges(Width, units, UpdateHorz);
}

int32_t TKeldocKDData::GetFormatThreads() const { return Viewer->FormatThreads(); }

bool TKeldocKDData::VertBarWouldAppear() const {
  // The handle test must come before the Host() call below, which is used without a null check.
  if (!Viewer->VScrollVisible() || !Viewer->HandleAllocated() ||
      Viewer->ComponentState().Contains(csDesigning))
    return false;
  // True while the bar is allowed but not shown at present, so the answer is false once it is
  // visible.
  return !ScrollBarShown(Viewer->Host()->GetScrollInfo(sbVertical));
}

void TKeldocKDData::ScrollToVert(int32_t Y, bool Repaint) {
  // Nothing can be painted while formatting: the view moves without a paint, and the whole
  // client area is painted after the pass.
  if (Repaint && DocState.Contains(dsFormatting)) {
    // Pixel offsets are compared before and after the move, so a request that leaves the view
    // where it was causes no invalidation.
    const int64_t old = Viewer->VertPixelOffset(Viewer->VertPosition);
    Viewer->ScrollVertToPixel(Y, false);
    if (Viewer->VertPixelOffset(Viewer->VertPosition) != old) Viewer->Invalidate();
    return;
  }
  Viewer->ScrollVertToPixel(Y, Repaint);
}

void TKeldocKDData::ScrollToHorz(int32_t X) { Viewer->SetHorzOffset(X); }

TPoint TKeldocKDData::DataOrigin() const { return {0, VerticalAlignmentOffset()}; }

TPoint TKeldocKDData::ClientToScreen(TPoint P) const {
  TKDWindowHost* host = Viewer->Host();
  // Without a window there is nothing to convert against, and the point comes back unchanged.
  return host != nullptr ? host->ClientToScreen(P) : P;
}

TPoint TKeldocKDData::ScreenToClient(TPoint P) const {
  TKDWindowHost* host = Viewer->Host();
  return host != nullptr ? host->ScreenToClient(P) : P;
}

TPoint TKeldocKDData::CursorPosIn(const TControl* Control) const {
  if (!TopLevel()) return TKDControlData::CursorPosIn(Control);
  TKDWindowHost* host = Viewer->Host();
  if (host == nullptr) return {0, 0};
  const TPoint screen = host->CursorPos();
  // Only the viewer's own window converts here; a child control sits at its bounds inside it.
  TPoint p = host->ScreenToClient(screen);
  // With the cursor at (50, 30) in the viewer and a child at left 20, top 10, the result is (30,
  // 20). A null Control gives viewer coordinates.
  if (Control != nullptr && Control != Viewer) p = {p.X - Control->Left(), p.Y - Control->Top()};
  return p;
}

int32_t TKeldocKDData::ChildControlCount() const { return Viewer->ControlCount(); }

void TKeldocKDData::SetChildAlignSuspended(bool Suspended) {
  if (Suspended)
    Viewer->DisableAlign();
  else
    Viewer->EnableAlign();
}

void TKeldocKDData::SetControlHint(const std::string& Hint) {
  if (!TopLevel()) return;
  Viewer->Hint = Hint;
  TKDWindowHost* host = Viewer->Host();
  if (Hint.empty()) {
    // Forgetting the text lets the same hint be shown again after it was cancelled.
    lastHint_.clear();
    if (host != nullptr) host->ShowHint(std::string(), TPoint{0, 0});
    return;
  }
  // Repeated calls with an unchanged text stop here, so the hint is not shown afresh at each new
  // cursor position.
  if (Hint == lastHint_) return;
  lastHint_ = Hint;
  if (host != nullptr) host->ShowHint(Hint, host->CursorPos());
}

}  // namespace kd
