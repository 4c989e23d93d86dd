// The document data of a control: keyboard focus fields, clearing, painting into the control
// through an off-screen bitmap, the focus frame, and the answers of a data without a control.
#include "control/KDCtrlData.h"

#include "document/KDItemBase.h"
#include "platform/KDScopeExit.h"
#include "render/KDOffscreen.h"

namespace kd {

TKDControlData::TKDControlData() = default;

TKDControlData::~TKDControlData() {
  // The base destructor cannot reach this class's Clear.
  Clear();
}

void TKDControlData::ClearDrawLines() {
  // Dropping the formatting ends the hover (OnKDMouseMove -1), except while the document or its
  // control goes away.
  if (HoveredData != nullptr && !DocState.Contains(dsClearing)) {
    const TWinControl* control = OwningControl();
    if (control == nullptr || !control->ComponentState().Contains(csDestroying)) ClearHover();
  }
  if (DrawItems.Count() > 0) {
    FocusedItemNo = -1;
    FocusedData = nullptr;
  }
  TCustomKDFormattedData::ClearDrawLines();
}

void TKDControlData::Clear() {
  const bool wasClearing = DocState.Contains(dsClearing);
  DocState.Include(dsClearing);
  try {
    ClearSelection(true);
    ClearDrawLines();
    TCustomKDFormattedData::Clear();
    clickAnchor_.ItemNo = -1;
    if (std::vector<std::string>* props = DocProperties()) props->clear();
  } catch (...) {
    DocState.Set(dsClearing, wasClearing);
    throw;
  }
  DocState.Set(dsClearing, wasClearing);
}

void TKDControlData::ClearSelection(bool MakeEvent) {
  if (DocState.Contains(dsDeselecting)) return;
  DocState.Include(dsDeselecting);
  const TScopeExit restore([this] { DocState.Exclude(dsDeselecting); });
  // The keyboard focus on an item goes with the selection, and its frame and the selection's
  // highlight off the screen (a document being cleared is repainted as a whole).
  const bool hadSelection = AnchorDrawItem != -1 || ActiveDrawItem != -1;
  if (!DocState.Contains(dsClearing)) {
    InvalidateFocusRectangle();
    if (TWinControl* control = OwningControl(); control != nullptr && hadSelection)
      control->Invalidate();
  }
  if (FocusedData != nullptr && FocusedItemNo >= 0 && FocusedItemNo < FocusedData->CountItems())
    FocusedData->ItemAt(FocusedItemNo)->DropFocus();
  FocusedItemNo = -1;
  FocusedData = nullptr;
  TabFocusItem = -1;
  DocState.Exclude(dsSelecting).Exclude(dsLineSelecting);
  AnchorDrawItem = ActiveDrawItem = -1;
  AnchorOffset = ActiveOffset = 0;
  if (MakeEvent) DoSelect();
}

// ---------------------------------------------------------------------------
// Painting.

void TKDControlData::PaintDocument(TCanvas& Canvas, const TRect& R) {
  if (DocState.Contains(dsFormatting)) {
    paintRefused_ = true;
    return;
  }
  // The frame is an XOR drawing: erased before the copy so that parts of it outside R, which
  // the copy does not cover, vanish and come back with the second drawing.
  DrawFocusRectangle(Canvas);
  lastPaintError_ = PaintOffscreen(*this, Canvas, R);
  DrawFocusRectangle(Canvas);
}

void TKDControlData::FormattingEnded() {
  TCustomKDFormattedData::FormattingEnded();
  if (!paintRefused_) return;
  paintRefused_ = false;
  if (TWinControl* control = OwningControl()) control->Invalidate();
}

namespace {
// Calls f(client rectangle) for every frame of the focused item.
template <typename F>
void ForEachFocusFrame(TKDControlData& Data, F f) {
  TCustomKDFormattedData* data = Data.FocusedData;
  const int32_t itemNo = Data.FocusedItemNo;
  if (data == nullptr || itemNo < 0 || itemNo >= data->CountItems()) return;
  TCustomKDItemInfo* item = data->ItemAt(itemNo);
  if (!item->QueryStyledFlag(kdbxHotForControl, data->GetStyle())) return;
  const int32_t hOffs = Data.GetHorzOffset(), vOffs = Data.GetVertOffset();
  for (int32_t d = item->FirstDrawItemNo; d >= 0 && d < data->DrawItems.Count(); ++d) {
    const TKDDrawLineInfo& di = *data->DrawItems[d];
    if (di.ItemNo != itemNo) break;
    const int32_t left = Sat32(int64_t{di.Left} - hOffs - 1),
                  top = Sat32(int64_t{di.Top} - vOffs - 1);
    f(Rect(left, top, Sat32(int64_t{left} + di.Width + 2), Sat32(int64_t{top} + di.Height + 2)));
  }
}
}  // namespace

void TKDControlData::DrawFocusRectangle(TCanvas& Canvas) {
  ForEachFocusFrame(*this, [&Canvas](const TRect& r) {
    Canvas.Font().SetColor(clBlack);
    Canvas.Brush().Style = bsSolid;
    Canvas.DrawFocusRect(r);
  });
}

void TKDControlData::InvalidateFocusRectangle() {
  TWinControl* control = OwningControl();
  if (control == nullptr) return;
  ForEachFocusFrame(*this, [control](const TRect& r) { control->InvalidateRect(r); });
}

// ---------------------------------------------------------------------------
// Input entry points.

void TKDControlData::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  InvalidateFocusRectangle();
  PointerRelease(Button, Shift, X, Y);
  InvalidateFocusRectangle();
}

// ---------------------------------------------------------------------------
// Requests of a data without a control: nothing is raised, out-values stay as preset.

void TKDControlData::DoKDMouseDown(TMouseButton, TShiftState, int32_t, int32_t, int32_t) {}
void TKDControlData::DoKDMouseUp(TMouseButton, TShiftState, int32_t, int32_t, int32_t) {}
void TKDControlData::DoKDDblClick(const std::string&, int32_t) {}
void TKDControlData::DoKDRightClick(const std::string&, int32_t, int32_t, int32_t) {}

void TKDControlData::WriteHyperlink(int32_t, TCustomKDData*, int32_t, TKDSaveFormat,
                                    std::string& Target, std::string& Extras) {
  Target.clear();
  Extras.clear();
}

void TKDControlData::ReadHyperlink(const std::string&, const std::string&, TKDLoadFormat, int32_t&,
                                   int32_t&, std::string&) {}

std::unique_ptr<TGraphic> TKDControlData::KDFPictureNeeded(const std::string&, int32_t) {
  return nullptr;
}

TControl* TKDControlData::KDFControlNeeded(const std::string&, int32_t) { return nullptr; }

TCustomImageList* TKDControlData::KDFImageListNeeded(int32_t) { return nullptr; }

std::string TKDControlData::SaveComponentToFile(const std::string&, TPersistent*, TKDSaveFormat) {
  return {};
}

std::string TKDControlData::SaveRTFExtra(TKDRTFSaveArea, TObject*, int32_t, int32_t, bool) {
  return {};
}

std::string TKDControlData::SaveHTMLExtra(TKDHTMLSaveArea, bool) { return {}; }

bool TKDControlData::HTMLSaveImage(TCustomKDData*, int32_t, const std::string&, TColor,
                                   std::string&) {
  return true;
}

bool TKDControlData::SaveImage2(TGraphic*, TKDSaveFormat, const std::string&, const std::string&,
                                int32_t&, std::string&) {
  return true;
}

std::unique_ptr<TGraphic> TKDControlData::ImportPicture(const std::string&, int32_t, int32_t) {
  return nullptr;
}

void TKDControlData::DoProgress(TKDLongOperation, TKDProgressStage, uint8_t) {}

void TKDControlData::ControlAction(TKDControlAction, int32_t, TControl*&) {}

}  // namespace kd
