// Drawing items and lines: the formatted form of a document.
//
// Formatting turns the item list into a flat, ordered list of drawing items. A drawing item is
// one positioned rectangle: a run of characters of one text item lying on one line, or one whole
// non-text item. Painting, hit testing, hover, selection and scrolling work on this list only.
// Coordinates are document pixels: x = 0 at the left edge of the document area, y = 0 at the top
// of the document (margins are inside Left and Top).
//
// List invariants kept by formatting: items in item order; the drawing items of a line follow
// one another, the first has BeginsLine; Top of the lines does not decrease from line to line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/KDLists.h"
#include "platform/KDRecordList.h"

namespace kd {

class TKDItemList;     // document/CKDData.h
struct TKDJumpInfo;    // layout/CKDFData.h
struct TKDResolution;  // render/KDFuncs.h

// One positioned rectangle of the formatted document.
class TKDDrawLineInfo {
 public:
  TKDDrawLineInfo() = default;
  TKDDrawLineInfo(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight, int32_t AItemNo,
                  bool ABeginsLine);
  virtual ~TKDDrawLineInfo() = default;

  virtual void SetPosition(int32_t ALeft, int32_t ATop, int32_t AItemNo, bool ABeginsLine);
  virtual void SetSize(int32_t AWidth, int32_t AHeight);

  // Page splitting for paginating formatters; screen formatting never calls them. A plain
  // drawing item cannot be split.
  virtual bool InitSplit(const TKDResolution& res);
  virtual bool CanSplitAt(int32_t y, const TKDResolution& res);
  virtual bool SplitAt(int32_t y, const TKDResolution& res);

  int32_t Left = 0;
  int32_t Top = 0;  // text: baseline - font ascent - vertical shift of the style
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t ItemNo = 0;
  int32_t Offset = 0;  // 1-based first character (byte) of a text item; 0 for non-text items
  int32_t Length = 0;  // characters (bytes) shown; 0 for non-text and empty text items
  int32_t SpaceBelow = 0;
  int32_t SpaceAbove = 0;
  bool BeginsLine = false;
};

// A drawing item's destructor frees nothing: a layout's blocks of millions of them are freed
// without a pass over the records.
template <>
inline constexpr bool KDRecordNeedsDestruction<TKDDrawLineInfo> = false;

// The hypertext areas of a formatted document, held in place like its drawing items.
using TKDJumpList = TKDRecordList<TKDJumpInfo, 8>;

// One page part of a multi-part drawing item (the height the item takes on one page).
class TKDMultiDrawItemPart {
 public:
  virtual ~TKDMultiDrawItemPart() = default;
  virtual int32_t GetPartContentHeight() const { return 0; }
  // Top of the part's content inside the item; -1 when the part does not know it.
  virtual int32_t GetPartContentTop() const { return -1; }
  // Hooks for printing a part; neutral here.
  virtual int32_t GetPartImageHeight() const { return 0; }
  virtual void ResetPart() {}

  int32_t Height = 0;
};

// Owning list of page parts.
using TKDMultiDrawItemPartsList = TKDList<TKDMultiDrawItemPart>;

// A drawing item that a paginating formatter splits over several pages. Screen formatting never
// creates one.
class TKDMultiDrawItemInfo : public TKDDrawLineInfo {
 public:
  using TKDDrawLineInfo::TKDDrawLineInfo;
  TKDMultiDrawItemInfo() = default;
  ~TKDMultiDrawItemInfo() override = default;

  virtual void ClearParts() { Parts.Clear(); }
  // Hooks for a paginating formatter; they do nothing here.
  virtual void ResetPages() {}
  virtual void UnformatLastPage() {}
  virtual void BeginPage(int32_t /*pageNo*/) {}
  virtual void EndPage(int32_t /*pageNo*/) {}

  TKDMultiDrawItemPartsList Parts;
};

// How FindDrawItemAtY chooses among the drawing items near y.
enum TKDFindMode {
  // The last drawing item of the line two lines above the one at y, so that painting from there
  // also covers tall drawing items of earlier lines that reach down to y.
  kdfmPaintStart,
  // The first drawing item whose Top is at or below y (the last one when y is below all Tops).
  kdfmLastItem
};

// The drawing items of a formatted document, held in place (see TKDRecordList): a drawing item
// keeps its address while the list grows at its end, until the list is cleared.
class TKDDrawLines : public TKDRecordList<TKDDrawLineInfo> {
 public:
  // The characters Offset .. Offset + Length - 1 of the item text of ItemNo (empty for non-text
  // drawing items).
  std::string GetDrawItemText(int32_t i, const TKDItemList& items) const;
  // count characters starting at the from-th (1-based) character of drawing item i, cut at the
  // drawing item's end. Byte offsets; a cut never leaves part of a UTF-8 character.
  std::string GetDrawItemSubText(int32_t i, const TKDItemList& items, int32_t count,
                                 int32_t from) const;
};

// Queries of the formatted data on its drawing items.

// first: the nearest index <= d whose drawing item begins a line (0 if none); last: the index
// before the next line start after d, or the last index.
void GetLineRange(const TKDDrawLines& lines, int32_t d, int32_t& first, int32_t& last);
// Binary search on Top; 0 for an empty list or y at or above the first drawing item.
int32_t FindDrawItemAtY(const TKDDrawLines& lines, int32_t y, TKDFindMode mode);
// Drawing items are in item order (a line's visual order is kept in Left), so both searches
// bisect on ItemNo.
// The lowest index whose ItemNo is itemNo or more; the count when there is none.
int32_t FirstDrawItemAtOrAfterItem(const TKDDrawLines& lines, int32_t itemNo);
// The lowest index with the given ItemNo; -1 if none or itemNo is negative.
int32_t FindFirstDrawItemOfItem(const TKDDrawLines& lines, int32_t itemNo);
// ItemNo of the first drawing item to paint for a view starting at scrollY; -1 when empty.
int32_t GetFirstVisibleItem(const TKDDrawLines& lines, int32_t scrollY);
// ItemNo of the last drawing item of a view from scrollY of clientHeight pixels; -1 when empty.
int32_t GetLastVisibleItem(const TKDDrawLines& lines, int32_t scrollY, int32_t clientHeight);

}  // namespace kd
