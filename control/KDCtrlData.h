// The document data of a control: a formatted document that paints itself into a control and
// keeps the keyboard focus among its items.
//
// TKDControlData adds to the formatted document what every control's data needs: the keyboard
// focus fields, painting through an off-screen bitmap, the entry points the control calls for
// pointer, keyboard and focus input, and the requests the data makes of its control (events,
// hints, URLs, pictures for KDF reading...). Here those requests have the answers of a data
// without a control: nothing is raised and every out-value stays as preset. The viewer's own
// data (TKeldocKDData, control/KDKDData.h) answers them from the viewer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "control/KDViewerTypes.h"
#include "layout/CKDFData.h"
#include "platform/KDControls.h"
#include "platform/KDGraphics.h"

namespace kd {

class TCustomKDInfo;

class TKDControlData : public TCustomKDFormattedData {
 public:
  TKDControlData();
  ~TKDControlData() override;

  // --- Keyboard focus among items
  TKDTabNavigationType TabNavigation = kdtnTab;
  int32_t FocusedItemNo = -1;                     // item holding the keyboard focus
  TCustomKDFormattedData* FocusedData = nullptr;  // the data holding FocusedItemNo (not owned)

  // Forgets the keyboard focus when drawing items exist, then drops the formatting result.
  void ClearDrawLines() override;
  // With the clearing state set for its duration: the selection is cleared with its event, the
  // formatting is dropped and the items are deleted.
  void Clear() override;

  // --- Painting into the control
  // Paints the clip rectangle R (client coordinates) of the document into Canvas through an
  // off-screen bitmap: background, then the drawing items, one copy. Nothing while formatting;
  // the control is then invalidated when the pass ends (the window took the area for painted).
  // A painting error is shown as "Error:" and its message; the focus rectangle is erased before
  // and drawn again after.
  void PaintDocument(TCanvas& Canvas, const TRect& R);
  // The dotted frame around every drawing item of the focused item when that item asks for one
  // (an XOR frame: drawing it twice removes it).
  void DrawFocusRectangle(TCanvas& Canvas);
  // The message of the last painting error, empty when the last paint succeeded.
  const std::string& LastPaintError() const { return lastPaintError_; }
  // Repaints the control when a paint was refused during the pass that ended.
  void FormattingEnded() override;

  // --- Input entry points (client coordinates), called by the control.
  // The pointer interpretation (hover, jumps, selection) is in control/KDCtrlDataMouse.cpp and
  // control/KDCtrlDataSelection.cpp; keys, focus entry and copying in control/KDCtrlDataKeys.cpp.
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  virtual void MouseMove(TShiftState Shift, int32_t X, int32_t Y);
  // The release: the focus frames are invalidated before and after the release handling
  // (PointerRelease), so a change of the focused item repaints both the old and the new frame.
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  virtual void PointerRelease(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  virtual void DblClick();
  // The pointer left the control.
  virtual void MouseLeave();
  // Keyboard: copy keys, Tab navigation, Enter (after the scroller's scrolling keys).
  virtual void KeyDown(uint16_t& Key, TShiftState Shift);
  // The control received the window focus; PreviousFocus is the control that had it (nullptr
  // if unknown), HadFocusedWindow whether any window had it.
  virtual void FocusEntry(TControl* PreviousFocus, bool HadFocusedWindow);
  // Copies the selection to the clipboard (text, and the picture of one selected picture
  // item, as the options say; OnCopy may add more). Answers whether copying is enabled at all:
  // kdoAutoCopyText, kdoAutoCopyImage or an OnCopy handler.
  virtual bool CopySelection();
  // Drops the selection (and the keyboard focus on items); MakeEvent raises the selection
  // event.
  virtual void ClearSelection(bool MakeEvent);

  // --- pointer, selection and keyboard (mouse helper)
  // Hover: forgets the hovered jump (OnKDMouseMove -1 when one was hovered) and the pressed
  // jump; RepaintJumpArea invalidates every area of jump JumpIndex widened by 5 pixels (the
  // whole control with the style sheet's FullRedraw) and updates the window at once.
  void ClearHover();
  void RepaintJumpArea(int32_t JumpIndex);
  // The selection from item positions (offsets clamped to their drawing items), then OnSelect.
  void SetSelItemBounds(int32_t StartItemNo, int32_t StartItemOffset, int32_t EndItemNo,
                        int32_t EndItemOffset);
  // Double click with kdoDblClickSelectsWord: selects the word (or the non-text item) under the
  // cursor and raises OnKDDblClick.
  void SelectWordAtCursor();
  // The clipboard formats of the component family, registered by name with the installed
  // clipboard on the first call that finds it (copying calls it), in this order: "Keldoc Format",
  // "Rich Text Format", "UniformResourceLocator", "HTML Format". Nothing writes them; copying
  // writes text and pictures.
  struct TKDClipboardFormats {
    uint16_t KDF = 0, RTF = 0, URL = 0, HTML = 0;
  };
  static const TKDClipboardFormats& ClipboardFormats();
  // The selection as plain text ("\r\n" before every item that starts a line; non-text items
  // add nothing of their own), "" when empty.
  std::string SelectionText();
  void CopyTextToClipboard();
  void CopyPictureToClipboard();
  // Keyboard focus among the document's focusable items.
  void MoveTabFocus(bool Backward, TControl* FromControl);
  // The next focusable item after From (before it when not Forward), -1 when none; Data is the
  // data holding it.
  int32_t FindNextFocusable(int32_t From, bool Forward, TCustomKDFormattedData*& Data);
  void SetFocusedItem(int32_t ItemNo, TCustomKDFormattedData* Data);
  void ActivateFocusedItem();
  // Scrolls so that the rectangle (document coordinates) comes into view.
  void ShowRectangle(int32_t X, int32_t Y, int32_t W, int32_t H);
  // The next control of Form in Tab order after Viewer that is not Viewer or inside it, is
  // visible, enabled, windowed and has TabStop; nullptr when there is none.
  static TWinControl* NextFormControl(TWinControl* Form, TWinControl* Viewer, bool Forward);
  // The identifier (FirstJumpNo + jump index) of the jump whose area holds the client point,
  // edges included as for a press; -1 over no jump.
  int32_t JumpIdAt(int32_t X, int32_t Y) const;
  // The reader conveniences of the control (a data without a control: none).
  virtual TKDReaderOptions GetReaderOptions() const { return {}; }
  // Whether the control has a handler for the event (a data without a control: none).
  enum TKDDataEvent { kddeJump, kddeKDDblClick, kddeKDRightClick, kddeCopy };
  virtual bool EventAssigned(TKDDataEvent Event) const { return (void)Event, false; }
  // The vertical scroll unit in pixels (1 for a data without a control).
  virtual int32_t VertScrollUnit() const { return 1; }
  // The selection is kept in item terms over a formatting pass of a resize.
  void SaveSelectionForFormat() override;
  void RestoreSelectionAfterFormat() override;
  // --- end pointer, selection and keyboard

  // --- Requests of the data to its control (a data without a control: nothing happens)
  virtual TWinControl* OwningControl() const { return nullptr; }
  virtual TCanvas* ControlCanvas() const { return nullptr; }
  virtual void SetControlCursor(TCursor Cursor) { (void)Cursor; }
  virtual TCursor NormalCursor() const { return crDefault; }
  virtual TCPEventKind GetCPEventKind() const { return cpeNone; }
  virtual TPoint ClientToScreen(TPoint P) const { return P; }
  virtual TPoint ScreenToClient(TPoint P) const { return P; }
  // The platform cursor position in the client coordinates of Control.
  virtual TPoint CursorPosIn(const TControl* Control) const {
    (void)Control;
    return {0, 0};
  }
  virtual void ScrollToHorz(int32_t X) { (void)X; }
  virtual void DoSelect() {}
  virtual void DoCopy() {}
  virtual void DoKDMouseMove(int32_t JumpNo) { (void)JumpNo; }
  virtual void DoKDMouseDown(TMouseButton Button, TShiftState Shift, int32_t ItemNo, int32_t X,
                             int32_t Y);
  virtual void DoKDMouseUp(TMouseButton Button, TShiftState Shift, int32_t ItemNo, int32_t X,
                           int32_t Y);
  virtual void DoKDDblClick(const std::string& ClickedWord, int32_t StyleNo);
  virtual void DoKDRightClick(const std::string& ClickedWord, int32_t StyleNo, int32_t X,
                              int32_t Y);
  virtual void DoCheckpointVisible(TCheckpointData Checkpoint) { (void)Checkpoint; }
  // The address of jump Id ("" when nobody knows one).
  virtual std::string GetURL(int32_t Id) { return (void)Id, std::string(); }
  virtual void WriteHyperlink(int32_t Id, TCustomKDData* Data, int32_t ItemNo, TKDSaveFormat Format,
                              std::string& Target, std::string& Extras);
  virtual void ReadHyperlink(const std::string& Target, const std::string& Extras,
                             TKDLoadFormat Format, int32_t& StyleNo, int32_t& ItemTag,
                             std::string& ItemName);
  std::unique_ptr<TGraphic> KDFPictureNeeded(const std::string& Name, int32_t Tag) override;
  virtual TControl* KDFControlNeeded(const std::string& Name, int32_t Tag);
  virtual TCustomImageList* KDFImageListNeeded(int32_t ImageListTag);
  virtual std::string SaveComponentToFile(const std::string& Path, TPersistent* SaveMe,
                                          TKDSaveFormat Format);
  virtual std::string SaveRTFExtra(TKDRTFSaveArea Area, TObject* Obj, int32_t Index1,
                                   int32_t Index2, bool InStyleSheet);
  virtual std::string SaveHTMLExtra(TKDHTMLSaveArea Area, bool CSSVersion);
  // Image output hooks: answer true when the default action is still wanted.
  virtual bool HTMLSaveImage(TCustomKDData* Data, int32_t ItemNo, const std::string& Path,
                             TColor BackgroundColor, std::string& Location);
  virtual bool SaveImage2(TGraphic* Graphic, TKDSaveFormat Format, const std::string& Path,
                          const std::string& ImagePrefix, int32_t& ImageSaveNo,
                          std::string& Location);
  virtual std::unique_ptr<TGraphic> ImportPicture(const std::string& Location, int32_t Width,
                                                  int32_t Height);
  void DoProgress(TKDLongOperation Operation, TKDProgressStage Stage, uint8_t PercentDone) override;
  virtual void ControlAction(TKDControlAction Action, int32_t ItemNo, TControl*& Control);
  virtual void AddStyle(TCustomKDInfo* StyleInfo) { (void)StyleInfo; }
  // The document property list of the control; nullptr for a data without one.
  virtual std::vector<std::string>* DocProperties() { return nullptr; }

 protected:
  // Invalidates the frames DrawFocusRectangle draws (nothing when no item asks for one).
  void InvalidateFocusRectangle();

 private:
  std::string lastPaintError_;
  bool paintRefused_ = false;  // a paint came while formatting
  // Pointer and selection machinery (mouse helper).
  void HoverOverJumps(TShiftState Shift, int32_t X, int32_t Y, int32_t HOffs, int32_t VOffs,
                      bool& OverJump);
  bool ItemMouseMove(TShiftState Shift, int32_t X, int32_t Y, int32_t HOffs, int32_t VOffs);
  void SelectionPress(TShiftState Shift, int32_t X, int32_t Y);
  void ClampPointer(int32_t& X, int32_t& Y) const;
  bool SelectionDrag(int32_t X, int32_t Y);
  void SelectionRelease(int32_t X, int32_t Y);
  void RightClickDeselect(int32_t X, int32_t Y);
  void RepaintNow();
  struct {
    int32_t StartItemNo = -1, StartOffset = 0, EndItemNo = -1, EndOffset = 0;
  } savedSelection_;
  // Where the last plain left press put the caret, in item terms (kdroShiftClickFromClick).
  struct {
    int32_t ItemNo = -1, Offset = 0;
  } clickAnchor_;
};

}  // namespace kd
