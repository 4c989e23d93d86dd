// Character-set tables and the process-wide platform flag.
#include <iterator>

#include "layout/KDMeasure.h"
#include "style/KDStyle.h"

namespace kd {

bool IsNTPlatform = true;

namespace {

struct TCharsetRow {
  int32_t Charset, CodePage, Language;
};

// Character set numbers as the platform defines them.
constexpr TCharsetRow kCharsets[] = {
    {0, 1252, 0},                       // ANSI
    {1, 0, 0},                          // default
    {2, 0, 1024},                       // symbol
    {77, 2, 1024},                      // Mac
    {128, 932, 1041},                   // Shift-JIS
    {129, 949, 1042},                   // Hangul
    {130, 1361, 2066},                  // Johab
    {134, 936, 2052},                   // GB 2312
    {136, 950, 1028},                   // Big5
    {161, 1253, 1032},                  // Greek
    {162, 1254, 1055},                  // Turkish
    {163, 1258, 1066},                  // Vietnamese
    {177, 1255, 1037},                  // Hebrew
    {178, 1256, 0},                     // Arabic
    {186, 1257, 0},                     // Baltic
    {204, 1251, 1049},                  // Russian
    {222, 874, 1054},                   // Thai
    {238, 1250, 0},                     // East European
    {254, 1252, 1024}, {255, 1, 1024},  // OEM
};

const TCharsetRow* FindCharset(int32_t charset) {
  for (const TCharsetRow& r : kCharsets)
    if (r.Charset == charset) return &r;
  return nullptr;
}

}  // namespace

int32_t CharsetToCodePage(int32_t charset) {
  const TCharsetRow* r = FindCharset(charset);
  return r ? r->CodePage : 0;
}

int32_t CharsetToLanguage(int32_t charset) {
  const TCharsetRow* r = FindCharset(charset);
  return r ? r->Language : 1024;
}

uint32_t LocaleOfStyle(const TKDStyle* style, int32_t styleNo) {
  int32_t language = 0;
  if (style && styleNo >= 0)
    language = CharsetToLanguage(style->TextStyles->Items(styleNo)->Charset);
  // Sublanguage "default" (1) in bits 10-15, default sorting (0) above the language identifier.
  return static_cast<uint32_t>((language | 0x400) & 0xFFFF);
}

}  // namespace kd
