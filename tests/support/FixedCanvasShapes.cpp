// The fixed canvas: shapes, lines, images and the bitmap canvas factory.
#include <cmath>
#include <cstdlib>

#include "tests/support/FixedCanvas.h"
#include "tests/support/FixedCanvasImpl.h"

namespace kd {

using namespace fixedcanvas;

// ---------------------------------------------------------------------------
// Shapes

void TFixedCanvas::FillRect(const TRect& r) {
  Log.push_back("FillRect " + RectText(r) + " brush=" + BrushText());
  if (BrushFills()) FillDevice(r + origin_, brush_.Color);
}

void TFixedCanvas::Rectangle(int32_t l, int32_t t, int32_t r, int32_t b) {
  Log.push_back("Rectangle " + RectText({l, t, r, b}) + " pen=" + PenText() +
                " brush=" + BrushText());
  TRect box = TRect{l, t, r, b} + origin_;
  if (BrushFills()) FillDevice(box, brush_.Color);
  if (!PenDraws()) return;
  int32_t w = std::max(1, pen_.Width);
  FillDevice({box.Left, box.Top, box.Right, std::min(box.Bottom, SatAdd(box.Top, w))}, pen_.Color);
  FillDevice({box.Left, std::max(box.Top, SatSub(box.Bottom, w)), box.Right, box.Bottom},
             pen_.Color);
  FillDevice({box.Left, box.Top, std::min(box.Right, SatAdd(box.Left, w)), box.Bottom}, pen_.Color);
  FillDevice({std::max(box.Left, SatSub(box.Right, w)), box.Top, box.Right, box.Bottom},
             pen_.Color);
}

void TFixedCanvas::Ellipse(int32_t l, int32_t t, int32_t r, int32_t b) {
  Log.push_back("Ellipse " + RectText({l, t, r, b}) + " pen=" + PenText() +
                " brush=" + BrushText());
  if (!target_) return;
  TRect box = TRect{l, t, r, b} + origin_;
  bool pen = PenDraws();
  if (box.IsEmpty()) return;
  double cx = (box.Left + box.Right) / 2.0, cy = (box.Top + box.Bottom) / 2.0;
  double rx = box.Width() / 2.0, ry = box.Height() / 2.0;
  auto inside = [&](int32_t x, int32_t y) {
    if (x < box.Left || x >= box.Right || y < box.Top || y >= box.Bottom) return false;
    double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
  };
  for (int32_t y = box.Top; y < box.Bottom; ++y)
    for (int32_t x = box.Left; x < box.Right; ++x) {
      if (!inside(x, y)) continue;
      bool rim = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
      if (rim && pen)
        PlotDevice(x, y, pen_.Color);
      else if (BrushFills())
        PlotDevice(x, y, brush_.Color);
    }
}

namespace {
std::string PointsText(const std::vector<TPoint>& pts) {
  std::string s;
  for (const TPoint& p : pts) s += " (" + Pt(p.X, p.Y) + ")";
  return s;
}
}  // namespace

void TFixedCanvas::Polygon(const std::vector<TPoint>& pts) {
  Log.push_back("Polygon" + PointsText(pts) + " pen=" + PenText() + " brush=" + BrushText());
  if (!target_ || pts.size() < 2) return;
  if (BrushFills() && pts.size() >= 3) {
    int32_t minY = pts[0].Y, maxY = pts[0].Y;
    for (const TPoint& p : pts) {
      minY = std::min(minY, p.Y);
      maxY = std::max(maxY, p.Y);
    }
    for (int32_t y = minY; y < maxY; ++y) {
      double yc = y + 0.5;
      std::vector<double> xs;
      for (size_t i = 0; i < pts.size(); ++i) {
        TPoint a = pts[i], b = pts[(i + 1) % pts.size()];
        if ((a.Y <= yc) == (b.Y <= yc)) continue;
        xs.push_back(a.X + (yc - a.Y) * (b.X - a.X) / static_cast<double>(b.Y - a.Y));
      }
      std::sort(xs.begin(), xs.end());
      for (size_t i = 0; i + 1 < xs.size(); i += 2) {
        int32_t x0 = static_cast<int32_t>(std::ceil(xs[i] - 0.5));
        int32_t x1 = static_cast<int32_t>(std::ceil(xs[i + 1] - 0.5));
        FillDevice(TRect{x0, y, x1, y + 1} + origin_, brush_.Color);
      }
    }
  }
  for (size_t i = 0; i < pts.size(); ++i) DrawPenLine(pts[i], pts[(i + 1) % pts.size()]);
}

void TFixedCanvas::Polyline(const std::vector<TPoint>& pts) {
  Log.push_back("Polyline" + PointsText(pts) + " pen=" + PenText());
  for (size_t i = 0; i + 1 < pts.size(); ++i) DrawPenLine(pts[i], pts[i + 1]);
}

void TFixedCanvas::MoveTo(int32_t x, int32_t y) {
  Log.push_back("MoveTo " + Pt(x, y));
  TCanvas::MoveTo(x, y);
}

void TFixedCanvas::LineTo(int32_t x, int32_t y) {
  Log.push_back("LineTo " + Pt(x, y) + " from=" + Pt(penPos_.X, penPos_.Y) + " pen=" + PenText());
  DrawPenLine(penPos_, {x, y});
  penPos_ = {x, y};
}

// Bresenham from a to b without b; each point is a pen-width square centred on the line.
void TFixedCanvas::DrawPenLine(TPoint a, TPoint b) {
  if (!target_ || !PenDraws()) return;
  int32_t w = std::max(1, pen_.Width);
  int32_t x = a.X, y = a.Y;
  int32_t dx = std::abs(b.X - a.X), dy = -std::abs(b.Y - a.Y);
  int32_t sx = a.X < b.X ? 1 : -1, sy = a.Y < b.Y ? 1 : -1;
  int32_t err = dx + dy;
  for (int32_t step = 0; x != b.X || y != b.Y; ++step) {
    if (pen_.Style != psDot || step % 2 == 0) {
      int32_t px = x + origin_.X - w / 2, py = y + origin_.Y - w / 2;
      FillDevice({px, py, px + w, py + w}, pen_.Color);
    }
    int32_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

void TFixedCanvas::FrameRect(const TRect& r) {
  Log.push_back("FrameRect " + RectText(r) + " brush=" + BrushText());
  if (!BrushFills() || r.IsEmpty()) return;
  TRect d = r + origin_;
  FillDevice({d.Left, d.Top, d.Right, d.Top + 1}, brush_.Color);
  FillDevice({d.Left, d.Bottom - 1, d.Right, d.Bottom}, brush_.Color);
  FillDevice({d.Left, d.Top, d.Left + 1, d.Bottom}, brush_.Color);
  FillDevice({d.Right - 1, d.Top, d.Right, d.Bottom}, brush_.Color);
}

void TFixedCanvas::DrawFocusRect(const TRect& r) {
  Log.push_back("DrawFocusRect " + RectText(r));
  if (!target_ || r.IsEmpty()) return;
  TRect d = r + origin_;
  auto invert = [&](int32_t x, int32_t y) {
    if (((x + y) & 1) != 0) return;
    TColor c = target_->PixelColor(x, y);
    if (c != clNone) PlotDevice(x, y, c ^ 0xFFFFFF);
  };
  for (int32_t x = d.Left; x < d.Right; ++x) {
    invert(x, d.Top);
    if (d.Bottom - 1 > d.Top) invert(x, d.Bottom - 1);
  }
  for (int32_t y = d.Top + 1; y < d.Bottom - 1; ++y) {
    invert(d.Left, y);
    if (d.Right - 1 > d.Left) invert(d.Right - 1, y);
  }
}

// ---------------------------------------------------------------------------
// Images

void TFixedCanvas::CopyRect(const TRect& destRect, TCanvas& src, const TRect& srcRect) {
  Log.push_back("CopyRect " + RectText(destRect) + " from " + RectText(srcRect));
  if (!target_ || destRect.IsEmpty() || srcRect.IsEmpty()) return;
  int32_t dw = destRect.Width(), dh = destRect.Height();
  int32_t sw = srcRect.Width(), sh = srcRect.Height();
  // Read everything first: source and destination may be the same canvas.
  std::vector<TColor> px(static_cast<size_t>(dw) * dh);
  for (int32_t y = 0; y < dh; ++y)
    for (int32_t x = 0; x < dw; ++x)
      px[static_cast<size_t>(y) * dw + x] =
          src.Pixel(srcRect.Left + x * sw / dw, srcRect.Top + y * sh / dh);
  for (int32_t y = 0; y < dh; ++y)
    for (int32_t x = 0; x < dw; ++x) {
      TColor c = px[static_cast<size_t>(y) * dw + x];
      if (c != clNone) PlotDevice(destRect.Left + x + origin_.X, destRect.Top + y + origin_.Y, c);
    }
}

void TFixedCanvas::BlitGraphic(const TRect& dest, const TGraphic& g) {
  if (!target_ || dest.IsEmpty()) return;
  const TBitmap* px = g.AsBitmap32();
  if (!px || px->Empty()) return;
  const auto* asBitmap = dynamic_cast<const TBitmap*>(&g);
  bool keyed = asBitmap && g.Transparent();
  TColor key = keyed ? asBitmap->TransparentColor() : clNone;
  int32_t dw = dest.Width(), dh = dest.Height(), sw = px->Width(), sh = px->Height();
  for (int32_t y = 0; y < dh; ++y) {
    const uint8_t* row = px->ScanLine(y * sh / dh);
    for (int32_t x = 0; x < dw; ++x) {
      const uint8_t* p = row + 4 * (x * sw / dw);
      TColor c = RGB(p[2], p[1], p[0]);
      int32_t dx = dest.Left + x + origin_.X, dy = dest.Top + y + origin_.Y;
      if (keyed) {
        if (c != key) PlotDevice(dx, dy, c);
      } else if (asBitmap || p[3] == 255) {
        PlotDevice(dx, dy, c);
      } else if (p[3] != 0) {
        TColor under = target_->PixelColor(dx, dy);
        if (under != clNone) PlotDevice(dx, dy, Blend(c, under, p[3]));
      }
    }
  }
}

void TFixedCanvas::Draw(int32_t x, int32_t y, const TGraphic& g) {
  Log.push_back("Draw " + Pt(x, y) + " " + g.ClassName() + " " + Num(g.Width()) + "x" +
                Num(g.Height()));
  BlitGraphic(Bounds(x, y, g.Width(), g.Height()), g);
}

void TFixedCanvas::StretchDraw(const TRect& r, const TGraphic& g) {
  Log.push_back("StretchDraw " + RectText(r) + " " + g.ClassName() + " " + Num(g.Width()) + "x" +
                Num(g.Height()));
  BlitGraphic(r, g);
}

// ---------------------------------------------------------------------------
// Bitmap canvas factory

namespace {
std::unique_ptr<TCanvas> MakeFixedCanvas(TBitmap& b) { return std::make_unique<TFixedCanvas>(b); }
}  // namespace

TScopedFixedBitmapCanvases::TScopedFixedBitmapCanvases() : previous_(BitmapCanvasFactory()) {
  SetBitmapCanvasFactory(MakeFixedCanvas);
}

TScopedFixedBitmapCanvases::~TScopedFixedBitmapCanvases() { SetBitmapCanvasFactory(previous_); }

void InstallFixedBitmapCanvasFactory() { SetBitmapCanvasFactory(MakeFixedCanvas); }

}  // namespace kd
