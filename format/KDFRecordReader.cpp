// Reading one KDF item record: the item is made from the header's kind and handed the record's
// tail and lines through its own parsing operations.
#include <exception>
#include <istream>

#include "document/CKDData.h"
#include "document/KDItem.h"
#include "format/KDFMisc.h"

namespace kd {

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
    default:
      if (StyleNo >= 0) return nullptr;  // text records are the document reader's
      if (const TKDItemClass* cls = FindItemKind(StyleNo)) return cls->CreateForDocument(Data);
      return nullptr;
  }
}

std::unique_ptr<TCustomKDItemInfo> ReadKDFRecord(std::istream& Stream, TCustomKDData* Data,
                                                 std::string& Name, bool Wide) {
  std::string line;
  if (!ReadKDFLine(Stream, line)) return nullptr;
  const char* p = line.c_str();
  TKDFRecordHeader header;
  if (!ParseKDFHeader(p, Data, header)) return nullptr;
  TagTextGuard guard;
  guard.Tag = header.Tag;
  guard.IsText = Data && Data->GetOptions().Contains(kdoTagsArePChars);

  std::unique_ptr<TCustomKDItemInfo> item = CreateKDFItem(header.StyleNo, Data);
  if (!item) return nullptr;
  item->ParaNo = header.ParaNo;
  item->ItemFlags = header.Flags;
  item->Tag = header.Tag;  // the picture request reads it while the lines are parsed

  try {
    if (!item->ParseKDFHeaderTail(p, Data)) return nullptr;
    std::string name;
    int32_t readState = 0;
    bool nextIsRawBlock = false;
    for (int32_t lineNo = 0; lineNo < header.LineCount; ++lineNo) {
      if (nextIsRawBlock) {
        if (!ReadRawBlock(Stream, line)) return nullptr;
        nextIsRawBlock = false;
      } else if (!ReadKDFLine(Stream, line)) {
        return nullptr;
      }
      if (!item->ParseKDFLine(line, Data, header.SaveType, lineNo, header.LineCount, name,
                              readState, nextIsRawBlock, Wide))
        return nullptr;
    }
    item->AfterCreateOrLoad(kdlfKDF);
    Name = std::move(name);
  } catch (const std::exception&) {
    return nullptr;
  }
  guard.Release();
  return item;
}

}  // namespace kd
