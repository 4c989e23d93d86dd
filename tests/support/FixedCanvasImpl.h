// Helpers shared by the fixed canvas sources (private to tests/support).
#pragma once

#include <algorithm>
#include <string>

#include "platform/KDGraphics.h"

namespace kd::fixedcanvas {

// Bytes of the UTF-8 character starting with lead byte c (invalid leads count as one byte).
inline int32_t Utf8Length(unsigned char c) {
  // Continuation bytes (0x80 to 0xBF) and 0xF8 to 0xFF fall through to 1, so the result is at
  // least 1 and the loop in ForEachChar is sure to move on. For example, 0xC3 gives 2 and 0xE2
  // gives 3.
  if (c >= 0xF0 && c <= 0xF7) return 4;
  if (c >= 0xE0) return c <= 0xEF ? 3 : 1;
  if (c >= 0xC0) return 2;
  return 1;
}

// Calls f(byteIndex, length) for every whole character among the first n bytes.
template <typename F>
inline void ForEachChar(const std::string& s, int32_t n, F f) {
  // A negative n visits nothing and an n past the end stops at the end of the string, so the index
  // below stays in range.
  n = std::clamp<int32_t>(n, 0, static_cast<int32_t>(s.size()));
  for (int32_t i = 0; i < n;) {
    int32_t len = Utf8Length(static_cast<unsigned char>(s[static_cast<size_t>(i)]));
    if (i + len > n) break;  // a cut character measures nothing
    f(i, len);
    i += len;
  }
}

inline std::string Num(int32_t v) { return std::to_string(v); }
inline std::string Pt(int32_t x, int32_t y) { return Num(x) + "," + Num(y); }
inline std::string RectText(const TRect& r) {
  return Num(r.Left) + "," + Num(r.Top) + "," + Num(r.Right) + "," + Num(r.Bottom);
}

// Escaping quotes, backslashes and line breaks keeps one operation on one log line; other bytes,
// UTF-8 included, pass unchanged.
inline std::string Quoted(const std::string& s) {
  std::string out = "\"";
  for (char ch : s) {
    switch (ch) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += ch;
    }
  }
  return out + "\"";
}

inline const char* PenStyleName(TPenStyle s) {
  switch (s) {
    case psSolid:
      return "solid";
    case psDash:
      return "dash";
    case psDot:
      return "dot";
    case psDashDot:
      return "dashdot";
    case psDashDotDot:
      return "dashdotdot";
    case psClear:
      return "clear";
    case psInsideFrame:
      return "insideframe";
  }
  return "?";
}

inline const char* BrushStyleName(TBrushStyle s) {
  switch (s) {
    case bsSolid:
      return "solid";
    case bsClear:
      return "clear";
    case bsHorizontal:
      return "horizontal";
    case bsVertical:
      return "vertical";
    case bsFDiagonal:
      return "fdiagonal";
    case bsBDiagonal:
      return "bdiagonal";
    case bsCross:
      return "cross";
    case bsDiagCross:
      return "diagcross";
  }
  return "?";
}

// r is a copy, so the caller's logical rectangle stays as it was while the result is in device
// coordinates.
inline TRect operator+(TRect r, TPoint p) {
  r.Offset(p.X, p.Y);
  return r;
}

inline TRect Intersect(const TRect& a, const TRect& b) {
  TRect r;
  IntersectRect(r, a, b);
  return r;
}

// a = 0 gives dst and a = 255 gives src; adding 127 rounds to nearest. With s = 200, d = 100 and a
// = 128: (25600 + 12700 + 127) / 255 = 150.
inline TColor Blend(TColor src, TColor dst, int a) {
  auto mix = [a](int s, int d) {
    return static_cast<uint8_t>((s * a + d * (255 - a) + 127) / 255);
  };
  return RGB(mix(GetRValue(src), GetRValue(dst)), mix(GetGValue(src), GetGValue(dst)),
             mix(GetBValue(src), GetBValue(dst)));
}

}  // namespace kd::fixedcanvas
