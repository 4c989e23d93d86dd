// KDF header lines (formatting the six common fields and reading them back) and reading one
// record: the item is made from the header's kind and handed the record's tail and lines
// through its own parsing operations.
#include <exception>
#include <istream>

#include "document/CKDData.h"
#include "document/KDItem.h"
#include "format/KDFRecord.h"
#include "style/KDStyle.h"

namespace kd {

namespace {

constexpr uint8_t kFlagBits = 15;  // the four bits of TKDItemFlags

bool UseStyleNames(TCustomKDData* Data) {
  return Data && Data->GetKDFOptions().Contains(kdfoUseStyleNames);
}

bool TagsAreTexts(TCustomKDData* Data) {
  return Data && Data->GetOptions().Contains(kdoTagsArePChars);
}

// The number of the first paragraph style of Names (Data's sheet when null) named Name, or -1.
int32_t ParaStyleNamed(TCustomKDData* Data, const TKDStyle* Names, const std::string& Name) {
  const TKDStyle* style = Names ? Names : Data ? Data->GetStyle() : nullptr;
  if (!style) return -1;
  for (int32_t i = 0; i < style->ParaStyles->Count(); ++i)
    if (style->ParaStyles->Items(i)->StyleName == Name) return i;
  return -1;
}

}  // namespace

std::string KDFParaField(TCustomKDData* Data, int32_t ParaNo) {
  if (ParaNo >= 0 && UseStyleNames(Data)) {
    // Without the style the name cannot be written; the number still reads back.
    if (const TKDStyle* style = Data->GetStyle(); style && ParaNo < style->ParaStyles->Count())
      return KDFQuotedText(style->ParaStyles->Items(ParaNo)->StyleName);
  }
  return IntToKDF(ParaNo);
}

std::string KDFTagField(TCustomKDData* Data, TKDTag Tag) {
  if (TagsAreTexts(Data)) {
    const char* text = TagText(Tag);
    return *text ? KDFQuotedText(text) : std::string("0");
  }
  return IntToKDF(static_cast<int32_t>(Tag));
}

std::string KDFHeaderLine(int32_t StyleNo, int32_t LineCount, std::string_view ParaField,
                          TKDItemFlags Flags, int32_t SaveType, std::string_view TagField,
                          std::string_view Tail) {
  std::string s = IntToKDF(StyleNo);
  s += ' ';
  s += IntToKDF(LineCount);
  s += ' ';
  s += ParaField;
  s += ' ';
  s += IntToKDF(Flags.Value() & kFlagBits);
  s += ' ';
  s += IntToKDF(SaveType);
  s += ' ';
  s += TagField;
  s += ' ';
  s += Tail;
  return s;
}

bool ParseKDFHeader(const char*& P, TCustomKDData* Data, TKDFRecordHeader& Header,
                    const TKDStyle* Names) {
  const char* p = P;
  TKDFRecordHeader h;
  int32_t flags = 0;
  if (!ReadKDFNumber(p, h.StyleNo) || !ReadKDFNumber(p, h.LineCount) || h.LineCount < 0)
    return false;

  if (*p == '"') {
    std::string name;
    if (!ReadKDFQuotedText(p, name)) return false;
    h.ParaNo = ParaStyleNamed(Data, Names, name);
    if (h.ParaNo < 0) {
      if (!Data || !Data->GetKDFOptions().Contains(kdfoConvUnknownStylesToZero)) return false;
      h.ParaNo = 0;
    }
  } else if (!ReadKDFNumber(p, h.ParaNo)) {
    return false;
  }

  if (!ReadKDFNumber(p, flags) || !ReadKDFNumber(p, h.SaveType)) return false;
  if (h.SaveType < kdfstHex || h.SaveType > kdfstRaw) return false;
  h.Flags = TKDItemFlags::FromValue(static_cast<uint8_t>(flags & kFlagBits));

  // The tag comes last, so a tag text is only made once every other field has been read.
  if (*p == '"') {
    std::string text;
    if (!ReadKDFQuotedText(p, text)) return false;
    if (TagsAreTexts(Data))
      h.Tag = text.empty() ? 0 : MakeTagText(text);
    else
      h.Tag = 0;  // a text where a number belongs carries no number
  } else {
    int32_t tag = 0;
    if (!ReadKDFNumber(p, tag)) return false;
    if (TagsAreTexts(Data))
      h.Tag = tag == 0 ? 0 : MakeTagText(IntToKDF(tag));
    else
      h.Tag = tag;
  }
  Header = h;
  P = p;
  return true;
}

// ---------------------------------------------------------------------------
// One record.

namespace {

// Frees the tag text of an item that is not handed out (tags are released by a document only
// for the items it holds).
struct TagTextGuard {
  TKDTag Tag = 0;
  bool IsText = false;
  ~TagTextGuard() {
    if (IsText && Tag) FreeTagText(Tag);
  }
  void Release() { Tag = 0; }
};

}  // namespace

std::unique_ptr<TCustomKDItemInfo> CreateKDFItem(int32_t StyleNo, TCustomKDData* Data) {
  switch (StyleNo) {
    case kdskBreak:
      return std::make_unique<TKDBreakItemInfo>(Data);
    case kdskPicture:
      return std::make_unique<TKDGraphicItemInfo>(Data);
    case kdskTab:
      return std::make_unique<TKDTabItemInfo>(Data);
    default:
      if (StyleNo >= 0) return nullptr;  // text records are the document reader's
      if (const TKDItemClass* cls = FindItemKind(StyleNo)) return cls->CreateForDocument(Data);
      return nullptr;
  }
}

namespace {

// Why Item refused line LineNo of its record.
std::string RefusedLineReason(const TCustomKDItemInfo& Item, const TKDFRecordHeader& Header,
                              int32_t LineNo) {
  if (dynamic_cast<const TKDGraphicItemInfo*>(&Item) && Header.SaveType != kdfstNoData) {
    if (Header.LineCount < 3)
      return "a picture record with picture data has at least 3 lines (name, class, data)";
    if (LineNo == 1) return "unknown picture class";
    if (LineNo == Header.LineCount - 1)
      return "the picture data is not hexadecimal text (an even number of digits)";
  }
  return "the item does not accept this line";
}

}  // namespace

std::unique_ptr<TCustomKDItemInfo> ReadKDFRecordBody(std::istream& Stream, TCustomKDData* Data,
                                                     const TKDFRecordHeader& Header,
                                                     const char* Tail, std::string& Name, bool Wide,
                                                     TKDFRecordProblem* Problem,
                                                     const TKDFLineCheck& Check) {
  TagTextGuard guard;
  guard.Tag = Header.Tag;
  guard.IsText = TagsAreTexts(Data);
  auto fail = [Problem](int32_t line, std::string reason) -> std::unique_ptr<TCustomKDItemInfo> {
    if (Problem) *Problem = {line, std::move(reason)};
    return nullptr;
  };

  std::unique_ptr<TCustomKDItemInfo> item = CreateKDFItem(Header.StyleNo, Data);
  if (!item)
    return fail(
        0, "unknown item kind " + IntToKDF(Header.StyleNo) + " (no class is registered for it)");
  item->ParaNo = Header.ParaNo;
  item->ItemFlags = Header.Flags;
  item->Tag = Header.Tag;  // the picture request reads it while the lines are parsed

  int32_t lineNo = 0;
  try {
    const char* p = Tail;
    if (!item->ParseKDFHeaderTail(p, Data))
      return fail(0, "the kind's fields at the end of the header do not read");
    std::string name, line;
    int32_t readState = 0;
    bool nextIsRawBlock = false;
    for (; lineNo < Header.LineCount; ++lineNo) {
      if (nextIsRawBlock) {
        if (!ReadRawBlock(Stream, line))
          return fail(lineNo + 1, "the raw picture block runs past the end of the document");
        nextIsRawBlock = false;
      } else if (!ReadKDFLine(Stream, line)) {
        return fail(0, "the record announces " + IntToKDF(Header.LineCount) +
                           " lines after its header, but the document ends after " +
                           IntToKDF(lineNo));
      }
      if (Check) {
        std::string reason = Check(*item, lineNo, line);
        if (!reason.empty()) return fail(lineNo + 1, std::move(reason));
      }
      if (!item->ParseKDFLine(line, Data, Header.SaveType, lineNo, Header.LineCount, name,
                              readState, nextIsRawBlock, Wide))
        return fail(lineNo + 1, RefusedLineReason(*item, Header, lineNo));
    }
    item->AfterCreateOrLoad(kdlfKDF);
    Name = std::move(name);
  } catch (const std::exception& e) {
    return fail(lineNo < Header.LineCount ? lineNo + 1 : 0, e.what());
  }
  guard.Release();
  return item;
}

std::unique_ptr<TCustomKDItemInfo> ReadKDFRecord(std::istream& Stream, TCustomKDData* Data,
                                                 std::string& Name, bool Wide) {
  std::string line;
  if (!ReadKDFLine(Stream, line)) return nullptr;
  const char* p = line.c_str();
  TKDFRecordHeader header;
  if (!ParseKDFHeader(p, Data, header)) return nullptr;
  return ReadKDFRecordBody(Stream, Data, header, p, Name, Wide, nullptr);
}

}  // namespace kd
