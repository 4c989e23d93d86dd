// The formatted document: construction, dropping the formatting result, clearing, and the
// viewer bridge as a document without a viewer answers it.
#include "layout/CKDFData.h"

#include "layout/KDFontCache.h"

namespace kd {

TCustomKDFormattedData::TCustomKDFormattedData() = default;

TCustomKDFormattedData::~TCustomKDFormattedData() {
  // The base destructor cannot reach this class's Clear.
  Clear();
}

void TCustomKDFormattedData::ClearDrawLines() {
  // Dropping a million lines returns at once: their blocks are freed in the background.
  DrawItems.ClearLater();
  JumpList.ClearLater();
  jumpIndex_.Clear();
  drawExtents_.Clear();
  NextJumpIndex = 0;
  LastHitDrawItem = -1;
  HoveredData = nullptr;
  HoveredJump = -1;
  PressedJump = -1;
  SelectingInfo.reset();
  LastReportedCheckpoint = nullptr;
  DocState.Exclude(dsSelecting).Exclude(dsLineSelecting).Exclude(dsJumpHovered);
  LastFormattedItemNo = -1;
  DocumentHeight = SatAdd(GetTopMargin(), GetBottomMargin());
}

void TCustomKDFormattedData::Clear() {
  const bool wasClearing = DocState.Contains(dsClearing);
  DocState.Include(dsClearing);
  try {
    AnchorDrawItem = ActiveDrawItem = -1;
    AnchorOffset = ActiveOffset = 0;
    TabFocusItem = -1;
    ClearDrawLines();
    TCustomKDData::Clear();
  } catch (...) {
    DocState.Set(dsClearing, wasClearing);
    throw;
  }
  DocState.Set(dsClearing, wasClearing);
}

void TCustomKDFormattedData::ScrollToVert(int32_t /*Y*/, bool /*Repaint*/) {
  // Without a viewer the view always starts at the document top.
}

void TCustomKDFormattedData::SetScrollArea(int32_t Width, int32_t Height, bool /*UpdateHorz*/) {
  View.ScrollWidth = Width;
  View.ScrollHeight = Height;
}

std::unique_ptr<TKDFontInfoCache> TCustomKDFormattedData::CreateFontInfoCache(TCanvas& Canvas) {
  return kd::CreateFontInfoCache(GetOptions().Contains(kdoFastFormatting), this, &Canvas, &Canvas,
                                 GetStyle());
}

}  // namespace kd
