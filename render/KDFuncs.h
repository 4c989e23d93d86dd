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

// Screen and device pixels per inch; LeftOffset is the device x of the document's left edge,
// Reserved an integer the formatting code keeps there.
struct TKDResolution {
  int32_t ScreenPpiX = 96, ScreenPpiY = 96, DevicePpiX = 96, DevicePpiY = 96;
  int32_t LeftOffset = 0;
  int32_t Reserved = 0;
};

enum TKDColorMode { kdcmAsIs, kdcmFixedSystem, kdcmGreyscale, kdcmTwoTone, kdcmBlackText };

enum TKDLineKind { kdlkSolid, kdlkDots, kdlkShortDashes, kdlkDashes, kdlkDashDot, kdlkDashDotDot };

// Sets the four pixels-per-inch values from the canvas (device) and the screen.
void FillResolution(TKDResolution& R, TCanvas& Canvas);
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

}  // namespace kd
