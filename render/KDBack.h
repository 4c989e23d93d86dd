// The viewer background: a colour and an optional picture placed in one of nine ways.
//
// TKDBackground holds the picture and its placement and paints both into any rectangle of the
// control. The formatted document asks it to paint behind the rectangle being repainted and,
// for semitransparent items, behind one item's box (TCustomKDFormattedData::DrawBackground and
// GetItemBackground).
#pragma once

#include <cstdint>
#include <memory>

#include "document/KDOptions.h"
#include "platform/KDGraphics.h"
#include "platform/KDTypes.h"

namespace kd {

// Placement of the background picture (stored in a byte, values in this order).
enum TBackgroundStyle : uint8_t {
  bsNoBitmap,          // no picture; colour only
  bsStretched,         // stretched over the whole client area
  bsTiled,             // tiled from the client area's top-left corner; stays put when scrolled
  bsTiledAndScrolled,  // tiled from the document's top-left corner; moves with the document
  bsCentered,          // once, centred in the client area
  bsTopLeft,           // once, in a corner of the client area
  bsTopRight,
  bsBottomLeft,
  bsBottomRight
};

class TKDBackground {
 public:
  // createImage: make Image an empty bitmap (the viewer asks for one).
  explicit TKDBackground(bool createImage);
  ~TKDBackground();
  TKDBackground(const TKDBackground&) = delete;
  TKDBackground& operator=(const TKDBackground&) = delete;

  // True when the picture does not move with the document: the scroller must then repaint
  // the whole client area instead of scrolling its pixels.
  bool IsFixed() const;

  // Called when the viewer's palette or palette mode changes: drops ImageCopy, then gives the
  // palette to Image or makes a palette-adjusted copy of it, as the mode asks.
  void UpdatePalette(TKDPaletteAction mode, const TLogPalette* palette);

  // Paints the part rect of an area of width x height (the client area the placement refers
  // to). Without clip, the canvas already has rect's top-left corner at (0, 0); with clip, the
  // canvas is clipped to rect and its origin moved there for the duration. yOffset / xOffset
  // move rect; vs / hs are the vertical and horizontal scroll positions in pixels (only
  // bsTiledAndScrolled uses them). generic draws through device-independent bits (printing).
  // colour clNone paints no colour.
  void Draw(TCanvas& canvas, const TRect& rect, bool generic, bool clip, TColor color,
            int32_t height, int32_t width, int32_t yOffset, int32_t xOffset, int32_t vs,
            int32_t hs) const;

  // The graphic that is painted: ImageCopy when present, else Image (may be null).
  const TGraphic* PaintedImage() const;

  // A copy of Image realised with the viewer's palette (palette modes that create copies).
  std::unique_ptr<TGraphic> ImageCopy;
  TBackgroundStyle Style = bsNoBitmap;
  // The picture (BackgroundBitmap of the viewer).
  std::unique_ptr<TBitmap> Image;
};

}  // namespace kd
