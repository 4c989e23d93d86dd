// Drawing and graphics helpers: resolution scaling, outline metrics, patterned horizontal lines,
// colour conversion for output devices, bitmap output, palettes, tabs, byte search.
#include "render/KDFuncs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "style/KDStyle.h"

namespace kd {

// ---------------------------------------------------------------------------
// Resolution

// The screen's values come from a fresh memory canvas, the way a bitmap compatible with the
// screen would be measured; without any bitmap canvas realisation the screen is 96 ppi.
void FillResolution(TKDResolution& R, TCanvas& Canvas) {
  R.DevicePpiX = Canvas.DevicePpiX();
  R.DevicePpiY = Canvas.DevicePpiY();
  R.ScreenPpiX = 96;
  R.ScreenPpiY = 96;
  if (BitmapCanvasFactory()) {
    TBitmap probe(1, 1, pf32bit);
    TCanvas& screen = probe.Canvas();
    R.ScreenPpiX = screen.DevicePpiX();
    R.ScreenPpiY = screen.DevicePpiY();
  }
}

namespace {
// The scale as the percentage ScaledPpi takes, so that it composes with the device pixel ratio
// by the same rule; 0 when nothing is to change.
int32_t ScalePercent(double Scale) {
  if (Scale == 1.0 || !(Scale > 0)) return 0;
  const auto percent = static_cast<int32_t>(std::lround(Scale * 100));
  return percent == 100 ? 0 : std::max(1, percent);
}
}  // namespace

void ScaleResolution(TKDResolution& R, double Scale) {
  const int32_t percent = ScalePercent(Scale);
  if (percent == 0) return;
  R.DevicePpiX = std::max(1, ScaledPpi(R.DevicePpiX, percent));
  R.DevicePpiY = std::max(1, ScaledPpi(R.DevicePpiY, percent));
}

TKDFontScaleScope::TKDFontScaleScope(TCanvas& Canvas, double Scale) : canvas_(Canvas) {
  const int32_t percent = ScalePercent(Scale);
  if (percent == 0) return;
  savedPpi_ = Canvas.Font().PixelsPerInch();
  Canvas.Font().SetPixelsPerInch(std::max(1, ScaledPpi(savedPpi_, percent)));
}

TKDFontScaleScope::~TKDFontScaleScope() {
  if (savedPpi_ != 0) canvas_.Font().SetPixelsPerInch(savedPpi_);
}

int32_t ScaleX(int32_t V, const TKDResolution& R) { return MulDiv(V, R.DevicePpiX, R.ScreenPpiX); }
int32_t ScaleY(int32_t V, const TKDResolution& R) { return MulDiv(V, R.DevicePpiY, R.ScreenPpiY); }
int32_t UnscaleY(int32_t V, const TKDResolution& R) {
  return MulDiv(V, R.ScreenPpiY, R.DevicePpiY);
}

// ---------------------------------------------------------------------------
// Small queries

bool PointInBounds(int32_t X, int32_t Y, int32_t Left, int32_t Top, int32_t Width, int32_t Height) {
  // 64-bit sums: a box near the end of the 32-bit range must not wrap.
  return X >= Left && int64_t{X} < int64_t{Left} + Width && Y >= Top &&
         int64_t{Y} < int64_t{Top} + Height;
}

std::string ExpandTabs(const std::string& s, int32_t SpacesInTab) {
  const size_t tabs = static_cast<size_t>(std::count(s.begin(), s.end(), '\t'));
  if (tabs == 0) return s;
  // The text grows by what its tabs become, never more; a wild count is cut to the sheet's
  // range.
  const size_t n = static_cast<size_t>(std::clamp(SpacesInTab, 0, TKDStyle::MaxSpacesInTab));
  std::string out;
  out.reserve(s.size() - tabs + tabs * n);
  for (char c : s) {
    if (c == '\t')
      out.append(n, ' ');
    else
      out += c;
  }
  return out;
}

int32_t ByteIndex(const char* Data, uint8_t B, int32_t Count) {
  if (!Data || Count <= 0) return 0;
  const void* p = memchr(Data, B, static_cast<size_t>(Count));
  return p ? static_cast<int32_t>(static_cast<const char*>(p) - Data) + 1 : 0;
}

std::unique_ptr<TOutlineTextMetric> GetOutlineMetrics(TCanvas& Canvas) {
  auto otm = std::make_unique<TOutlineTextMetric>();
  if (!Canvas.GetOutlineTextMetrics(*otm)) return nullptr;
  return otm;
}

int32_t LineThicknessForFontSize(int32_t Size) { return Size < 23 ? 1 : (Size - 23) / 15 + 2; }

// ---------------------------------------------------------------------------
// Colours for output devices

// 0.3 R + 0.59 G + 0.11 B in exact hundredths, so halves really are halves (to even).
int32_t Luminance(TColor Color) {
  TColor c = ColorToRGB(Color);
  int32_t v = 30 * GetRValue(c) + 59 * GetGValue(c) + 11 * GetBValue(c);
  int32_t q = v / 100, rem = v % 100;
  if (rem > 50 || (rem == 50 && (q & 1))) ++q;
  return q;
}

TColor GreyscaleColor(TColor Color) {
  if (Color == clNone) return clNone;
  uint8_t l = static_cast<uint8_t>(std::min(Luminance(Color), 255));
  return RGB(l, l, l);
}

TColor FixedSystemColor(TColor Color) {
  if (Color == clScrollBar || Color == clBtnFace) return 0xC0C0C0;
  if (Color == clWindow || Color == clBtnHighlight) return clWhite;
  if (Color == clWindowText) return clBlack;
  if (Color == clBtnShadow) return 0x808080;
  return Color;
}

TColor ColorForMode(TColor Color, TKDColorMode Mode) {
  if (Color == clNone) return clNone;
  switch (Mode) {
    case kdcmAsIs:
      return Color;
    case kdcmFixedSystem:
      return FixedSystemColor(Color);
    case kdcmGreyscale:
      return GreyscaleColor(FixedSystemColor(Color));
    case kdcmTwoTone:
    case kdcmBlackText:
      return Color == clWhite ? clWhite : clBlack;
  }
  return Color;
}

// ---------------------------------------------------------------------------
// Graphics and palettes

bool IsGraphicTransparent(const TGraphic& Graphic) {
  if (const auto* b = dynamic_cast<const TBitmap*>(&Graphic)) return b->Transparent();
  return true;
}

void ApplyLogPalette(TGraphic& Graphic, const TLogPalette* LogPalette) {
  if (!LogPalette) return;
  HPALETTE p = CreatePalette(*LogPalette);
  Graphic.SetPalette(p);
  if (Graphic.Palette() != p) DeletePalette(p);
}

// ---------------------------------------------------------------------------
// Patterned horizontal lines

namespace {

// Lengths of one pattern; every step is at least one pixel so that the loops always end.
struct LinePattern {
  int32_t dash = 0, dashStep = 0, dot = 0, dotStep = 0;
};

int32_t Part(int32_t p, int32_t num, int32_t den) {
  return RoundHalfEven(static_cast<double>(p) * num / den);
}

LinePattern PatternFor(TKDLineKind kind, int32_t t, int32_t period, int32_t ppi) {
  LinePattern lp;
  if (period != 0) {
    int32_t p = RoundHalfEven(static_cast<double>(period) * ppi / 96.0);
    switch (kind) {
      case kdlkShortDashes:
        lp = {Part(p, 1, 2), p, 0, 0};
        break;
      case kdlkDashes:
        lp = {Part(p, 2, 3), p, 0, 0};
        break;
      case kdlkDashDot:
        lp = {Part(p, 4, 7), Part(p, 5, 7), Part(p, 1, 7), Part(p, 2, 7)};
        break;
      case kdlkDashDotDot:
        lp = {Part(p, 3, 8), Part(p, 1, 2), Part(p, 1, 8), Part(p, 1, 4)};
        break;
      default:
        break;
    }
  } else {
    switch (kind) {
      case kdlkShortDashes:
        lp = {t, SatMul(2, t), 0, 0};
        break;
      case kdlkDashes:
        lp = {SatMul(2, t), SatMul(3, t), 0, 0};
        break;
      case kdlkDashDot:
      case kdlkDashDotDot:
        lp = {SatMul(2, t), SatMul(3, t), t, SatMul(2, t)};
        break;
      default:
        break;
    }
  }
  lp.dashStep = std::max(lp.dashStep, 1);
  lp.dotStep = std::max(lp.dotStep, 1);
  return lp;
}

}  // namespace

void DrawStyledHLine(TCanvas& Canvas, TColor Color, TKDLineKind Kind, int32_t Thickness,
                     int32_t Left, int32_t Right, int32_t Y, int32_t Period) {
  TPen& pen = Canvas.Pen();
  TBrush& brush = Canvas.Brush();
  pen.Color = Color;
  pen.Style = psInsideFrame;
  brush.Style = bsClear;
  // Positions are stepped in 64 bits: Left and Right may lie anywhere in 32 bits (drawing items
  // of saturated measures, scroll offsets), and a step past Right must not wrap around.
  const int32_t t = Thickness;
  const int32_t y0 = SatSub(Y, t / 2);  // C++ division truncates toward zero
  const int32_t y1 = SatAdd(y0, t);
  // A dash: a filled rectangle in Color with no outline, cut at Right.
  auto bar = [&](int64_t x, int64_t len) {
    const int64_t x1 = std::min<int64_t>(x + len, Right);
    if (x1 <= x || t <= 0) return;
    brush.Style = bsSolid;
    brush.Color = Color;
    Canvas.FillRect(TRect{static_cast<int32_t>(x), y0, static_cast<int32_t>(x1), y1});
  };

  if (Kind == kdlkSolid) {
    if (t == 1) {
      pen.Width = 1;
      Canvas.MoveTo(Left, Y);
      Canvas.LineTo(Right, Y);
    } else {
      bar(Left, int64_t{Right} - Left);
    }
    return;
  }
  if (t <= 0) return;  // no band, and steps of 0 would never end
  // Patterns are stepped only over the canvas's clip (a run may be far wider than the view),
  // starting at a whole number of periods from Left so that the marks land where they do when
  // stepped from Left. An empty clip shows nothing: stepping a line of 2^31 pixels for it
  // would only spend the time.
  const TRect box = Canvas.ClipBox();
  if (box.IsEmpty()) return;
  const auto firstStep = [&](int64_t period) -> int64_t {
    if (int64_t{box.Left} - period <= Left) return Left;
    return Left + (int64_t{box.Left} - period - Left) / period * period;
  };
  const int64_t end = std::min(Right, box.Right);
  if (Kind == kdlkDots) {
    for (int64_t x = firstStep(2 * int64_t{t}); x + t < Right && x < end; x += 2 * int64_t{t}) {
      if (t > 2) {
        brush.Style = bsSolid;
        brush.Color = Color;
        pen.Style = psClear;
        // The platform's outline-less ellipse leaves out the right column and bottom row of
        // its box, so the box (x, y0)-(x + t + 1, y0 + t + 1) covers t x t pixels there; this
        // platform's canvases fill the whole box, so the box is t x t.
        Canvas.Ellipse(static_cast<int32_t>(x), y0, static_cast<int32_t>(x + t), y1);
        pen.Style = psInsideFrame;
      } else {
        bar(x, t);
      }
    }
    return;
  }
  LinePattern lp = PatternFor(Kind, t, Period, Canvas.Font().PixelsPerInch());
  const int32_t dots = Kind == kdlkDashDot ? 1 : Kind == kdlkDashDotDot ? 2 : 0;
  int64_t x = firstStep(int64_t{lp.dashStep} + int64_t{dots} * lp.dotStep);
  while (x < end) {
    bar(x, lp.dash);
    x += lp.dashStep;
    for (int32_t i = 0; i < dots; ++i) {
      if (x < Right) bar(x, lp.dot);
      x += lp.dotStep;
    }
  }
}

// ---------------------------------------------------------------------------
// Graphic output

void DrawGraphicScaled(TCanvas& Canvas, int32_t Left, int32_t Top, int32_t Width, int32_t Height,
                       const TKDResolution* R, const TGraphic& Graphic, bool Stretch) {
  if (Width < 0) Width = Graphic.Width();
  if (Height < 0) Height = Graphic.Height();
  if (R) {
    Width = ScaleX(Width, *R);
    Height = ScaleY(Height, *R);
  }
  if (Stretch) {
    Canvas.StretchDraw(Bounds(Left, Top, Width, Height), Graphic);
    return;
  }
  if (const auto* b = dynamic_cast<const TBitmap*>(&Graphic)) {
    // The device-independent transfer takes 16-bit sizes: clamp rather than wrap.
    auto size16 = [](int32_t v) { return static_cast<uint16_t>(std::clamp(v, 0, 65535)); };
    DrawBitmapAsDIB(Canvas, Left, Top, size16(Width), size16(Height), *b);
  }
}

// No palette-based screen here: the transfer through device-independent bits is a plain,
// opaque, scaled copy of the whole bitmap (transparency settings do not apply to it).
void DrawBitmapAsDIB(TCanvas& Canvas, int32_t X, int32_t Y, uint16_t Width, uint16_t Height,
                     const TBitmap& Bitmap) {
  if (Bitmap.Empty() || Width == 0 || Height == 0) return;
  TRect dest = Bounds(X, Y, Width, Height);
  if (!Bitmap.Transparent()) {
    Canvas.StretchDraw(dest, Bitmap);
    return;
  }
  TBitmap opaque;
  opaque.Assign(Bitmap);
  opaque.SetTransparent(false);
  Canvas.StretchDraw(dest, opaque);
}

// ---------------------------------------------------------------------------
// Theme library

namespace {
TKDThemeLibrary& ThemeStorage() {
  static TKDThemeLibrary lib;
  return lib;
}
}  // namespace

void BindThemeLibrary() {
  // There is no system theme library on this platform: the handle and the nine entry points
  // stay null, which every caller treats as "not themed".
  ThemeStorage() = TKDThemeLibrary{};
}

const TKDThemeLibrary& ThemeLibrary() { return ThemeStorage(); }

}  // namespace kd
