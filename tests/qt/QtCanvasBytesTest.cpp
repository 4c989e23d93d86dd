// Byte-exact results of the canvas operations that write pixels without QPainter (block copies
// and focus rectangles), against what Qt's own drawing gives for the same pixels, clip and
// offsets: every byte of the target, the fourth byte of 32-bit pixels included.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <cstdint>
#include <string>

#include "platform/qt/QtCanvas.h"

namespace kd {
namespace {

// A bitmap whose every byte (the fourth of 32-bit pixels too) is pseudo-random.
std::unique_ptr<TBitmap> Noise(int w, int h, TPixelFormat pf, uint32_t seed) {
  qt::InitForTests();
  auto b = std::make_unique<TBitmap>(w, h, pf);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = b->ScanLine(y);
    for (int i = 0; i < b->BytesPerRow(); ++i) {
      seed = seed * 1664525u + 1013904223u;
      row[i] = static_cast<uint8_t>(seed >> 24);
    }
  }
  return b;
}

QImage::Format FormatOf(const TBitmap& b) {
  return b.PixelFormat() == pf32bit ? QImage::Format_RGB32 : QImage::Format_BGR888;
}

// A detached QImage copy of the bitmap's rows.
QImage Rows(const TBitmap& b) {
  return QImage(b.ScanLine(0), b.Width(), b.Height(), b.BytesPerRow(), FormatOf(b)).copy();
}

// Compares the bitmap's rows with the image's, byte by byte; names the first difference.
std::string FirstDifference(const TBitmap& b, const QImage& expected) {
  const int bytes = TBitmap::BitsPerPixel(b.PixelFormat()) / 8;
  for (int y = 0; y < b.Height(); ++y) {
    const uint8_t* got = b.ScanLine(y);
    const uchar* want = expected.constScanLine(y);
    for (int i = 0; i < b.Width() * bytes; ++i)
      if (got[i] != want[i])
        return "pixel (" + std::to_string(i / bytes) + ", " + std::to_string(y) + ") byte " +
               std::to_string(i % bytes) + ": " + std::to_string(got[i]) + " instead of " +
               std::to_string(want[i]);
  }
  return "";
}

TEST(QtCanvasBytesTest, UnscaledCopiesGiveTheBytesOfQPainter) {
  struct Case {
    const char* Name;
    TPixelFormat From, To;
    bool SameCanvas;
    TPoint SourceOrigin, TargetOrigin;  // logical origins; the clip below is in device pixels
    TRect Dest, Src;                    // logical
    bool Clipped;
  };
  const Case cases[] = {
      {"32 to 32, partly outside on the left and top",
       pf32bit,
       pf32bit,
       false,
       {0, 0},
       {0, 0},
       Rect(-3, -2, 9, 8),
       Rect(1, 1, 13, 11),
       false},
      {"24 to 32, clipped to a region with a hole",
       pf24bit,
       pf32bit,
       false,
       {0, 0},
       {2, 1},
       Rect(0, 0, 14, 10),
       Rect(2, 3, 16, 13),
       true},
      {"32 to 24, both origins moved",
       pf32bit,
       pf24bit,
       false,
       {-1, 2},
       {3, -1},
       Rect(1, 2, 11, 9),
       Rect(4, 0, 14, 7),
       true},
      {"24 to 24, partly outside on the right and bottom",
       pf24bit,
       pf24bit,
       false,
       {0, 0},
       {0, 0},
       Rect(10, 9, 22, 20),
       Rect(0, 0, 12, 11),
       false},
      {"within one 32-bit canvas, overlapping",
       pf32bit,
       pf32bit,
       true,
       {0, 0},
       {0, 0},
       Rect(3, 2, 15, 12),
       Rect(0, 0, 12, 10),
       true},
      {"within one 24-bit canvas, overlapping upwards",
       pf24bit,
       pf24bit,
       true,
       {1, 0},
       {1, 0},
       Rect(0, 0, 12, 9),
       Rect(2, 3, 14, 12),
       false},
  };
  const QRegion clip = QRegion(2, 1, 13, 11).subtracted(QRegion(5, 4, 4, 3));
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    auto target = Noise(17, 14, k.To, 7);
    auto separate = Noise(19, 15, k.From, 99);
    TBitmap& source = k.SameCanvas ? *target : *separate;
    const QImage sourceBefore = Rows(source);
    QImage expected = Rows(*target);

    TCanvas& canvas = target->Canvas();
    if (k.Clipped) {
      for (const QRect& r : QRegion(0, 0, 17, 14).subtracted(clip))
        canvas.ExcludeClipRect(Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1));
    }
    TCanvas& from = source.Canvas();
    canvas.SetOrigin(k.TargetOrigin);
    if (!k.SameCanvas) from.SetOrigin(k.SourceOrigin);
    const TPoint so = k.SameCanvas ? k.TargetOrigin : k.SourceOrigin;
    canvas.CopyRect(k.Dest, from, k.Src);

    {
      QPainter p(&expected);
      if (k.Clipped) p.setClipRegion(clip);
      p.setCompositionMode(QPainter::CompositionMode_Source);
      const QRect src(k.Src.Left + so.X, k.Src.Top + so.Y, k.Src.Width(), k.Src.Height());
      p.drawImage(QRectF(k.Dest.Left + k.TargetOrigin.X, k.Dest.Top + k.TargetOrigin.Y,
                         k.Dest.Width(), k.Dest.Height()),
                  sourceBefore.copy(src), QRectF(0, 0, src.width(), src.height()));
    }
    EXPECT_EQ(FirstDifference(*target, expected), "");
    if (!k.SameCanvas) {
      EXPECT_EQ(FirstDifference(source, sourceBefore), "");
    }
  }
}

// Copies from indexed bitmaps: every pixel takes the source's palette colour as PixelColor gives
// it (black for an index past the palette), opaque, including what was drawn into the source
// and not yet written back; the source's own canvas reads the same colours.
TEST(QtCanvasBytesTest, CopiesFromIndexedBitmapsTakeTheirPaletteColours) {
  const struct {
    TPixelFormat Format;
    size_t PaletteSize;
  } cases[] = {{pf1bit, 1}, {pf4bit, 12}, {pf8bit, 200}};
  for (const auto& k : cases) {
    SCOPED_TRACE(TBitmap::BitsPerPixel(k.Format));
    auto source = Noise(13, 7, k.Format, 11);
    source->ColorTable().resize(k.PaletteSize);
    source->Canvas().Brush().Color = clLime;
    source->Canvas().FillRect(Rect(0, 0, 4, 3));
    auto target = Noise(12, 8, pf32bit, 5);
    QImage expected = Rows(*target);
    target->Canvas().CopyRect(Rect(-1, 2, 12, 9), source->Canvas(), Rect(0, 0, 13, 7));
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 13; ++x) {
        const TColor c = source->PixelColor(x, y);
        if (expected.rect().contains(x - 1, y + 2))
          expected.setPixel(x - 1, y + 2, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
        ASSERT_EQ(source->Canvas().Pixel(x, y), c) << x << ", " << y;
      }
    EXPECT_EQ(FirstDifference(*target, expected), "");
  }
}

// The border pixels of the checkerboard change as QImage's own pixel and setPixel change them
// (inverted colour; a 32-bit pixel's fourth byte becomes 255), only where the clip allows, each
// once also in rectangles one pixel high or wide, and a second call restores the bytes of
// formats without a fourth byte.
TEST(QtCanvasBytesTest, FocusRectanglesInvertTheBytesQImageWould) {
  const QRegion clip = QRegion(0, 0, 12, 9).subtracted(QRegion(4, 0, 3, 20));
  const TRect rects[] = {
      Rect(-3, 2, 8, 12),  // device (-2, 1) to (9, 11): crosses the hole and the edges
      Rect(0, 4, 10, 5),   // one pixel high
      Rect(9, 0, 10, 7),   // one pixel wide
  };
  for (TPixelFormat pf : {pf32bit, pf24bit}) {
    for (const TRect& r : rects) {
      SCOPED_TRACE(std::to_string(TBitmap::BitsPerPixel(pf)) + " bits, rectangle at " +
                   std::to_string(r.Left) + ", " + std::to_string(r.Top));
      auto b = Noise(12, 9, pf, 3);
      QImage expected = Rows(*b);
      const QImage before = expected.copy();
      TCanvas& c = b->Canvas();
      c.IntersectClipRect(Rect(0, 0, 12, 9));
      c.ExcludeClipRect(Rect(4, 0, 7, 20));
      c.SetOrigin({1, -1});
      c.DrawFocusRect(r);
      const QRect box(r.Left + 1, r.Top - 1, r.Width(), r.Height());
      for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
          const bool border =
              x == box.left() || x == box.right() || y == box.top() || y == box.bottom();
          if (!border || ((x + y) & 1) != 0 || !expected.rect().contains(x, y) ||
              !clip.contains(QPoint(x, y)))
            continue;
          expected.setPixel(x, y, expected.pixel(x, y) ^ 0x00FFFFFFu);
        }
      EXPECT_EQ(FirstDifference(*b, expected), "");
      c.DrawFocusRect(r);
      if (pf == pf24bit) {
        EXPECT_EQ(FirstDifference(*b, before), "");
      }
    }
  }
}

}  // namespace
}  // namespace kd
