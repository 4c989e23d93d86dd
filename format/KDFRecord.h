// KDF item records: the header line of a record and reading one record.
//
// A record is a header line followed by a known number of further lines (token helpers:
// format/KDFTokens.h). The header of a non-text record has seven fields separated by single
// spaces:
//
//   StyleNo LineCount ParaNo Flags SaveType Tag Tail
//
// ParaNo may be a quoted paragraph style name and Tag a quoted text; Tail is the item kind's own
// (KDFHeaderTail / ParseKDFHeaderTail). The item classes write and read their records through
// their virtual operations WriteKDFRecord, KDFPropertyLineCount, WriteKDFPropertyLines,
// ParseKDFHeaderTail and ParseKDFLine; ReadKDFRecord drives them for one record.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "document/KDItemBase.h"
#include "format/KDFTokens.h"

namespace kd {

class TCustomKDData;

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
