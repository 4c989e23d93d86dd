// Painting a rectangle of a formatted document through an off-screen bitmap: the background,
// then the document, then one copy to the target canvas, so the target is updated without
// flicker. An error raised while painting is shown on the target as "Error:" and its message
// in red "Arial" 10 on white at (0, 0); the next paint starts afresh.
#pragma once

#include <string>

#include "platform/KDGraphics.h"
#include "platform/KDTypes.h"

namespace kd {

class TCustomKDFormattedData;

// Paints Rect (client coordinates of Target) of Data into Target. Nothing while Data is
// formatting or when Rect is empty. Returns the message of the error that painting raised, or
// an empty text. The focus rectangle of a control is the caller's to erase and redraw.
std::string PaintOffscreen(TCustomKDFormattedData& Data, TCanvas& Target, const TRect& Rect);

// Writes "Error:" and Message in red "Arial" of 10 points on white at (0, 0) of Canvas.
void ShowPaintError(TCanvas& Canvas, const std::string& Message);

}  // namespace kd
