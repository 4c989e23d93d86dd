// TQtCanvas: the target (bitmap rows, shadow or caller's image), pens, brushes, shapes,
// clipping, saved states, origin, block copies and graphic drawing.
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/qt/QtCanvasImpl.h"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define KD_BYTE_SHUFFLE 1
#else
#define KD_BYTE_SHUFFLE 0
#endif

namespace kd {

QColor ToQColor(TColor c) {
  const TColor rgb = ColorToRGB(c);
  return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// ---------------------------------------------------------------------------
// Target

namespace {

bool IsIndexed(TPixelFormat pf) { return pf == pf1bit || pf == pf4bit || pf == pf8bit; }

// The rectangle r (inside the bitmap) of an indexed bitmap whose first row is at rows, as an
// RGB32 image of opaque pixels: each index's palette colour as PixelColor gives it (black past
// the end of the palette), read through a table instead of pixel by pixel.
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

}  // namespace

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
  flushing = true;  // ScanLine asks the canvas to flush; nothing is pending here
  auto* rows = const_cast<uint8_t*>(b.ScanLine(0));
  flushing = false;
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

// Formats whose pixels the canvas also writes directly (block copies, focus rectangles).
bool Blittable(const QImage& img) {
  return img.format() == QImage::Format_RGB32 || img.format() == QImage::Format_BGR888;
}

QRect Normalized(int32_t l, int32_t t, int32_t r, int32_t b) {
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  return QRect(l, t, r - l, b - t);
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
  QRect box = Normalized(l, t, r, b).translated(d_->origin.X, d_->origin.Y);
  if (box.isEmpty()) return;
  QPainter* p = d_->Begin();
  if (!p) return;
  if (BrushFills(brush_)) p->fillRect(box, MakeBrush(brush_));
  if (PenDraws(pen_)) {
    const int w = std::max(pen_.Width, 1);
    ApplyPenMode(*p, pen_.Mode);
    if (w == 1 || pen_.Style == psInsideFrame) {
      if (box.width() <= 2 * w || box.height() <= 2 * w) {
        p->fillRect(box, ToQColor(pen_.Color));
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
  QRect box = Normalized(l, t, r, b).translated(d_->origin.X, d_->origin.Y);
  if (box.isEmpty()) return;
  const bool fill = BrushFills(brush_), outline = PenDraws(pen_);
  if (!fill && !outline) return;
  QPainter* p = d_->Begin();
  if (!p) return;
  if (fill) {
    // Row spans of the pixels whose centres lie inside the ellipse inscribed in the box (Qt's
    // aliased ellipses are not symmetric at small sizes).
    const QBrush brush = MakeBrush(brush_);
    const double rx = box.width() / 2.0, ry = box.height() / 2.0;
    const double cx = box.left() + rx, cy = box.top() + ry;
    for (int y = box.top(); y <= box.bottom(); ++y) {
      const double dy = (y + 0.5 - cy) / ry;
      if (dy * dy > 1) continue;
      const double half = rx * std::sqrt(1 - dy * dy);
      const int x0 = static_cast<int>(std::ceil(cx - half - 0.5));
      const int x1 = static_cast<int>(std::floor(cx + half - 0.5));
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
    area << QPointF(pt.X + d_->origin.X, pt.Y + d_->origin.Y);
    line << QPointF(pt.X + d_->origin.X + 0.5, pt.Y + d_->origin.Y + 0.5);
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
  const int ox = d_->origin.X, oy = d_->origin.Y;
  const int w = std::max(pen_.Width, 1);
  ApplyPenMode(*p, pen_.Mode);
  const bool solid = pen_.Style == psSolid || pen_.Style == psInsideFrame;
  if (solid && (from.Y == y || from.X == x)) {
    // Axis-aligned solid lines are exact bands: [from, to) along the line, w across it.
    const int across = -(w - 1) / 2;
    QRect band;
    if (from.Y == y)
      band = from.X < x ? QRect(from.X, y + across, x - from.X, w)
                        : QRect(x + 1, y + across, from.X - x, w);
    else
      band = from.Y < y ? QRect(x + across, from.Y, w, y - from.Y)
                        : QRect(x + across, y + 1, w, from.Y - y);
    band.translate(ox, oy);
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
    p->drawLine(QPoint(from.X + ox, from.Y + oy), QPoint(x + ox, y + oy));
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
  const int dx = x + d_->origin.X, dy = y + d_->origin.Y;
  if (!d_->Bounds().contains(dx, dy)) return clNone;
  const QRgb c = img.pixel(dx, dy);
  return RGB(qRed(c), qGreen(c), qBlue(c));
}

void TQtCanvas::SetPixel(int32_t x, int32_t y, TColor c) {
  if (c == clNone) return;
  QImage& img = d_->Target();
  const int dx = x + d_->origin.X, dy = y + d_->origin.Y;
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
  return TRect{box.left() - d_->origin.X, box.top() - d_->origin.Y,
               box.left() + box.width() - d_->origin.X, box.top() + box.height() - d_->origin.Y};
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

// ---------------------------------------------------------------------------
// Block copies and graphics

namespace {

bool Overlap(const QImage& a, const QImage& b) {
  const uchar *pa = a.constBits(), *pb = b.constBits();
  return pa < pb + b.sizeInBytes() && pb < pa + a.sizeInBytes();
}

// n pixels B,G,R to RGB32 words 0xFFRRGGBB; on little-endian machines four at a time from
// three words (several times faster than byte by byte).
void Rgb888To32Words(uchar* out, const uchar* in, int n) {
  int x = 0;
  if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
    for (; x + 4 <= n; x += 4, out += 16, in += 12) {
      uint32_t w[3];
      std::memcpy(w, in, 12);
      const uint32_t px[4] = {w[0] | 0xFF000000u, (w[0] >> 24) | (w[1] << 8) | 0xFF000000u,
                              (w[1] >> 16) | (w[2] << 16) | 0xFF000000u, (w[2] >> 8) | 0xFF000000u};
      std::memcpy(out, px, 16);
    }
  }
  for (; x < n; ++x, out += 4, in += 3) {
    const uint32_t px = in[0] | (in[1] << 8) | (in[2] << 16) | 0xFF000000u;
    std::memcpy(out, &px, 4);
  }
}

#if KD_BYTE_SHUFFLE
// The same with one byte shuffle per four pixels (about three times faster again). Each load
// reads 16 bytes of which 12 are used, so the loop stops while at least 6 pixels remain.
__attribute__((target("ssse3"))) void Rgb888To32Shuffled(uchar* out, const uchar* in, int n) {
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  int x = 0;
  for (; x + 6 <= n; x += 4, out += 16, in += 12) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_or_si128(_mm_shuffle_epi8(v, spread), opaque));
  }
  Rgb888To32Words(out, in, n - x);
}
#endif

void Rgb888To32(uchar* out, const uchar* in, int n) {
#if KD_BYTE_SHUFFLE
  static const bool shuffle = __builtin_cpu_supports("ssse3");
  if (shuffle) return Rgb888To32Shuffled(out, in, n);
#endif
  Rgb888To32Words(out, in, n);
}

// Copies the pixels of `source` into the rectangles of `area` of `target` (both RGB32 or
// BGR888, separate memory); the target pixel p takes the source pixel p + delta. The bytes are
// those QPainter::drawImage writes in Source mode: between RGB32 images all four bytes, from
// BGR888 into RGB32 the colour and a fourth byte 0xFF, into BGR888 the colour (RGB32 pixels
// are native 0xXXRRGGBB words, BGR888 bytes B, G, R). QPainter would
// convert formats through its generic per-line path, which costs many times the copy itself.
void Blit(QImage& target, const QRegion& area, const QImage& source, QPoint delta) {
  const bool to32 = target.format() == QImage::Format_RGB32;
  const bool from32 = source.format() == QImage::Format_RGB32;
  const int outBytes = to32 ? 4 : 3, inBytes = from32 ? 4 : 3;
  uchar* out0 = target.bits();
  const uchar* in0 = source.constBits();
  const qsizetype outStride = target.bytesPerLine(), inStride = source.bytesPerLine();
  for (const QRect& r : area) {
    const int n = r.width();
    for (int y = r.top(); y <= r.bottom(); ++y) {
      uchar* out = out0 + y * outStride + qsizetype{r.left()} * outBytes;
      const uchar* in =
          in0 + (y + delta.y()) * inStride + qsizetype{r.left() + delta.x()} * inBytes;
      if (to32 == from32) {
        std::memcpy(out, in, static_cast<size_t>(n) * outBytes);
      } else if (to32) {
        Rgb888To32(out, in, n);
      } else {
        for (int x = 0; x < n; ++x, out += 3, in += 4) {
          uint32_t px;
          std::memcpy(&px, in, 4);
          out[0] = static_cast<uchar>(px);
          out[1] = static_cast<uchar>(px >> 8);
          out[2] = static_cast<uchar>(px >> 16);
        }
      }
    }
  }
}

}  // namespace

void TQtCanvas::CopyRect(const TRect& destRect, TCanvas& src, const TRect& srcRect) {
  if (destRect.IsEmpty() || srcRect.IsEmpty()) return;
  const TPoint so = src.Origin();
  const QRect from(srcRect.Left + so.X, srcRect.Top + so.Y, srcRect.Width(), srcRect.Height());
  auto* q = dynamic_cast<TQtCanvas*>(&src);
  if (q && destRect.Width() == srcRect.Width() && destRect.Height() == srcRect.Height()) {
    // Unscaled copy into an RGB32/BGR888 image: straight from the source's pixels when they
    // are RGB32/BGR888 too (from a copy of the source rectangle when both are the same memory,
    // so that an overlapping copy reads the pixels from before the copy); from the source
    // rectangle's palette colours when the source is another canvas's indexed bitmap, whose
    // pixels are written back first (instead of remaking its whole shadow for every copy).
    const TBitmap* indexed = q != this && q->d_->bitmap && IsIndexed(q->d_->bitmap->PixelFormat())
                                 ? q->d_->bitmap
                                 : nullptr;
    if (indexed) q->FlushTarget();
    const QImage* image = indexed ? nullptr : &q->Image();
    QImage& target = d_->Target();
    const QRect sourceBounds =
        indexed ? QRect(0, 0, indexed->Width(), indexed->Height()) : image->rect();
    if (!target.isNull() && target.isDetached() && Blittable(target) &&
        (indexed || Blittable(*image)) && sourceBounds.contains(from)) {
      const QRect dest = d_->Device(destRect);
      const QRegion area = d_->ClipRegion().intersected(dest.intersected(d_->Bounds()));
      if (indexed)
        Blit(target, area, IndexedToRgb32(*indexed, indexed->ScanLine(0), from), -dest.topLeft());
      else if (q == this || Overlap(*image, target))
        Blit(target, area, image->copy(from), -dest.topLeft());
      else
        Blit(target, area, *image, from.topLeft() - dest.topLeft());
      d_->Done();
      return;
    }
  }
  QImage source;
  QRect part = from;
  if (q) {
    // A copy, so that copying within one canvas reads the pixels from before the copy.
    source = q->Image().copy(from);
    part.moveTo(0, 0);
  } else if (const TBitmap* b = src.TargetBitmap()) {
    source = qt::ToQImage(*b);
  } else {
    source = QImage(from.size(), QImage::Format_RGB32);
    for (int y = 0; y < from.height(); ++y)
      for (int x = 0; x < from.width(); ++x) {
        const TColor c = src.Pixel(srcRect.Left + x, srcRect.Top + y);
        source.setPixel(x, y, c == clNone ? 0xFF000000u : ToQColor(c).rgb());
      }
    part.moveTo(0, 0);
  }
  QPainter* p = d_->Begin();
  if (!p) return;
  p->setCompositionMode(QPainter::CompositionMode_Source);
  p->drawImage(QRectF(d_->Device(destRect)), source, QRectF(part));
  d_->Done();
}

void TQtCanvas::Draw(int32_t x, int32_t y, const TGraphic& g) {
  StretchDraw(Bounds(x, y, g.Width(), g.Height()), g);
}

// Bitmaps draw opaque, or with their transparent colour masked out when transparent; other
// graphics blend by the alpha of their decoded rendering when it has one (it is transparent).
void TQtCanvas::StretchDraw(const TRect& r, const TGraphic& g) {
  if (r.IsEmpty()) return;
  const TBitmap* px = g.AsBitmap32();
  if (!px || px->Empty()) return;
  const auto* asBitmap = dynamic_cast<const TBitmap*>(&g);
  const auto* rows = px->ScanLine(0);
  QImage source;
  if (!asBitmap && px->Transparent()) {
    source = QImage(rows, px->Width(), px->Height(), px->BytesPerRow(), QImage::Format_ARGB32);
  } else if (asBitmap && g.Transparent()) {
    const TColor key = ColorToRGB(asBitmap->TransparentColor());
    const QRgb keyRgb = qRgb(GetRValue(key), GetGValue(key), GetBValue(key)) & 0xFFFFFFu;
    // Alpha is 0 or 255 only, so the pixels are the same premultiplied, which QPainter blends
    // directly instead of converting them line by line.
    source = QImage(px->Width(), px->Height(), QImage::Format_ARGB32_Premultiplied);
    uchar* outRows = source.bits();
    for (int32_t y = 0; y < px->Height(); ++y) {
      const auto* in = reinterpret_cast<const QRgb*>(rows + qsizetype{y} * px->BytesPerRow());
      auto* out = reinterpret_cast<QRgb*>(outRows + y * source.bytesPerLine());
      for (int32_t x = 0; x < px->Width(); ++x) {
        const QRgb c = in[x] & 0xFFFFFFu;
        out[x] = key != clNone && c == keyRgb ? 0u : (c | 0xFF000000u);
      }
    }
  } else {
    source = QImage(rows, px->Width(), px->Height(), px->BytesPerRow(), QImage::Format_RGB32);
  }
  QPainter* p = d_->Begin();
  if (!p) return;
  p->setRenderHint(QPainter::SmoothPixmapTransform, false);
  p->drawImage(QRectF(d_->Device(r)), source);
  d_->Done();
}

}  // namespace kd
