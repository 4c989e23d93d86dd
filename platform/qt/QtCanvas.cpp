// TQtCanvas: the target (bitmap rows, shadow or caller's image), pens, brushes, shapes, focus
// rectangles, clipping, saved states and origin.
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/qt/QtCanvasImpl.h"

namespace kd {

QColor ToQColor(TColor c) {
  const TColor rgb = ColorToRGB(c);
  return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// ---------------------------------------------------------------------------
// Target

bool IsIndexed(TPixelFormat pf) { return pf == pf1bit || pf == pf4bit || pf == pf8bit; }

bool Blittable(const QImage& img) {
  return img.format() == QImage::Format_RGB32 || img.format() == QImage::Format_BGR888;
}

QImage IndexedToRgb32(const TBitmap& b, const uint8_t* rows, const QRect& r) {
  QRgb colors[256];
  const std::vector<TRGBQuad>& table = b.ColorTable();
  for (size_t i = 0; i < 256; ++i)
    colors[i] = i < table.size() ? qRgb(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue)
                                 : qRgb(0, 0, 0);
  QImage out(r.size(), QImage::Format_RGB32);
  const TPixelFormat pf = b.PixelFormat();
  uchar* lines = out.bits();
  for (int y = 0; y < r.height(); ++y) {
    const uint8_t* row = rows + static_cast<qsizetype>(r.top() + y) * b.BytesPerRow();
    auto* line = reinterpret_cast<QRgb*>(lines + y * out.bytesPerLine());
    const int x0 = r.left(), n = r.width();
    switch (pf) {  // 1 and 4 bits: the first pixel of a byte in its high bits
      case pf8bit:
        for (int x = 0; x < n; ++x) line[x] = colors[row[x0 + x]];
        break;
      case pf4bit:
        for (int x = 0, sx = x0; x < n; ++x, ++sx)
          line[x] = colors[(sx & 1) ? (row[sx >> 1] & 0x0Fu) : (row[sx >> 1] >> 4)];
        break;
      default:
        for (int x = 0, sx = x0; x < n; ++x, ++sx)
          line[x] = colors[(row[sx >> 3] >> (7 - (sx & 7))) & 1u];
        break;
    }
  }
  return out;
}

TQtCanvas::TImpl::~TImpl() { EndPainting(); }

void TQtCanvas::TImpl::EndPainting() {
  if (painter) {
    painter->end();
    painter.reset();
  }
  clipDirty = true;
}

// Makes `image` a view over the bitmap's current pixels (or a shadow of them).
void TQtCanvas::TImpl::Bind() {
  EndPainting();
  stale = false;
  dirty = false;
  image = QImage();
  synced = QImage();
  shadow = false;
  const TBitmap& b = *bitmap;
  const int32_t w = b.Width(), h = b.Height();
  if (w <= 0 || h <= 0) return;
  uint8_t* rows = bitmap->BindPixels();  // the bitmap's own pixels, never shared from now on
  switch (b.PixelFormat()) {
    case pf32bit:
      image = QImage(rows, w, h, b.BytesPerRow(), QImage::Format_RGB32);
      break;
    case pf24bit:
      image = QImage(rows, w, h, b.BytesPerRow(), QImage::Format_BGR888);
      break;
    default:
      shadow = true;
      image = IndexedToRgb32(b, rows, QRect(0, 0, w, h));
      synced = image.copy();
      break;
  }
}

QImage& TQtCanvas::TImpl::Target() {
  if (external) return *external;
  if (stale) Bind();
  return image;
}

QPainter* TQtCanvas::TImpl::Begin() {
  QImage& img = Target();
  if (img.isNull()) return nullptr;
  if (!painter) {
    painter = std::make_unique<QPainter>();
    if (!painter->begin(&img)) {
      painter.reset();
      return nullptr;
    }
    clipDirty = true;
  }
  if (clipDirty) {
    if (clipped)
      painter->setClipRegion(clip);
    else
      painter->setClipping(false);
    clipDirty = false;
  }
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
  return painter.get();
}

void TQtCanvas::TImpl::Done() {
  if (shadow) dirty = true;
  if (bitmap) bitmap->Modified();
}

// Writes the shadow's changed pixels back as the nearest palette entries and keeps the shadow
// equal to what the bitmap now holds.
void TQtCanvas::TImpl::SyncShadow() {
  if (!shadow || !dirty || flushing || !bitmap) return;
  flushing = true;
  for (int32_t y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    auto* old = reinterpret_cast<QRgb*>(synced.scanLine(y));
    for (int32_t x = 0; x < image.width(); ++x) {
      if (line[x] == old[x]) continue;
      bitmap->SetPixelColor(x, y, RGB(qRed(line[x]), qGreen(line[x]), qBlue(line[x])));
      const TColor c = bitmap->PixelColor(x, y);
      line[x] = old[x] = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
    }
  }
  dirty = false;
  flushing = false;
}

TQtCanvas::TQtCanvas(TBitmap& bitmap) : d_(std::make_unique<TImpl>()) { d_->bitmap = &bitmap; }

TQtCanvas::TQtCanvas(QImage& image) : d_(std::make_unique<TImpl>()) {
  d_->external = &image;
  d_->stale = false;
}

namespace {

struct TImageHolder {
  QImage OwnImage{1, 1, QImage::Format_RGB32};
};

// A measuring canvas that owns its image (the holder is constructed before the canvas).
class TQtMeasuringCanvas : private TImageHolder, public TQtCanvas {
 public:
  TQtMeasuringCanvas() : TImageHolder(), TQtCanvas(OwnImage) {}
};

}  // namespace

std::unique_ptr<TCanvas> TQtCanvas::CreateMeasuringCanvas() const {
  auto c = std::make_unique<TQtMeasuringCanvas>();
  c->SetDevicePpi(devicePpi_);
  c->Font().Assign(Font());
  c->SetTextCharacterExtra(TextCharacterExtra());
  c->SetTextAlign(TextAlign());
  return c;
}

TQtCanvas::~TQtCanvas() {
  FlushTarget();
  d_->EndPainting();
}

TBitmap* TQtCanvas::TargetBitmap() const { return d_->bitmap; }

// Before the bitmap's pixels are read or written: write the shadow back, and read it again
// before the next drawing, since the pixels may change behind the canvas.
void TQtCanvas::FlushTarget() {
  if (!d_->shadow || d_->flushing) return;
  d_->SyncShadow();
  d_->EndPainting();
  d_->stale = true;
}

void TQtCanvas::TargetChanged() {
  d_->EndPainting();
  d_->stale = true;
}

const QImage& TQtCanvas::Image() {
  FlushTarget();
  return d_->Target();
}

// ---------------------------------------------------------------------------
// Pens and brushes

namespace {

bool PenDraws(const TPen& p) { return p.Style != psClear && p.Color != clNone && p.Width >= 0; }
bool BrushFills(const TBrush& b) { return b.Style != bsClear && b.Color != clNone; }

QPen MakePen(const TPen& p) {
  QPen pen(ToQColor(p.Color));
  pen.setWidth(std::max(p.Width, 1));
  pen.setJoinStyle(Qt::MiterJoin);
  pen.setCapStyle(Qt::FlatCap);
  switch (p.Style) {
    case psDash:
      pen.setDashPattern({18, 6});
      break;
    case psDot:
      pen.setDashPattern({3, 3});
      break;
    case psDashDot:
      pen.setDashPattern({9, 6, 3, 6});
      break;
    case psDashDotDot:
      pen.setDashPattern({9, 3, 3, 3, 3, 3});
      break;
    default:
      break;
  }
  return pen;
}

QBrush MakeBrush(const TBrush& b) {
  static const Qt::BrushStyle styles[] = {Qt::SolidPattern, Qt::NoBrush,         Qt::HorPattern,
                                          Qt::VerPattern,   Qt::BDiagPattern,    Qt::FDiagPattern,
                                          Qt::CrossPattern, Qt::DiagCrossPattern};
  const int i = std::clamp(static_cast<int>(b.Style), 0, 7);
  return QBrush(ToQColor(b.Color), styles[i]);
}

void ApplyPenMode(QPainter& p, TPenMode mode) {
  if (mode == pmXor) p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  if (mode == pmNot) p.setCompositionMode(QPainter::RasterOp_NotDestination);
}

// The device box of the canvas box with corners (l, t) and (r, b) in any order.
QRect NormalizedDevice(const TPoint& origin, int32_t l, int32_t t, int32_t r, int32_t b) {
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  return DeviceRect(int64_t{l} + origin.X, int64_t{t} + origin.Y, int64_t{r} + origin.X,
                    int64_t{b} + origin.Y);
}

// The part of segment a-b inside the range where Qt strokes exactly (Liang-Barsky); false when
// none is. The new start keeps the dash phase: it moves back to a whole number of pattern
// periods (every pattern of MakePen divides 24 pen widths) from the old one. A dashed line
// would otherwise step its pattern along the whole length.
bool ClipToExactRange(QPointF& a, QPointF& b, int penWidth) {
  const double lim = static_cast<double>(KDQtExactLimit);
  double t0 = 0, t1 = 1;
  const double dx = b.x() - a.x(), dy = b.y() - a.y();
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x() + lim, lim - a.x(), a.y() + lim, lim - a.y()};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
  }
  if (t0 > t1) return false;
  const double length = std::hypot(dx, dy), period = 24.0 * penWidth;
  if (t0 > 0 && length > 0) t0 = std::floor(t0 * length / period) * period / length;
  const QPointF from = a;
  a = from + QPointF(dx, dy) * t0;
  b = from + QPointF(dx, dy) * t1;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Shapes

void TQtCanvas::FillRect(const TRect& r) {
  if (!BrushFills(brush_) || r.IsEmpty()) return;
  QPainter* p = d_->Begin();
  if (!p) return;
  p->fillRect(d_->Device(r), MakeBrush(brush_));
  d_->Done();
}

// The box is [l, r) x [t, b): the brush fills all of it, a one-pixel pen outlines its border
// pixels; an inside-frame pen of width w keeps its whole width inside the box.
void TQtCanvas::Rectangle(int32_t l, int32_t t, int32_t r, int32_t b) {
  const QRect box = NormalizedDevice(d_->origin, l, t, r, b);
  if (box.isEmpty()) return;
  QPainter* p = d_->Begin();
  if (!p) return;
  if (BrushFills(brush_)) p->fillRect(box, MakeBrush(brush_));
  if (PenDraws(pen_)) {
    const int w = std::max(pen_.Width, 1);
    ApplyPenMode(*p, pen_.Mode);
    if (w == 1 || pen_.Style == psInsideFrame) {
      if (box.width() <= 2 * int64_t{w} || box.height() <= 2 * int64_t{w}) {
        p->fillRect(box, ToQColor(pen_.Color));
      } else if (pen_.Style == psSolid || pen_.Style == psInsideFrame) {
        // Four bands, the same pixels a stroked outline gives, exact however far the box
        // reaches (Qt's stroker rounds far-out coordinates).
        const QColor color = ToQColor(pen_.Color);
        const int x0 = box.left(), y0 = box.top(), bw = box.width(), bh = box.height();
        p->fillRect(QRect(x0, y0, bw, w), color);
        p->fillRect(QRect(x0, y0 + bh - w, bw, w), color);
        p->fillRect(QRect(x0, y0 + w, w, bh - 2 * w), color);
        p->fillRect(QRect(x0 + bw - w, y0 + w, w, bh - 2 * w), color);
      } else {
        QPen pen = MakePen(pen_);
        if (pen_.Style == psInsideFrame) pen.setStyle(Qt::SolidLine);
        p->setPen(pen);
        p->setBrush(Qt::NoBrush);
        p->drawRect(
            QRectF(box.left() + w / 2.0, box.top() + w / 2.0, box.width() - w, box.height() - w));
      }
    } else {
      p->setPen(MakePen(pen_));
      p->setBrush(Qt::NoBrush);
      p->drawRect(QRectF(box.left() + 0.5, box.top() + 0.5, box.width() - 1, box.height() - 1));
    }
  }
  d_->Done();
}

void TQtCanvas::Ellipse(int32_t l, int32_t t, int32_t r, int32_t b) {
  const QRect box = NormalizedDevice(d_->origin, l, t, r, b);
  if (box.isEmpty()) return;
  const bool fill = BrushFills(brush_), outline = PenDraws(pen_);
  if (!fill && !outline) return;
  QPainter* p = d_->Begin();
  if (!p) return;
  if (fill) {
    // Row spans of the pixels whose centres lie inside the ellipse inscribed in the box (Qt's
    // aliased ellipses are not symmetric at small sizes), for the rows of the target only.
    const QBrush brush = MakeBrush(brush_);
    const double rx = box.width() / 2.0, ry = box.height() / 2.0;
    const double cx = box.left() + rx, cy = box.top() + ry;
    const QRect bounds = d_->Bounds();
    const int y0 = std::max(box.top(), bounds.top()), y1 = std::min(box.bottom(), bounds.bottom());
    for (int y = y0; y <= y1; ++y) {
      const double dy = (y + 0.5 - cy) / ry;
      if (dy * dy > 1) continue;
      const double half = rx * std::sqrt(1 - dy * dy);
      const int x0 = std::max(static_cast<int>(std::ceil(cx - half - 0.5)), bounds.left() - 1);
      const int x1 = std::min(static_cast<int>(std::floor(cx + half - 0.5)), bounds.right() + 1);
      if (x1 >= x0) p->fillRect(QRect(x0, y, x1 - x0 + 1, 1), brush);
    }
  }
  if (outline) {
    ApplyPenMode(*p, pen_.Mode);
    QPen pen = MakePen(pen_);
    const double w = pen_.Style == psInsideFrame ? std::max(pen_.Width, 1) : 1;
    if (pen_.Style == psInsideFrame) pen.setStyle(Qt::SolidLine);
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    p->drawEllipse(
        QRectF(box.left() + w / 2, box.top() + w / 2, box.width() - w, box.height() - w));
  }
  d_->Done();
}

void TQtCanvas::Polygon(const std::vector<TPoint>& pts) {
  if (pts.size() < 2) return;
  const bool fill = BrushFills(brush_), outline = PenDraws(pen_);
  if (!fill && !outline) return;
  QPainter* p = d_->Begin();
  if (!p) return;
  QPolygonF area, line;
  for (const TPoint& pt : pts) {
    const double x = static_cast<double>(d_->DeviceX(pt.X)),
                 y = static_cast<double>(d_->DeviceY(pt.Y));
    area << QPointF(x, y);
    line << QPointF(x + 0.5, y + 0.5);
  }
  if (fill) {
    p->setPen(Qt::NoPen);
    p->setBrush(MakeBrush(brush_));
    p->drawPolygon(area);
  }
  if (outline) {
    ApplyPenMode(*p, pen_.Mode);
    p->setPen(MakePen(pen_));
    p->setBrush(Qt::NoBrush);
    p->drawPolygon(line);
  }
  d_->Done();
}

void TQtCanvas::Polyline(const std::vector<TPoint>& pts) {
  if (pts.size() < 2 || !PenDraws(pen_)) return;
  const TPoint keep = penPos_;
  penPos_ = pts[0];
  for (size_t i = 1; i < pts.size(); ++i) LineTo(pts[i].X, pts[i].Y);
  penPos_ = keep;
}

// A line from the pen position to (x, y), without its last pixel.
void TQtCanvas::LineTo(int32_t x, int32_t y) {
  const TPoint from = penPos_;
  penPos_ = {x, y};
  if (!PenDraws(pen_) || from == penPos_) return;
  QPainter* p = d_->Begin();
  if (!p) return;
  const int64_t ox = d_->origin.X, oy = d_->origin.Y;
  const int64_t w = std::max(pen_.Width, 1);
  ApplyPenMode(*p, pen_.Mode);
  const bool solid = pen_.Style == psSolid || pen_.Style == psInsideFrame;
  if (solid && (from.Y == y || from.X == x)) {
    // Axis-aligned solid lines are exact bands: [from, to) along the line, w across it.
    const int64_t across = -(w - 1) / 2;
    const int64_t fx = from.X + ox, fy = from.Y + oy, tx = x + ox, ty = y + oy;
    QRect band;
    if (from.Y == y)
      band = fx < tx ? DeviceRect(fx, ty + across, tx, ty + across + w)
                     : DeviceRect(tx + 1, ty + across, fx + 1, ty + across + w);
    else
      band = fy < ty ? DeviceRect(tx + across, fy, tx + across + w, ty)
                     : DeviceRect(tx + across, ty + 1, tx + across + w, fy + 1);
    if (pen_.Mode == pmCopy)
      p->fillRect(band, ToQColor(pen_.Color));
    else {
      p->setPen(Qt::NoPen);
      p->setBrush(ToQColor(pen_.Color));
      p->drawRect(band);
    }
  } else {
    QPen pen = MakePen(pen_);
    if (pen_.Style == psInsideFrame) pen.setStyle(Qt::SolidLine);
    p->setPen(pen);
    QPointF a(static_cast<double>(from.X + ox), static_cast<double>(from.Y + oy));
    QPointF b(static_cast<double>(x + ox), static_cast<double>(y + oy));
    if (ClipToExactRange(a, b, static_cast<int>(w))) p->drawLine(a, b);
  }
  d_->Done();
}

void TQtCanvas::FrameRect(const TRect& r) {
  if (!BrushFills(brush_) || r.IsEmpty()) return;
  QPainter* p = d_->Begin();
  if (!p) return;
  const QRect box = d_->Device(r);
  const QBrush brush = MakeBrush(brush_);
  p->fillRect(QRect(box.left(), box.top(), box.width(), 1), brush);
  p->fillRect(QRect(box.left(), box.bottom(), box.width(), 1), brush);
  p->fillRect(QRect(box.left(), box.top() + 1, 1, box.height() - 2), brush);
  p->fillRect(QRect(box.right(), box.top() + 1, 1, box.height() - 2), brush);
  d_->Done();
}

// Inverts every other pixel of the one-pixel border of r (a checkerboard in device pixels), so
// drawing the same rectangle twice restores the colours. RGB32 and BGR888 pixels are changed in
// memory as QImage::pixel/setPixel would change them (an RGB32 pixel's fourth byte becomes
// 0xFF), segment by segment inside each rectangle of the visible region.
void TQtCanvas::DrawFocusRect(const TRect& r) {
  if (r.IsEmpty()) return;
  QImage& img = d_->Target();
  if (img.isNull()) return;
  const QRect box = d_->Device(r);
  const bool is32 = img.format() == QImage::Format_RGB32;
  const bool direct = img.isDetached() && Blittable(img);
  uchar* bits = direct ? img.bits() : nullptr;
  const qsizetype stride = img.bytesPerLine();
  auto flip = [&](int x, int y) {
    if (!direct) {
      img.setPixel(x, y, img.pixel(x, y) ^ 0x00FFFFFFu);
    } else if (is32) {
      uint32_t& px = reinterpret_cast<uint32_t*>(bits + y * stride)[x];
      px = (px ^ 0x00FFFFFFu) | 0xFF000000u;
    } else {
      uchar* px = bits + y * stride + qsizetype{x} * 3;
      px[0] ^= 0xFF;
      px[1] ^= 0xFF;
      px[2] ^= 0xFF;
    }
  };
  // Pixels (x, y) of the row y from x0 to x1 or of the column x from y0 to y1 inside a, with
  // x + y even.
  auto row = [&](const QRect& a, int y, int x0, int x1) {
    if (y < a.top() || y > a.bottom()) return;
    x0 = std::max(x0, a.left());
    x1 = std::min(x1, a.right());
    for (int x = x0 + ((x0 + y) & 1); x <= x1; x += 2) flip(x, y);
  };
  auto column = [&](const QRect& a, int x, int y0, int y1) {
    if (x < a.left() || x > a.right()) return;
    y0 = std::max(y0, a.top());
    y1 = std::min(y1, a.bottom());
    for (int y = y0 + ((x + y0) & 1); y <= y1; y += 2) flip(x, y);
  };
  const QRegion visible = d_->ClipRegion().intersected(d_->Bounds());
  for (const QRect& a : visible) {
    row(a, box.top(), box.left(), box.right());
    if (box.bottom() != box.top()) row(a, box.bottom(), box.left(), box.right());
    column(a, box.left(), box.top() + 1, box.bottom() - 1);
    if (box.right() != box.left()) column(a, box.right(), box.top() + 1, box.bottom() - 1);
  }
  d_->Done();
}

TColor TQtCanvas::Pixel(int32_t x, int32_t y) {
  QImage& img = d_->Target();
  const int dx = d_->DeviceX(x), dy = d_->DeviceY(y);
  if (!d_->Bounds().contains(dx, dy)) return clNone;
  const QRgb c = img.pixel(dx, dy);
  return RGB(qRed(c), qGreen(c), qBlue(c));
}

void TQtCanvas::SetPixel(int32_t x, int32_t y, TColor c) {
  if (c == clNone) return;
  QImage& img = d_->Target();
  const int dx = d_->DeviceX(x), dy = d_->DeviceY(y);
  if (img.isNull() || !d_->Visible(dx, dy)) return;
  img.setPixel(dx, dy, ToQColor(c).rgb());
  d_->Done();
}

// ---------------------------------------------------------------------------
// Clipping, states, origin

void TQtCanvas::IntersectClipRect(const TRect& r) {
  d_->Target();
  d_->clip = d_->ClipRegion().intersected(d_->Device(r));
  d_->clipped = true;
  d_->clipDirty = true;
}

void TQtCanvas::ExcludeClipRect(const TRect& r) {
  d_->Target();
  d_->clip = d_->ClipRegion().subtracted(d_->Device(r));
  d_->clipped = true;
  d_->clipDirty = true;
}

TRect TQtCanvas::ClipBox() {
  d_->Target();
  const QRect box = d_->ClipRegion().boundingRect().intersected(d_->Bounds());
  if (box.isEmpty()) return TRect{};
  const TPoint o = d_->origin;
  return TRect{SatSub(box.left(), o.X), SatSub(box.top(), o.Y),
               SatSub(box.left() + box.width(), o.X), SatSub(box.top() + box.height(), o.Y)};
}

int32_t TQtCanvas::SaveState() {
  d_->saved.push_back({d_->clip, d_->clipped, d_->origin, charExtra_, textAlign_});
  return static_cast<int32_t>(d_->saved.size());
}

void TQtCanvas::RestoreState(int32_t id) {
  const int32_t count = static_cast<int32_t>(d_->saved.size());
  if (id < 0) id = count;
  if (id < 1 || id > count) return;
  const TImpl::TSaved s = d_->saved[static_cast<size_t>(id - 1)];
  d_->saved.resize(static_cast<size_t>(id - 1));
  d_->clip = s.Clip;
  d_->clipped = s.Clipped;
  d_->clipDirty = true;
  d_->origin = s.Origin;
  charExtra_ = s.CharExtra;
  textAlign_ = s.Align;
}

TPoint TQtCanvas::Origin() const { return d_->origin; }

void TQtCanvas::SetOrigin(TPoint p) { d_->origin = p; }

}  // namespace kd
