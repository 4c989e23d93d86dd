// Break items: painting across the document width, printing, plain text, KDF header tails and
// RTF output.
#include "document/KDItemBreak.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "document/CKDData.h"
#include "format/KDFTokens.h"
#include "render/KDFuncs.h"
#include "style/KDStyle.h"

namespace kd {

namespace {

// The margin between the drawing item's edges and the line, in screen pixels.
constexpr int32_t kMargin = 5;

// A frame of Width pixels around the pixel rectangle (X0, Y0)-(X1, Y1) (both corners
// included): the left and top edges in Dark, the right and bottom edges in Light. When the
// rectangle is not taller than one frame, only the left and top edges are drawn.
void Frame3D(TCanvas& Canvas, int32_t X0, int32_t Y0, int32_t X1, int32_t Y1, int32_t Width,
             TColor Dark, TColor Light) {
  const TBrushStyle oldStyle = Canvas.Brush().Style;
  const TColor oldColor = Canvas.Brush().Color;
  Canvas.Brush().Style = bsSolid;
  Canvas.Brush().Color = Dark;
  // The corners come from drawing items and scroll offsets: they saturate rather than wrap.
  const int32_t x1 = SatAdd(X1, 1), y1 = SatAdd(Y1, 1);
  Canvas.FillRect(Rect(X0, Y0, X1, SatAdd(Y0, Width)));  // top
  const bool low = int64_t{Y1} - Y0 < Width;
  Canvas.FillRect(
      Rect(X0, Y0, SatAdd(X0, Width), low ? SatAdd(Y0, Width) : SatSub(y1, Width)));  // left
  if (!low) {
    Canvas.Brush().Color = Light;
    Canvas.FillRect(Rect(SatSub(x1, Width), Y0, x1, SatSub(y1, Width)));  // right
    Canvas.FillRect(Rect(X0, SatSub(y1, Width), x1, y1));                 // bottom
  }
  Canvas.Brush().Style = oldStyle;
  Canvas.Brush().Color = oldColor;
}

// Draws the line of a break with the given geometry. L..R are the columns, Y the middle row,
// W the thickness; PenWidth and FrameWidth serve styles 1 and 2.
void DrawBreakLine(TCanvas& Canvas, uint8_t LineStyle, TColor Color, int32_t L, int32_t R,
                   int32_t Y, int32_t W, int32_t PenWidth, int32_t FrameWidth, TColor Dark,
                   TColor Light) {
  const int32_t t = SatSub(Y, W / 2);
  Canvas.Pen().Color = Color;
  Canvas.Pen().Style = psInsideFrame;
  Canvas.Brush().Style = bsClear;
  switch (LineStyle) {
    case kdbsSolid:
      DrawStyledHLine(Canvas, Color, kdlkSolid, W, L, R, Y, 0);
      break;
    case kdbsRectangle:
      Canvas.Pen().Width = PenWidth;
      Canvas.Rectangle(L, t, R, SatAdd(t, W));
      break;
    case kdbs3D:
      Frame3D(Canvas, L, t, SatSub(R, 1), Sat32(int64_t{t} + W - 1), FrameWidth, Dark, Light);
      break;
    case kdbsDotted:
    case kdbsDashed:
      // The pattern repeats every 2W or 3W: a thickness of 0 has no pattern to draw.
      if (W > 0)
        DrawStyledHLine(Canvas, Color, LineStyle == kdbsDotted ? kdlkDots : kdlkDashes, W, L, R, Y,
                        0);
      break;
    default:
      break;
  }
  Canvas.Pen().Style = psSolid;
  Canvas.Pen().Width = 1;
  Canvas.Brush().Style = bsClear;
}

std::string NestingText(int32_t Level) {
  if (Level <= 0) return "";
  if (Level == 1) return "\\intbl\\itap1";
  return "\\itap" + std::to_string(Level);
}

}  // namespace

TKDBreakItemInfo::TKDBreakItemInfo(TCustomKDData* Data) : TKDFullLineItemInfo(Data) {
  StyleNo = kdskBreak;
}

TKDBreakItemInfo::TKDBreakItemInfo(TCustomKDData* Data, uint8_t AThickness, uint8_t ALineStyle,
                                   TColor AColor)
    : TKDFullLineItemInfo(Data) {
  StyleNo = kdskBreak;
  Thickness = AThickness;
  LineStyle = ALineStyle;
  BreakColor = AColor;
}

void TKDBreakItemInfo::CopyPropertiesFrom(const TCustomKDItemInfo& Source) {
  if (auto* src = dynamic_cast<const TKDBreakItemInfo*>(&Source)) {
    Thickness = src->Thickness;
    BreakColor = src->BreakColor;
    LineStyle = src->LineStyle;
  }
  TKDFullLineItemInfo::CopyPropertiesFrom(Source);
}

bool TKDBreakItemInfo::QueryFlag(uint8_t Prop) const {
  if (Prop == kdbpOccupiesLine) return true;
  return TKDFullLineItemInfo::QueryFlag(Prop);
}

bool TKDBreakItemInfo::QueryStyledFlag(uint8_t Prop, TKDStyle* Style) const {
  if (Prop == kdbxPrintViaBitmap) return false;
  return TKDFullLineItemInfo::QueryStyledFlag(Prop, Style);
}

TColor TKDBreakItemInfo::LineColor(const TKDStyle* Style) const {
  if (BreakColor != clNone) return BreakColor;
  return Style ? Style->TextStyles->Items(0)->Color : clWindowText;
}

void TKDBreakItemInfo::PaintAcross(int32_t Left, int32_t Right, int32_t Top, TCanvas& Canvas,
                                   TKDPaintStates State, TKDStyle* Style, const TRect&,
                                   TKDDrawLineInfo*, int32_t ExtraX, int32_t ExtraY) {
  const int32_t l = Sat32(int64_t{Left} + kMargin - ExtraX),
                r = Sat32(int64_t{Right} - ExtraX - kMargin);
  const int32_t y = Sat32(int64_t{Top} + kMargin - ExtraY);
  const int32_t w = Thickness, t = SatSub(y, w / 2);
  DrawBreakLine(Canvas, LineStyle, LineColor(Style), l, r, y, w, 1, 1, clBtnShadow, clBtnFace);

  if (Style && State.Contains(kdpsSelected)) {
    const TColor c = State.Contains(kdpsFocused) ? Style->SelColor : Style->InactiveSelColor;
    if (c != clNone) {
      Canvas.Pen().Color = c;
      Canvas.Rectangle(l, SatSub(t, 1), r, Sat32(int64_t{t} + w + 1));
    }
  }
}

void TKDBreakItemInfo::RenderForPrinter(TCanvas& Canvas, int32_t X, int32_t Y, int32_t X2, bool,
                                        bool, const TKDResolution& R, TControl*, TKDDrawLineInfo*,
                                        int32_t, TKDColorMode ColorMode, TCustomKDData* Data) {
  const int32_t mx = ScaleX(kMargin, R);
  const int32_t l = SatAdd(X, mx), r = SatSub(X2, mx), y = SatAdd(Y, ScaleY(kMargin, R));
  const int32_t w = ScaleY(Thickness, R);
  const int32_t pen = std::max(1, ScaleX(1, R));
  const int32_t frame =
      R.ScreenPpiY > 0
          ? std::max(1, RoundHalfEven(static_cast<double>(R.DevicePpiY) / R.ScreenPpiY))
          : 1;
  Canvas.Pen().Mode = pmCopy;
  const TKDStyle* style = Data ? Data->GetStyle() : nullptr;
  DrawBreakLine(Canvas, LineStyle, ColorForMode(LineColor(style), ColorMode), l, r, y, w, pen,
                frame, ColorForMode(clBtnShadow, ColorMode),
                ColorForMode(clBtnHighlight, ColorMode));
}

void TKDBreakItemInfo::PlainTextForm(int32_t LineWidth, TCustomKDData*, std::string& Text,
                                     const std::string&, bool, bool) {
  Text.assign(static_cast<size_t>(LineWidth > 0 ? LineWidth : 1), Thickness < 2 ? '-' : '=');
}

void TKDBreakItemInfo::KDFHeaderTail(TCustomKDData*, std::string& Text) const {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%d %d %d", static_cast<int>(BreakColor),
                static_cast<int>(LineStyle), static_cast<int>(Thickness));
  Text = buf;
}

bool TKDBreakItemInfo::ParseKDFHeaderTail(const char*& P, TCustomKDData*) {
  if (AtKDFLineEnd(P)) {
    BreakColor = clNone;
    LineStyle = kdbsSolid;
    Thickness = 1;
    return true;
  }
  const char* p = P;
  int32_t color = 0, style = 0, thickness = 0;
  if (!ReadKDFNumber(p, color) || !ReadKDFNumber(p, style) || !ReadKDFNumber(p, thickness))
    return false;
  BreakColor = color;
  LineStyle = static_cast<uint8_t>(style & 0xFF);
  Thickness = static_cast<uint8_t>(thickness & 0xFF);
  P = p;
  return true;
}

void TKDBreakItemInfo::WriteRTF(std::ostream& Stream, const std::string&, TCustomKDData*, int32_t,
                                const TKDIntegerList& ColorList, int32_t NestingLevel,
                                double ScaleFactor) {
  const std::string nesting = NestingText(NestingLevel);
  // A colour missing from the list falls back to the default entry rather than writing -1.
  const int32_t colorIndex = BreakColor == clNone ? 0 : std::max(0, ColorList.IndexOf(BreakColor));
  Stream << "\\pard" << nesting << "\\plain\\fs6\\brdrb\\brdrs\\brdrw"
         << RoundHalfEven(Thickness * ScaleFactor) << "\\brdrcf" << colorIndex << "\\par\\pard"
         << nesting;
}

void TKDBreakItemInfo::CollectRTFColors(TKDIntegerList& ColorList) const {
  if (BreakColor != clNone && ColorList.IndexOf(BreakColor) < 0) ColorList.Add(BreakColor);
}

}  // namespace kd
