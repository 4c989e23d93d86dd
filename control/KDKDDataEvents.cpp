// The viewer's document data: the events it raises through the viewer. Each is raised only
// when assigned; out-values are preset (strings emptied, DoDefault true, objects none) so an
// unassigned event leaves a defined answer.
#include <utility>

#include "control/KDKDData.h"
#include "control/Keldoc.h"

namespace kd {

// Passes what the document data reports to the handlers assigned on Viewer, and for jumps,
// hovering and selection changes then to the viewer's listener as well. Questions work the other
// way round: a preset value goes to the handler by reference, and what the handler leaves there is
// the answer. WriteHyperlink, ControlAction and AddStyle test TopLevel first, since data nested in
// other data must not speak for the viewer: the first two fall back to the base class, the last
// does nothing. Viewer is used without a test, so it must be set before any of these calls.
void TKeldocKDData::DoJump(int32_t JumpId) {
  if (Viewer->OnJump) Viewer->OnJump(Viewer, JumpId);
  // The listener is fetched only after the handler has run, so a listener that the handler
  // installs or removes already counts for this jump.
  if (TKeldocListener* l = Viewer->Listener()) l->JumpClicked(JumpId);
}

void TKeldocKDData::DoKDMouseMove(int32_t JumpNo) {
  if (Viewer->OnKDMouseMove) Viewer->OnKDMouseMove(Viewer, JumpNo);
  if (TKeldocListener* l = Viewer->Listener()) l->JumpHovered(JumpNo);
}

void TKeldocKDData::DoKDMouseDown(TMouseButton Button, TShiftState Shift, int32_t ItemNo, int32_t X,
                                  int32_t Y) {
  if (Viewer->OnKDMouseDown) Viewer->OnKDMouseDown(Viewer, Button, Shift, ItemNo, X, Y);
}

void TKeldocKDData::DoKDMouseUp(TMouseButton Button, TShiftState Shift, int32_t ItemNo, int32_t X,
                                int32_t Y) {
  if (Viewer->OnKDMouseUp) Viewer->OnKDMouseUp(Viewer, Button, Shift, ItemNo, X, Y);
}

void TKeldocKDData::DoKDDblClick(const std::string& ClickedWord, int32_t StyleNo) {
  if (Viewer->OnKDDblClick) Viewer->OnKDDblClick(Viewer, ClickedWord, StyleNo);
}

void TKeldocKDData::DoKDRightClick(const std::string& ClickedWord, int32_t StyleNo, int32_t X,
                                   int32_t Y) {
  if (Viewer->OnKDRightClick) Viewer->OnKDRightClick(Viewer, ClickedWord, StyleNo, X, Y);
}

void TKeldocKDData::DoSelect() {
  // Without a window, or while the viewer is being destroyed, neither the handler nor the listener
  // hears of the change.
  if (!Viewer->HandleAllocated() || Viewer->ComponentState().Contains(csDestroying)) return;
  if (Viewer->OnSelect) Viewer->OnSelect(Viewer);
  if (TKeldocListener* l = Viewer->Listener()) l->SelectionChanged();
}

void TKeldocKDData::DoCopy() {
  if (Viewer->OnCopy) Viewer->OnCopy(Viewer);
}

void TKeldocKDData::DoCheckpointVisible(TCheckpointData Checkpoint) {
  if (Viewer->OnCheckpointVisible) Viewer->OnCheckpointVisible(Viewer, Checkpoint);
}

std::string TKeldocKDData::GetItemHint(TCustomKDData* Data, int32_t ItemNo,
                                       const std::string& Default) {
  std::string hint;
  // A negative ItemNo never reaches the handler and so yields Default.
  if (ItemNo >= 0 && Viewer->OnItemHint) Viewer->OnItemHint(Viewer, Data, ItemNo, hint);
  // An empty answer counts as no answer, so a handler cannot suppress a hint by leaving the string
  // empty.
  return hint.empty() ? Default : hint;
}

std::string TKeldocKDData::GetURL(int32_t Id) {
  std::string url;
  if (Viewer->OnURLNeeded) Viewer->OnURLNeeded(Viewer, Id, url);
  return url;
}

void TKeldocKDData::WriteHyperlink(int32_t Id, TCustomKDData* Data, int32_t ItemNo,
                                   TKDSaveFormat Format, std::string& Target, std::string& Extras) {
  if (!TopLevel()) {
    TKDControlData::WriteHyperlink(Id, Data, ItemNo, Format, Target, Extras);
    return;
  }
  // Both strings belong to the caller and are emptied first, so that old text does not survive a
  // handler that sets only one of them. On the GetURL path Extras stays empty.
  Target.clear();
  Extras.clear();
  if (Viewer->OnWriteHyperlink)
    Viewer->OnWriteHyperlink(Viewer, Id, Data, ItemNo, Format, Target, Extras);
  else
    Target = GetURL(Id);
}

void TKeldocKDData::ReadHyperlink(const std::string& Target, const std::string& Extras,
                                  TKDLoadFormat Format, int32_t& StyleNo, int32_t& ItemTag,
                                  std::string& ItemName) {
  // The readers propose the style numbers of their own item kinds; the viewer's kinds differ.
  if (StyleNo == -6)
    StyleNo = -4;
  else if (StyleNo == -3)
    StyleNo = -10;
  // The handler sees the mapped number: a proposed -6 arrives as -4, a proposed -3 as -10, other
  // values unchanged. It may replace the number again, and its changes go straight back to the
  // caller.
  if (Viewer->OnReadHyperlink)
    Viewer->OnReadHyperlink(Viewer, Target, Extras, Format, StyleNo, ItemTag, ItemName);
}

std::unique_ptr<TGraphic> TKeldocKDData::KDFPictureNeeded(const std::string& Name, int32_t Tag) {
  // The handler hands over ownership through the unique_ptr; the result is null when there is no
  // handler or it supplies nothing.
  std::unique_ptr<TGraphic> graphic;
  if (Viewer->OnKDFPictureNeeded) Viewer->OnKDFPictureNeeded(Viewer, Name, Tag, graphic);
  return graphic;
}

TControl* TKeldocKDData::KDFControlNeeded(const std::string& Name, int32_t Tag) {
  // A plain pointer, unlike the graphic above: nothing here takes ownership of the control.
  TControl* control = nullptr;
  if (Viewer->OnKDFControlNeeded) Viewer->OnKDFControlNeeded(Viewer, Name, Tag, control);
  return control;
}

TCustomImageList* TKeldocKDData::KDFImageListNeeded(int32_t ImageListTag) {
  TCustomImageList* list = nullptr;
  if (Viewer->OnKDFImageListNeeded) Viewer->OnKDFImageListNeeded(Viewer, ImageListTag, list);
  return list;
}

std::string TKeldocKDData::SaveComponentToFile(const std::string& Path, TPersistent* SaveMe,
                                               TKDSaveFormat Format) {
  std::string out;
  if (Viewer->OnSaveComponentToFile)
    Viewer->OnSaveComponentToFile(Viewer, Path, SaveMe, Format, out);
  return out;
}

bool TKeldocKDData::SaveItemToFile(const std::string& Path, TCustomKDData* Data, int32_t ItemNo,
                                   TKDSaveFormat Format, bool Unicode, std::string& OutText) {
  if (!Viewer->OnSaveItemToFile) return false;
  bool doDefault = true;
  Viewer->OnSaveItemToFile(Viewer, Path, Data, ItemNo, Format, Unicode, OutText, doDefault);
  // The answer is inverted: true means the handler has written the item itself. HTMLSaveImage and
  // SaveImage2 return doDefault as it is, so a handler that clears it gives true here but false
  // there.
  return !doDefault;
}

std::string TKeldocKDData::SaveRTFExtra(TKDRTFSaveArea Area, TObject* Obj, int32_t Index1,
                                        int32_t Index2, bool InStyleSheet) {
  std::string code;
  if (Viewer->OnSaveRTFExtra)
    Viewer->OnSaveRTFExtra(Viewer, Area, Obj, Index1, Index2, InStyleSheet, code);
  return code;
}

std::string TKeldocKDData::SaveHTMLExtra(TKDHTMLSaveArea Area, bool CSSVersion) {
  std::string code;
  if (Viewer->OnSaveHTMLExtra) Viewer->OnSaveHTMLExtra(Viewer, Area, CSSVersion, code);
  return code;
}

bool TKeldocKDData::HTMLSaveImage(TCustomKDData* Data, int32_t ItemNo, const std::string& Path,
                                  TColor BackgroundColor, std::string& Location) {
  bool doDefault = true;
  if (Viewer->OnHTMLSaveImage)
    Viewer->OnHTMLSaveImage(Viewer, Data, ItemNo, Path, BackgroundColor, Location, doDefault);
  return doDefault;
}

bool TKeldocKDData::SaveImage2(TGraphic* Graphic, TKDSaveFormat Format, const std::string& Path,
                               const std::string& ImagePrefix, int32_t& ImageSaveNo,
                               std::string& Location) {
  bool doDefault = true;
  if (Viewer->OnSaveImage2)
    Viewer->OnSaveImage2(Viewer, Graphic, Format, Path, ImagePrefix, ImageSaveNo, Location,
                         doDefault);
  return doDefault;
}

std::unique_ptr<TGraphic> TKeldocKDData::ImportPicture(const std::string& Location, int32_t Width,
                                                       int32_t Height) {
  std::unique_ptr<TGraphic> graphic;
  if (Viewer->OnImportPicture) Viewer->OnImportPicture(Viewer, Location, Width, Height, graphic);
  return graphic;
}

void TKeldocKDData::DoProgress(TKDLongOperation Operation, TKDProgressStage Stage,
                               uint8_t PercentDone) {
  if (Viewer->OnProgress) Viewer->OnProgress(Viewer, Operation, Stage, PercentDone);
}

void TKeldocKDData::DoItemAction(TKDItemAction Action, TCustomKDItemInfo* Item, std::string& Text) {
  // Text is the caller's own string, so the handler can change it; passing this tells the handler
  // which document data the item belongs to.
  if (Viewer->OnItemAction) Viewer->OnItemAction(Viewer, Action, Item, Text, this);
}

// True exactly when DoItemAction would reach a handler.
bool TKeldocKDData::ReportsItemActions() const { return Viewer->OnItemAction != nullptr; }

void TKeldocKDData::ControlAction(TKDControlAction Action, int32_t ItemNo, TControl*& Control) {
  if (!TopLevel()) {
    TKDControlData::ControlAction(Action, ItemNo, Control);
    return;
  }
  // Control is passed on by reference, so a handler can replace the caller's pointer.
  if (Viewer->OnControlAction) Viewer->OnControlAction(Viewer, Action, ItemNo, Control);
}

void TKeldocKDData::AddStyle(TCustomKDInfo* StyleInfo) {
  if (TopLevel() && Viewer->OnAddStyle) Viewer->OnAddStyle(Viewer, StyleInfo);
}

}  // namespace kd
