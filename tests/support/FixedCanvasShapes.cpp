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
  // The log gets the logical rectangle before any drawing, so the operation is recorded even when
  // nothing is painted; FillDevice wants device coordinates, hence the origin.
  Log.push_back("FillRect " + RectText(r) + " brush=" + BrushText());
  if (BrushFills()) FillDevice(r + origin_, brush_.Color);
}

void TFixedCanvas::Rectangle(int32_t l, int32_t t, int32_t r, int32_t b) {
  Log.push_back("Rectangle " + RectText({l, t, r, b}) + " pen=" + PenText() +
                " brush=" + BrushText());
  TRect box = TRect{l, t, r, b} + origin_;
  // The brush covers the whole box first and the frame is painted over it, so the order decides
  // the colour of the border.
  if (BrushFills()) FillDevice(box, brush_.Color);
  if (!PenDraws()) return;
  // A pen width of 0 or less still frames with one pixel.
  int32_t w = std::max(1, pen_.Width);
  // Each band is cut at the opposite side of the box, so a thick pen cannot paint outside it: a
  // box 3 high with w = 5 gets a top band of 3 rows. The saturating sums keep edges near the
  // 32-bit limits from wrapping.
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
  double cx = (static_cast<double>(box.Left) + box.Right) / 2.0,
         cy = (static_cast<double>(box.Top) + box.Bottom) / 2.0;
  double rx = box.Width() / 2.0, ry = box.Height() / 2.0;
  // Tests the pixel's centre, scaled by the radii. For the box 0,0,4,4 (centre 2, radii 2), pixel
  // (0,0) gives 0.5625 + 0.5625 = 1.125 and is outside, while (1,0) gives 0.0625 + 0.5625 = 0.625
  // and is inside. The parameters are 64-bit because the rim test asks for x - 1 and y + 1, which
  // could overflow at the 32-bit limits.
  auto inside = [&](int64_t x, int64_t y) {
    if (x < box.Left || x >= box.Right || y < box.Top || y >= box.Bottom) return false;
    double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
  };
  // Only the pixels of the device: the box may reach anywhere in 32 bits.
  const TRect visible = Intersect(box, DeviceBounds());
  for (int32_t y = visible.Top; y < visible.Bottom; ++y)
    for (int32_t x = visible.Left; x < visible.Right; ++x) {
      if (!inside(x, y)) continue;
      // A rim pixel has at least one of its four direct neighbours outside, so the rim is one
      // pixel thick whatever the pen width. Without a drawing pen these pixels take the brush like
      // the interior.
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
  // Two points enclose no area but still get their edges drawn.
  if (!target_ || pts.size() < 2) return;
  if (BrushFills() && pts.size() >= 3) {
    int32_t minY = pts[0].Y, maxY = pts[0].Y;
    for (const TPoint& p : pts) {
      minY = std::min(minY, p.Y);
      maxY = std::max(maxY, p.Y);
    }
    // Only the rows of the device.
    const TRect device = DeviceBounds();
    // The points are logical, so the device's rows are moved back by the origin rather than every
    // point forward.
    minY = std::max(minY, SatSub(device.Top, origin_.Y));
    maxY = std::min(maxY, SatSub(device.Bottom, origin_.Y));
    // First pixel whose centre lies at or right of x: 2.5 gives 2, 2.6 gives 3. Using it for both
    // ends makes spans half-open, so shapes sharing an edge do not overlap. The clamp comes before
    // the cast because converting an out-of-range double to an integer is undefined.
    const auto column = [](double x) {
      return static_cast<int32_t>(
          std::clamp(std::ceil(x - 0.5), double{INT32_MIN}, double{INT32_MAX}));
    };
    for (int32_t y = minY; y < maxY; ++y) {
      double yc = y + 0.5;
      std::vector<double> xs;
      for (size_t i = 0; i < pts.size(); ++i) {
        TPoint a = pts[i], b = pts[(i + 1) % pts.size()];
        // An edge counts when its ends lie on different sides of the row's centre. This drops
        // horizontal edges, which would divide by zero below, and leaves an even number of
        // crossings for a closed outline.
        if ((a.Y <= yc) == (b.Y <= yc)) continue;
        // For the edge (0,0) to (4,8) in row 2, yc = 2.5 and the crossing is 0 + 2.5 * 4 / 8 =
        // 1.25.
        xs.push_back(a.X + (yc - a.Y) * (static_cast<double>(b.X) - a.X) /
                               (static_cast<double>(b.Y) - a.Y));
      }
      std::sort(xs.begin(), xs.end());
      // Sorted crossings are taken in pairs, inside from the first to the second, which is the
      // even-odd rule; the gap between pairs stays unfilled.
      for (size_t i = 0; i + 1 < xs.size(); i += 2) {
        int32_t x0 = column(xs[i]);
        int32_t x1 = column(xs[i + 1]);
        FillDevice(TRect{x0, y, x1, y + 1} + origin_, brush_.Color);
      }
    }
  }
  // The modulo adds the closing edge. Each edge leaves out its end point, which the next edge
  // draws as its start.
  for (size_t i = 0; i < pts.size(); ++i) DrawPenLine(pts[i], pts[(i + 1) % pts.size()]);
}

void TFixedCanvas::Polyline(const std::vector<TPoint>& pts) {
  Log.push_back("Polyline" + PointsText(pts) + " pen=" + PenText());
  // The last point is not drawn by its segment, and a single point draws nothing. penPos_ is
  // neither read nor moved here.
  for (size_t i = 0; i + 1 < pts.size(); ++i) DrawPenLine(pts[i], pts[i + 1]);
}

void TFixedCanvas::MoveTo(int32_t x, int32_t y) {
  Log.push_back("MoveTo " + Pt(x, y));
  TCanvas::MoveTo(x, y);
}

void TFixedCanvas::LineTo(int32_t x, int32_t y) {
  Log.push_back("LineTo " + Pt(x, y) + " from=" + Pt(penPos_.X, penPos_.Y) + " pen=" + PenText());
  DrawPenLine(penPos_, {x, y});
  // Moves on even without a bitmap or with a clear pen, so the from= of the next LineTo stays
  // right in log-only tests.
  penPos_ = {x, y};
}

// Bresenham from a to b without b; each point is a pen-width square centred on the line.
// Arithmetic in 64 bits; an axis-aligned line steps only over the device's pixels along it.
void TFixedCanvas::DrawPenLine(TPoint a, TPoint b) {
  if (!target_ || !PenDraws()) return;
  const int64_t w = std::max(1, pen_.Width);
  const auto square = [&](int64_t x, int64_t y) {
    // w / 2 rounds down, so an even width leans left and up: at x = 10, width 3 covers 9 to 11 and
    // width 2 covers 9 and 10.
    const int64_t px = x + origin_.X - w / 2, py = y + origin_.Y - w / 2;
    FillDevice({Sat32(px), Sat32(py), Sat32(px + w), Sat32(py + w)}, pen_.Color);
  };
  if (a.X == b.X || a.Y == b.Y) {
    // Along the line, the steps whose square can reach the device (dots keep their phase).
    const bool horizontal = a.Y == b.Y;
    const int64_t from = horizontal ? a.X : a.Y, to = horizontal ? b.X : b.Y;
    const int64_t step = from < to ? 1 : -1;
    const TRect device = DeviceBounds();
    const int64_t o = horizontal ? origin_.X : origin_.Y;
    // The margin of w on both sides keeps steps whose centre is off the device but whose square
    // still reaches it.
    const int64_t lo = (horizontal ? device.Left : device.Top) - o - w,
                  hi = (horizontal ? device.Right : device.Bottom) - o + w;
    // Equal points give n = 0 and last = -1, so the loop draws nothing.
    const int64_t n = (to - from) * step;  // steps, b excluded
    int64_t first = 0, last = n - 1;
    // Turns the range lo to hi into step numbers. From -1000000 towards 1000 with lo = -1 and hi =
    // 101, the loop runs k from 999999 to 1000101 instead of over a million steps.
    if (step > 0) {
      first = std::max<int64_t>(0, lo - from);
      last = std::min(last, hi - from);
    } else {
      first = std::max<int64_t>(0, from - hi);
      last = std::min(last, from - lo);
    }
    for (int64_t k = first; k <= last; ++k) {
      // k counts from the start of the line, not from the first visible step, so clipping does not
      // shift the dots.
      if (pen_.Style == psDot && k % 2 != 0) continue;
      const int64_t v = from + k * step;
      if (horizontal)
        square(v, a.Y);
      else
        square(a.X, v);
    }
    return;
  }
  int64_t x = a.X, y = a.Y;
  // dy is kept negative so that one error term serves every slope. From (0,0) to (4,2), dx = 4, dy
  // = -2 and err starts at 2; the points drawn are (0,0), (1,1), (2,1) and (3,2).
  int64_t dx = std::abs(int64_t{b.X} - a.X), dy = -std::abs(int64_t{b.Y} - a.Y);
  int64_t sx = a.X < b.X ? 1 : -1, sy = a.Y < b.Y ? 1 : -1;
  int64_t err = dx + dy;
  for (int64_t step = 0; x != b.X || y != b.Y; ++step) {
    if (pen_.Style != psDot || step % 2 == 0) square(x, y);
    // Taken once before both tests: the x step changes err, and the y decision must still use the
    // old value. When both tests hold, the step is diagonal.
    int64_t e2 = 2 * err;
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
  // The four strips overlap at the corners, which does no harm because they share one colour.
  FillDevice({d.Left, d.Top, d.Right, SatAdd(d.Top, 1)}, brush_.Color);
  FillDevice({d.Left, SatSub(d.Bottom, 1), d.Right, d.Bottom}, brush_.Color);
  FillDevice({d.Left, d.Top, SatAdd(d.Left, 1), d.Bottom}, brush_.Color);
  FillDevice({SatSub(d.Right, 1), d.Top, d.Right, d.Bottom}, brush_.Color);
}

void TFixedCanvas::DrawFocusRect(const TRect& r) {
  Log.push_back("DrawFocusRect " + RectText(r));
  if (!target_ || r.IsEmpty()) return;
  TRect d = r + origin_;
  auto invert = [&](int32_t x, int32_t y) {
    // The parity uses device coordinates, so the dot pattern is fixed to the bitmap and does not
    // depend on where the rectangle starts. Inverting is its own reverse, so drawing the same
    // rectangle again under the same clip restores the pixels.
    if (((x + y) & 1) != 0) return;
    TColor c = target_->PixelColor(x, y);
    if (c != clNone) PlotDevice(x, y, c ^ 0xFFFFFF);
  };
  // Only along the device's pixels: the rectangle may reach anywhere in 32 bits.
  const TRect device = DeviceBounds();
  const int32_t x0 = std::max(d.Left, device.Left), x1 = std::min(d.Right, device.Right);
  // The side columns leave out the top and bottom rows; a corner inverted by both loops would
  // return to its old colour.
  const int32_t y0 = std::max(SatAdd(d.Top, 1), device.Top);
  const int32_t y1 = std::min(SatSub(d.Bottom, 1), device.Bottom);
  for (int32_t x = x0; x < x1; ++x) {
    invert(x, d.Top);
    // In a rectangle one row high the bottom row is the top row, and a second inversion would
    // cancel the first. The test on d.Right below does the same for one column.
    if (d.Bottom - 1 > d.Top) invert(x, d.Bottom - 1);
  }
  for (int32_t y = y0; y < y1; ++y) {
    invert(d.Left, y);
    if (d.Right - 1 > d.Left) invert(d.Right - 1, y);
  }
}

// ---------------------------------------------------------------------------
// Images

void TFixedCanvas::CopyRect(const TRect& destRect, TCanvas& src, const TRect& srcRect) {
  Log.push_back("CopyRect " + RectText(destRect) + " from " + RectText(srcRect));
  if (!target_ || destRect.IsEmpty() || srcRect.IsEmpty()) return;
  const int64_t dw = destRect.Width(), dh = destRect.Height();
  const int64_t sw = srcRect.Width(), sh = srcRect.Height();
  // Only the destination pixels on the device (the rectangles may reach anywhere in 32 bits).
  const TRect shown = Intersect(destRect + origin_, DeviceBounds());
  if (shown.IsEmpty()) return;
  // Offset of the first visible pixel inside destRect, so the scaling is the same as if the whole
  // rectangle were drawn.
  const int64_t x0 = int64_t{shown.Left} - destRect.Left - origin_.X;
  const int64_t y0 = int64_t{shown.Top} - destRect.Top - origin_.Y;
  const int64_t w = shown.Width(), h = shown.Height();
  // Read everything first: source and destination may be the same canvas.
  std::vector<TColor> px(static_cast<size_t>(w * h));
  // Nearest-neighbour lookup with rounding down: going from 5 source pixels to 10, destination
  // pixel 7 reads source pixel 7 * 5 / 10 = 3. The products are 64-bit because two large widths
  // would overflow 32 bits.
  for (int64_t y = 0; y < h; ++y)
    for (int64_t x = 0; x < w; ++x)
      px[static_cast<size_t>(y * w + x)] = src.Pixel(Sat32(srcRect.Left + (x0 + x) * sw / dw),
                                                     Sat32(srcRect.Top + (y0 + y) * sh / dh));
  for (int64_t y = 0; y < h; ++y)
    for (int64_t x = 0; x < w; ++x) {
      TColor c = px[static_cast<size_t>(y * w + x)];
      // clNone from the source leaves the destination pixel as it is.
      if (c != clNone)
        PlotDevice(static_cast<int32_t>(shown.Left + x), static_cast<int32_t>(shown.Top + y), c);
    }
}

void TFixedCanvas::BlitGraphic(const TRect& dest, const TGraphic& g) {
  if (!target_ || dest.IsEmpty()) return;
  const TBitmap* px = g.AsBitmap32();
  if (!px || px->Empty()) return;
  // The graphic's own type, not that of its 32-bit form, decides how pixels are treated: bitmaps
  // may use a colour key, other graphics use alpha.
  const auto* asBitmap = dynamic_cast<const TBitmap*>(&g);
  bool keyed = asBitmap && g.Transparent();
  TColor key = keyed ? asBitmap->TransparentColor() : clNone;
  const int64_t dw = dest.Width(), dh = dest.Height(), sw = px->Width(), sh = px->Height();
  // Only the destination pixels on the device (the rectangle may reach anywhere in 32 bits).
  const TRect shown = Intersect(dest + origin_, DeviceBounds());
  const int64_t x0 = int64_t{shown.Left} - dest.Left - origin_.X;
  const int64_t y0 = int64_t{shown.Top} - dest.Top - origin_.Y;
  for (int64_t y = y0; y < y0 + shown.Height(); ++y) {
    // y stays below dh, so the row stays below sh. Stretching 2 rows to 4 reads rows 0, 0, 1, 1.
    const uint8_t* row = px->ScanLine(static_cast<int32_t>(y * sh / dh));
    for (int64_t x = x0; x < x0 + shown.Width(); ++x) {
      const uint8_t* p = row + 4 * (x * sw / dw);
      // The bytes are stored blue, green, red, with alpha fourth.
      TColor c = RGB(p[2], p[1], p[0]);
      const int32_t dx = Sat32(dest.Left + x + origin_.X), dy = Sat32(dest.Top + y + origin_.Y);
      if (keyed) {
        if (c != key) PlotDevice(dx, dy, c);
      } else if (asBitmap || p[3] == 255) {
        // Bitmaps without a key are copied whatever their fourth byte holds.
        PlotDevice(dx, dy, c);
      } else if (p[3] != 0) {
        // Blending needs the colour already in the target, so the result depends on what was drawn
        // before.
        TColor under = target_->PixelColor(dx, dy);
        if (under != clNone) PlotDevice(dx, dy, Blend(c, under, p[3]));
      }
    }
  }
}

void TFixedCanvas::Draw(int32_t x, int32_t y, const TGraphic& g) {
  Log.push_back("Draw " + Pt(x, y) + " " + g.ClassName() + " " + Num(g.Width()) + "x" +
                Num(g.Height()));
  // The destination takes the graphic's own size, and the shared blit does the clipping and
  // transparency.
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
// The canvas draws through a pointer to b, so b must outlive it.
std::unique_ptr<TCanvas> MakeFixedCanvas(TBitmap& b) { return std::make_unique<TFixedCanvas>(b); }
}  // namespace

// The current factory is saved in the initializer, before the body replaces it.
TScopedFixedBitmapCanvases::TScopedFixedBitmapCanvases() : previous_(BitmapCanvasFactory()) {
  SetBitmapCanvasFactory(MakeFixedCanvas);
}

// Nested objects must end in reverse order of creation, or an older one puts back a factory that a
// newer one still counts on.
TScopedFixedBitmapCanvases::~TScopedFixedBitmapCanvases() { SetBitmapCanvasFactory(previous_); }

// Nothing is saved here. A scoped object created afterwards puts this factory back when it ends.
void InstallFixedBitmapCanvasFactory() { SetBitmapCanvasFactory(MakeFixedCanvas); }

}  // namespace kd
