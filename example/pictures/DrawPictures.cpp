// Draws the pictures of the example window and writes them as BMP files into a folder:
//
//   Image1.bmp   70 x 70, 8 bits per pixel   first source picture (a badge)
//   Image2.bmp  153 x 36, 8 bits per pixel   second source picture (a banner)
//   Tile.bmp     72 x 66, 24 bits per pixel  the viewer's tiled background
//   Invalid.bmp  32 x 32, 32 bits per pixel  the style sheet's invalid-picture mark
//
// The files are committed; the build embeds them in the window's stored description. Run it
// again only to change the pictures:
//   cmake --build build --target example_pictures && build/example/example_pictures
//   example/pictures
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/KDGraphics.h"
#include "platform/qt/QtCanvas.h"

namespace {

QImage NewImage(int w, int h, QColor fill) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(fill);
  return img;
}

// The background: pale paper with soft blue dots on a centred lattice and a faint diagonal
// weave. Every shape is also drawn shifted by the tile size, so the tile repeats seamlessly.
QImage DrawTile() {
  const int w = 72, h = 66;
  QImage img = NewImage(w, h, QColor(246, 242, 230));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  for (int dx = -w; dx <= w; dx += w)
    for (int dy = -h; dy <= h; dy += h) {
      p.setPen(QPen(QColor(232, 226, 210), 1.0));
      p.drawLine(QPointF(dx, dy + h), QPointF(dx + w, dy));
      const QPointF centres[] = {{dx + 0.0, dy + 0.0}, {dx + w / 2.0, dy + h / 2.0}};
      for (const QPointF& c : centres) {
        QRadialGradient g(c, 13);
        g.setColorAt(0.0, QColor(176, 206, 232));
        g.setColorAt(0.7, QColor(205, 224, 238));
        g.setColorAt(1.0, QColor(246, 242, 230, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(c, 13, 13);
        p.setBrush(QColor(250, 250, 246));
        p.drawEllipse(c, 3, 3);
      }
    }
  return img;
}

// The first picture: a round badge, warm gradient, with a white page and its text lines.
QImage DrawBadge() {
  const int s = 70;
  QImage img = NewImage(s, s, QColor(255, 255, 255));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QRadialGradient g(QPointF(24, 20), 60);
  g.setColorAt(0.0, QColor(255, 196, 92));
  g.setColorAt(0.55, QColor(236, 104, 52));
  g.setColorAt(1.0, QColor(168, 36, 72));
  p.setPen(QPen(QColor(120, 24, 52), 2));
  p.setBrush(g);
  p.drawEllipse(QRectF(3, 3, 64, 64));
  // The page with a folded corner.
  QPainterPath page;
  page.moveTo(23, 17);
  page.lineTo(41, 17);
  page.lineTo(49, 25);
  page.lineTo(49, 53);
  page.lineTo(23, 53);
  page.closeSubpath();
  p.setPen(QPen(QColor(120, 24, 52), 1.5));
  p.setBrush(QColor(255, 252, 244));
  p.drawPath(page);
  p.setBrush(QColor(250, 214, 170));
  p.drawPolygon(QPolygonF({QPointF(41, 17), QPointF(41, 25), QPointF(49, 25)}));
  p.setPen(QPen(QColor(200, 84, 60), 2, Qt::SolidLine, Qt::RoundCap));
  for (int y : {31, 37, 43}) p.drawLine(QPointF(28, y), QPointF(y == 43 ? 38 : 44, y));
  p.setPen(QPen(QColor(60, 120, 200), 2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(28, 48), QPointF(42, 48));
  return img;
}

// The second picture: a banner in blue and teal with the name in white.
QImage DrawBanner() {
  const int w = 153, h = 36;
  QImage img = NewImage(w, h, QColor(255, 255, 255));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  QLinearGradient g(0, 0, w, h);
  g.setColorAt(0.0, QColor(24, 64, 140));
  g.setColorAt(1.0, QColor(18, 150, 140));
  p.setPen(QPen(QColor(14, 40, 90), 1.5));
  p.setBrush(g);
  p.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), 9, 9);
  // A small mark on the left: three stacked lines of a page.
  p.setPen(QPen(QColor(255, 214, 120), 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(14, 12), QPointF(30, 12));
  p.drawLine(QPointF(14, 18), QPointF(26, 18));
  p.drawLine(QPointF(14, 24), QPointF(30, 24));
  QFont f("Liberation Sans");
  f.setPixelSize(21);
  f.setBold(true);
  p.setFont(f);
  p.setPen(QColor(255, 255, 255));
  p.drawText(QRectF(38, 0, w - 44, h), Qt::AlignVCenter | Qt::AlignLeft, "Keldoc");
  f.setPixelSize(10);
  f.setBold(false);
  p.setFont(f);
  p.setPen(QColor(200, 236, 232));
  p.drawText(QRectF(38, 0, w - 46, h - 5), Qt::AlignBottom | Qt::AlignRight, "viewer");
  return img;
}

// The invalid-picture mark: a grey frame with a red cross.
QImage DrawInvalid() {
  QImage img = NewImage(32, 32, QColor(255, 255, 255));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(128, 128, 128), 2));
  p.setBrush(QColor(236, 236, 236));
  p.drawRect(QRectF(2, 2, 28, 28));
  p.setPen(QPen(QColor(210, 30, 30), 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(9, 9), QPointF(23, 23));
  p.drawLine(QPointF(23, 9), QPointF(9, 23));
  return img;
}

// --- 8-bit palettes by median cut, then the nearest entry for every pixel (no dithering, so
// flat areas stay flat).

struct Box {
  std::vector<QRgb> Colors;
};

int Channel(QRgb c, int i) { return i == 0 ? qRed(c) : i == 1 ? qGreen(c) : qBlue(c); }

std::vector<QRgb> MedianCut(const QImage& img, size_t count) {
  std::vector<Box> boxes(1);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) boxes[0].Colors.push_back(img.pixel(x, y) | 0xFF000000u);
  while (boxes.size() < count) {
    // Split the box with the widest channel range.
    size_t best = 0;
    int bestRange = -1, bestChannel = 0;
    for (size_t b = 0; b < boxes.size(); ++b)
      for (int ch = 0; ch < 3; ++ch) {
        int lo = 255, hi = 0;
        for (QRgb c : boxes[b].Colors) {
          lo = std::min(lo, Channel(c, ch));
          hi = std::max(hi, Channel(c, ch));
        }
        if (boxes[b].Colors.size() > 1 && hi - lo > bestRange) {
          bestRange = hi - lo;
          best = b;
          bestChannel = ch;
        }
      }
    if (bestRange <= 0) break;
    std::vector<QRgb>& cs = boxes[best].Colors;
    std::sort(cs.begin(), cs.end(),
              [&](QRgb a, QRgb b) { return Channel(a, bestChannel) < Channel(b, bestChannel); });
    Box upper;
    upper.Colors.assign(cs.begin() + static_cast<long>(cs.size() / 2), cs.end());
    cs.resize(cs.size() / 2);
    boxes.push_back(std::move(upper));
  }
  std::vector<QRgb> palette;
  for (const Box& b : boxes) {
    long sum[3] = {0, 0, 0};
    for (QRgb c : b.Colors)
      for (int ch = 0; ch < 3; ++ch) sum[ch] += Channel(c, ch);
    const long n = static_cast<long>(b.Colors.size());
    palette.push_back(qRgb(static_cast<int>(sum[0] / n), static_cast<int>(sum[1] / n),
                           static_cast<int>(sum[2] / n)));
  }
  return palette;
}

std::unique_ptr<kd::TBitmap> To8Bit(const QImage& img) {
  const std::vector<QRgb> palette = MedianCut(img, 256);
  auto result = std::make_unique<kd::TBitmap>(img.width(), img.height(), kd::pf8bit);
  kd::TBitmap& bmp = *result;
  std::vector<kd::TRGBQuad>& table = bmp.ColorTable();
  table.assign(256, kd::TRGBQuad{});
  for (size_t i = 0; i < palette.size(); ++i)
    table[i] = kd::TRGBQuad{static_cast<uint8_t>(qBlue(palette[i])),
                            static_cast<uint8_t>(qGreen(palette[i])),
                            static_cast<uint8_t>(qRed(palette[i])), 0};
  for (int y = 0; y < img.height(); ++y) {
    uint8_t* row = bmp.ScanLine(y);
    for (int x = 0; x < img.width(); ++x) {
      const QRgb c = img.pixel(x, y);
      size_t best = 0;
      long bestDist = -1;
      for (size_t i = 0; i < palette.size(); ++i) {
        long d = 0;
        for (int ch = 0; ch < 3; ++ch) {
          const long e = Channel(c, ch) - Channel(palette[i], ch);
          d += e * e;
        }
        if (bestDist < 0 || d < bestDist) {
          bestDist = d;
          best = i;
        }
      }
      row[x] = static_cast<uint8_t>(best);
    }
  }
  return result;
}

std::unique_ptr<kd::TBitmap> ToDepth(const QImage& img, kd::TPixelFormat pf) {
  auto bmp = std::make_unique<kd::TBitmap>();
  kd::qt::FromQImage(img.convertToFormat(QImage::Format_RGB32), *bmp);
  bmp->SetPixelFormat(pf);
  return bmp;
}

bool Save(const std::unique_ptr<kd::TBitmap>& picture, const std::string& path) {
  const kd::TBitmap& bmp = *picture;
  std::ofstream out(path, std::ios::binary);
  bmp.SaveToStream(out);
  out.close();
  if (!out) {
    std::fprintf(stderr, "example_pictures: cannot write %s\n", path.c_str());
    return false;
  }
  std::printf("%s: %d x %d\n", path.c_str(), bmp.Width(), bmp.Height());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: example_pictures FOLDER\n");
    return 2;
  }
  QApplication app(argc, argv);
  kd::qt::Install();
  const std::string dir = argv[1];
  bool ok = Save(To8Bit(DrawBadge()), dir + "/Image1.bmp");
  ok = Save(To8Bit(DrawBanner()), dir + "/Image2.bmp") && ok;
  ok = Save(ToDepth(DrawTile(), kd::pf24bit), dir + "/Tile.bmp") && ok;
  ok = Save(ToDepth(DrawInvalid(), kd::pf32bit), dir + "/Invalid.bmp") && ok;
  return ok ? 0 : 1;
}
