// TCustomKDData: plain-text export of the document or of its selection.
#include <ostream>

#include "document/CKDData.h"

namespace kd {

// Text items are cut by 1-based positions with To exclusive. For other items From and To only
// decide between nothing and the whole item, since no part of one can be exported.
std::string TCustomKDData::ItemTextRange(int32_t ItemNo, int32_t From, int32_t To,
                                         const std::string& Path, int32_t LineWidth, bool TextOnly,
                                         bool Wide) {
  TCustomKDItemInfo* item = ItemAt(ItemNo);
  std::string out;
  if (item->StyleNo >= 0) {
    // Positions 1..n+1 of a text of n characters; the characters From .. To-1.
    const int32_t last = static_cast<int32_t>(item->TextOrName.size()) + 1;
    // For "abc" last is 4, so a range of 0 to 9 becomes 1 to 4 and gives all three characters,
    // while 4 to 4 gives none.
    if (From < 1) From = 1;
    if (To > last) To = last;
    std::string text;
    if (From < To)
      text = item->TextOrName.substr(static_cast<size_t>(From - 1), static_cast<size_t>(To - From));
    out = text;
    // SaveItemToFile gets the cut text in out and may replace it; when it returns false, the
    // untouched copy in text is the result.
    if (SaveItemToFile(Path, this, ItemNo, kdsfText, Wide, out)) return out;
    return text;
  }
  if (TextOnly && !item->QueryFlag(kdbpTextInPlainOutput)) return std::string();
  if (From >= To) return std::string();
  if (SaveItemToFile(Path, this, ItemNo, kdsfText, Wide, out)) return out;
  // The refused call may have left something in out, so PlainTextForm starts from an empty string.
  out.clear();
  item->PlainTextForm(LineWidth, this, out, Path, TextOnly, Wide);
  return out;
}

// A form feed replaces the line break rather than adding to it.
std::string TCustomKDData::SeparatorBefore(int32_t ItemNo) const {
  const TCustomKDItemInfo* item = ItemAt(ItemNo);
  if (item->StartsNewPage() && TextExportFormFeeds) return "\f";
  if (!item->JoinsPrevious()) return "\r\n";
  return std::string();
}

bool TCustomKDData::WriteRangeAsText(const std::string& Path, std::ostream& Stream,
                                     int32_t LineWidth, bool SelectionOnly, bool TextOnly,
                                     bool Wide) {
  try {
    int32_t startNo = -1, startOffs = 0, endNo = -1, endOffs = 0;
    if (SelectionOnly) {
      GetSelectionBounds(startNo, startOffs, endNo, endOffs);
    } else if (CountItems() > 0) {
      startNo = 0;
      startOffs = FirstPositionOf(0);
      endNo = CountItems() - 1;
      endOffs = LastPositionOf(endNo);
    }
    // No selection or an empty document writes nothing and still counts as success.
    if (startNo == -1 || endNo < startNo) return true;

    auto write = [&](const std::string& s) {
      Stream.write(s.data(), static_cast<std::streamsize>(s.size()));
    };
    if (startNo == endNo) {
      write(ItemTextRange(startNo, startOffs, endOffs, Path, LineWidth, TextOnly, Wide));
    } else {
      write(ItemTextRange(startNo, startOffs, LastPositionOf(startNo), Path, LineWidth, TextOnly,
                          Wide));
      // Items strictly between the ends are written whole. The first item gets no separator, so
      // the output never opens with a break.
      for (int32_t i = startNo + 1; i < endNo; ++i) {
        write(SeparatorBefore(i));
        write(ItemTextRange(i, FirstPositionOf(i), LastPositionOf(i), Path, LineWidth, TextOnly,
                            Wide));
      }
      write(SeparatorBefore(endNo));
      write(ItemTextRange(endNo, FirstPositionOf(endNo), endOffs, Path, LineWidth, TextOnly, Wide));
    }
    // Flushing first lets an error in buffered output show up in the result.
    Stream.flush();
    return !Stream.fail();
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace kd
