// KDF token helpers: the encoders and readers that item records share. Lines end with carriage
// return + line feed; numbers are decimal; texts in property lines, quoted fields and the name
// line carry carriage return as the character code 1 and line feed as code 2, so a value never
// breaks its line; picture data is hexadecimal text or a raw block (a 32-bit little-endian byte
// count and that many bytes, no line end).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace kd {

class TGraphic;

// ---------------------------------------------------------------------------
// Lines and numbers.

// Writes Text and carriage return + line feed.
void WriteLine(std::ostream& Stream, std::string_view Text);
// Writes the bytes of Text only.
void WriteRaw(std::ostream& Stream, std::string_view Text);
// Decimal text, "-" before negative values.
std::string IntToKDF(int32_t Value);

// Reads one decimal number at P: an optional "-" and digits, ended by a space (consumed) or the
// end of the text (a zero character). A lone "-" reads as 0. On success P moves past the
// number; on failure (no number at P, another character after the digits, or a value outside
// 32 bits) P and Value are left unchanged.
bool ReadKDFNumber(const char*& P, int32_t& Value);
// Whether P is at the end of a header line: a zero, carriage-return or line-feed character.
inline bool AtKDFLineEnd(const char* P) { return *P == '\0' || *P == '\r' || *P == '\n'; }

// Reads one line (up to a line feed, which is consumed; a carriage return before it is
// dropped). False at the end of the stream when nothing was left to read.
bool ReadKDFLine(std::istream& Stream, std::string& Line);

// ---------------------------------------------------------------------------
// Texts.

// Carriage return <-> code 1, line feed <-> code 2.
std::string EncodeLineBreaks(std::string_view Text);
std::string DecodeLineBreaks(std::string_view Text);
// DecodeLineBreaks; with the wide flag the text is UTF-8 to be converted to the 8-bit code
// page, which is UTF-8 itself here, so the bytes stay as they are.
std::string DecodePropertyText(std::string_view Text, bool Wide);

// A text in double quotes: quotes inside doubled, line breaks encoded.
std::string KDFQuotedText(std::string_view Text);
// Reads a quoted text at P (which must be at the opening quote) up to its closing quote and
// one space after it; line breaks decoded. Fails, leaving P unchanged, without the closing
// quote or with another character than a space or the line end after it.
bool ReadKDFQuotedText(const char*& P, std::string& Text);

// Property lines: "keyword=value" for an integer, "keyword=text" (line breaks encoded, no
// quoting) for a string property; the keywords are those of the numbered item properties.
std::string KDFIntPropertyLine(uint8_t No, int32_t Value);
std::string KDFTextPropertyLine(uint8_t No, std::string_view Value);

// ---------------------------------------------------------------------------
// Picture data.

// Two upper-case hexadecimal digits per byte.
std::string HexOfStream(std::string_view Bytes);
// Decodes hexadecimal digits (upper or lower case) into Bytes. False, leaving Bytes
// unchanged, on an odd length or any other character.
bool StreamOfHex(std::string_view Hex, std::string& Bytes);
// The graphic's saved stream as bytes; raises what the graphic's saving raises.
std::string SavedGraphicBytes(const TGraphic& Graphic);
// A raw block: the 32-bit little-endian number of bytes, then the bytes (no line end).
void WriteRawBlock(std::ostream& Stream, std::string_view Bytes);
// The graphic's saved stream as a raw block. The stream is saved completely before anything is
// written, so a graphic whose saving fails leaves the stream as it was (and raises).
void WriteRawBlock(std::ostream& Stream, const TGraphic& Graphic);
// Reads a raw block. False, with the stream position past what was read, when the stream ends
// before the count or before the bytes it announces.
bool ReadRawBlock(std::istream& Stream, std::string& Bytes);

}  // namespace kd
