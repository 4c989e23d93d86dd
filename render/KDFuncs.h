// Drawing and graphics helpers shared by formatting, painting and the style classes: scaling
// between screen and device resolution, outline metrics, patterned horizontal lines, colour
// conversion for output devices, bitmap output, palette and transparency queries, tab expansion.
// Nothing here depends on document/, style/ or layout/.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/KDGraphics.h"
#include "platform/KDTypes.h"

namespace kd {

// Screen and device pixels per inch; LeftOffset is the device x of the document's left edge
// (the scaled left margin), RightOffset the scaled right margin formatting keeps beside it.
struct TKDResolution {
  int32_t ScreenPpiX = 96, ScreenPpiY = 96, DevicePpiX = 96, DevicePpiY = 96;
  int32_t LeftOffset = 0;
  int32_t RightOffset = 0;
};

enum TKDColorMode { kdcmAsIs, kdcmFixedSystem, kdcmGreyscale, kdcmTwoTone, kdcmBlackText };

enum TKDLineKind { kdlkSolid, kdlkDots, kdlkShortDashes, kdlkDashes, kdlkDashDot, kdlkDashDotDot };

// Sets the four pixels-per-inch values from the canvas (device) and the screen.
void FillResolution(TKDResolution& R, TCanvas& Canvas);
// A view scale (the viewer's zoom) multiplies the device's pixels per inch (by ScaledPpi, so it
// composes with a device pixel ratio the canvas already has), and what is measured in screen
// pixels (margins, indents, pictures) comes out that much larger. Scale 1 leaves R as it is.
void ScaleResolution(TKDResolution& R, double Scale);
// While it lives, the canvas's font turns point sizes into pixels at Scale times its own pixels
// per inch, so the fonts that text styles set scale with the view; the old value comes back at
// the end. Nothing happens at Scale 1.
class TKDFontScaleScope {
 public:
  TKDFontScaleScope(TCanvas& Canvas, double Scale);
  ~TKDFontScaleScope();
  TKDFontScaleScope(const TKDFontScaleScope&) = delete;
  TKDFontScaleScope& operator=(const TKDFontScaleScope&) = delete;

 private:
  TCanvas& canvas_;
  int32_t savedPpi_ = 0;  // 0: nothing was changed
};
int32_t ScaleX(int32_t V, const TKDResolution& R);
int32_t ScaleY(int32_t V, const TKDResolution& R);
int32_t UnscaleY(int32_t V, const TKDResolution& R);
bool PointInBounds(int32_t X, int32_t Y, int32_t Left, int32_t Top, int32_t Width, int32_t Height);
std::string ExpandTabs(const std::string& s, int32_t SpacesInTab);
// 1-based position of the first byte equal to B among the first Count bytes; 0 when not found.
int32_t ByteIndex(const char* Data, uint8_t B, int32_t Count);
// The outline metrics of the canvas's current font, or null when it has none.
std::unique_ptr<TOutlineTextMetric> GetOutlineMetrics(TCanvas& Canvas);
int32_t LineThicknessForFontSize(int32_t Size);
int32_t Luminance(TColor Color);
TColor GreyscaleColor(TColor Color);
TColor FixedSystemColor(TColor Color);
TColor ColorForMode(TColor Color, TKDColorMode Mode);
bool IsGraphicTransparent(const TGraphic& Graphic);
void ApplyLogPalette(TGraphic& Graphic, const TLogPalette* LogPalette);
void DrawStyledHLine(TCanvas& Canvas, TColor Color, TKDLineKind Kind, int32_t Thickness,
                     int32_t Left, int32_t Right, int32_t Y, int32_t Period);
void DrawGraphicScaled(TCanvas& Canvas, int32_t Left, int32_t Top, int32_t Width, int32_t Height,
                       const TKDResolution* R, const TGraphic& Graphic, bool Stretch);
void DrawBitmapAsDIB(TCanvas& Canvas, int32_t X, int32_t Y, uint16_t Width, uint16_t Height,
                     const TBitmap& Bitmap);

// The optional theme library: its handle and nine entry points, null when it is not there.
// This platform has no such library, so BindThemeLibrary leaves everything empty; the viewer's
// themed border is drawn by the Qt realisation instead.
using HTHEME = uintptr_t;
struct TKDThemeLibrary {
  uintptr_t Library = 0;
  bool (*IsThemeActive)() = nullptr;
  bool (*IsAppThemed)() = nullptr;
  HTHEME (*OpenThemeData)(uintptr_t Wnd, const char* ClassList) = nullptr;
  int32_t (*CloseThemeData)(HTHEME Theme) = nullptr;
  int32_t (*DrawThemeParentBackground)(uintptr_t Wnd, TCanvas* Canvas, const TRect* R) = nullptr;
  int32_t (*DrawThemeText)(HTHEME Theme, TCanvas* Canvas, int32_t PartId, int32_t StateId,
                           const char* Text, int32_t CharCount, uint32_t TextFlags,
                           uint32_t TextFlags2, const TRect* R) = nullptr;
  int32_t (*DrawThemeEdge)(HTHEME Theme, TCanvas* Canvas, int32_t PartId, int32_t StateId,
                           const TRect* DestRect, uint32_t Edge, uint32_t Flags,
                           TRect* ContentRect) = nullptr;
  int32_t (*DrawThemeBackground)(HTHEME Theme, TCanvas* Canvas, int32_t PartId, int32_t StateId,
                                 const TRect* R, const TRect* ClipRect) = nullptr;
  bool (*IsThemeBackgroundPartiallyTransparent)(HTHEME Theme, int32_t PartId,
                                                int32_t StateId) = nullptr;
};
// Looks for the theme library once (idempotent); the binding stays empty here.
void BindThemeLibrary();
const TKDThemeLibrary& ThemeLibrary();

}  // namespace kd
