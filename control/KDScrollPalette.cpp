// The scroller's themed border and its palette for palette-based screens.
#include <memory>

#include "control/KDScroll.h"

namespace kd {

// ---------------------------------------------------------------------------
// Themed border. The theme library is optional (render/KDFuncs.h); without it EditTheme stays 0
// and the window host draws the frame.

void TKDScroller::OpenEditTheme() {
  // The old value is dropped without being closed, so callers must run CloseEditTheme first when a
  // theme may be open, as SetUseXPThemes and WMThemeChanged do.
  EditTheme = 0;
  if (!useXPThemes_ || !HandleAllocated()) return;
  const TKDThemeLibrary& lib = ThemeLibrary();
  // Each entry point may be absent, so the pointers are tested before any is called.
  if (!lib.OpenThemeData || !lib.IsThemeActive || !lib.IsAppThemed) return;
  if (!lib.IsThemeActive() || !lib.IsAppThemed()) return;
  EditTheme = lib.OpenThemeData(reinterpret_cast<uintptr_t>(Host()), "Edit");
}

void TKDScroller::CloseEditTheme() {
  if (EditTheme == 0) return;
  const TKDThemeLibrary& lib = ThemeLibrary();
  if (lib.CloseThemeData) lib.CloseThemeData(EditTheme);
  // Zero makes a second call do nothing.
  EditTheme = 0;
}

void TKDScroller::SetUseXPThemes(bool v) {
  if (v == useXPThemes_) return;
  useXPThemes_ = v;
  // Without a window only the setting is kept; CreateWnd opens the theme later.
  if (!HandleAllocated()) return;
  CloseEditTheme();
  OpenEditTheme();
  Invalidate();  // the frame is redrawn with the client area
}

int32_t TKDScroller::WMThemeChanged() {
  CloseEditTheme();
  OpenEditTheme();
  Invalidate();
  return 1;
}

void TKDScroller::WMNCPaint(TCanvas& windowCanvas, const TRect& windowRect, const TRect& clientRect,
                            int32_t vScrollWidth, int32_t hScrollHeight) {
  if (EditTheme == 0 || borderStyle_ != bsSingle) return;
  const TKDThemeLibrary& lib = ThemeLibrary();
  if (!lib.DrawThemeBackground) return;
  TRect inner = clientRect;
  if (vScrollWidth > 0) {
    // The bar lies outside the client rectangle, on the left in right-to-left mode, matching
    // WS_EX_LEFTSCROLLBAR in CreateParams.
    if (biDiMode_ == kdbdRightToLeft)
      inner.Left -= vScrollWidth;
    else
      inner.Right += vScrollWidth;
  }
  if (hScrollHeight > 0) inner.Bottom += hScrollHeight;
  const int32_t state = windowCanvas.SaveState();
  // Cutting out the inside confines the drawing to the frame, so client area and bars are not
  // painted over; RestoreState lifts the exclusion again.
  windowCanvas.ExcludeClipRect(inner);
  lib.DrawThemeBackground(EditTheme, &windowCanvas, 0, 0, &windowRect, nullptr);
  windowCanvas.RestoreState(state);
}

// ---------------------------------------------------------------------------
// Palette.

std::unique_ptr<TLogPalette> TKDScroller::BuildPaletteEntries() const {
  auto lp = std::make_unique<TLogPalette>();
  lp->palVersion = 0x300;
  lp->palPalEntry.resize(216);
  for (int i = 0; i < 6; ++i)        // blue
    for (int j = 0; j < 6; ++j)      // green
      for (int k = 0; k < 6; ++k) {  // red
        // Red varies fastest. Blue 5, green 0 and red 2 give index 5 * 36 + 0 + 2 = 182, the
        // colour (102, 0, 255); level 5 reaches 255 because the step is 51.
        TPaletteEntry& e = lp->palPalEntry[static_cast<size_t>(i * 36 + j * 6 + k)];
        e.peRed = static_cast<uint8_t>(k * 51);
        e.peGreen = static_cast<uint8_t>(j * 51);
        e.peBlue = static_cast<uint8_t>(i * 51);
        e.peFlags = 0;
      }
  return lp;
}

void TKDScroller::DeletePalette_() {
  if (Palette != 0) DeletePalette(Palette);
  // Cleared so that the destructor or a later UpdatePalette does not delete the same handle twice.
  Palette = 0;
  PaletteEntries.reset();
}

void TKDScroller::UpdatePalette() {
  if (ComponentState().Contains(csDesigning) || doInPaletteMode_ == kdpaDoNothing ||
      !SystemSettings().ScreenIsPaletteBased) {
    DeletePalette_();
    return;
  }
  // The entries do not depend on the mode, so switching between modes that use a palette keeps the
  // existing one.
  if (Palette != 0) return;
  PaletteEntries = BuildPaletteEntries();
  Palette = CreatePalette(*PaletteEntries);
}

void TKDScroller::SetDoInPaletteMode(TKDPaletteAction v) {
  if (v == doInPaletteMode_) return;
  doInPaletteMode_ = v;
  UpdatePalette();
}

void TKDScroller::WMQueryNewPalette() { Repaint(); }

void TKDScroller::WMPaletteChanged() { Repaint(); }

}  // namespace kd
