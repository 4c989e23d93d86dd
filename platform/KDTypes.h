// Basic value types of the platform layer: colours, geometry, sets, MulDiv, platform exceptions.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace kd {

// ---------------------------------------------------------------------------
// Exceptions of the platform (the component family's own errors are EKeldocError).

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& msg) : std::runtime_error(msg) {}
};
// Invalid type conversion, e.g. a picture item given a graphic that is not a bitmap.
class EInvalidCast : public Exception {
 public:
  explicit EInvalidCast(const std::string& msg = "Invalid class typecast") : Exception(msg) {}
};
// Assignment of incompatible persistent objects: "Cannot assign a X to a Y".
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};
// List index outside 0..Count-1: "List index out of bounds (N)".
class EListError : public Exception {
 public:
  using Exception::Exception;
};
// Malformed or unsupported graphic data.
class EInvalidGraphic : public Exception {
 public:
  using Exception::Exception;
};
// Stream / form-description reading and writing errors.
class EStreamError : public Exception {
 public:
  using Exception::Exception;
};
class EReadError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
// Errors of the component family, carrying the specified message texts.
class EKeldocError : public Exception {
 public:
  using Exception::Exception;
};

[[noreturn]] void RaiseListIndexError(long long index);

// ---------------------------------------------------------------------------
// Colours: 0x00BBGGRR for RGB, 0xFF000000 + index for a system colour, clNone for no colour.

using TColor = int32_t;

constexpr TColor RGB(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<TColor>(static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) |
                             (static_cast<uint32_t>(b) << 16));
}
constexpr uint8_t GetRValue(TColor c) {
  return static_cast<uint8_t>(static_cast<uint32_t>(c) & 0xFF);
}
constexpr uint8_t GetGValue(TColor c) {
  return static_cast<uint8_t>((static_cast<uint32_t>(c) >> 8) & 0xFF);
}
constexpr uint8_t GetBValue(TColor c) {
  return static_cast<uint8_t>((static_cast<uint32_t>(c) >> 16) & 0xFF);
}

constexpr TColor SystemColor(int index) {
  return static_cast<TColor>(0xFF000000u + static_cast<uint32_t>(index));
}
constexpr bool IsSystemColor(TColor c) {
  return (static_cast<uint32_t>(c) & 0xFF000000u) == 0xFF000000u;
}

// System colour indices.
enum TSysColorIndex {
  COLOR_SCROLLBAR = 0,
  COLOR_BACKGROUND = 1,
  COLOR_ACTIVECAPTION = 2,
  COLOR_INACTIVECAPTION = 3,
  COLOR_MENU = 4,
  COLOR_WINDOW = 5,
  COLOR_WINDOWFRAME = 6,
  COLOR_MENUTEXT = 7,
  COLOR_WINDOWTEXT = 8,
  COLOR_CAPTIONTEXT = 9,
  COLOR_ACTIVEBORDER = 10,
  COLOR_INACTIVEBORDER = 11,
  COLOR_APPWORKSPACE = 12,
  COLOR_HIGHLIGHT = 13,
  COLOR_HIGHLIGHTTEXT = 14,
  COLOR_BTNFACE = 15,
  COLOR_BTNSHADOW = 16,
  COLOR_GRAYTEXT = 17,
  COLOR_BTNTEXT = 18,
  COLOR_INACTIVECAPTIONTEXT = 19,
  COLOR_BTNHIGHLIGHT = 20,
  COLOR_3DDKSHADOW = 21,
  COLOR_3DLIGHT = 22,
  COLOR_INFOTEXT = 23,
  COLOR_INFOBK = 24,
  COLOR_HOTLIGHT = 26,
  COLOR_GRADIENTACTIVECAPTION = 27,
  COLOR_GRADIENTINACTIVECAPTION = 28,
  COLOR_MENUHILIGHT = 29,
  COLOR_MENUBAR = 30,
  COLOR_COUNT = 31
};

constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                 clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                 clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                 clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF,
                 clLtGray = 0xC0C0C0, clDkGray = 0x808080, clMoneyGreen = 0xC0DCC0,
                 clSkyBlue = 0xF0CAA6, clCream = 0xF0FBFF, clMedGray = 0xA4A0A0;
constexpr TColor clNone = 0x1FFFFFFF;     // 536870911: no colour
constexpr TColor clDefault = 0x20000000;  // the control's default colour

constexpr TColor clScrollBar = SystemColor(COLOR_SCROLLBAR);
constexpr TColor clBackground = SystemColor(COLOR_BACKGROUND);
constexpr TColor clActiveCaption = SystemColor(COLOR_ACTIVECAPTION);
constexpr TColor clInactiveCaption = SystemColor(COLOR_INACTIVECAPTION);
constexpr TColor clMenu = SystemColor(COLOR_MENU);
constexpr TColor clWindow = SystemColor(COLOR_WINDOW);
constexpr TColor clWindowFrame = SystemColor(COLOR_WINDOWFRAME);
constexpr TColor clMenuText = SystemColor(COLOR_MENUTEXT);
constexpr TColor clWindowText = SystemColor(COLOR_WINDOWTEXT);
constexpr TColor clCaptionText = SystemColor(COLOR_CAPTIONTEXT);
constexpr TColor clActiveBorder = SystemColor(COLOR_ACTIVEBORDER);
constexpr TColor clInactiveBorder = SystemColor(COLOR_INACTIVEBORDER);
constexpr TColor clAppWorkSpace = SystemColor(COLOR_APPWORKSPACE);
constexpr TColor clHighlight = SystemColor(COLOR_HIGHLIGHT);
constexpr TColor clHighlightText = SystemColor(COLOR_HIGHLIGHTTEXT);
constexpr TColor clBtnFace = SystemColor(COLOR_BTNFACE);
constexpr TColor clBtnShadow = SystemColor(COLOR_BTNSHADOW);
constexpr TColor clGrayText = SystemColor(COLOR_GRAYTEXT);
constexpr TColor clBtnText = SystemColor(COLOR_BTNTEXT);
constexpr TColor clInactiveCaptionText = SystemColor(COLOR_INACTIVECAPTIONTEXT);
constexpr TColor clBtnHighlight = SystemColor(COLOR_BTNHIGHLIGHT);
constexpr TColor cl3DDkShadow = SystemColor(COLOR_3DDKSHADOW);
constexpr TColor cl3DLight = SystemColor(COLOR_3DLIGHT);
constexpr TColor clInfoText = SystemColor(COLOR_INFOTEXT);
constexpr TColor clInfoBk = SystemColor(COLOR_INFOBK);
constexpr TColor clHotLight = SystemColor(COLOR_HOTLIGHT);
constexpr TColor clMenuHighlight = SystemColor(COLOR_MENUHILIGHT);
constexpr TColor clMenuBar = SystemColor(COLOR_MENUBAR);

// The colour scheme that resolves system colours; replaceable (tests, themes).
struct TColorScheme {
  TColor Colors[COLOR_COUNT];
};
const TColorScheme& DefaultColorScheme();
void SetColorScheme(const TColorScheme& scheme);
const TColorScheme& CurrentColorScheme();

// An RGB colour for any colour: system colours through the scheme; clNone and clDefault give
// their own value (as the platform does), every other value is masked to its RGB part.
TColor ColorToRGB(TColor c);

// Colour names ("clRed", "clWindow", "clNone") for streaming; returns false for other values.
bool ColorToIdent(TColor c, std::string& name);
bool IdentToColor(const std::string& name, TColor& c);

// ---------------------------------------------------------------------------
// Saturating 32-bit arithmetic. Measures that come from outside (margins, indents, spacing,
// sizes, positions) are combined with these wherever their sum, difference or product could
// leave 32 bits: the result stops at the nearest limit instead of overflowing.
constexpr int32_t Sat32(int64_t v) {
  return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}
// The sum and difference test the overflow flag of the plain operation (the limit taken then
// follows from b's sign): formatting adds and subtracts on every line.
constexpr int32_t SatAdd(int32_t a, int32_t b) {
  int32_t r = 0;
  return __builtin_add_overflow(a, b, &r) ? (b < 0 ? INT32_MIN : INT32_MAX) : r;
}
constexpr int32_t SatSub(int32_t a, int32_t b) {
  int32_t r = 0;
  return __builtin_sub_overflow(a, b, &r) ? (b < 0 ? INT32_MAX : INT32_MIN) : r;
}
constexpr int32_t SatMul(int32_t a, int32_t b) { return Sat32(int64_t{a} * b); }

// ---------------------------------------------------------------------------
// Geometry.

struct TPoint {
  int32_t X = 0, Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
  int32_t cx = 0, cy = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};

// Edges anywhere in 32 bits (measures set by code, saturated positions): the size and the
// moved or grown edges saturate at the limits instead of overflowing.
struct TRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  int32_t Width() const { return Sat32(int64_t{Right} - Left); }
  int32_t Height() const { return Sat32(int64_t{Bottom} - Top); }
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  bool Contains(const TPoint& p) const {
    return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom;
  }
  void Offset(int32_t dx, int32_t dy) {
    Left = Sat32(int64_t{Left} + dx);
    Right = Sat32(int64_t{Right} + dx);
    Top = Sat32(int64_t{Top} + dy);
    Bottom = Sat32(int64_t{Bottom} + dy);
  }
  void Inflate(int32_t dx, int32_t dy) {
    Left = Sat32(int64_t{Left} - dx);
    Right = Sat32(int64_t{Right} + dx);
    Top = Sat32(int64_t{Top} - dy);
    Bottom = Sat32(int64_t{Bottom} + dy);
  }
  friend bool operator==(const TRect&, const TRect&) = default;
};

inline TRect Rect(int32_t l, int32_t t, int32_t r, int32_t b) { return TRect{l, t, r, b}; }
inline TRect Bounds(int32_t l, int32_t t, int32_t w, int32_t h) {
  return TRect{l, t, SatAdd(l, w), SatAdd(t, h)};
}
inline TPoint Point(int32_t x, int32_t y) { return TPoint{x, y}; }
// Intersection; false (and an empty result) when the rectangles do not overlap.
bool IntersectRect(TRect& dst, const TRect& a, const TRect& b);
TRect UnionRect(const TRect& a, const TRect& b);

// ---------------------------------------------------------------------------
// Arithmetic.

// a * b / c with a 64-bit product, rounded to the nearest integer with halves away from zero;
// -1 when c is 0 or the result does not fit 32 bits (as the platform's MulDiv).
int32_t MulDiv(int32_t a, int32_t b, int32_t c);

// Round to nearest with halves to even (the platform's Round).
int32_t RoundHalfEven(double v);

// The range of a measure in pixels that readers accept (form descriptions, KDF records,
// document descriptions): |v| <= KDMaxMeasure. Sums of a line's worth of such measures stay far
// inside 32 bits; running sums (a document's height) saturate.
inline constexpr int32_t KDMaxMeasure = 1 << 24;

}  // namespace kd
