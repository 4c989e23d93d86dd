// KDF, the component family's own text-based document format: the shared encoders and readers
// of item records, and reading and writing one record.
//
// A KDF document is a sequence of item records. A record is a header line followed by a known
// number of further lines; every line ends with carriage return + line feed, except a raw
// picture block (a 32-bit little-endian byte count and that many bytes), which counts as one
// line. The header of a non-text record has seven fields separated by single spaces:
//
//   StyleNo LineCount ParaNo Flags SaveType Tag Tail
//
// ParaNo may be a quoted paragraph style name and Tag a quoted text; Tail is the item kind's own
// (KDFHeaderTail / ParseKDFHeaderTail). The item classes write and read their records through
// their virtual operations WriteKDFRecord, KDFPropertyLineCount, WriteKDFPropertyLines,
// ParseKDFHeaderTail and ParseKDFLine; the functions here are what those operations share, and
// ReadKDFRecord drives them for one record.
//
// Texts in property lines, quoted fields and the name line carry carriage return as the
// character code 1 and line feed as code 2, so a value never breaks its line.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "document/KDItemBase.h"

namespace kd {

class TCustomKDData;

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

// ---------------------------------------------------------------------------
// Header lines.

// What SaveType says about the picture data of a record.
enum : int32_t {
  kdfstHex = 0,     // picture data follows as hexadecimal text (and: horizontal lines)
  kdfstNoData = 1,  // no picture data
  kdfstRaw = 2      // picture data follows as a raw block
};

// The six fields of a header line before the kind's tail.
struct TKDFRecordHeader {
  int32_t StyleNo = 0;
  int32_t LineCount = 0;
  int32_t ParaNo = 0;  // -1: the item joins the previous one
  TKDItemFlags Flags;  // the four flag bits
  int32_t SaveType = kdfstHex;
  TKDTag Tag = 0;  // with kdoTagsArePChars an owned tag text (MakeTagText), else a number
};

// The header field of a paragraph style number: the number, or with kdfoUseStyleNames in
// Data's KDF options and a number of 0 or more, the quoted StyleName of that paragraph style of
// Data's style sheet (the number when there is no sheet or no such style).
std::string KDFParaField(TCustomKDData* Data, int32_t ParaNo);
// The header field of a tag: the number, or with kdoTagsArePChars in Data's options the quoted
// tag text ("0" when it is empty).
std::string KDFTagField(TCustomKDData* Data, TKDTag Tag);
// "%d %d %s %d %d %s %s" of the fields; Flags are the four flag bits.
std::string KDFHeaderLine(int32_t StyleNo, int32_t LineCount, std::string_view ParaField,
                          TKDItemFlags Flags, int32_t SaveType, std::string_view TagField,
                          std::string_view Tail);

// Reads the six fields at the start of a header line; P is left at the tail. A quoted
// paragraph style name is looked up in Data's style sheet (an unknown name reads as 0 with
// kdfoConvUnknownStylesToZero, else fails); a quoted tag becomes an owned tag text with
// kdoTagsArePChars, a number otherwise. Fails on a missing or unreadable field, a negative
// line count or an unknown SaveType; then P, Header and every tag text are left as they were.
bool ParseKDFHeader(const char*& P, TCustomKDData* Data, TKDFRecordHeader& Header);

// ---------------------------------------------------------------------------
// One record.

// A new item of the kind StyleNo for a reader: -1 horizontal line, -3 picture, any registered
// kind by the registry's class; none for text styles and unknown kinds.
std::unique_ptr<TCustomKDItemInfo> CreateKDFItem(int32_t StyleNo, TCustomKDData* Data);

// Reads the record at the stream position: its header, the kind's tail and every line the
// header announces (a raw block where the item asks for one), each handed to the item's
// ParseKDFLine, then AfterCreateOrLoad(kdlfKDF). Returns the item (ParaNo, ItemFlags and Tag
// from the header) with Name set to the record's name; none when the record is bad: a
// header line that does not read, a kind CreateKDFItem cannot make, a tail or a line the item
// refuses, a record that ends early, or an error raised while reading. Warnings go to Data's
// KDF warnings byte.
std::unique_ptr<TCustomKDItemInfo> ReadKDFRecord(std::istream& Stream, TCustomKDData* Data,
                                                 std::string& Name, bool Wide = false);

}  // namespace kd
