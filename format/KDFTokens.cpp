// KDF encoders and readers: lines, numbers, texts, property lines and picture data blocks.
#include "format/KDFTokens.h"

#include <climits>
#include <istream>
#include <ostream>
#include <sstream>

#include "document/KDItemBase.h"
#include "platform/KDGraphics.h"

namespace kd {

// ---------------------------------------------------------------------------
// Lines and numbers.

void WriteLine(std::ostream& Stream, std::string_view Text) {
  WriteRaw(Stream, Text);
  Stream.write("\r\n", 2);
}

// Unformatted output: zero bytes pass through and the stream's width or fill settings have no
// effect, so picture bytes can go out this way too.
void WriteRaw(std::ostream& Stream, std::string_view Text) {
  Stream.write(Text.data(), static_cast<std::streamsize>(Text.size()));
}

std::string IntToKDF(int32_t Value) { return std::to_string(Value); }

// Works on a local copy of the pointer and stores the results only at the end, so a caller can try
// another reading at the same place. Just one space is consumed: after "12 5" the next call starts
// at the 5, while a second space would make that call fail.
bool ReadKDFNumber(const char*& P, int32_t& Value) {
  const char* p = P;
  if (*p != '-' && (*p < '0' || *p > '9')) return false;
  const bool negative = *p == '-';
  if (negative) ++p;
  // Accumulated in 64 bits and bounded, so a long digit run fails instead of overflowing.
  int64_t v = 0;
  // One more than INT32_MAX, because the sign is applied after the digits: "-2147483648" has to
  // get through the loop. The same digits without the minus pass here too and are refused by the
  // check after the negation.
  constexpr int64_t kLimit = int64_t{INT32_MAX} + 1;
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + (*p - '0');
    if (v > kLimit) return false;
    ++p;
  }
  if (*p != ' ' && *p != '\0') return false;
  if (negative) v = -v;
  if (v > INT32_MAX) return false;
  if (*p == ' ') ++p;
  Value = static_cast<int32_t>(v);
  P = p;
  return true;
}

bool ReadKDFLine(std::istream& Stream, std::string& Line) {
  // getline leaves the string untouched when the stream has already ended or failed, so without
  // this the previous line would survive in a reused buffer.
  Line.clear();
  if (!std::getline(Stream, Line)) return false;
  if (!Line.empty() && Line.back() == '\r') Line.pop_back();
  return true;
}

// ---------------------------------------------------------------------------
// Texts.

std::string EncodeLineBreaks(std::string_view Text) {
  std::string s(Text);
  for (char& c : s) {
    if (c == '\r')
      c = '\x01';
    else if (c == '\n')
      c = '\x02';
  }
  return s;
}

std::string DecodeLineBreaks(std::string_view Text) {
  std::string s(Text);
  for (char& c : s) {
    if (c == '\x01')
      c = '\r';
    else if (c == '\x02')
      c = '\n';
  }
  return s;
}

std::string DecodePropertyText(std::string_view Text, bool /*Wide*/) {
  return DecodeLineBreaks(Text);
}

// Line breaks are encoded before the quotes are added, so the reader can take a real line end
// inside the quotes as a missing closing quote. The text a"b becomes "a""b".
std::string KDFQuotedText(std::string_view Text) {
  std::string s = "\"";
  for (char c : EncodeLineBreaks(Text)) {
    if (c == '"') s += '"';
    s += c;
  }
  s += '"';
  return s;
}

bool ReadKDFQuotedText(const char*& P, std::string& Text) {
  const char* p = P;
  if (*p != '"') return false;
  ++p;
  std::string s;
  for (;;) {
    if (AtKDFLineEnd(p)) return false;  // no closing quote
    if (*p == '"') {
      // Looking one character ahead stays inside the text, since the current one is a quote and at
      // worst the terminating zero follows. In "a""b" the middle pair yields one quote and the
      // last quote ends the loop.
      if (p[1] != '"') break;
      ++p;  // a doubled quote stands for one
    }
    s += *p++;
  }
  ++p;  // the closing quote
  if (*p == ' ')
    ++p;
  else if (!AtKDFLineEnd(p))
    return false;
  Text = DecodeLineBreaks(s);
  P = p;
  return true;
}

std::string KDFIntPropertyLine(uint8_t No, int32_t Value) {
  return std::string(IntPropertyKeyword(No)) + "=" + IntToKDF(Value);
}

std::string KDFTextPropertyLine(uint8_t No, std::string_view Value) {
  return std::string(TextPropertyKeyword(No)) + "=" + EncodeLineBreaks(Value);
}

// ---------------------------------------------------------------------------
// Picture data.

std::string HexOfStream(std::string_view Bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(Bytes.size() * 2);
  for (char c : Bytes) {
    // Where char is signed, a byte such as 0xAF would be negative and the shift would give a
    // negative index; as unsigned it gives 10 and 15, "AF".
    const auto b = static_cast<unsigned char>(c);
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  return hex;
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// Decodes into a separate string that replaces Bytes only after the last pair. Empty text succeeds
// with no bytes.
bool StreamOfHex(std::string_view Hex, std::string& Bytes) {
  if (Hex.size() % 2 != 0) return false;
  std::string out;
  out.reserve(Hex.size() / 2);
  for (size_t i = 0; i < Hex.size(); i += 2) {
    const int hi = HexDigit(Hex[i]), lo = HexDigit(Hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    // "4F" gives 4 * 16 + 15 = 79.
    out += static_cast<char>((hi << 4) | lo);
  }
  Bytes = std::move(out);
  return true;
}

std::string SavedGraphicBytes(const TGraphic& Graphic) {
  std::ostringstream out;
  Graphic.SaveToStream(out);
  // A failed stream write only sets a flag, so it is turned into an exception here before
  // incomplete bytes can be used.
  if (!out) throw EStreamError("Stream write error");
  return std::move(out).str();
}

void WriteRawBlock(std::ostream& Stream, std::string_view Bytes) {
  // Checked before the first write. A larger size would be cut to 32 bits, and a reader would take
  // the remaining picture bytes for lines.
  if (Bytes.size() > UINT32_MAX) throw EStreamError("Picture data too large for a raw block");
  const auto n = static_cast<uint32_t>(Bytes.size());
  // Shifts fix the byte order whatever the machine's own: 258 is written as 2, 1, 0, 0.
  const char count[4] = {static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF),
                         static_cast<char>((n >> 16) & 0xFF), static_cast<char>((n >> 24) & 0xFF)};
  Stream.write(count, 4);
  WriteRaw(Stream, Bytes);
}

void WriteRawBlock(std::ostream& Stream, const TGraphic& Graphic) {
  WriteRawBlock(Stream, SavedGraphicBytes(Graphic));
}

bool ReadRawBlock(std::istream& Stream, std::string& Bytes) {
  unsigned char count[4];
  if (!Stream.read(reinterpret_cast<char*>(count), 4)) return false;
  // Each byte is widened before its shift, as a high byte of 128 or more shifted by 24 would not
  // fit a signed int.
  const uint32_t n = count[0] | (uint32_t{count[1]} << 8) | (uint32_t{count[2]} << 16) |
                     (uint32_t{count[3]} << 24);
  // Read in pieces, so a damaged count fails at the end of the stream instead of allocating
  // what it announces.
  std::string out;
  constexpr uint32_t kPiece = 1 << 16;
  // A count of 70000 is read as 65536 and then 4464 bytes. A zero count skips the loop and
  // succeeds with empty Bytes.
  for (uint32_t left = n; left > 0;) {
    const uint32_t piece = left < kPiece ? left : kPiece;
    const size_t at = out.size();
    out.resize(at + piece);
    if (!Stream.read(out.data() + at, piece)) return false;
    left -= piece;
  }
  Bytes = std::move(out);
  return true;
}

}  // namespace kd
