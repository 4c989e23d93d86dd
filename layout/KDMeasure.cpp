// The fitting search, run widths and the offset-keeping upper-casing of displayed text.
#include "layout/KDMeasure.h"

#include <locale.h>
#include <wctype.h>

#include "document/KDUtf8.h"
#include "style/KDStyle.h"

namespace kd {

int32_t FitChars(TCanvas& canvas, std::string_view text, int32_t avail, const TKDFitState& state) {
  // One copy of the part measured (the first extent asked for is the longest); every later
  // measurement is a prefix of it.
  std::string s;
  return FitCharsWith(text, avail, state, [&](int32_t e) {
    if (s.size() < static_cast<size_t>(e)) s.assign(text.substr(0, static_cast<size_t>(e)));
    return canvas.TextExtent(s, e).cx;
  });
}

int32_t TextWidthOf(const std::string& text, TCanvas& canvas) { return canvas.TextExtent(text).cx; }

// ---------------------------------------------------------------------------

namespace {

// Decodes the character at pos (CharLength bytes); -1 for bytes that are not valid UTF-8.
int32_t DecodeAt(const std::string& s, int32_t pos, int32_t len) {
  const auto b = [&](int32_t k) { return static_cast<unsigned char>(s[pos + k]); };
  switch (len) {
    case 1:
      return b(0) < 0x80 ? b(0) : -1;
    case 2:
      return b(0) >= 0xC2 ? ((b(0) & 0x1F) << 6) | (b(1) & 0x3F) : -1;
    case 3: {
      int32_t c = ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
      return (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) ? -1 : c;
    }
    case 4: {
      int32_t c =
          ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
      return (c < 0x10000 || c > 0x10FFFF) ? -1 : c;
    }
  }
  return -1;
}

int32_t EncodedLength(int32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// A locale with Unicode case mapping, independent of the process locale (null if missing).
locale_t UnicodeLocale() {
  static locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (!l) l = newlocale(LC_CTYPE_MASK, "C.utf8", static_cast<locale_t>(nullptr));
    return l;
  }();
  return loc;
}

}  // namespace

std::string UpperCaseKeepingOffsets(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  const locale_t loc = UnicodeLocale();
  const int32_t n = static_cast<int32_t>(text.size());
  for (int32_t pos = 0; pos < n;) {
    const int32_t len = utf8::CharLength(text, pos);
    const int32_t c = DecodeAt(text, pos, len);
    int32_t u = c;
    if (c >= 'a' && c <= 'z')
      u = c - 'a' + 'A';
    else if (c >= 0x80 && loc)
      u = static_cast<int32_t>(towupper_l(static_cast<wint_t>(c), loc));
    if (c >= 0 && u != c && EncodedLength(u) == len)
      utf8::Append(static_cast<uint32_t>(u), out);
    else
      out.append(text, static_cast<size_t>(pos), static_cast<size_t>(len));
    pos += len;
  }
  return out;
}

std::string DisplayText(const std::string& text, const TCustomKDFontInfo& textStyle) {
  return textStyle.StyleEx.Contains(kdfsAllCaps) ? UpperCaseKeepingOffsets(text) : text;
}

}  // namespace kd
