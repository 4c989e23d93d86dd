// The formatted document: a document (TCustomKDData) together with its formatting result, the
// drawing items and hypertext areas made for the current width, and the interaction state
// (selection, hover, pressed jump) that painting, hit testing and selection read.
//
// Formatting reaches the viewer only through the virtual operations of the "viewer bridge"
// section below. A formatted document without a viewer answers them from View: a fixed client
// size, margins and width limits that tests and tools set, a zero scroll offset, no child
// controls and an empty selection. The viewer's own document overrides them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "document/CKDData.h"
#include "layout/DLines.h"
#include "layout/KDDrawItemExtents.h"
#include "layout/KDJumpIndex.h"
#include "platform/KDControls.h"
#include "platform/KDGraphics.h"
#include "render/KDFuncs.h"

namespace kd {

class TCustomKDFormattedData;
class TKDFontInfoCache;
class TKDStyle;

// A hypertext area: one on-screen rectangle of a jump item. All areas of one item share its
// JumpIndex.
struct TKDJumpInfo {
  TCustomKDFormattedData* Data = nullptr;  // the data that holds the jump item (not owned)
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  int32_t JumpIndex = 0;
  int32_t DrawItemIndex = 0;
  TCursor Cursor = crDefault;
};

// Word snapping while a selection is dragged in word or paragraph mode.
enum TKDWordSelState { wssInWord, wssOutOfWord, wssFree, wssParagraph };

// One drag of a selection in word or paragraph mode.
struct TKDSelectingInfo {
  int32_t AnchorDrawItem = -1, AnchorOffset = 0;
  int32_t AnchorWordStart = -1, AnchorWordEnd = -1;
  TKDWordSelState AnchorState = wssFree;
  int32_t EndDrawItem = -1, EndOffset = 0;
  int32_t EndWordStart = -1, EndWordEnd = -1;
  TKDWordSelState EndState = wssInWord;
};

// What a formatted document without a viewer answers for the viewer's settings and state.
struct TKDViewSettings {
  TKDStyle* Style = nullptr;  // not owned
  int32_t LeftMargin = 5, RightMargin = 5, TopMargin = 5, BottomMargin = 5;
  int32_t MinTextWidth = 0, MaxTextWidth = 0;
  bool WordWrap = true;
  int32_t MaxLength = 0;
  TKDBiDiMode BiDiMode = kdbdUnspecified;
  int32_t ClientWidth = 300, ClientHeight = 200;
  // The canvas formatting measures on when DoFormat is given none (not owned).
  TCanvas* FormatCanvas = nullptr;
  // Threads a layout may use: 0 as many as the machine's cores (those the process may run
  // on), 1 one thread. Documents under a few thousand items are laid out on one thread anyway.
  int32_t FormatThreads = 0;
  // Documents of fewer items are laid out on one thread (starting the workers would cost more
  // than it saves); runs given to a thread hold at least an eighth of this.
  int32_t ParallelMinItems = 8192;
  // The last scrollable area handed over by formatting (-1 before the first).
  int32_t ScrollWidth = -1, ScrollHeight = -1;
  // The view scale formatting and painting use (GetViewScale).
  double Scale = 1.0;
};

class TCustomKDFormattedData : public TCustomKDData {
 public:
  TCustomKDFormattedData();
  ~TCustomKDFormattedData() override;

  // --- Formatting result -------------------------------------------------------------------

  TKDDrawLines DrawItems;            // the drawing items (owned)
  TKDJumpList JumpList;              // hypertext areas in creation order (owned)
  int32_t NextJumpIndex = 0;         // number the next hypertext item receives
  int32_t DocumentWidth = -1;        // width of the document area between the margins
  int32_t TextWidth = -1;            // width available to lines
  int32_t DocumentHeight = 0;        // whole height, margins included
  int32_t LastFormattedItemNo = -1;  // index of the last item formatted
  int32_t LastLayoutRuns = 0;        // runs the last layout was cut into (1: laid out at once)

  // --- Selection (caret positions: drawing item and offset; -1 anchor = no selection) ---------

  int32_t AnchorDrawItem = -1, AnchorOffset = 0;
  int32_t ActiveDrawItem = -1, ActiveOffset = 0;
  std::unique_ptr<TKDSelectingInfo> SelectingInfo;  // while a word/paragraph drag runs
  // The selection ends as caret positions (drawing item, offset); Ordered puts them in
  // document order. Drawing items are -1 when there is no selection.
  void GetSelectionEnds(bool Ordered, int32_t& StartDrawItem, int32_t& EndDrawItem,
                        int32_t& StartOffset, int32_t& EndOffset) const;
  // Top and bottom (document y) of the selection band of the line that begins at DrawItemNo:
  // the line's bands, with SpaceBefore above a paragraph's first line and SpaceAfter below its
  // last.
  void GetLineSelectionBand(int32_t DrawItemNo, int32_t& Top, int32_t& Bottom) const;

  // --- Pointer, hover and keyboard state --------------------------------------------------

  int32_t LastHitDrawItem = -1;                       // drawing item of the last hit test
  TCustomKDFormattedData* HoveredData = nullptr;      // data holding the hovered jump
  int32_t HoveredJump = -1;                           // hovered jump (in the data holding it)
  int32_t PressedJump = -1;                           // jump under the last left press
  int32_t TabFocusItem = -1;                          // jump reached by keyboard navigation
  const TKDCPInfo* LastReportedCheckpoint = nullptr;  // checkpoint last reported visible

  // Settings answered by this data while no viewer overrides the bridge below.
  TKDViewSettings View;

  // --- Queries on the drawing items ----------------------------------------------------------

  void GetLineRange(int32_t d, int32_t& first, int32_t& last) const {
    kd::GetLineRange(DrawItems, d, first, last);
  }
  int32_t FindDrawItemAtY(int32_t y, TKDFindMode mode) const {
    return kd::FindDrawItemAtY(DrawItems, y, mode);
  }
  int32_t FindFirstDrawItemOfItem(int32_t itemNo) const {
    return kd::FindFirstDrawItemOfItem(DrawItems, itemNo);
  }
  // The box of drawing items [first, end) (first < end) from blocks kept until the drawing
  // items are made anew (see TKDDrawItemExtents).
  TKDDrawItemExtents::TExtent DrawItemsExtent(int32_t first, int32_t end) const {
    return drawExtents_.Of(DrawItems, first, end);
  }
  int32_t GetFirstVisibleItem() const {
    return kd::GetFirstVisibleItem(DrawItems, GetVertOffset());
  }
  int32_t GetLastVisibleItem() const {
    return kd::GetLastVisibleItem(DrawItems, GetVertOffset(), GetClientHeight());
  }

  // Drops the whole formatting result: drawing items, hypertext areas and jump numbering,
  // hover, press and drag state; LastFormattedItemNo -1, DocumentHeight top + bottom margin.
  // The selection fields are kept.
  virtual void ClearDrawLines();
  // Drops the selection without events, then the formatting result, then the items.
  void Clear() override;

  // --- Formatting ------------------------------------------------------------------------------

  // Breaks the document into lines for the current width (see layout/KDFormat.cpp).
  // Callers use the named passes below.
  // A null Canvas means GetFormattingCanvas(). Depth is internal (0 from outside).
  void DoFormat(bool OnlyResized, bool ForceFormat, bool FullFormat, TCanvas* Canvas,
                int32_t Depth = 0);
  // The passes DoFormat is asked for, by name. A null Canvas means GetFormattingCanvas().
  // Formatting anew from scratch (the viewer's FormatDocument).
  void FormatAll(TCanvas* Canvas) { DoFormat(false, true, true, Canvas); }
  // After a change of the client size: the view keeps its first line and the selection.
  void FormatAfterResize(TCanvas* Canvas) { DoFormat(true, false, false, Canvas); }
  // As after a resize, but even when the width is unchanged (a new view scale).
  void FormatKeepingView(TCanvas* Canvas) { DoFormat(true, true, false, Canvas); }
  // The largest width any paragraph needs without breaking a word.
  int32_t CalcMinDocumentWidth(TCanvas& Canvas, const TKDResolution& R);
  // Moves every hypertext area onto its drawing item (offset by the data's origin); the index
  // of the areas is built again when next asked for.
  void UpdateJumpPositions();
  // The index of JumpList for the pointer handlers, built when first asked for after a change:
  // after UpdateJumpPositions or when the list's length changed (whoever moves areas otherwise
  // calls UpdateJumpPositions).
  const TKDJumpIndex& JumpAreaIndex() const {
    if (!jumpIndex_.Covers(JumpList)) jumpIndex_.Build(JumpList);
    return jumpIndex_;
  }
  // Places embedded controls at their drawing items (nothing without child controls).
  void MoveEmbeddedObjects();
  // Threads a layout uses (GetFormatThreads, 0 resolved to the cores available).
  int32_t LayoutThreads() const;
  // The font cache of the running formatting pass; null outside a pass.
  TKDFontInfoCache* FontInfoCache() const { return fontCache_; }

  // --- Settings of the viewer (TCustomKDData's queries answered from View) -----------------

  TKDStyle* GetStyle() const override { return View.Style; }
  bool GetWordWrap() const override { return View.WordWrap; }
  int32_t GetMaxLength() const override { return View.MaxLength; }
  TKDBiDiMode GetBiDiMode() const override { return View.BiDiMode; }
  int32_t GetAreaWidth() const override { return GetClientWidth(); }

  // --- Viewer bridge: what formatting asks of and tells the viewer ----------------------------

  virtual int32_t GetLeftMargin() const { return View.LeftMargin; }
  virtual int32_t GetRightMargin() const { return View.RightMargin; }
  virtual int32_t GetTopMargin() const { return View.TopMargin; }
  virtual int32_t GetBottomMargin() const { return View.BottomMargin; }
  virtual int32_t GetMinTextWidth() const { return View.MinTextWidth; }
  virtual int32_t GetMaxTextWidth() const { return View.MaxTextWidth; }
  virtual int32_t GetClientWidth() const { return View.ClientWidth; }
  virtual int32_t GetClientHeight() const { return View.ClientHeight; }
  // Scroll offsets in document pixels (vertical: position x unit size - alignment offset).
  virtual int32_t GetHorzOffset() const { return 0; }
  virtual int32_t GetVertOffset() const { return 0; }
  // Scrolls vertically so that document pixel Y is at the top of the view.
  virtual void ScrollToVert(int32_t Y, bool Repaint);
  // Hands over the scrollable area (this may show or hide scroll bars, changing the client
  // size, and may resize the control, which requests a format from inside the pass).
  virtual void SetScrollArea(int32_t Width, int32_t Height, bool UpdateHorz);
  // Whether handing over an area taller than the client shows a vertical scroll bar that is
  // hidden now (which narrows the client, so the document is laid out again).
  virtual bool VertBarWouldAppear() const { return false; }
  // Adapts the vertical scroll step to DocumentHeight.
  virtual void AdjustVertUnitSize() {}
  // Origin of this data in the viewer, and the viewer's vertical alignment offset of a short
  // document.
  virtual TPoint DataOrigin() const { return {0, 0}; }
  virtual int32_t GetVerticalAlignmentOffset() const { return 0; }
  // The canvas formatting measures on when DoFormat is given none.
  virtual TCanvas* GetFormattingCanvas() const { return View.FormatCanvas; }
  // The scale the document is formatted and painted at for the screen (1: as designed); the
  // viewer's zoom. Formatting, painting and caret measuring all take it from here, through
  // ViewResolution and a TKDFontScaleScope on their canvas.
  virtual double GetViewScale() const { return View.Scale; }
  // The resolution of Canvas at the view scale.
  TKDResolution ViewResolution(TCanvas& Canvas) const {
    TKDResolution R;
    FillResolution(R, Canvas);
    ScaleResolution(R, GetViewScale());
    return R;
  }
  // The FormatThreads setting.
  virtual int32_t GetFormatThreads() const { return View.FormatThreads; }
  // A new font cache for a pass on Canvas: fast with kdoFastFormatting on platforms that offer
  // cheap per-style canvases, else low-resource.
  virtual std::unique_ptr<TKDFontInfoCache> CreateFontInfoCache(TCanvas& Canvas);
  // Keeping the selection over a resize: saved in item terms before the layout, put back on the
  // new drawing items after it. Nothing to keep without a viewer.
  virtual void SaveSelectionForFormat() {}
  virtual void RestoreSelectionAfterFormat() {}
  // Embedded child controls of the viewer; formatting moves them (MoveEmbeddedObjects).
  virtual int32_t ChildControlCount() const { return 0; }
  virtual void SetChildAlignSuspended(bool /*Suspended*/) {}
  // Told at the end of every top-level formatting pass, whatever happened in it.
  virtual void FormattingEnded() {}
  virtual void FormattingEndedLate() {}

  // --- painting (render/; paint helper)

  // What a formatted document without a viewer answers for the painting queries below.
  struct TKDPaintView {
    class TKDBackground* Background = nullptr;  // the viewer's background painter (not owned)
    bool Focused = false;                       // the viewer has the input focus
    TControl* Control = nullptr;                // the viewer, handed to mark-drawing events
    int32_t ControlWidth = -1;                  // the viewer's width; -1: the client width
    // Painting stops at the first line below the view (false: after the paragraph crossing the
    // bottom, and with MaxTextWidth at the end of the document).
    bool VisibleOnly = true;
  };
  TKDPaintView PaintView;

  // Paints the drawing items that meet Rect (client coordinates of the viewer) onto Canvas,
  // whose point (0, 0) is Rect's top-left corner and which already holds the background.
  // The offsets are added to the translation (0 on the screen). Printing paints items that
  // ask for it through bitmaps; Preview passes the preview state on. WholeLines paints only
  // drawing items whose bottom is inside Rect; LineStart starts at a line start inside Rect.
  // Errors raised by items or event handlers propagate to the caller. See render/KDPaint.cpp.
  void PaintDrawItems(TCanvas& Canvas, const TRect& Rect, int32_t YOffset, int32_t XOffset,
                      bool Printing, bool Preview, bool WholeLines, bool LineStart);
  // The paint of the viewer's screen: no offsets, not printing, every drawing item meeting Rect.
  void PaintOnScreen(TCanvas& Canvas, const TRect& Rect) {
    PaintDrawItems(Canvas, Rect, 0, 0, false, false, false, false);
  }
  // The paint of a printed page (Preview: of its preview), every drawing item meeting Rect.
  void PaintPrinted(TCanvas& Canvas, const TRect& Rect, bool Preview) {
    PaintDrawItems(Canvas, Rect, 0, 0, true, Preview, false, false);
  }
  // Called at the end of PaintDrawItems with the translation and the range painted.
  virtual void AfterPaint(TCanvas& /*Canvas*/, int32_t /*TX*/, int32_t /*LastDrawItem*/,
                          int32_t /*FirstDrawItem*/, int32_t /*TY*/) {}
  // Paints the viewer background behind the client rectangle Rect (Canvas has Rect's top-left
  // corner at (0, 0)).
  void DrawBackground(TCanvas& Canvas, const TRect& Rect);
  // What lies behind item ItemNo: its paragraph's colour (no picture), the plain viewer colour,
  // or, when the viewer has a background picture, Bitmap (created when null) holding the
  // background of Rect (document coordinates; with UseItemBox the item's picture box).
  void GetItemBackground(int32_t ItemNo, TRect& Rect, bool& HasPicture,
                         std::unique_ptr<TBitmap>& Bitmap, TColor& Color, bool UseItemBox);

  // Viewer bridge of painting.
  virtual class TKDBackground* GetBackground() const { return PaintView.Background; }
  virtual bool IsViewerFocused() const { return PaintView.Focused; }
  virtual TControl* GetViewerControl() const { return PaintView.Control; }
  virtual int32_t GetViewerWidth() const {
    return PaintView.ControlWidth >= 0 ? PaintView.ControlWidth : GetClientWidth();
  }
  // The scroller's content width (the width last handed over by formatting).
  virtual int32_t GetContentWidth() const {
    return View.ScrollWidth >= 0 ? View.ScrollWidth : GetClientWidth();
  }
  // Painting reports the rectangle (document coordinates) of every hypertext drawing item it
  // paints; the viewer may keep them.
  virtual void HypertextPainted(int32_t /*ItemNo*/, const TRect& /*Rect*/) {}
  // Whether painting stops at the first line below the view (TKDPaintView::VisibleOnly).
  virtual bool PaintsVisibleOnly() const { return PaintView.VisibleOnly; }

  // --- end painting

  // --- pointer and selection (mouse helper)
  // Hit testing, caret positions and the selection (layout/CKDFDataMouse.cpp and
  // layout/CKDFDataSelection.cpp). X, Y are document coordinates unless a parameter says
  // otherwise. What the pointer does with them (hover, jumps, dragging) is the control data's.

  // The drawing item whose box [Left, Left + Width) x [Top - SpaceAbove, Top + Height) holds
  // the point, or -1.
  int32_t FindDrawItemAt(int32_t X, int32_t Y) const;
  // LastHitDrawItem for the client point (X, Y) seen with the scroll offsets HOffs, VOffs: kept
  // while its box still holds the point, else found again.
  void UpdateLastHit(int32_t X, int32_t Y, int32_t HOffs, int32_t VOffs);
  // The caret position nearest to the point: drawing item and caret offset (text: 1 ..
  // Length + 1, other items: 0 before, 1 after), or (-1, -1) without drawing items. Strict
  // answers only a drawing item whose box holds the point.
  void FindCaretPos(int32_t X, int32_t Y, bool Strict, int32_t& DrawItemNo, int32_t& Offset);

  // What WordAtPoint found.
  struct TKDWordAtPoint {
    std::string Word;
    TCustomKDFormattedData* Data = nullptr;
    int32_t DrawItemNo = -1, ItemNo = -1;
    int32_t Offset = 0;  // item offset where Word starts
    int32_t StyleNo = 0;
  };
  // The word under the point (client coordinates when ClientCoordinates is set): the
  // delimiter-bounded run of a text item around the character after the caret position (empty
  // when that character is a delimiter), or the whole name of a non-text item. False when the
  // point is on no drawing item.
  bool WordAtPoint(int32_t X, int32_t Y, bool ClientCoordinates, TKDWordAtPoint& Result);

  // Caret offsets of drawing item d: first and last (text 1 and Length + 1, others 0 and 1).
  int32_t DrawItemFirstOffset(int32_t d) const;
  int32_t DrawItemLastOffset(int32_t d) const;
  // Caret position on a drawing item <-> position in item terms (item number and offset).
  void DrawItemToItemPos(int32_t DrawItemNo, int32_t Offset, int32_t& ItemNo,
                         int32_t& ItemOffset) const;
  // The drawing item showing the item position, the offset clamped to that drawing item's
  // range; (-1, 0) when the item has no drawing item.
  void ItemToDrawItemPos(int32_t ItemNo, int32_t ItemOffset, int32_t& DrawItemNo,
                         int32_t& Offset) const;

  // The selection ends in item terms; -1 item numbers without a selection.
  void GetSelItemBounds(bool Ordered, int32_t& StartItemNo, int32_t& EndItemNo,
                        int32_t& StartItemOffset, int32_t& EndItemOffset) const;
  // The export's view of the selection: ordered item bounds.
  void GetSelectionBounds(int32_t& StartNo, int32_t& StartOffs, int32_t& EndNo,
                          int32_t& EndOffs) const override;
  // Puts both ends on the drawing items that show the item positions, each offset clamped to
  // its drawing item. No event (the control data's SetSelItemBounds raises it).
  void SetSelItemBoundsQuietly(int32_t StartItemNo, int32_t StartItemOffset, int32_t EndItemNo,
                               int32_t EndItemOffset);
  // Whether the selection is non-empty. An empty one with both ends set is dropped (no event)
  // when ClearIfEmpty is set and no drag runs.
  bool HasSelection(bool ClearIfEmpty);
  // The picture of the one selected non-text item, or nullptr.
  TGraphic* SelectedPicture();

  // Words of text drawing items, by caret offsets (Delimiters of the viewer).
  bool IsInsideWord(int32_t DrawItemNo, int32_t Offset) const;
  void WordBounds(int32_t DrawItemNo, int32_t Offset, int32_t& WordStart, int32_t& WordEnd) const;

  // Dragging: move the active end to the point, snapping to words or paragraphs as the
  // word-snapping record says / to whole lines. Answer whether a selection field changed.
  bool ExtendByWords(int32_t X, int32_t Y);
  bool ExtendByLines(int32_t X, int32_t Y);
  // Widen the selection to whole lines (OnPress: the anchor's line) / whole paragraphs
  // (OnlyIfSeveral: only when it spans more than one).
  void ExpandToLines(bool OnPress);
  void ExpandToParagraphs(bool OnlyIfSeveral);
  // A new word-snapping record from the selection's anchor in mode Mode.
  void StartSelectingInfo(TKDWordSelState Mode);
  // --- end pointer and selection

 private:
  friend class TKDFormatter;
  // Lays the document out on several threads (layout/KDFormatParallel.cpp) and answers true, or
  // answers false, having left no result, when the document or the setting is not for that.
  // With MinWidth, the runs gather the minimal document width into it.
  bool LayoutInParallel(TKDStyle& Style, TCanvas& Canvas, TKDResolution& R, bool FullFormat,
                        int32_t* MinWidth);
  TKDFontInfoCache* fontCache_ = nullptr;   // owned by the running pass
  uint8_t formatGuard_ = 0;                 // set while the scrollable area is handed to the viewer
  mutable TKDJumpIndex jumpIndex_;          // of JumpList (JumpAreaIndex)
  mutable TKDDrawItemExtents drawExtents_;  // of DrawItems (DrawItemsExtent)
  // The minimal document width for DoFormat and its inner pass: known, or (while a layout that
  // gathers it has not covered the whole document) the largest found so far.
  int32_t minWidth_ = 0;
  bool minWidthKnown_ = false;
  // The last layout stopped before the end of the document (see DoFormat).
  bool layoutCut_ = false;
};

// Whether drawing item d starts a paragraph: the first drawing item, or one that shows
// another item than the previous drawing item and whose item starts a paragraph.
bool DrawItemStartsParagraph(const TCustomKDFormattedData& data, int32_t d);
// The nearest drawing item at or before d that starts a paragraph, and the first after d
// (the count when none does). Both step over items, not drawing items: a paragraph of a few
// items may have millions of lines.
int32_t ParagraphFirstDrawItem(const TCustomKDFormattedData& data, int32_t d);
int32_t NextParagraphDrawItem(const TCustomKDFormattedData& data, int32_t d);

}  // namespace kd
