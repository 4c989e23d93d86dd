// The viewer's document as assistive technology sees it (platform/KDAccessible.h): the plain text
// of its text items, a line break between lines, with offsets mapped to item positions; the
// selection; character boxes measured as formatting measured them; the jumps as links.
#include <algorithm>
#include <vector>

#include "control/Keldoc.h"
#include "document/KDItemBase.h"
#include "platform/KDAccessible.h"
#include "style/KDStyle.h"

namespace kd {

namespace {

// Presents the viewer's content as one byte string plus a table of pieces, one per item, and
// answers queries by translating between string offsets and item positions. OffsetOf and
// PositionOf do that translation from the text and pieces that Build left behind, so Build has to
// run before either of them. Rectangles come from the drawing items and are shifted by the scroll
// offsets into client coordinates. A link index is a place in the list Links collects anew for
// each call, so it holds only while the focusable items stay the same.
class TKeldocAccessible : public TKDAccessibleDocument {
 public:
  explicit TKeldocAccessible(TCustomKeldoc& Viewer) : viewer_(Viewer) {}

  std::string AccessibleText() const override {
    Build();
    return text_;
  }

  bool AccessibleSelection(int32_t& Start, int32_t& End) const override {
    TKeldocKDData& data = viewer_.KDData();
    if (!data.HasSelection(false)) return false;
    int32_t s = -1, e = -1, so = 0, eo = 0;
    data.GetSelItemBounds(true, s, e, so, eo);
    Build();
    Start = OffsetOf(s, so);
    End = OffsetOf(e, eo);
    // A selection covering just one non-text item maps both ends to the same offset and is
    // reported as none, although Start and End have already been written.
    return Start < End;
  }

  void SetAccessibleSelection(int32_t Start, int32_t End) override {
    Build();
    int32_t s = -1, so = 0, e = -1, eo = 0;
    // The ends may come in either order. PositionOf fails only when there are no items, and the
    // selection is then left alone.
    if (!PositionOf(std::min(Start, End), s, so) || !PositionOf(std::max(Start, End), e, eo))
      return;
    viewer_.KDData().SetSelItemBounds(s, so, e, eo);
  }

  TRect CharacterRect(int32_t Offset) const override {
    Build();
    int32_t item = -1, pos = 0;
    if (!PositionOf(Offset, item, pos)) return {};
    TKeldocKDData& data = viewer_.KDData();
    int32_t d = -1, o = 0;
    data.ItemToDrawItemPos(item, pos, d, o);
    if (d < 0) return {};
    const TKDDrawLineInfo& di = *data.DrawItems[d];
    int32_t left = di.Left, width = di.Width;
    TKDStyle* style = data.GetStyle();
    TCanvas* canvas = data.GetFormattingCanvas();
    const TCustomKDItemInfo& it = *data.ItemAt(item);
    // Without text, style or canvas the box stays that of the whole drawing item.
    if (it.StyleNo >= 0 && style != nullptr && canvas != nullptr && di.Length > 0) {
      const std::string text = data.DrawItems.GetDrawItemText(d, data.ItemList);
      // Text positions count from 1, so position 1 is byte 0.
      const size_t at = static_cast<size_t>(std::clamp(o - 1, 0, di.Length));
      // Steps over UTF-8 continuation bytes to measure a whole character: for a two-byte letter at
      // byte 0, next becomes 2.
      size_t next = at + 1;
      while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
      const TKDFontScaleScope fontScale(*canvas, data.GetViewScale());
      style->ApplyStyle(*canvas, it.EffectiveStyleNo(style), data.BiDiModeOfPara(it.ParaNo));
      // Left and width both come from widths of text measured from the start of the drawing item,
      // so neighbouring boxes meet. With widths 30 before the character and 37 through it, the box
      // starts at di.Left + 30 and is 7 wide. Past the last character the width is 0.
      const int32_t before = canvas->TextWidth(text.substr(0, at));
      left = di.Left + before;
      width = at < text.size() ? canvas->TextWidth(text.substr(0, next)) - before : 0;
    }
    return Bounds(left - data.GetHorzOffset(), di.Top - data.GetVertOffset(), width, di.Height);
  }

  int32_t OffsetAtPoint(TPoint P) const override {
    TKeldocKDData& data = viewer_.KDData();
    int32_t d = -1, o = -1;
    // Adds the scroll offsets that CharacterRect subtracts, since the drawing items lie in
    // document coordinates.
    data.FindCaretPos(P.X + data.GetHorzOffset(), P.Y + data.GetVertOffset(), false, d, o);
    if (d < 0) return -1;
    int32_t item = -1, pos = 0;
    data.DrawItemToItemPos(d, o, item, pos);
    Build();
    return OffsetOf(item, pos);
  }

  void ScrollToOffsets(int32_t Start, int32_t End) override {
    Build();
    int32_t item = -1, pos = 0;
    // Only the earlier end is looked up; the drawing item holding it is what gets shown, however
    // far the range runs on.
    if (!PositionOf(std::min(Start, End), item, pos)) return;
    TKeldocKDData& data = viewer_.KDData();
    int32_t d = -1, o = 0;
    data.ItemToDrawItemPos(item, pos, d, o);
    if (d < 0) return;
    const TKDDrawLineInfo& di = *data.DrawItems[d];
    data.ShowRectangle(di.Left, di.Top, di.Width, di.Height);
  }

  int32_t LinkCount() const override { return static_cast<int32_t>(Links().size()); }

  std::string LinkText(int32_t Index) const override {
    const std::vector<int32_t> links = Links();
    if (Index < 0 || Index >= static_cast<int32_t>(links.size())) return {};
    return viewer_.KDData().TextOf(links[static_cast<size_t>(Index)]);
  }

  TRect LinkRect(int32_t Index) const override {
    const std::vector<int32_t> links = Links();
    if (Index < 0 || Index >= static_cast<int32_t>(links.size())) return {};
    TKeldocKDData& data = viewer_.KDData();
    // A link spread over several drawing items is represented by its first one; an item without a
    // valid drawing item gives an empty rectangle.
    const int32_t d = data.ItemAt(links[static_cast<size_t>(Index)])->FirstDrawItemNo;
    if (d < 0 || d >= data.DrawItems.Count()) return {};
    const TKDDrawLineInfo& di = *data.DrawItems[d];
    return Bounds(di.Left - data.GetHorzOffset(), di.Top - data.GetVertOffset(), di.Width,
                  di.Height);
  }

  void LinkOffsets(int32_t Index, int32_t& Start, int32_t& End) const override {
    // Cleared first, so a bad index leaves an empty range at 0.
    Start = End = 0;
    const std::vector<int32_t> links = Links();
    if (Index < 0 || Index >= static_cast<int32_t>(links.size())) return;
    Build();
    const int32_t item = links[static_cast<size_t>(Index)];
    Start = OffsetOf(item, viewer_.KDData().FirstPositionOf(item));
    End = OffsetOf(item, viewer_.KDData().LastPositionOf(item));
  }

  void PressLink(int32_t Index) override {
    const std::vector<int32_t> links = Links();
    if (Index < 0 || Index >= static_cast<int32_t>(links.size())) return;
    TKeldocKDData& data = viewer_.KDData();
    data.ItemAt(links[static_cast<size_t>(Index)])->ActivateHypertext(&data);
  }

  int32_t FocusedLink() const override {
    const TKeldocKDData& data = viewer_.KDData();
    // Focus on an item that Links does not list also ends as -1.
    if (data.FocusedData == nullptr || data.FocusedItemNo < 0) return -1;
    const std::vector<int32_t> links = Links();
    const auto it = std::find(links.begin(), links.end(), data.FocusedItemNo);
    return it != links.end() ? static_cast<int32_t>(it - links.begin()) : -1;
  }

 private:
  // Where an item's text lies in text_ (non-text items: Length 0 at their place).
  struct TPiece {
    int32_t Start = 0, Length = 0;
    bool Text = false;
  };

  // Built again on every query: the document may change at any time without telling.
  void Build() const {
    const TKeldocKDData& data = viewer_.KDData();
    const int32_t n = data.CountItems();
    text_.clear();
    // Resets each piece, so a non-text item cannot keep the length of a text item from an earlier
    // build.
    pieces_.assign(static_cast<size_t>(n), TPiece{});
    for (int32_t i = 0; i < n; ++i) {
      // The break is added before Start is taken, so it belongs to no piece. Items "ab" and "cd"
      // on separate lines give "ab\ncd" with pieces at 0 and 3, each of length 2.
      if (i > 0 && data.StartsLine(i)) text_ += '\n';
      TPiece& p = pieces_[static_cast<size_t>(i)];
      p.Start = static_cast<int32_t>(text_.size());
      if (data.ItemAt(i)->StyleNo >= 0) {
        p.Text = true;
        p.Length = static_cast<int32_t>(data.TextOf(i).size());
        text_ += data.TextOf(i);
      }
    }
  }

  int32_t OffsetOf(int32_t Item, int32_t Pos) const {
    if (Item < 0 || Item >= static_cast<int32_t>(pieces_.size())) return 0;
    const TPiece& p = pieces_[static_cast<size_t>(Item)];
    // Turns the 1-based text position into a byte offset: in a piece starting at 3, position 2
    // gives offset 4. Positions outside the text are held to its ends.
    return p.Text ? p.Start + std::clamp(Pos - 1, 0, p.Length) : p.Start;
  }

  // The item position at an offset: in the text item that holds it (at its end when the offset
  // is that of a line break after it).
  bool PositionOf(int32_t Offset, int32_t& Item, int32_t& Pos) const {
    if (pieces_.empty()) return false;
    Offset = std::clamp(Offset, 0, static_cast<int32_t>(text_.size()));
    // Searches from the back, so the last piece starting at or before Offset wins. With "ab" and
    // "cd" on the same line, offset 2 is position 1 of "cd", not the end of "ab"; with a line
    // break between them it is position 3 of "ab".
    for (size_t i = pieces_.size(); i-- > 0;) {
      const TPiece& p = pieces_[i];
      if (p.Start > Offset) continue;
      Item = static_cast<int32_t>(i);
      Pos = p.Text ? 1 + std::min(Offset - p.Start, p.Length) : (Offset > p.Start ? 1 : 0);
      return true;
    }
    return false;
  }

  std::vector<int32_t> Links() const {
    const TKeldocKDData& data = viewer_.KDData();
    TKDStyle* style = data.GetStyle();
    std::vector<int32_t> out;
    // Whether an item is focusable is asked through the style, so without one there are no links.
    if (style == nullptr) return out;
    for (int32_t i = 0; i < data.CountItems(); ++i)
      if (data.ItemAt(i)->QueryStyledFlag(kdbxFocusable, style)) out.push_back(i);
    return out;
  }

  TCustomKeldoc& viewer_;
  // Mutable because the const queries rebuild both members through Build.
  mutable std::string text_;
  mutable std::vector<TPiece> pieces_;
};

}  // namespace

// Created on the first call and kept by the viewer; later calls return the same object, which the
// caller must not delete.
TKDAccessibleDocument* TCustomKeldoc::AccessibleDocument() {
  if (!accessible_) accessible_ = std::make_unique<TKeldocAccessible>(*this);
  return accessible_.get();
}

// Before is the focused item number the caller read ahead of an action that may move the focus; a
// notice goes out only if it differs now and the window exists.
void TCustomKeldoc::NoteFocusedItem(int32_t Before) {
  if (data_->FocusedItemNo != Before && HandleAllocated()) Host()->AccessibleFocusChanged();
}

}  // namespace kd
