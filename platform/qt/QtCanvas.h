// The Qt realisation of the platform canvas, fonts and image codecs.
//
// Programs call kd::qt::Install() once after creating their QApplication. Tests that draw with
// real fonts call kd::qt::InitForTests() in their fixture: it creates a QApplication on the
// offscreen platform when none exists and installs the realisation; from then on every
// TBitmap::Canvas() is a TQtCanvas drawing into that bitmap's own pixels.
//
// Behaviour worth knowing:
// - Text is UTF-8; counts are bytes. The extent of a run is the sum of the integer advances of
//   its characters (plus TextCharacterExtra each) and drawing puts every glyph at exactly those
//   positions, so what was measured is what is painted. A partial multi-byte character at the
//   end of a count measures as nothing. TextExtentFit's extents[k] equals
//   TextExtent(s, k + 1).cx: bytes inside a character carry the extent before it.
// - Fonts: "Arial" resolves through fontconfig (to Liberation Sans when installed); kerning
//   off, full hinting. Realised fonts and their advances are cached for the process.
// - A pen, brush or font colour clNone draws nothing; system colours resolve with ColorToRGB.
// - SaveState/RestoreState cover the device state (clip, origin, text alignment, character
//   spacing), not the Font/Pen/Brush objects, which stay as last set.
// - Drawing into an indexed (1/4/8-bit) bitmap goes through a 32-bit shadow that is mapped
//   back to the nearest palette entries whenever the bitmap's pixels are read (FlushTarget).
// - Bitmaps are opaque when drawn (a transparent bitmap masks its transparent colour). A PNG
//   or icon file with an alpha channel decodes into a rendering marked transparent whose
//   fourth bytes are that alpha, and drawing the graphic blends by it; encoding a bitmap
//   writes opaque pixels.
// - ETO_GLYPH_INDEX is ignored: TextOutAdvances always takes text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/KDGraphics.h"

class QImage;

namespace kd {

class TQtCanvas : public TCanvas {
 public:
  // Draws into the bitmap's pixels (32 bits: B,G,R,X rows; 24 bits: B,G,R rows; indexed: a
  // shadow). The bitmap must outlive the canvas; resizing it is noticed on the next operation.
  explicit TQtCanvas(TBitmap& bitmap);
  // Draws into an image the caller owns and keeps alive (for example a widget's back buffer).
  // The image must have a 32-bit format.
  explicit TQtCanvas(QImage& image);
  ~TQtCanvas() override;

  void TextOut(int32_t x, int32_t y, const std::string& s) override;
  void TextOutAdvances(int32_t x, int32_t y, uint32_t options, const TRect* clip,
                       const std::string& s, const std::vector<int32_t>& advances) override;
  using TCanvas::TextExtent;
  TSize TextExtent(const std::string& s, int32_t n) override;
  TSize TextExtentFit(const std::string& s, int32_t n, int32_t maxWidth, int32_t* fit,
                      std::vector<int32_t>* extents) override;
  // Runs are measured as the sum of their characters' integer advances.
  bool MeasuresBySummedAdvances() const override { return true; }
  bool ShapesText(const std::string& s, int32_t n) override;
  bool ShapedExtents(const std::string& s, int32_t n, std::vector<int32_t>& extents) override;
  bool ShapedClusterBoundaries(const std::string& s, int32_t n,
                               std::vector<uint8_t>& boundary) override;
  // A canvas on a 1 x 1 image of its own with this canvas's font, character spacing and
  // alignment (text is measured from fonts alone, whatever the target).
  std::unique_ptr<TCanvas> CreateMeasuringCanvas() const override;
  bool GetTextMetrics(TTextMetric& tm) override;
  bool GetOutlineTextMetrics(TOutlineTextMetric& otm) override;
  bool GetCharacterPlacement(const std::string& s, int32_t maxExtent, uint32_t flags,
                             TCharacterPlacement& result) override;

  void FillRect(const TRect& r) override;
  void Rectangle(int32_t l, int32_t t, int32_t r, int32_t b) override;
  void Ellipse(int32_t l, int32_t t, int32_t r, int32_t b) override;
  void Polygon(const std::vector<TPoint>& pts) override;
  void Polyline(const std::vector<TPoint>& pts) override;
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
  TPoint Origin() const override;
  void SetOrigin(TPoint p) override;

  void CopyRect(const TRect& destRect, TCanvas& src, const TRect& srcRect) override;
  void Draw(int32_t x, int32_t y, const TGraphic& g) override;
  void StretchDraw(const TRect& r, const TGraphic& g) override;

  // The device's pixels per inch (96 unless set): a window on a screen with a device pixel
  // ratio above 1 draws at device pixels and says so here, and fonts sized in points follow.
  int32_t DevicePpiX() const override { return devicePpi_; }
  int32_t DevicePpiY() const override { return devicePpi_; }
  void SetDevicePpi(int32_t ppi) {
    devicePpi_ = ppi;
    font_.SetPixelsPerInch(ppi);
  }

  TBitmap* TargetBitmap() const override;
  void FlushTarget() override;
  void TargetChanged() override;

  // Writes an indexed bitmap's shadow back (the bitmap asks for it before it is read).
  void Flush() { FlushTarget(); }
  // The image drawn into (the bitmap's rows, its shadow, or the caller's image).
  const QImage& Image();

  struct TImpl;

 private:
  // Device pixel bounds of a run drawn at logical (x, y) and its glyph positions.
  void DrawRun(int32_t x, int32_t y, const std::string& s, const std::vector<int32_t>& advances,
               bool useAdvances, const TRect* clip, uint32_t options);
  // A run that needs shaping, drawn from the shaper's glyphs and positions.
  void DrawShapedRun(int32_t x, int32_t y, const std::string& s, const TRect* clip,
                     uint32_t options);
  std::unique_ptr<TImpl> d_;
  int32_t devicePpi_ = 96;
};

namespace qt {

// Installs the Qt realisation: the bitmap canvas factory, the PNG, JPEG and ICO codecs and
// the standard graphic classes. Idempotent. Text needs a QGuiApplication to exist.
void Install();
// For test fixtures: creates a QApplication on the offscreen platform when none exists (it
// lives until the process ends), then Install().
void InitForTests();

// Conversions for program code (window grabs, screenshots). ToQImage gives an opaque
// Format_RGB32 copy of any bitmap; FromQImage makes bmp a 32-bit copy of img (B,G,R,A rows).
QImage ToQImage(const TBitmap& bmp);
void FromQImage(const QImage& img, TBitmap& bmp);

}  // namespace qt
}  // namespace kd
