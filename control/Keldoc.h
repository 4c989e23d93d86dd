// The hypertext viewer control.
//
// An application places a TKeldoc in a window, assigns Style (a TKDStyle it owns elsewhere),
// fills the document with AppendTextRun / AppendItem / AppendDefaultLine and calls
// FormatDocument. The control then shows the document formatted to its width over its
// background, scrolls it (scroll bars, wheel, keys), formats it again when it is resized and
// keeps the view where it was.
//
// The control holds settings, events and window plumbing; formatting, painting and input
// interpretation live in its document data (TKeldocKDData, control/KDKDData.h), which reads the
// settings back from here. Nothing is ever formatted automatically after appending, and
// nothing at all is formatted while the component is being designed.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "control/KDKDData.h"
#include "control/KDScroll.h"
#include "control/KDViewerTypes.h"
#include "document/KDFind.h"
#include "document/KDOptions.h"
#include "platform/KDAccessible.h"
#include "render/KDBack.h"

namespace kd {

class TCustomKeldoc;
class TKDStyle;
class TCustomKDInfo;
class TCustomKDItemInfo;

// --- Event types (Sender first).
using TNotifyEvent = std::function<void(TObject* Sender)>;
using TJumpEvent = std::function<void(TObject* Sender, int32_t id)>;
using TKDMouseMoveEvent = std::function<void(TObject* Sender, int32_t id)>;
using TKDMouseEvent = std::function<void(TCustomKeldoc* Sender, TMouseButton Button,
                                         TShiftState Shift, int32_t ItemNo, int32_t X, int32_t Y)>;
using TKDDblClickEvent =
    std::function<void(TCustomKeldoc* Sender, const std::string& ClickedWord, int32_t Style)>;
using TKDRightClickEvent = std::function<void(TCustomKeldoc* Sender, const std::string& ClickedWord,
                                              int32_t Style, int32_t X, int32_t Y)>;
using TKDPaintEvent = std::function<void(TCustomKeldoc* Sender, TCanvas& Canvas, bool Prepaint)>;
using TKDItemHintEvent = std::function<void(TCustomKeldoc* Sender, TCustomKDData* KDData,
                                            int32_t ItemNo, std::string& HintText)>;
using TKDCheckpointVisibleEvent =
    std::function<void(TCustomKeldoc* Sender, TCheckpointData CheckpointData)>;
using TKDURLNeededEvent = std::function<void(TCustomKeldoc* Sender, int32_t id, std::string& url)>;
using TKDAddStyleEvent = std::function<void(TCustomKeldoc* Sender, TCustomKDInfo* StyleInfo)>;
using TKDControlActionEvent = std::function<void(
    TCustomKeldoc* Sender, TKDControlAction ControlAction, int32_t ItemNo, TControl*& ctrl)>;
using TKDItemActionEvent =
    std::function<void(TCustomKeldoc* Sender, TKDItemAction ItemAction, TCustomKDItemInfo* Item,
                       std::string& Text, TCustomKDData* KDData)>;
// The handler hands over a graphic it created (or leaves gr empty).
using TKDFPictureNeededEvent = std::function<void(TCustomKeldoc* Sender, const std::string& Name,
                                                  int32_t Tag, std::unique_ptr<TGraphic>& gr)>;
using TKDFControlNeededEvent = std::function<void(TCustomKeldoc* Sender, const std::string& Name,
                                                  int32_t Tag, TControl*& ctrl)>;
using TKDFImageListNeededEvent =
    std::function<void(TCustomKeldoc* Sender, int32_t ImageListTag, TCustomImageList*& il)>;
using TKDReadHyperlink = std::function<void(
    TCustomKeldoc* Sender, const std::string& Target, const std::string& Extras,
    TKDLoadFormat DocFormat, int32_t& StyleNo, int32_t& ItemTag, std::string& ItemName)>;
using TKDWriteHyperlink =
    std::function<void(TCustomKeldoc* Sender, int32_t id, TCustomKDData* KDData, int32_t ItemNo,
                       TKDSaveFormat SaveFormat, std::string& Target, std::string& Extras)>;
using TKDSaveComponentToFileEvent =
    std::function<void(TCustomKeldoc* Sender, const std::string& Path, TPersistent* SaveMe,
                       TKDSaveFormat SaveFormat, std::string& OutStr)>;
using TKDSaveItemToFileEvent = std::function<void(
    TCustomKeldoc* Sender, const std::string& Path, TCustomKDData* KDData, int32_t ItemNo,
    TKDSaveFormat SaveFormat, bool Unicode, std::string& OutStr, bool& DoDefault)>;
using TKDSaveRTFExtraEvent =
    std::function<void(TCustomKeldoc* Sender, TKDRTFSaveArea Area, TObject* Obj, int32_t Index1,
                       int32_t Index2, bool InStyleSheet, std::string& RTFCode)>;
using TKDSaveHTMLExtraEvent = std::function<void(TCustomKeldoc* Sender, TKDHTMLSaveArea Area,
                                                 bool CSSVersion, std::string& HTMLCode)>;
using TKDHTMLSaveImageEvent = std::function<void(
    TCustomKeldoc* Sender, TCustomKDData* KDData, int32_t ItemNo, const std::string& Path,
    TColor BackgroundColor, std::string& Location, bool& DoDefault)>;
using TKDSaveImageEvent2 = std::function<void(
    TCustomKeldoc* Sender, TGraphic* Graphic, TKDSaveFormat SaveFormat, const std::string& Path,
    const std::string& ImagePrefix, int32_t& ImageSaveNo, std::string& Location, bool& DoDefault)>;
using TKDImportPictureEvent =
    std::function<void(TCustomKeldoc* Sender, const std::string& Location, int32_t Width,
                       int32_t Height, std::unique_ptr<TGraphic>& Graphic)>;
using TKDProgressEvent = std::function<void(TCustomKeldoc* Sender, TKDLongOperation Operation,
                                            TKDProgressStage Stage, uint8_t PercentDone)>;

// What a host showing the viewer hears beside the events (a widget turns it into its signals).
// Each call comes after the matching event, under the same conditions; a listener never takes
// an event's place. A viewer with a listener treats jumps as handled even without OnJump.
class TKeldocListener {
 public:
  virtual void JumpClicked(int32_t Id) = 0;  // after OnJump
  virtual void JumpHovered(int32_t Id) = 0;  // after OnKDMouseMove; -1 off every jump
  virtual void SelectionChanged() = 0;       // after OnSelect

 protected:
  ~TKeldocListener() = default;
};

// The version text and the address the design text shows (settings of the build).
extern const char* const KDVersionText;
extern const char* const KDSiteAddress;

class TCustomKeldoc : public TKDScroller {
 public:
  explicit TCustomKeldoc(TComponent* owner);
  ~TCustomKeldoc() override;
  const char* ClassName() const override { return "TCustomKeldoc"; }

  // --- Document -------------------------------------------------------------------------------

  // The document data (owned for the viewer's whole life).
  TKeldocKDData& KDData() const { return *data_; }

  // Formats the whole document anew for the current width, then repaints when
  // kdoFormatInvalidate is on. Nothing happens without a Style or while designing.
  void FormatDocument();
  // DropFormatting, then the data's clearing: the selection is cleared (OnSelect), the
  // formatting is dropped and every item is deleted.
  void ClearDocument();
  // Appending never formats; call FormatDocument afterwards.
  void AppendTextRun(const std::string& Text, int32_t StyleNo, int32_t ParaNo);
  void AppendItem(const std::string& Name, std::unique_ptr<TCustomKDItemInfo> Item);
  void AppendDefaultLine();
  // Clears the selection and raises OnSelect.
  void ClearSelection();
  // Copies the selection to the clipboard (Ctrl+C and Ctrl+Insert run it too).
  bool CopySelection();
  // Selects the whole document, from the first item's first position to the last item's last
  // (OnSelect). Nothing without drawing items.
  void SelectAll();
  // Finds Text (document/KDFind.h) forward from the end of the selection, or backward from its
  // start, or from the top (the end) without a selection; selects the match (OnSelect) and
  // scrolls it into view. False, with the selection unchanged, when there is none.
  bool Find(const std::string& Text, TKDSearchOptions Options = {});
  // The zoom in percent, 100 as designed: the document is formatted and painted at a
  // resolution scaled by Zoom / 100, so fonts, pictures, margins and indents scale. Setting it
  // (clamped to MinZoom .. MaxZoom) formats again, keeps the selection and keeps the line at the
  // top of the view there; 100 gives the layout back exactly.
  static constexpr int32_t MinZoom = 25, MaxZoom = 400;
  int32_t Zoom() const { return zoom_; }
  void SetZoom(int32_t Value);
  // The next zoom step up or down from the current zoom (25, 33, 50, 67, 75, 80, 90, 100, 110,
  // 125, 150, 175, 200, 250, 300, 400), and back to 100.
  void ZoomIn();
  void ZoomOut();
  void ResetZoom() { SetZoom(100); }

  // The item of jump Id (FirstJumpNo + its jump index) in the formatted document, -1 when no
  // area of the formatting belongs to it.
  int32_t JumpItemNo(int32_t Id) const;
  // The address of jump Id: what OnURLNeeded answers, else the jump item's tag text when tags
  // are texts (kdoTagsArePChars); "" when neither gives one.
  std::string JumpTarget(int32_t Id);

  // The host listener (not owned; nullptr for none). The host clears it before it goes.
  TKeldocListener* Listener() const { return listener_; }
  void SetListener(TKeldocListener* Value) { listener_ = Value; }

  // --- Documents in files (control/KeldocFiles.cpp) ----------------------------------------

  // Writes the document, or the selection, as a KDF document (format/KDFDocument.h). Progress
  // is reported through OnProgress (kdloSaving). Raises EStreamError when writing fails.
  void SaveKDF(std::ostream& Stream, bool SelectionOnly = false);
  void SaveKDFFile(const std::string& Path, bool SelectionOnly = false);
  // Reads a KDF document, replacing the document (and, from its style block, the style sheet's
  // styles) or appended at its end, then formats it. Progress through OnProgress (kdloLoading).
  // A document that does not read raises EKDFDocumentError ("line N: reason") and leaves the
  // viewer as it was.
  void LoadKDF(std::istream& Stream, bool Append = false);
  void LoadKDFFile(const std::string& Path, bool Append = false);
  // Imports Markdown text (format/KDMarkdown.h), replacing the document or appended at its
  // end, then formats it; images are read relative to BaseFolder. The style sheet is not
  // changed: give the viewer one with the importer's style numbers (MakeMarkdownStyle makes the
  // default). The file form raises EStreamError when the file cannot be read.
  void LoadMarkdown(std::string_view Text, const std::string& BaseFolder = "", bool Append = false);
  void LoadMarkdownFile(const std::string& Path, bool Append = false);

  // The colour painted behind the document: Color, else the style sheet's Color, else the
  // platform's window colour.
  TColor EffectiveColor() const;

  // --- Published properties -------------------------------------------------------------------

  TKDStyle* Style() const { return style_; }
  // Does not re-format; repaints while designing or with kdoFormatInvalidate.
  virtual void SetStyle(TKDStyle* Value);

  // Threads formatting may lay the document out on: 0 (the default) as many as the machine's
  // cores, 1 one thread. Small documents are formatted on one thread whatever this says.
  int32_t FormatThreads() const { return formatThreads_; }
  void SetFormatThreads(int32_t Value) { formatThreads_ = Value < 0 ? 0 : Value; }
  TKDOptions Options = KDDefaultOptions;
  bool AllowSelection() const { return Options.Contains(kdoAllowSelection); }
  void SetAllowSelection(bool v) { Options.Set(kdoAllowSelection, v); }
  bool SingleClick() const { return Options.Contains(kdoSingleClick); }
  void SetSingleClick(bool v) { Options.Set(kdoSingleClick, v); }
  // Color (inherited field): clNone here means the style sheet's colour.
  // The background picture and its placement. After changing the bitmap in place, call
  // BackgroundChanged.
  TBitmap& BackgroundBitmap() const { return *background_->Image; }
  void SetBackgroundBitmap(const TBitmap* Value);  // copies; nullptr empties it
  TBackgroundStyle BackgroundStyle() const { return background_->Style; }
  void SetBackgroundStyle(TBackgroundStyle Value);
  void BackgroundChanged();
  // The background bitmap as a picture (nullptr when it is empty), for form descriptions.
  const TPicture* BackgroundPicture() const;
  TKDBackground& Background() const { return *background_; }
  int32_t LeftMargin = 5, RightMargin = 5, TopMargin = 5, BottomMargin = 5;
  int32_t MinTextWidth = 0, MaxTextWidth = 0;
  int32_t MaxLength = 0;
  bool WordWrap = true;
  // Painting stops at the first line below the view, whatever the document holds (the same
  // pixels). False paints on to the end of the paragraph crossing the bottom of the view, and
  // with MaxTextWidth to the end of the document, raising the drawing events for all of it.
  bool PaintVisibleOnly = true;
  TTextLayout VAlign = tlTop;
  std::string Delimiters = KDDefaultDelimiters;
  // The cursor over the document where no jump or item asks for another (not the window's).
  TCursor Cursor = crDefault;
  int32_t FirstJumpNo() const { return data_->FirstJumpNo; }
  void SetFirstJumpNo(int32_t v) { data_->FirstJumpNo = v; }
  TKDTabNavigationType TabNavigation() const { return data_->TabNavigation; }
  void SetTabNavigation(TKDTabNavigationType v) { data_->TabNavigation = v; }
  TCPEventKind CPEventKind = cpeNone;
  TKDFOptions KDFOptions = KDDefaultKDFOptions;
  TKDFReaderStyleMode KDFTextStylesReadMode = kdf_sInsertMerge;
  TKDFReaderStyleMode KDFParaStylesReadMode = kdf_sInsertMerge;
  TKDRTFOptions RTFOptions = KDDefaultRTFOptions;
  // Conveniences beyond the basic viewer (control/KDViewerTypes.h); remove one to turn it off.
  TKDReaderOptions ReaderOptions = KDDefaultReaderOptions;
  // Created on first read; setting copies Value's settings (nullptr frees them).
  virtual TKDRTFReaderProperties* RTFReadProperties();
  void SetRTFReadProperties(const TKDRTFReaderProperties* Value);
  bool HasRTFReadProperties() const { return rtfReadProperties_ != nullptr; }

  // --- Unpublished state ---------------------------------------------------------------------

  TKDControlFlags ControlFlags = KDDefaultControlFlags;
  TKDFWarnings KDFWarnings;
  std::vector<std::string>& DocProperties() const { return *docProperties_; }
  bool AutoScrollTimerActive = false;
  int32_t AutoScrollDY = 0;  // vertical autoscroll step, vertical units
  int32_t AutoScrollDX = 0;  // horizontal autoscroll step, pixels
  static constexpr int32_t AutoScrollTimerId = 1;
  static constexpr int32_t AutoScrollInterval = 100;  // milliseconds

  // --- Events ---------------------------------------------------------------------------------

  TJumpEvent OnJump;
  TKDMouseMoveEvent OnKDMouseMove;
  TKDMouseEvent OnKDMouseDown, OnKDMouseUp;
  TKDDblClickEvent OnKDDblClick;
  TKDRightClickEvent OnKDRightClick;
  TNotifyEvent OnSelect, OnCopy;
  TKDPaintEvent OnPaint;
  TKDItemHintEvent OnItemHint;
  TKDCheckpointVisibleEvent OnCheckpointVisible;
  TKDURLNeededEvent OnURLNeeded;
  TKDAddStyleEvent OnAddStyle;
  TKDControlActionEvent OnControlAction;
  TKDItemActionEvent OnItemAction;
  TKDFPictureNeededEvent OnKDFPictureNeeded;
  TKDFControlNeededEvent OnKDFControlNeeded;
  TKDFImageListNeededEvent OnKDFImageListNeeded;
  TKDReadHyperlink OnReadHyperlink;
  TKDWriteHyperlink OnWriteHyperlink;
  TKDSaveComponentToFileEvent OnSaveComponentToFile;
  TKDSaveItemToFileEvent OnSaveItemToFile;
  TKDSaveRTFExtraEvent OnSaveRTFExtra;
  TKDSaveHTMLExtraEvent OnSaveHTMLExtra;
  TKDHTMLSaveImageEvent OnHTMLSaveImage;
  TKDSaveImageEvent2 OnSaveImage2;
  TKDImportPictureEvent OnImportPicture;
  TKDProgressEvent OnProgress;

  // --- Overridable operations ----------------------------------------------------------------

  // Stops the autoscroll timer and drops the formatting result (drawing items, jump areas,
  // hover and keyboard focus).
  virtual void DropFormatting();
  // Refreshes the window when asked with true.
  virtual void RefreshHook(bool Refresh);
  // The document data the viewer makes; called once, by the constructor, so an override in a
  // derived class is not reached (construct the derived data in that class instead).
  virtual std::unique_ptr<TKeldocKDData> DocumentDataClass();

  // Replays a pointer move at the cursor when the cursor is inside the client area, so hover
  // and a dragged selection follow the content after scrolling.
  void UpdateHoverAtCursor();
  // Raises OnCheckpointVisible for the checkpoint the view now shows, per CPEventKind.
  void CheckVisibleCheckpoint();

  // Naming: a viewer newly placed while designing takes its defaults from the per-user
  // settings store (key "Software\TKeldoc") the first time it is named.
  void SetName(const std::string& Name) override;
  // Reads the design-time defaults from an open settings key.
  void ReadDesignTimeDefaults(TKDSettingsStore& Store);

  // Properties of the scroller the viewer extends: a new vertical unit re-formats; a new
  // reading direction re-formats and repaints.
  void SetVertUnitSize(int32_t Value) override;
  void SetBiDiMode(TKDBiDiMode Value) override;
  // With the coarse units of a tall document (above the default size), positions past the
  // document's last client height show that last client height: the last unit is a partial one
  // and the last view a full one, where whole units would leave it mostly or wholly empty.
  // Documents in default units keep whole units.
  int64_t VertPixelOffset(int32_t pos) const override;
  bool CoarseVertUnits() const { return VertUnitSize > DefaultVertUnitSize(); }
  // The pixels one vertical line step moves: the unit, or with coarse units the default one.
  int32_t VertLineStep() const { return CoarseVertUnits() ? DefaultVertUnitSize() : VertUnitSize; }
  // Scrolls so that document pixel Top is at the top of the view: to its unit, and with coarse
  // units to the pixel (up to the last client height).
  void ScrollVertToPixel(int64_t Top, bool Repaint);
  // With coarse units, lines, pages, the wheel and autoscroll move as far as in the default unit (a
  // line of 10 pixels, a page of the client height in whole default units) instead of whole coarse
  // units, which may be taller than the view.
  void ScrollVertSteps(int64_t delta, int32_t pageDirection) override;

  // The design text painted while designing, and the text shown without a Style.
  std::string DesignText() const;
  std::string NoStyleText() const;

 protected:
  // Host plumbing: the window host delivers the window's messages through TWinControl, and the
  // scroller calls its hooks; a program uses the public operations above instead.
  // --- Scroller overrides
  void AfterVertScroll() override;
  void AfterHorzScroll() override;
  void ResetScrollPosition() override;
  void InitScrollRanges() override;
  void UpdatePalette() override;

  // --- Window and input events
  void WMPaint(TCanvas& Canvas, const TRect& Clip) override;
  void WMSize() override;
  void WMDeviceChanged() override;
  void WMMouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void WMMouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
  void WMMouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void WMDblClick(TShiftState Shift, int32_t X, int32_t Y) override;
  void WMMouseLeave() override;
  void WMTimer(int32_t Id) override;
  void WMKeyDown(uint16_t& Key, TShiftState Shift) override;
  void WMSetFocus() override;
  void WMKillFocus() override;
  void WMContextMenu(TPoint P) override;
  // The wheel with Shift scrolls sideways and with Ctrl zooms, as ReaderOptions allow;
  // otherwise the scroller's wheel.
  bool WMMouseWheel(int32_t Notches, TShiftState Shift, TPoint P) override;
  bool WMMouseHWheel(int32_t Notches, TShiftState Shift, TPoint P) override;
  bool WantsKey(uint16_t Key) const override;
  // The document for assistive technology (control/KeldocAccessible.cpp), made on first use.
  TKDAccessibleDocument* AccessibleDocument() override;
  void Loaded() override;

  void DestroyWnd() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  int32_t formatThreads_ = 0;
  void StartAutoScrollTimer();
  void StopAutoScrollTimer();
  void SetAutoScrollSteps(int32_t X, int32_t Y);
  // Repaints when the style sheet's selection colours differ between active and inactive.
  void RepaintForFocusChange();
  void PaintDesignText(TCanvas& Canvas, const TRect& Clip, const std::string& Text);
  void ShowPopupMenu(int32_t X, int32_t Y);
  // Reader conveniences (control/KeldocReader.cpp).
  // The standard context menu at client point (X, Y) (-1, -1: from the keyboard).
  void ShowStandardMenu(int32_t X, int32_t Y);
  // Offers the selection as the primary selection after a pointer selection.
  void OfferPrimarySelection();
  // Scrolls sideways by Notches wheel notches; false when the wheel does not scroll.
  bool ScrollSideways(int32_t Notches);
  // Handlers of the standard menu check this token, so a menu still open when the viewer goes
  // does nothing.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::unique_ptr<TPopupMenu> standardMenu_;
  std::unique_ptr<TKDAccessibleDocument> accessible_;
  // Tells the window when the focused item is no longer Before (for assistive technology).
  void NoteFocusedItem(int32_t Before);
  void ResizeFormat();
  bool Designing() const { return ComponentState().Contains(csDesigning); }

  std::unique_ptr<TKeldocKDData> data_;
  std::unique_ptr<TKDBackground> background_;
  std::unique_ptr<std::vector<std::string>> docProperties_;
  std::unique_ptr<TKDRTFReaderProperties> rtfReadProperties_;
  mutable TPicture backgroundPicture_;  // a copy of the bitmap made by BackgroundPicture
  TKDStyle* style_ = nullptr;           // not owned
  int32_t zoom_ = 100;
  TKeldocListener* listener_ = nullptr;  // not owned
};

// The viewer as placed in windows: TCustomKeldoc with its properties published.
class TKeldoc : public TCustomKeldoc {
 public:
  using TCustomKeldoc::TCustomKeldoc;
  const char* ClassName() const override { return "TKeldoc"; }
};

}  // namespace kd
