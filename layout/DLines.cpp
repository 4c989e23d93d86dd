// Drawing item records and the searches of the formatted data over its drawing items.
#include "layout/DLines.h"

#include <algorithm>

#include "document/CKDData.h"
#include "layout/KDClusters.h"

namespace kd {

TKDDrawLineInfo::TKDDrawLineInfo(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight,
                                 int32_t AItemNo, bool ABeginsLine) {
  // Through the virtual setters' base versions: a derived class is not constructed yet.
  TKDDrawLineInfo::SetPosition(ALeft, ATop, AItemNo, ABeginsLine);
  TKDDrawLineInfo::SetSize(AWidth, AHeight);
}

void TKDDrawLineInfo::SetPosition(int32_t ALeft, int32_t ATop, int32_t AItemNo, bool ABeginsLine) {
  Left = ALeft;
  Top = ATop;
  ItemNo = AItemNo;
  BeginsLine = ABeginsLine;
}

void TKDDrawLineInfo::SetSize(int32_t AWidth, int32_t AHeight) {
  Width = AWidth;
  Height = AHeight;
}

bool TKDDrawLineInfo::InitSplit(const TKDResolution&) { return false; }
bool TKDDrawLineInfo::CanSplitAt(int32_t, const TKDResolution&) { return false; }
bool TKDDrawLineInfo::SplitAt(int32_t, const TKDResolution&) { return false; }

// ---------------------------------------------------------------------------

std::string TKDDrawLines::GetDrawItemText(int32_t i, const TKDItemList& items) const {
  const TKDDrawLineInfo& d = *Items(i);
  return GetDrawItemSubText(i, items, d.Length, 1);
}

std::string TKDDrawLines::GetDrawItemSubText(int32_t i, const TKDItemList& items, int32_t count,
                                             int32_t from) const {
  const TKDDrawLineInfo& d = *Items(i);
  if (d.Length <= 0 || count <= 0 || from < 1 || from > d.Length || d.Offset < 1) return {};
  const std::string& text = items.Strings(d.ItemNo);
  const int32_t size = static_cast<int32_t>(text.size());
  // Byte range [start, end) inside the drawing item and the item text; a cut inside a cluster
  // moves to that cluster's end.
  const int32_t itemEnd = std::min(d.Offset - 1 + d.Length, size);
  const int32_t start = clusters::End(text, std::min(d.Offset - 1 + from - 1, size));
  const int32_t end =
      clusters::End(text, std::min(start + std::min(count, d.Length - from + 1), itemEnd));
  if (end <= start) return {};
  return text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

void GetLineRange(const TKDDrawLines& lines, int32_t d, int32_t& first, int32_t& last) {
  lines.Items(d);  // raises the list index error for a d outside the list
  first = d;
  while (first > 0 && !lines[first]->BeginsLine) --first;
  last = d + 1;
  while (last < lines.Count() && !lines[last]->BeginsLine) ++last;
  --last;
}

namespace {

// The start of the line holding drawing item i (0 when no line start comes before it).
int32_t LineStartOf(const TKDDrawLines& lines, int32_t i) {
  while (i > 0 && !lines[i]->BeginsLine) --i;
  return i;
}

}  // namespace

int32_t FindDrawItemAtY(const TKDDrawLines& lines, int32_t y, TKDFindMode mode) {
  const int32_t n = lines.Count();
  if (n == 0 || y <= lines[0]->Top) return 0;
  if (mode == kdfmLastItem && y > lines[n - 1]->Top) return n - 1;

  // Bisection on Top. Tops only grow from line to line (inside a line drawing items of other
  // fonts may stand higher), so this finds a drawing item near y, not necessarily the first.
  int32_t lo = 1, hi = n - 1, mid = 1;
  while (hi - lo > 1) {
    mid = (lo + hi) / 2;
    if (y > lines[mid]->Top)
      lo = mid;
    else if (y > lines[mid - 1]->Top)
      break;
    else
      hi = mid;
  }
  if (mid > n - 1) mid = n - 1;

  if (mode == kdfmPaintStart) {
    int32_t i = LineStartOf(lines, mid);
    if (i > 0) --i;
    i = LineStartOf(lines, i);
    if (i > 0) --i;
    return i;
  }
  // y is not below the last Top, so the walk ends inside the list.
  while (mid < n - 1 && lines[mid]->Top < y) ++mid;
  return mid;
}

int32_t FirstDrawItemAtOrAfterItem(const TKDDrawLines& lines, int32_t itemNo) {
  int32_t lo = 0, hi = lines.Count();
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (lines[mid]->ItemNo < itemNo)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

int32_t FindFirstDrawItemOfItem(const TKDDrawLines& lines, int32_t itemNo) {
  if (itemNo < 0) return -1;
  const int32_t d = FirstDrawItemAtOrAfterItem(lines, itemNo);
  return d < lines.Count() && lines[d]->ItemNo == itemNo ? d : -1;
}

namespace {

int32_t ItemNoAt(const TKDDrawLines& lines, int32_t d) {
  const int32_t n = lines.Count();
  if (n == 0) return -1;
  if (d > n - 1) d = n - 1;
  return lines[d]->ItemNo;
}

}  // namespace

int32_t GetFirstVisibleItem(const TKDDrawLines& lines, int32_t scrollY) {
  return ItemNoAt(lines, FindDrawItemAtY(lines, scrollY, kdfmPaintStart));
}

int32_t GetLastVisibleItem(const TKDDrawLines& lines, int32_t scrollY, int32_t clientHeight) {
  return ItemNoAt(lines, FindDrawItemAtY(lines, scrollY + clientHeight, kdfmLastItem));
}

}  // namespace kd
