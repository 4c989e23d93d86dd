// A canvas with fixed, exactly known text metrics that records every operation as a line of
// text, and optionally really draws into a bitmap so that simple pixel logic can be tested
// without Qt.
//
// Metrics (h = pixel height of the current font):
//   h            = |Font().Height()| (Height is already in device pixels; Size goes through the
//                  font's PixelsPerInch when it is set); a logical font record uses |lfHeight|;
//                  height 0 counts as 13.
//   advance      = max(1, h / 2) + TextCharacterExtra() per UTF-8 character, whatever the style
//                  or face; a partial (cut) multi-byte character measures nothing.
//   ascent       = h * 4 / 5 (rounded down), descent = h - ascent; tmHeight = h, no internal
//                  or external leading; tmAveCharWidth = tmMaxCharWidth = max(1, h / 2);
//                  tmWeight 700 for bold, else 400.
//   TextExtent   = (number of whole characters * advance, h).
//   TextExtentFit: fit = the bytes of the longest run of whole characters whose extent is
//                  <= maxWidth; extents[i] = extent after byte i (a lead or middle byte of a
//                  multi-byte character gives the extent before that character).
//   Outline metrics (on by default, switch with HasOutlineMetrics):
//                  otmAscent = ascent, otmDescent = -descent, otmLineGap 0, otmEMSquare = h,
//                  underscore size max(1, h / 12), underscore position -max(1, h / 10),
//                  strike-out size = underscore size, position h * 3 / 10,
//                  sub- and superscript size (h * 2 / 3, h * 2 / 3), subscript offset
//                  (0, h / 5), superscript offset (0, h * 2 / 5).
//                  For h = 13: ascent 10, descent 3, advance 6, underscore 1 at -1, sub/super
//                  size 8, subscript offset 2, superscript offset 5.
//                  For h = 16: ascent 12, descent 4, advance 8, sub/super size 10, offsets 3, 6.
//   GetCharacterPlacement answers false.
//
// Log: one line per operation, in logical coordinates as passed, e.g.
//   TextOutAdvances 10,20 "abc" [6,6,6] font=Arial/-13/B color=#0000FF
//   FillRect 0,0,10,2 brush=#FF0000/solid
//   Rectangle 1,2,3,4 pen=clWindowText/1/solid brush=clWindow/solid
//   LineTo 10,5 from=0,5 pen=#000000/1/insideframe
// Colours: system colours, clNone and clDefault by name (clWindow), every other colour as
// #RRGGBB (red first). Fonts: name/height plus /B I U S for the styles present. Text output
// adds " extra=N" and " align=N" when those are not 0, " opaque" and " clip=l,t,r,b" for the
// options of TextOutAdvances, and " brush=..." when the background is filled. Measurements
// (TextExtent, TextExtentFit, GetTextMetrics, GetOutlineTextMetrics) are logged only with
// LogMeasurements.
//
// Pixels (only with a backing bitmap; coordinates are logical + Origin(), clipped):
//   FillRect fills [l,r) x [t,b) with the brush. Rectangle fills all of [l,r) x [t,b) with the
//   brush and frames it with the pen (width w, inside the box), a clear pen or not (as the Qt
//   canvas). Ellipse: pixel centres inside the ellipse of the box, its rim in the pen colour.
//   Polygon: even-odd fill of pixel centres, then its edges. LineTo: the pen's width across the
//   line, end point excluded; psDot draws every other pixel, the other dashed styles draw solid.
//   FrameRect: one-pixel frame in the brush colour. DrawFocusRect: inverts every other pixel of the
//   frame. Text: the cell background with a non-clear brush (TextOut) or the clip rectangle
//   (ETO_OPAQUE), and for every character other than a space a glyph box [x, x + max(1, w - 1)) x
//   [top + h / 5, top + ascent) in the font colour, w = max(1, h / 2). Draw/StretchDraw/CopyRect
//   copy pixels nearest-neighbour; a transparent bitmap skips its transparent colour, other
//   graphics use their fourth byte as alpha (0 skips, 255 copies, between blends). clNone or clear
//   styles draw nothing.
// State: SaveState/RestoreState save and restore the device state (clip, origin, character
// extra, text alignment), not the Font/Pen/Brush objects, which stay as last set (as the Qt
// canvas); RestoreState(id) drops every state above id, a negative id the most recent one.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/KDGraphics.h"

namespace kd {

class TFixedCanvas : public TCanvas {
 public:
  // A canvas without pixels: the device is deviceSize large (the clip box without clipping).
  explicit TFixedCanvas(TSize deviceSize = {1000, 1000});
  // A canvas that draws into target (its size is the device size).
  explicit TFixedCanvas(TBitmap& target);
  ~TFixedCanvas() override;

  // --- the fixed metrics of a font (see the header comment)
  static int32_t PixelHeight(const TFont& f);
  static int32_t CharWidth(const TFont& f) { return std::max(1, PixelHeight(f) / 2); }
  static int32_t Ascent(const TFont& f) {
    return static_cast<int32_t>(int64_t{PixelHeight(f)} * 4 / 5);
  }
  static int32_t Descent(const TFont& f) { return PixelHeight(f) - Ascent(f); }
  // Advance of one character in the current font, character extra included.
  int32_t Advance() const { return SatAdd(CharWidth(font_), charExtra_); }

  // --- recording
  std::vector<std::string> Log;
  bool LogMeasurements = false;
  bool HasOutlineMetrics = true;
  void ClearLog() { Log.clear(); }
  std::string LogText() const;  // the lines joined with '\n'
  // The lines whose operation name is op.
  std::vector<std::string> LogOf(const std::string& op) const;

  // --- device settings
  int32_t PpiX = 96, PpiY = 96;
  bool PaletteDevice = false;

  // --- TCanvas
  void TextOut(int32_t x, int32_t y, const std::string& s) override;
  void TextOutAdvances(int32_t x, int32_t y, uint32_t options, const TRect* clip,
                       const std::string& s, const std::vector<int32_t>& advances) override;
  using TCanvas::TextExtent;
  TSize TextExtent(const std::string& s, int32_t n) override;
  TSize TextExtentFit(const std::string& s, int32_t n, int32_t maxWidth, int32_t* fit,
                      std::vector<int32_t>* extents) override;
  // Runs are measured as the sum of their characters' integer advances.
  bool MeasuresBySummedAdvances() const override { return true; }
  // Another fixed-metrics canvas with this one's font, spacing and device resolution (for the
  // parallel formatting tests); false MeasuringCanvases turns them off.
  std::unique_ptr<TCanvas> CreateMeasuringCanvas() const override;
  bool MeasuringCanvases = true;
  bool GetTextMetrics(TTextMetric& tm) override;
  bool GetOutlineTextMetrics(TOutlineTextMetric& otm) override;
  void SetTextCharacterExtra(int32_t extra) override;
  void SetTextAlign(uint32_t align) override;

  void FillRect(const TRect& r) override;
  void Rectangle(int32_t l, int32_t t, int32_t r, int32_t b) override;
  void Ellipse(int32_t l, int32_t t, int32_t r, int32_t b) override;
  void Polygon(const std::vector<TPoint>& pts) override;
  void Polyline(const std::vector<TPoint>& pts) override;
  void MoveTo(int32_t x, int32_t y) override;
  void LineTo(int32_t x, int32_t y) override;
  void FrameRect(const TRect& r) override;
  void DrawFocusRect(const TRect& r) override;
  TColor Pixel(int32_t x, int32_t y) override;
  void SetPixel(int32_t x, int32_t y, TColor c) override;

  void IntersectClipRect(const TRect& r) override;
  void ExcludeClipRect(const TRect& r) override;
  TRect ClipBox() override;
  int32_t SaveState() override;
  void RestoreState(int32_t id) override;
  TPoint Origin() const override { return origin_; }
  void SetOrigin(TPoint p) override;

  void CopyRect(const TRect& destRect, TCanvas& src, const TRect& srcRect) override;
  void Draw(int32_t x, int32_t y, const TGraphic& g) override;
  void StretchDraw(const TRect& r, const TGraphic& g) override;

  int32_t DevicePpiX() const override { return PpiX; }
  int32_t DevicePpiY() const override { return PpiY; }
  bool IsPaletteDevice() const override { return PaletteDevice; }
  TBitmap* TargetBitmap() const override { return target_; }

  // --- formatting helpers for expected log lines
  static std::string ColorText(TColor c);
  std::string FontText() const;
  std::string PenText() const;
  std::string BrushText() const;

 private:
  struct State;
  TRect DeviceBounds() const;
  const std::vector<TRect>& Region() const;
  void FillDevice(const TRect& deviceRect, TColor c);  // clipped, RGB or system colour
  void PlotDevice(int32_t x, int32_t y, TColor c);
  void DrawPenLine(TPoint a, TPoint b);  // logical, end point excluded
  void PaintGlyphs(int32_t x, int32_t top, const std::string& s, const int32_t* advances);
  void BlitGraphic(const TRect& dest, const TGraphic& g);
  int32_t TextTop(int32_t y) const;
  int32_t TextLeft(int32_t x, int32_t width) const;
  bool PenDraws() const;
  bool BrushFills() const;

  TBitmap* target_ = nullptr;
  TSize deviceSize_;
  TPoint origin_;
  bool clipped_ = false;
  mutable std::vector<TRect> region_;  // device coordinates; only meaningful when clipped_
  std::vector<State> states_;
};

// Makes every bitmap canvas a TFixedCanvas drawing into its bitmap, for the lifetime of the
// object; the previous factory comes back afterwards.
class TScopedFixedBitmapCanvases {
 public:
  TScopedFixedBitmapCanvases();
  ~TScopedFixedBitmapCanvases();
  TScopedFixedBitmapCanvases(const TScopedFixedBitmapCanvases&) = delete;
  TScopedFixedBitmapCanvases& operator=(const TScopedFixedBitmapCanvases&) = delete;

 private:
  TBitmapCanvasFactory previous_;
};
// Installs the fixed bitmap canvas factory for good (test programs without Qt).
void InstallFixedBitmapCanvasFactory();

}  // namespace kd
