// Colour scheme and colour names, rectangle helpers, MulDiv and rounding.
#include "platform/KDTypes.h"

#include <strings.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace kd {

// Resolves colours to RGB through a replaceable scheme, translates colours to and from their
// names, and supplies rectangle and rounding arithmetic. A system colour carries an index, which
// ColorToRGB looks up in the one process-wide scheme that SetColorScheme overwrites, so the same
// value can resolve differently after a change. Both name functions scan one table, whose order
// decides which name is written. The rectangle and number helpers keep no state and answer
// degenerate input with fixed results rather than exceptions.
void RaiseListIndexError(long long index) {
  throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

// ---------------------------------------------------------------------------
// Colour scheme.

namespace {

// A light, contemporary desktop theme: white documents, near-black text, a blue selection.
TColorScheme MakeDefaultScheme() {
  TColorScheme s{};
  TColor* c = s.Colors;
  c[COLOR_SCROLLBAR] = RGB(232, 232, 232);
  c[COLOR_BACKGROUND] = RGB(32, 72, 120);
  c[COLOR_ACTIVECAPTION] = RGB(255, 255, 255);
  c[COLOR_INACTIVECAPTION] = RGB(243, 243, 243);
  c[COLOR_MENU] = RGB(249, 249, 249);
  c[COLOR_WINDOW] = RGB(255, 255, 255);
  c[COLOR_WINDOWFRAME] = RGB(100, 100, 100);
  c[COLOR_MENUTEXT] = RGB(0, 0, 0);
  c[COLOR_WINDOWTEXT] = RGB(0, 0, 0);
  c[COLOR_CAPTIONTEXT] = RGB(0, 0, 0);
  c[COLOR_ACTIVEBORDER] = RGB(180, 180, 180);
  c[COLOR_INACTIVEBORDER] = RGB(210, 210, 210);
  c[COLOR_APPWORKSPACE] = RGB(171, 171, 171);
  c[COLOR_HIGHLIGHT] = RGB(0, 120, 215);
  c[COLOR_HIGHLIGHTTEXT] = RGB(255, 255, 255);
  c[COLOR_BTNFACE] = RGB(240, 240, 240);
  c[COLOR_BTNSHADOW] = RGB(160, 160, 160);
  c[COLOR_GRAYTEXT] = RGB(109, 109, 109);
  c[COLOR_BTNTEXT] = RGB(0, 0, 0);
  c[COLOR_INACTIVECAPTIONTEXT] = RGB(96, 96, 96);
  c[COLOR_BTNHIGHLIGHT] = RGB(255, 255, 255);
  c[COLOR_3DDKSHADOW] = RGB(105, 105, 105);
  c[COLOR_3DLIGHT] = RGB(227, 227, 227);
  c[COLOR_INFOTEXT] = RGB(0, 0, 0);
  c[COLOR_INFOBK] = RGB(255, 255, 225);
  // The enum skips 25, but lookups go by number, so SystemColor(25) does reach this entry and
  // resolves to black.
  c[25] = RGB(0, 0, 0);  // unused index
  c[COLOR_HOTLIGHT] = RGB(0, 102, 204);
  c[COLOR_GRADIENTACTIVECAPTION] = RGB(185, 209, 234);
  c[COLOR_GRADIENTINACTIVECAPTION] = RGB(215, 228, 242);
  c[COLOR_MENUHILIGHT] = RGB(0, 120, 215);
  c[COLOR_MENUBAR] = RGB(249, 249, 249);
  return s;
}

// A function-local static is built on first use, so colours can be resolved even while other
// static objects are still being constructed. It starts as a copy, which leaves the default scheme
// intact when this one is replaced.
TColorScheme& SchemeStorage() {
  static TColorScheme current = DefaultColorScheme();
  return current;
}

}  // namespace

const TColorScheme& DefaultColorScheme() {
  static const TColorScheme scheme = MakeDefaultScheme();
  return scheme;
}

// Assigns into the existing object, so references handed out earlier by CurrentColorScheme show
// the new colours too.
void SetColorScheme(const TColorScheme& scheme) { SchemeStorage() = scheme; }

const TColorScheme& CurrentColorScheme() { return SchemeStorage(); }

TColor ColorToRGB(TColor c) {
  // Must come before the mask below, which would turn clNone (0x1FFFFFFF) into white and clDefault
  // (0x20000000) into black.
  if (c == clNone || c == clDefault) return c;
  if (IsSystemColor(c)) {
    // Only the low byte selects the entry: clWindow is 0xFF000005, so index 5, which is white in
    // the default scheme.
    uint32_t index = static_cast<uint32_t>(c) & 0xFFu;
    // The byte can reach 255 but the scheme ends at 30; the test keeps the read inside the array.
    if (index >= static_cast<uint32_t>(COLOR_COUNT)) return clBlack;
    // An entry is masked, not resolved again, so a scheme has to hold plain RGB values rather than
    // system colours.
    return CurrentColorScheme().Colors[index] & 0x00FFFFFF;
  }
  return c & 0x00FFFFFF;
}

// ---------------------------------------------------------------------------
// Colour names. The first name of a value is the one written; every name is read.

namespace {

struct ColorIdent {
  TColor value;
  const char* name;
};

// Keep aliases after the main names: ColorToIdent stops at the first equal value, so 0xC0C0C0 is
// written as clSilver, not clLtGray.
constexpr ColorIdent kColorIdents[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuText, "clMenuText"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
    {clHotLight, "clHotLight"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuBar, "clMenuBar"},
    {SystemColor(COLOR_GRADIENTACTIVECAPTION), "clGradientActiveCaption"},
    {SystemColor(COLOR_GRADIENTINACTIVECAPTION), "clGradientInactiveCaption"},
    {clNone, "clNone"},
    {clDefault, "clDefault"},
    // Aliases: read, never written (their values have a name above).
    {clLtGray, "clLtGray"},
    {clDkGray, "clDkGray"},
};

}  // namespace

// Compares the raw value without resolving it, so clWindow keeps its own name even while the
// scheme shows it as white. On false, name is left untouched.
bool ColorToIdent(TColor c, std::string& name) {
  for (const ColorIdent& e : kColorIdents) {
    if (e.value == c) {
      name = e.name;
      return true;
    }
  }
  return false;
}

bool IdentToColor(const std::string& name, TColor& c) {
  for (const ColorIdent& e : kColorIdents) {
    // Case is ignored on reading, so "CLRED" is accepted as clRed.
    if (strcasecmp(e.name, name.c_str()) == 0) {
      c = e.value;
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------
// Rectangles.

bool IntersectRect(TRect& dst, const TRect& a, const TRect& b) {
  // Built in a local first, so dst may be the same object as a or b. Rectangles 0..10 and 5..20 on
  // both axes give 5..10; ones that merely touch give zero width, which counts as empty.
  TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
          std::min(a.Bottom, b.Bottom)};
  if (r.IsEmpty()) {
    dst = TRect{};
    return false;
  }
  dst = r;
  return true;
}

// An empty rectangle adds nothing; the union of two empty rectangles is the zero rectangle.
TRect UnionRect(const TRect& a, const TRect& b) {
  if (a.IsEmpty()) return b.IsEmpty() ? TRect{} : b;
  if (b.IsEmpty()) return a;
  return TRect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
               std::max(a.Bottom, b.Bottom)};
}

// ---------------------------------------------------------------------------
// Arithmetic.

int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  // |a * b| <= 2^62 fits 64 bits; the quotient may not fit 32 bits.
  int64_t p = static_cast<int64_t>(a) * static_cast<int64_t>(b);
  // Dividing in 64 bits keeps INT32_MIN / -1 from overflowing; the range test below then rejects
  // it.
  int64_t d = c;
  int64_t q = p / d;  // truncated toward zero
  // The step's direction comes from the signs of p and d because q may be 0 and carry none: for -1
  // * 1 / 2, q is 0 and r is -1, and the result is -1.
  int64_t r = p % d;  // same sign as p
  // Round half away from zero: |r| >= |d| / 2 moves the quotient one step outward.
  if (2 * std::llabs(r) >= std::llabs(d)) q += ((p < 0) != (d < 0)) ? -1 : 1;
  // Since -1 is also an ordinary quotient, callers cannot tell failure from a true -1 by the
  // result alone.
  if (q > std::numeric_limits<int32_t>::max() || q < std::numeric_limits<int32_t>::min()) return -1;
  return static_cast<int32_t>(q);
}

int32_t RoundHalfEven(double v) {
  if (std::isnan(v)) return 0;
  // Independent of the floating-point rounding mode: ties go to the even neighbour.
  double r = std::floor(v);
  // The fraction is measured up from the floor, also for negatives: -2.5 has floor -3 and fraction
  // 0.5, and as -3 is odd it goes up to -2, while 2.5 stays at 2.
  double frac = v - r;
  if (frac > 0.5 || (frac == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
  // Limits are applied before the cast, because converting an out-of-range double to an integer is
  // undefined. Infinities end here as well: their fraction is NaN, which fails both tests above.
  if (r >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (r <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(r);
}

}  // namespace kd
