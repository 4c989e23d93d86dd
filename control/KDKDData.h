// The viewer's own document data: the bridge through which the document reads the viewer's
// settings, drives its scroller and raises its events.
//
// Settings and state come from the viewer (TCustomKeldoc); scroll positions go through its
// scroller in vertical units of VertUnitSize pixels. Requests marked top-level in the comments
// consult the viewer only when cfTopLevel is set in ControlFlags; otherwise they answer as a
// data without a viewer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "control/KDCtrlData.h"

namespace kd {

class TCustomKeldoc;

class TKeldocKDData : public TKDControlData {
 public:
  // The highest number of vertical units the scroll range may have: the platform reports thumb
  // positions as signed 16-bit values.
  static constexpr int32_t MaxVertUnits = 32000;

  explicit TKeldocKDData(TCustomKeldoc* AViewer);
  ~TKeldocKDData() override;

  TCustomKeldoc* Viewer;  // the viewer that created this data (not owned)

  // The vertical offset of a document shorter than the client area: with tlCenter half the
  // free height, with tlBottom all of it, with tlTop 0; never negative.
  int32_t VerticalAlignmentOffset() const;
  // Raises VertUnitSize for very tall documents so that the range stays within MaxVertUnits
  // units, and returns it to 10 when a document no longer needs more.
  void AdjustVertUnitSize() override;

  bool TopLevel() const { return GetControlFlags().Contains(cfTopLevel); }

  // --- Settings of the viewer
  TKDOptions GetOptions() const override;
  void SetOptions(TKDOptions Value) override;
  TKDControlFlags GetControlFlags() const override;
  void SetControlFlags(TKDControlFlags Value) override;
  TKDFOptions GetKDFOptions() const override;
  void SetKDFOptions(TKDFOptions Value) override;
  TKDRTFOptions GetRTFOptions() const override;
  void SetRTFOptions(TKDRTFOptions Value) override;
  TKDFReaderStyleMode GetKDFTextStylesReadMode() const override;
  TKDFReaderStyleMode GetKDFParaStylesReadMode() const override;
  TKDFWarnings GetKDFWarnings() const override;
  void SetKDFWarnings(TKDFWarnings Value) override;
  TKDRTFReaderProperties* GetRTFReadProperties() const;
  TKDStyle* GetStyle() const override;
  std::string GetDelimiters() const override;
  bool GetWordWrap() const override;                   // top-level
  int32_t GetMaxLength() const override;               // top-level
  std::vector<std::string>* DocProperties() override;  // top-level
  int32_t GetLeftMargin() const override;
  int32_t GetRightMargin() const override;
  int32_t GetTopMargin() const override;
  int32_t GetBottomMargin() const override;
  int32_t GetMinTextWidth() const override;
  int32_t GetMaxTextWidth() const override;
  bool PaintsVisibleOnly() const override;
  int32_t GetClientWidth() const override;
  int32_t GetClientHeight() const override;
  TColor GetColor() const override;
  HPALETTE GetPalette() const override;
  const TLogPalette* GetLogPalette() const override;
  TKDPaletteAction GetDoInPaletteMode() const override;
  TKDBiDiMode GetBiDiMode() const override;
  TCPEventKind GetCPEventKind() const override;

  // --- The viewer's window, canvas and scroller
  TWinControl* OwningControl() const override;
  TCanvas* ControlCanvas() const override;
  TCanvas* GetFormattingCanvas() const override;
  class TKDBackground* GetBackground() const override;
  bool IsViewerFocused() const override;
  TControl* GetViewerControl() const override;
  int32_t GetViewerWidth() const override;
  int32_t GetContentWidth() const override;
  TCursor NormalCursor() const override;
  void SetControlCursor(TCursor Cursor) override;
  int32_t GetHorzOffset() const override;
  // VertPosition x VertUnitSize - VerticalAlignmentOffset.
  int32_t GetVertOffset() const override;
  int32_t GetVerticalAlignmentOffset() const override { return VerticalAlignmentOffset(); }
  int32_t VertUnitSize() const;
  // The scroller's content size: width in pixels, height in vertical units.
  TSize ScrollerContentSize() const;
  // Height in whole vertical units, a remainder counting as one more.
  void SetScrollArea(int32_t Width, int32_t Height, bool UpdateHorz) override;
  bool VertBarWouldAppear() const override;
  int32_t GetFormatThreads() const override;
  void ScrollToVert(int32_t Y, bool Repaint) override;
  void ScrollToHorz(int32_t X) override;
  TPoint DataOrigin() const override;
  TPoint ClientToScreen(TPoint P) const override;
  TPoint ScreenToClient(TPoint P) const override;
  TPoint CursorPosIn(const TControl* Control) const override;  // top-level
  int32_t ChildControlCount() const override;
  void SetChildAlignSuspended(bool Suspended) override;
  // Shows Hint at the cursor (top-level): an empty text cancels a shown hint; a text that
  // differs from the previous one is shown now.
  void SetControlHint(const std::string& Hint) override;

  // --- Events of the viewer raised for the data (Sender is the viewer)
  void DoJump(int32_t JumpId) override;
  void DoKDMouseMove(int32_t JumpNo) override;
  void DoKDMouseDown(TMouseButton Button, TShiftState Shift, int32_t ItemNo, int32_t X,
                     int32_t Y) override;
  void DoKDMouseUp(TMouseButton Button, TShiftState Shift, int32_t ItemNo, int32_t X,
                   int32_t Y) override;
  void DoKDDblClick(const std::string& ClickedWord, int32_t StyleNo) override;
  void DoKDRightClick(const std::string& ClickedWord, int32_t StyleNo, int32_t X,
                      int32_t Y) override;
  // Only while the viewer's window exists and the viewer is not being destroyed.
  void DoSelect() override;
  void DoCopy() override;
  void DoCheckpointVisible(TCheckpointData Checkpoint) override;
  std::string GetItemHint(TCustomKDData* Data, int32_t ItemNo, const std::string& Default) override;
  std::string GetURL(int32_t Id) override;
  void WriteHyperlink(int32_t Id, TCustomKDData* Data, int32_t ItemNo, TKDSaveFormat Format,
                      std::string& Target, std::string& Extras) override;  // top-level
  void ReadHyperlink(const std::string& Target, const std::string& Extras, TKDLoadFormat Format,
                     int32_t& StyleNo, int32_t& ItemTag, std::string& ItemName) override;
  std::unique_ptr<TGraphic> KDFPictureNeeded(const std::string& Name, int32_t Tag) override;
  TControl* KDFControlNeeded(const std::string& Name, int32_t Tag) override;
  TCustomImageList* KDFImageListNeeded(int32_t ImageListTag) override;
  std::string SaveComponentToFile(const std::string& Path, TPersistent* SaveMe,
                                  TKDSaveFormat Format) override;
  bool SaveItemToFile(const std::string& Path, TCustomKDData* Data, int32_t ItemNo,
                      TKDSaveFormat Format, bool Unicode, std::string& OutText) override;
  std::string SaveRTFExtra(TKDRTFSaveArea Area, TObject* Obj, int32_t Index1, int32_t Index2,
                           bool InStyleSheet) override;
  std::string SaveHTMLExtra(TKDHTMLSaveArea Area, bool CSSVersion) override;
  bool HTMLSaveImage(TCustomKDData* Data, int32_t ItemNo, const std::string& Path,
                     TColor BackgroundColor, std::string& Location) override;
  bool SaveImage2(TGraphic* Graphic, TKDSaveFormat Format, const std::string& Path,
                  const std::string& ImagePrefix, int32_t& ImageSaveNo,
                  std::string& Location) override;
  std::unique_ptr<TGraphic> ImportPicture(const std::string& Location, int32_t Width,
                                          int32_t Height) override;
  void DoProgress(TKDLongOperation Operation, TKDProgressStage Stage, uint8_t PercentDone) override;
  void DoItemAction(TKDItemAction Action, TCustomKDItemInfo* Item, std::string& Text) override;
  bool ReportsItemActions() const override;
  void ControlAction(TKDControlAction Action, int32_t ItemNo,
                     TControl*& Control) override;   // top-level
  void AddStyle(TCustomKDInfo* StyleInfo) override;  // top-level
  // Pointer and keyboard handling (control/KDKDDataInput.cpp): the viewer's handlers and its
  // vertical unit.
  bool EventAssigned(TKDDataEvent Event) const override;
  TKDReaderOptions GetReaderOptions() const override;
  // The viewer's Zoom.
  double GetViewScale() const override;
  int32_t VertScrollUnit() const override;

 private:
  std::string lastHint_;  // the hint text last shown
};

}  // namespace kd
