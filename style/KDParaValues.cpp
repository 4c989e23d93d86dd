// The value classes of paragraph styles: side rectangles, borders, backgrounds and tab stops.
#include <algorithm>

#include "render/KDFuncs.h"
#include "style/KDParaStyle.h"

namespace kd {

// ---------------------------------------------------------------------------
// TKDRect, TKDBooleanRect

void TKDRect::Assign(const TPersistent& source) {
  // The cast accepts a TKDRect or a descendant of it; any other source falls through to
  // TPersistent::Assign.
  if (const auto* s = dynamic_cast<const TKDRect*>(&source)) {
    Left = s->Left;
    Right = s->Right;
    Top = s->Top;
    Bottom = s->Bottom;
    return;
  }
  TPersistent::Assign(source);
}

void TKDBooleanRect::Assign(const TPersistent& source) {
  if (const auto* s = dynamic_cast<const TKDBooleanRect*>(&source)) {
    Left = s->Left;
    Right = s->Right;
    Top = s->Top;
    Bottom = s->Bottom;
    return;
  }
  TPersistent::Assign(source);
}

// ---------------------------------------------------------------------------
// TKDBorder

void TKDBorder::Assign(const TPersistent& source) {
  if (const auto* s = dynamic_cast<const TKDBorder*>(&source)) {
    Width = s->Width;
    InternalWidth = s->InternalWidth;
    Color = s->Color;
    Style = s->Style;
    // The two nested rectangles are copied through their own Assign, so this border keeps its own
    // objects and shares nothing with the source.
    VisibleBorders.Assign(s->VisibleBorders);
    BorderOffsets.Assign(s->BorderOffsets);
    return;
  }
  TPersistent::Assign(source);
}

// Compares every field whatever the Style, so two kdbNone borders that differ only in Width are
// unequal although neither draws anything.
bool TKDBorder::IsEqual(const TKDBorder& o) const {
  return Style == o.Style && Color == o.Color && Width == o.Width &&
         InternalWidth == o.InternalWidth && BorderOffsets.IsEqual(o.BorderOffsets) &&
         VisibleBorders.IsEqual(o.VisibleBorders);
}

bool TKDBorder::SideVisible(int side) const {
  if (Style == kdbNone) return false;
  switch (side) {
    case 0:
      return VisibleBorders.Left;
    case 1:
      return VisibleBorders.Top;
    case 2:
      return VisibleBorders.Right;
    case 3:
      return VisibleBorders.Bottom;
    default:
      return false;
  }
}

void TKDBorder::DrawBorder(const TRect& Rect, TCanvas& Canvas) const {
  if (Style == kdbNone) return;
  // Positive offsets move each side outward: Left 10 with offset 5 gives 5, Right 100 with offset
  // 5 gives 105. R is a local copy that grows from line to line, so the caller's rectangle is
  // untouched.
  TRect R{Rect.Left - BorderOffsets.Left, Rect.Top - BorderOffsets.Top,
          Rect.Right + BorderOffsets.Right, Rect.Bottom + BorderOffsets.Bottom};
  TPen& pen = Canvas.Pen();
  pen.Style = psInsideFrame;
  pen.Color = Color;
  // kdbDouble and both thick styles use two lines.
  const int lines = Style == kdbSingle ? 1 : Style == kdbTriple ? 3 : 2;
  // A line along one side, there and back, so that both end pixels are set.
  auto side = [&Canvas](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    Canvas.MoveTo(x1, y1);
    Canvas.LineTo(x2, y2);
    Canvas.LineTo(x1, y1);
  };
  // Lines are drawn from the inside out while n counts down, so n == 1 is the outermost line. That
  // is why kdbThickOutside doubles the pen at n == 1 and kdbThickInside at n == 2, its first and
  // inner line.
  for (int n = lines; n >= 1; --n) {
    const bool doubled =
        (Style == kdbThickOutside && n == 1) || (Style == kdbThickInside && n == 2);
    pen.Width = doubled ? 2 * Width : Width;
    if (VisibleBorders.Top) side(R.Left, R.Top, R.Right, R.Top);
    if (VisibleBorders.Right) side(R.Right, R.Top, R.Right, R.Bottom);
    if (VisibleBorders.Bottom) side(R.Right, R.Bottom, R.Left, R.Bottom);
    if (VisibleBorders.Left) side(R.Left, R.Bottom, R.Left, R.Top);
    // The step to the next outline is InternalWidth + 1 on each side. With InternalWidth 1, a line
    // at x = 10 is followed by one at x = 8, which leaves one free pixel between 1-pixel lines.
    R.Inflate(InternalWidth + 1, InternalWidth + 1);
    // With Width 1 the doubled pen is 2 pixels wide, and one pair of sides moves a further pixel
    // out. For InternalWidth 1 the second outline lies 2 out at left and top and 3 out at right
    // and bottom for kdbThickOutside, and the reverse for kdbThickInside.
    if (Width == 1) {
      if (Style == kdbThickOutside) {
        ++R.Right;
        ++R.Bottom;
      } else if (Style == kdbThickInside) {
        --R.Left;
        --R.Top;
      }
    }
  }
  // Only the width is reset; the pen keeps the border's Color and psInsideFrame after the call.
  pen.Width = 1;
}

// ---------------------------------------------------------------------------
// TKDBackgroundRect

void TKDBackgroundRect::Assign(const TPersistent& source) {
  if (const auto* s = dynamic_cast<const TKDBackgroundRect*>(&source)) {
    Color = s->Color;
    BorderOffsets.Assign(s->BorderOffsets);
    return;
  }
  TPersistent::Assign(source);
}

// Changes Rect in place. FillBackground doesn't apply BorderOffsets itself, so a caller that wants
// them included expands the rectangle first.
void TKDBackgroundRect::ExpandRect(TRect& Rect) const {
  Rect.Left -= BorderOffsets.Left;
  Rect.Top -= BorderOffsets.Top;
  Rect.Right += BorderOffsets.Right;
  Rect.Bottom += BorderOffsets.Bottom;
}

void TKDBackgroundRect::FillBackground(const TRect& Rect, TCanvas& Canvas,
                                       TKDColorMode ColorMode) const {
  // Returning here leaves the canvas pen and brush as they were.
  if (Color == clNone || ColorMode == kdcmTwoTone || ColorMode == kdcmBlackText) return;
  Canvas.Brush().Style = bsSolid;
  Canvas.Brush().Color = ColorForMode(Color, ColorMode);
  Canvas.Pen().Style = psClear;
  // FillRect leaves out the right and bottom edges, hence the + 1: a Rect from 0 to 9 is passed as
  // 0 to 10 and fills ten pixels.
  Canvas.FillRect(TRect{Rect.Left, Rect.Top, Rect.Right + 1, Rect.Bottom + 1});
  // The canvas is left with a solid pen and a clear brush, whatever styles it had before.
  Canvas.Pen().Style = psSolid;
  Canvas.Brush().Style = bsClear;
}

// ---------------------------------------------------------------------------
// Tab stops

TKDTabInfo::TKDTabInfo(TCollection* collection) : TCollectionItem(collection) {}

void TKDTabInfo::Assign(const TPersistent& source) {
  if (const auto* s = dynamic_cast<const TKDTabInfo*>(&source)) {
    Align = s->Align;
    Leader = s->Leader;
    // Position goes last and through SetPosition, so the stop already has its other values when
    // the collection is sorted again.
    SetPosition(s->position_);
    return;
  }
  TCollectionItem::Assign(source);
}

void TKDTabInfo::SetPosition(int32_t Value) {
  if (Value == position_) return;
  position_ = Value;
  // Sorting can change the index of this stop and of its neighbours, so a loop that sets positions
  // by index may meet a stop twice or miss one. A stop outside a TKDTabInfos just stores the
  // value.
  if (auto* tabs = dynamic_cast<TKDTabInfos*>(Collection())) tabs->SortTabs();
}

std::string TKDTabInfo::DisplayName() const {
  // Indexed by TKDTabAlign, so the words must stay in the order of that enum.
  static const char* const words[] = {"left", "right", "center"};
  std::string s = std::string(words[Align]) + " at " + std::to_string(position_);
  if (!Leader.empty()) {
    s += " (";
    for (int i = 0; i < 6; ++i) s += Leader;
    s += ")";
  }
  return s;
}

TKDTabInfos::TKDTabInfos(TPersistent* owner)
    : TCollection(owner, [](TCollection* c) { return new TKDTabInfo(c); }) {}

TKDTabInfo* TKDTabInfos::Add() {
  auto* t = static_cast<TKDTabInfo*>(TCollection::Add());
  // A new stop (at position 0) goes where position 0 belongs.
  SortTabs();
  return t;
}

TKDTabInfo* TKDTabInfos::Add(int32_t Position, TKDTabAlign Align, const std::string& Leader) {
  TKDTabInfo* t = Add();
  // Add() has already placed the stop at position 0, and SetPosition then moves it. With stops at
  // 48 and 100, a new stop for 72 starts at index 0 and ends at index 1. For Position 0
  // SetPosition returns early and the first sort is enough.
  t->Align = Align;
  t->Leader = Leader;
  t->SetPosition(Position);
  return t;
}

TKDTabInfo* TKDTabInfos::Items(int32_t Index) const {
  return static_cast<TKDTabInfo*>(TCollection::Items(Index));
}

bool TKDTabInfos::IsEqual(const TKDTabInfos& o) const {
  if (Count() != o.Count()) return false;
  // Compares index by index, which relies on both collections being sorted. Stops that share a
  // position but stand in a different order make the collections unequal.
  for (int32_t i = 0; i < Count(); ++i)
    if (!Items(i)->IsEqual(*o.Items(i))) return false;
  return true;
}

void TKDTabInfos::SortTabs() {
  // The pointers are gathered first because SetIndex rearranges the collection during the second
  // loop. The stable sort leaves stops with equal positions in their current order.
  std::vector<TKDTabInfo*> tabs;
  for (int32_t i = 0; i < Count(); ++i) tabs.push_back(Items(i));
  std::stable_sort(tabs.begin(), tabs.end(), [](const TKDTabInfo* a, const TKDTabInfo* b) {
    return a->Position() < b->Position();
  });
  BeginUpdate();
  // Indices are assigned in ascending order, so places 0 to i are final after each step and later
  // moves only take stops from behind them.
  for (size_t i = 0; i < tabs.size(); ++i) tabs[i]->SetIndex(static_cast<int32_t>(i));
  EndUpdate();
}

}  // namespace kd
