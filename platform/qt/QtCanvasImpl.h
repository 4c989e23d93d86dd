// Private to platform/qt: the state behind a TQtCanvas, shared by its .cpp files.
#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPointF>
#include <QRegion>

#include <memory>
#include <vector>

#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtFonts.h"
#include "platform/qt/QtShaper.h"

namespace kd {

// QColor of a colour that is not clNone (system colours resolved).
QColor ToQColor(TColor c);
bool IsIndexed(TPixelFormat pf);
// Formats whose pixels the canvas also writes directly (block copies, focus rectangles).
bool Blittable(const QImage& img);
// The rectangle r (inside the bitmap) of an indexed bitmap whose first row is at rows, as an
// RGB32 image of opaque pixels: each index's palette colour as PixelColor gives it (black past
// the end of the palette), read through a table instead of pixel by pixel.
QImage IndexedToRgb32(const TBitmap& b, const uint8_t* rows, const QRect& r);

// Device coordinates as Qt gets them. Canvas coordinates may lie anywhere in 32 bits
// (measures set by code, saturated positions) and the origin adds to them, while QRect and
// QPainter compute with int: positions are summed in 64 bits and kept within
// ±KDDeviceLimit, far outside any image, where an edge moved to the limit changes no pixel.
inline constexpr int64_t KDDeviceLimit = int64_t{1} << 28;
inline int DeviceCoord(int64_t v) {
  return static_cast<int>(v < -KDDeviceLimit  ? -KDDeviceLimit
                          : v > KDDeviceLimit ? KDDeviceLimit
                                              : v);
}
// Qt strokes lines and maps images with float and fixed-point arithmetic, exact only well
// inside this range: lines and stretched images reaching further are cut to the target first.
inline constexpr int64_t KDQtExactLimit = int64_t{1} << 20;
// The device rectangle from edges l, t to r, b (exclusive), each within the limit; empty (as
// QRect is) when r <= l or b <= t.
inline QRect DeviceRect(int64_t l, int64_t t, int64_t r, int64_t b) {
  const int dl = DeviceCoord(l), dt = DeviceCoord(t);
  return QRect(dl, dt, DeviceCoord(r) - dl, DeviceCoord(b) - dt);
}

struct TQtCanvas::TImpl {
  TBitmap* bitmap = nullptr;   // target bitmap, or null
  QImage* external = nullptr;  // target image owned by the caller, or null
  // The image drawn into: a view over the bitmap's rows, or for indexed bitmaps a 32-bit
  // shadow; `synced` is the shadow as last written back.
  QImage image, synced;
  bool shadow = false;
  bool stale = true;      // the bitmap's pixels were reallocated: make `image` again
  bool dirty = false;     // the shadow holds drawing not yet written back
  bool flushing = false;  // writing the shadow back (the bitmap calls FlushTarget meanwhile)

  std::unique_ptr<QPainter> painter;
  QRegion clip;          // device pixels; meaningful when clipped
  bool clipped = false;  // false: the whole target
  bool clipDirty = true;
  TPoint origin;
  struct TSaved {
    QRegion Clip;
    bool Clipped;
    TPoint Origin;
    int32_t CharExtra;
    uint32_t Align;
  };
  std::vector<TSaved> saved;

  qt::TQtFont* font = nullptr;
  uint64_t fontRevision = 0;

  // Buffers of text output and fitting, kept so that their capacity is reused run after run.
  std::vector<qt::TCharSpan> runChars;
  std::vector<int32_t> runAdvances;
  std::vector<int64_t> runLeft;
  std::vector<uint8_t> runOdd;
  std::vector<int32_t> runOrder;
  QList<quint32> runGlyphs;
  QList<QPointF> runPositions;
  // Runs shaped last, the most recent first: formatting measures prefixes of one run in turn,
  // and painting draws the parts that formatting measured.
  std::vector<std::unique_ptr<qt::TShapedRun>> shaped;

  ~TImpl();
  // The current target image (remade after the bitmap was resized or reformatted).
  QImage& Target();
  void Bind();
  // The active painter with the clip applied, or null when there are no pixels.
  QPainter* Begin();
  void EndPainting();
  // After a drawing operation: note the shadow dirty, mark the bitmap's pixels changed.
  void Done();
  void SyncShadow();
  QRect Device(const TRect& r) const {
    return DeviceRect(int64_t{r.Left} + origin.X, int64_t{r.Top} + origin.Y,
                      int64_t{r.Right} + origin.X, int64_t{r.Bottom} + origin.Y);
  }
  // The device point of canvas point (x, y).
  int DeviceX(int64_t x) const { return DeviceCoord(x + origin.X); }
  int DeviceY(int64_t y) const { return DeviceCoord(y + origin.Y); }
  // The target's bounds (the caller's image for an external target).
  QRect Bounds() const {
    const QImage& t = external ? *external : image;
    return QRect(0, 0, t.width(), t.height());
  }
  // The clip as a region (the whole target when unclipped).
  QRegion ClipRegion() const { return clipped ? clip : QRegion(Bounds()); }
  bool Visible(int32_t dx, int32_t dy) const {
    return Bounds().contains(dx, dy) && (!clipped || clip.contains(QPoint(dx, dy)));
  }
};

}  // namespace kd
