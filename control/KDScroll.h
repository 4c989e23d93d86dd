// The scrolling control the viewer derives from: it owns the scroll position and the two scroll
// bars, turns scroll-bar requests, scrolling keys and the mouse wheel into position changes,
// shifts the painted pixels (or repaints) when the position changes, moves embedded child
// controls along, and keeps a 216-colour palette for palette-based screens.
//
// Units: horizontally pixels (HorzOffset); vertically whole units of VertUnitSize pixels
// (VertPosition). The scroller knows nothing of documents: its user reports the content size
// through UpdateScrollRanges and reacts to AfterVertScroll / AfterHorzScroll.
//
// After every position change 0 <= HorzOffset <= max(0, ContentWidth - client width) and
// 0 <= VertPosition <= max(0, ContentHeightUnits - VertPageUnits). The position is clamped by
// reading it back from the scroll bar (the window host clamps like the platform); with a bar
// turned off the scroller clamps by itself.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "document/KDOptions.h"
#include "platform/KDControls.h"
#include "platform/KDGraphics.h"
#include "render/KDFuncs.h"
#include "style/KDStyleTypes.h"

namespace kd {

class TKDScroller : public TCustomControl {
 public:
  explicit TKDScroller(TComponent* owner);
  ~TKDScroller() override;
  const char* ClassName() const override { return "TKDScroller"; }

  // --- published properties
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle v);  // re-creates the window
  bool Tracking = true;                 // follow the thumb while it is dragged
  bool VScrollVisible() const { return vScrollVisible_; }
  void SetVScrollVisible(bool v);  // refreshes the bars
  bool HScrollVisible() const { return hScrollVisible_; }
  void SetHScrollVisible(bool v);
  int32_t WheelStep = 2;  // wheel speed factor; 0 turns wheel scrolling off
  bool UseXPThemes() const { return useXPThemes_; }
  void SetUseXPThemes(bool v);
  TKDPaletteAction DoInPaletteMode() const { return doInPaletteMode_; }
  void SetDoInPaletteMode(TKDPaletteAction v);  // runs UpdatePalette
  TKDBiDiMode BiDiMode() const { return biDiMode_; }
  virtual void SetBiDiMode(TKDBiDiMode v);  // re-creates the window
  std::function<void(TObject*)> OnVScrolled, OnHScrolled;

  // --- state
  int32_t HorzOffset = 0;    // pixels, 0 at the left edge
  int32_t VertPosition = 0;  // vertical units, 0 at the top
  int32_t VertUnitSize = 1;  // pixels per vertical unit; DefaultVertUnitSize once the window exists
  int32_t VertFine = 0;      // pixels into the unit at VertPosition (MoveVert)
  int32_t ContentWidth = 0;  // pixels, as last given to UpdateScrollRanges
  int32_t ContentHeightUnits = 0;  // vertical units, as last given
  int32_t HorzRangeMax = 0;        // ContentWidth - 1
  int32_t HorzPageWidth = 0;       // client width at the last update
  int32_t VertRangeMax = 0;        // ContentHeightUnits - 1
  int32_t VertPageUnits = 0;       // client height div VertUnitSize at the last update
  int32_t LineScrollUnits = 1;     // units moved by one vertical line scroll
  // Set by the user when its background does not move with the content: every scroll then
  // repaints the whole client area instead of shifting pixels.
  bool RepaintWholeOnScroll = false;
  HTHEME EditTheme = 0;  // the border's theme data, 0 when none is open
  HPALETTE Palette = 0;  // 0 when none
  std::unique_ptr<TLogPalette> PaletteEntries;

  // --- operations
  // Records the content size (width in pixels, height in vertical units) and refreshes the
  // scroll bars; the horizontal part only when updateHorz. Re-entry does nothing.
  void UpdateScrollRanges(int32_t width, int32_t heightUnits, bool updateHorz);
  void ScrollVertTo(int32_t pos) { SetVertPosition(pos, true); }
  // Shifts embedded child controls: a child's Tag holds its unclamped top in the content, its
  // top on screen is Tag clamped to -10000..10000.
  void MoveChildControls(int32_t dx, int32_t dy);
  HPALETTE GetPalette() const override { return Palette; }

  virtual void OpenEditTheme();
  virtual void CloseEditTheme();
  // Moves to pos (clamped). With repaint false the caller repaints (no pixels are shifted).
  virtual void SetVertPosition(int32_t pos, bool repaint);
  // Moves to pos as SetVertPosition does, fine pixels into that unit (VertFine; 0 when pos is
  // pulled back). Only a VertPixelOffset that adds VertFine shows it.
  void MoveVert(int32_t pos, int32_t fine, bool repaint);
  // A relative vertical scroll of delta units from the line keys and bars, the page keys and
  // bars (pageDirection 1 or -1, delta the page in units) and the wheel.
  virtual void ScrollVertSteps(int64_t delta, int32_t pageDirection);
  virtual void SetHorzOffset(int32_t pos);
  virtual void AfterVertScroll();  // raises OnVScrolled
  virtual void AfterHorzScroll();  // raises OnHScrolled
  virtual void BeforeScroll() {}   // called before any position change
  virtual void SetVertUnitSize(int32_t value);

  virtual void ResetScrollPosition();  // both positions to 0
  virtual void InitScrollRanges();     // ranges from the client size
  virtual int32_t DefaultVertUnitSize() const { return 10; }
  // The pixel offset of vertical position pos: pos units (a viewer may put its last positions
  // short of that, at the bottom of its content). Scrolling shifts pixels by its differences.
  virtual int64_t VertPixelOffset(int32_t pos) const { return int64_t{pos} * VertUnitSize; }
  // The 216-colour logical palette (six levels of each of red, green and blue).
  virtual std::unique_ptr<TLogPalette> BuildPaletteEntries() const;
  virtual void UpdatePalette();

  // --- window messages
  void WMScroll(TScrollBarKind kind, TScrollCode code, int32_t thumbPos) override;
  void WMKeyDown(uint16_t& key, TShiftState s) override;
  void WMMouseDown(TMouseButton b, TShiftState s, int32_t x, int32_t y) override;
  bool DoMouseWheelDown(TShiftState s, TPoint p) override;
  bool DoMouseWheelUp(TShiftState s, TPoint p) override;
  bool WantsKey(uint16_t key) const override;
  void CreateParams(TCreateParams& params) const override;
  void WMQueryNewPalette() override;
  void WMPaletteChanged() override;
  // The theme changed: the border's theme is opened again and the frame redrawn. Answers 1.
  int32_t WMThemeChanged();
  // Paints the themed frame between the window rectangle and the client rectangle (enlarged by
  // the scroll bars present) on the window canvas. Does nothing without an open theme or with
  // BorderStyle bsNone: the window host draws the frame then.
  void WMNCPaint(TCanvas& windowCanvas, const TRect& windowRect, const TRect& clientRect,
                 int32_t vScrollWidth, int32_t hScrollHeight);

 protected:
  void CreateWnd() override;
  void DestroyWnd() override;
  void Ctl3DChanged() override;
  // Device pixels per pixel at 96 per inch on the canvas (at least 1): the wheel moves by that
  // much more, so that a notch scrolls the same distance at every device pixel ratio.
  double WheelPixelScale() const;

 private:
  // Hides a scroll bar with a page larger than its range.
  void HideBar(TScrollBarKind kind);
  // One wheel notch (direction 1 down, -1 up); false when the wheel does not scroll.
  bool WheelScroll(int32_t direction);
  void DeletePalette_();

  TBorderStyle borderStyle_ = bsNone;
  bool vScrollVisible_ = true;
  bool hScrollVisible_ = true;
  bool useXPThemes_ = true;
  TKDPaletteAction doInPaletteMode_ = kdpaCreateCopies;
  TKDBiDiMode biDiMode_ = kdbdUnspecified;
  bool updatingRanges_ = false;
};

}  // namespace kd
