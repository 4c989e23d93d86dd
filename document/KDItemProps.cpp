// Numbered item properties: their keywords, the property lines of KDF records, and the
// properties every non-text item stores.
#include <cerrno>
#include <cstdlib>
#include <ostream>

#include "document/KDItemBase.h"
#include "format/KDFTokens.h"

namespace kd {

namespace {

// Indexed by property number; entry 0 stands for "no keyword".
constexpr const char* kIntKeywords[KDLastIntProperty + 1] = {
    "",           "vshift",    "vshiftabs",       "width",   "height",    "transparent",
    "tmode",      "tcolor",    "minheightonpage", "spacing", "resizable", "unremovable",
    "nohtmlsize", "ainterval", "visible"};
// The position of a keyword is its property number, so the order must follow the numbering. A
// missing entry would be a null pointer, which the comparison with a std::string cannot take.
constexpr const char* kTextKeywords[KDLastTextProperty + 1] = {"", "hint", "alt", "filename"};

// Decimal text to number; 0 for anything that is not a whole 32-bit decimal number.
int32_t DecimalOrZero(const std::string& Text) {
  if (Text.empty()) return 0;
  // strtoll sets errno on overflow but never clears it, so an older error would otherwise turn a
  // good number into 0.
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(Text.c_str(), &end, 10);
  // Trailing characters and values beyond 32 bits give 0: "12px" and "2147483648" both do, while
  // "-5" gives -5.
  if (errno != 0 || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return 0;
  return static_cast<int32_t>(v);
}

}  // namespace

const char* IntPropertyKeyword(uint8_t No) {
  return No <= KDLastIntProperty ? kIntKeywords[No] : "";
}

const char* TextPropertyKeyword(uint8_t No) {
  return No <= KDLastTextProperty ? kTextKeywords[No] : "";
}

uint8_t IntPropertyByKeyword(const std::string& Keyword) {
  // The search starts at 1, so an empty keyword does not match entry 0 by its text. The comparison
  // is exact, including case.
  for (uint8_t i = 1; i <= KDLastIntProperty; ++i)
    if (Keyword == kIntKeywords[i]) return i;
  return kdepNone;
}

uint8_t TextPropertyByKeyword(const std::string& Keyword) {
  for (uint8_t i = 1; i <= KDLastTextProperty; ++i)
    if (Keyword == kTextKeywords[i]) return i;
  return kdespNone;
}

// The line is split at its first '=', so "alt=a=b" sets "alt" to "a=b". A line without '=' is
// ignored.
void TCustomKDItemInfo::ParsePropertyLine(const std::string& Line, bool Wide) {
  size_t eq = Line.find('=');
  if (eq == std::string::npos) return;
  std::string name = Line.substr(0, eq);
  std::string value = Line.substr(eq + 1);
  // Number 0 means "not found" and passes the name on, first to the text keywords and then to the
  // named properties.
  if (uint8_t no = IntPropertyByKeyword(name)) {
    WriteIntProperty(no, DecimalOrZero(value));
  } else if (uint8_t tno = TextPropertyByKeyword(name)) {
    WriteTextProperty(tno, DecodePropertyText(value, Wide));
  } else {
    WriteNamedProperty(name, DecodePropertyText(value, Wide));
  }
}

// ---------------------------------------------------------------------------
// Non-text items: "unremovable".

bool TKDNonTextItemInfo::WriteIntProperty(uint8_t No, int32_t Value) {
  if (No == kdepUnremovable) {
    // Any value but 0 sets the flag, though it is written back as 1.
    Unremovable = Value != 0;
    return true;
  }
  return TCustomKDItemInfo::WriteIntProperty(No, Value);
}

bool TKDNonTextItemInfo::ReadIntProperty(uint8_t No, int32_t& Value) const {
  if (No == kdepUnremovable) {
    Value = Unremovable ? 1 : 0;
    return true;
  }
  return TCustomKDItemInfo::ReadIntProperty(No, Value);
}

// This must match the number of lines WriteKDFPropertyLines writes; derived classes add their own
// counts to it.
int32_t TKDNonTextItemInfo::KDFPropertyLineCount() const { return Unremovable ? 1 : 0; }

void TKDNonTextItemInfo::WriteKDFPropertyLines(std::ostream& Stream) const {
  if (Unremovable) WriteLine(Stream, KDFIntPropertyLine(kdepUnremovable, 1));
}

}  // namespace kd
