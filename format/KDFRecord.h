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
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "document/KDItemBase.h"
#include "format/KDFTokens.h"

namespace kd {

class TCustomKDData;
class TKDStyle;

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
// paragraph style name is looked up in Names, or in Data's style sheet when Names is null
// (an unknown name reads as 0 with
// kdfoConvUnknownStylesToZero, else fails); a quoted tag becomes an owned tag text with
// kdoTagsArePChars, a number otherwise. Fails on a missing or unreadable field, a negative
// line count or an unknown SaveType; then P, Header and every tag text are left as they were.
bool ParseKDFHeader(const char*& P, TCustomKDData* Data, TKDFRecordHeader& Header,
                    const TKDStyle* Names = nullptr);

// ---------------------------------------------------------------------------
// One record.

// A new item of the kind StyleNo for a reader: -1 horizontal line, -3 picture, any registered
// kind by the registry's class; none for text styles and unknown kinds.
std::unique_ptr<TCustomKDItemInfo> CreateKDFItem(int32_t StyleNo, TCustomKDData* Data);

// What made a record unreadable: the reason, and the line of the record it concerns (0 the
// header, n the n-th line after it; a raw block counts as one line).
struct TKDFRecordProblem {
  int32_t Line = 0;
  std::string Reason;
};

// Sees line LineNo (from 0 after the header) of Item's record before the item parses it; a
// non-empty result refuses the line with that reason.
using TKDFLineCheck = std::function<std::string(const TCustomKDItemInfo& Item, int32_t LineNo,
                                                const std::string& Line)>;

// Reads the rest of a record whose header has been read (Header; Tail the text after its six
// fields): makes the item of Header's kind, hands it the tail and every line the header
// announces (a raw block where the item asks for one) through its own parsing operations, then
// AfterCreateOrLoad(kdlfKDF). Returns the item (ParaNo, ItemFlags and Tag from the header) with
// Name set to the record's name; none when the record is bad: a kind CreateKDFItem cannot make,
// a tail or a line the item (or Check) refuses, a record that ends early, or an error raised
// while reading; then Problem (when given) says why. Header's tag text, if any, goes to the item
// or is freed. Warnings go to Data's KDF warnings byte.
std::unique_ptr<TCustomKDItemInfo> ReadKDFRecordBody(std::istream& Stream, TCustomKDData* Data,
                                                     const TKDFRecordHeader& Header,
                                                     const char* Tail, std::string& Name, bool Wide,
                                                     TKDFRecordProblem* Problem,
                                                     const TKDFLineCheck& Check = {});

// Reads the record at the stream position: its header line, then ReadKDFRecordBody. None when
// the header line does not read or the body is bad.
std::unique_ptr<TCustomKDItemInfo> ReadKDFRecord(std::istream& Stream, TCustomKDData* Data,
                                                 std::string& Name, bool Wide = false);

}  // namespace kd
