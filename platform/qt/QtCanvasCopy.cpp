// TQtCanvas block copies and graphic drawing. Unscaled copies between RGB32 and BGR888 images
// (and from indexed bitmaps) write the target's pixels directly, with the bytes QPainter would
// write; everything else goes through QPainter.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/qt/QtCanvasImpl.h"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define KD_BYTE_SHUFFLE 1
#else
#define KD_BYTE_SHUFFLE 0
#endif

namespace kd {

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

// Draws the part `part` of image stretched over the canvas rectangle dest (device edges with
// the origin added, in 64 bits). Qt maps images exactly only well inside KDQtExactLimit: a
// rectangle reaching further is drawn as its visible pixels, each the source pixel under its
// centre (as Qt's unsmoothed scaling picks), gathered into an image of the visible part.
void DrawImageOver(QPainter& p, const TQtCanvas::TImpl& d, const TRect& dest, const QImage& image,
                   const QRectF& part) {
  const int64_t l = int64_t{dest.Left} + d.origin.X, t = int64_t{dest.Top} + d.origin.Y;
  const int64_t r = int64_t{dest.Right} + d.origin.X, b = int64_t{dest.Bottom} + d.origin.Y;
  const auto inside = [](int64_t v) { return v >= -KDQtExactLimit && v <= KDQtExactLimit; };
  if (inside(l) && inside(t) && inside(r) && inside(b)) {
    p.drawImage(QRectF(QRect(int(l), int(t), int(r - l), int(b - t))), image, part);
    return;
  }
  if (r <= l || b <= t || image.isNull()) return;
  const QRect bounds = d.Bounds();
  const int64_t vl = std::max<int64_t>(l, bounds.left()), vt = std::max<int64_t>(t, bounds.top());
  const int64_t vr = std::min<int64_t>(r, int64_t{bounds.right()} + 1);
  const int64_t vb = std::min<int64_t>(b, int64_t{bounds.bottom()} + 1);
  if (vr <= vl || vb <= vt) return;
  const QImage source =
      image.depth() == 32 ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // The source index under the centre of device pixel v of the span [from, to).
  const auto pick = [](int64_t v, int64_t from, int64_t to, double start, double size, int n) {
    const double at =
        start + (static_cast<double>(v - from) + 0.5) * size / static_cast<double>(to - from);
    return std::clamp(static_cast<int>(std::floor(at)), 0, n - 1);
  };
  const int w = static_cast<int>(vr - vl), h = static_cast<int>(vb - vt);
  std::vector<int> columns(static_cast<size_t>(w));
  for (int x = 0; x < w; ++x)
    columns[static_cast<size_t>(x)] = pick(vl + x, l, r, part.left(), part.width(), source.width());
  QImage out(w, h, source.format());
  for (int y = 0; y < h; ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(
        source.constScanLine(pick(vt + y, t, b, part.top(), part.height(), source.height())));
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < w; ++x) line[x] = in[columns[static_cast<size_t>(x)]];
  }
  p.drawImage(QPoint(static_cast<int>(vl), static_cast<int>(vt)), out);
}

}  // namespace

void TQtCanvas::CopyRect(const TRect& destRect, TCanvas& src, const TRect& srcRect) {
  if (destRect.IsEmpty() || srcRect.IsEmpty()) return;
  const TPoint so = src.Origin();
  const QRect from = DeviceRect(int64_t{srcRect.Left} + so.X, int64_t{srcRect.Top} + so.Y,
                                int64_t{srcRect.Right} + so.X, int64_t{srcRect.Bottom} + so.Y);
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
  DrawImageOver(*p, *d_, destRect, source, QRectF(part));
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
  DrawImageOver(*p, *d_, r, source, QRectF(source.rect()));
  d_->Done();
}

}  // namespace kd
