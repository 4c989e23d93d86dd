// The selection of the formatted document: its ends in item terms, emptiness, the selected
// picture, words of text drawing items, and the extension of a dragged selection by
// characters, words, lines and paragraphs.
#include <algorithm>
#include <string_view>

#include "document/KDItemBase.h"
#include "document/KDUtf8.h"
#include "layout/CKDFData.h"
#include "layout/KDClusters.h"
#include "style/KDStyle.h"

namespace kd {

// ---------------------------------------------------------------------------
// Ends on drawing items, and the band a line selection covers.

bool DrawItemStartsParagraph(const TCustomKDFormattedData& data, int32_t d) {
  if (d == 0) return true;
  const int32_t itemNo = data.DrawItems[d]->ItemNo;
  return itemNo != data.DrawItems[d - 1]->ItemNo && data.ItemAt(itemNo)->IsParagraphStart();
}

namespace {

// The first drawing item of item itemNo, or -1 when it has none.
int32_t FirstDrawItemOf(const TCustomKDFormattedData& data, int32_t itemNo) {
  const TKDDrawLines& items = data.DrawItems;
  const int32_t d = data.ItemAt(itemNo)->FirstDrawItemNo;
  if (d >= 0 && d < items.Count() && items[d]->ItemNo == itemNo &&
      (d == 0 || items[d - 1]->ItemNo != itemNo))
    return d;
  return FindFirstDrawItemOfItem(items, itemNo);
}

}  // namespace

// A drawing item starts a paragraph when it is the first of an item that starts one, so the
// nearest is the first drawing item of the nearest such item that has drawing items.
int32_t ParagraphFirstDrawItem(const TCustomKDFormattedData& data, int32_t d) {
  for (int32_t it = data.DrawItems[d]->ItemNo; it > 0; --it) {
    if (!data.ItemAt(it)->IsParagraphStart()) continue;
    const int32_t f = FirstDrawItemOf(data, it);
    if (f >= 0) return f;
  }
  return 0;
}

int32_t NextParagraphDrawItem(const TCustomKDFormattedData& data, int32_t d) {
  const TKDDrawLines& items = data.DrawItems;
  const int32_t count = items.Count(), lastItem = items[count - 1]->ItemNo;
  for (int32_t it = items[d]->ItemNo + 1; it <= lastItem; ++it) {
    if (!data.ItemAt(it)->IsParagraphStart()) continue;
    const int32_t f = FirstDrawItemOf(data, it);
    if (f >= 0) return f;
  }
  return count;
}

void TCustomKDFormattedData::GetSelectionEnds(bool Ordered, int32_t& StartDrawItem,
                                              int32_t& EndDrawItem, int32_t& StartOffset,
                                              int32_t& EndOffset) const {
  StartDrawItem = AnchorDrawItem;
  StartOffset = AnchorOffset;
  EndDrawItem = ActiveDrawItem;
  EndOffset = ActiveOffset;
  if (StartDrawItem < 0 || EndDrawItem < 0) {
    StartDrawItem = EndDrawItem = -1;
    StartOffset = EndOffset = 0;
    return;
  }
  if (Ordered &&
      (StartDrawItem > EndDrawItem || (StartDrawItem == EndDrawItem && StartOffset > EndOffset))) {
    std::swap(StartDrawItem, EndDrawItem);
    std::swap(StartOffset, EndOffset);
  }
}

void TCustomKDFormattedData::GetLineSelectionBand(int32_t DrawItemNo, int32_t& Top,
                                                  int32_t& Bottom) const {
  int32_t first = 0, last = 0;
  GetLineRange(DrawItemNo, first, last);
  Top = DrawItems[first]->Top;
  Bottom = DrawItems[first]->Top + DrawItems[first]->Height + DrawItems[first]->SpaceBelow;
  for (int32_t i = first + 1; i <= last; ++i) {
    const TKDDrawLineInfo& di = *DrawItems[i];
    Top = std::min(Top, di.Top);
    Bottom = std::max(Bottom, di.Top + di.Height + di.SpaceBelow);
  }
  TKDStyle* style = GetStyle();
  if (!style) return;
  if (DrawItemStartsParagraph(*this, DrawItemNo))
    Top -= style->ParaStyles->Items(ItemAt(DrawItems[DrawItemNo]->ItemNo)->ParaNo)->SpaceBefore;
  if (last == DrawItems.Count() - 1 || DrawItemStartsParagraph(*this, last + 1))
    Bottom += style->ParaStyles->Items(ItemAt(DrawItems[last]->ItemNo)->ParaNo)->SpaceAfter;
}

// ---------------------------------------------------------------------------
// Ends in item terms.

void TCustomKDFormattedData::GetSelItemBounds(bool Ordered, int32_t& StartItemNo,
                                              int32_t& EndItemNo, int32_t& StartItemOffset,
                                              int32_t& EndItemOffset) const {
  int32_t s = -1, e = -1, so = 0, eo = 0;
  GetSelectionEnds(Ordered, s, e, so, eo);
  const int32_t n = DrawItems.Count();
  if (s < 0 || e < 0 || s >= n || e >= n) {
    StartItemNo = EndItemNo = -1;
    StartItemOffset = EndItemOffset = 0;
    return;
  }
  DrawItemToItemPos(s, so, StartItemNo, StartItemOffset);
  DrawItemToItemPos(e, eo, EndItemNo, EndItemOffset);
}

void TCustomKDFormattedData::GetSelectionBounds(int32_t& StartNo, int32_t& StartOffs,
                                                int32_t& EndNo, int32_t& EndOffs) const {
  GetSelItemBounds(true, StartNo, EndNo, StartOffs, EndOffs);
}

void TCustomKDFormattedData::SetSelItemBoundsQuietly(int32_t StartItemNo, int32_t StartItemOffset,
                                                     int32_t EndItemNo, int32_t EndItemOffset) {
  int32_t ad = -1, ao = 0, cd = -1, co = 0;
  ItemToDrawItemPos(StartItemNo, StartItemOffset, ad, ao);
  ItemToDrawItemPos(EndItemNo, EndItemOffset, cd, co);
  if (ad < 0 || cd < 0) {
    AnchorDrawItem = ActiveDrawItem = -1;
    AnchorOffset = ActiveOffset = 0;
    return;
  }
  AnchorDrawItem = ad;
  AnchorOffset = ao;
  ActiveDrawItem = cd;
  ActiveOffset = co;
}

bool TCustomKDFormattedData::HasSelection(bool ClearIfEmpty) {
  int32_t s = -1, e = -1, so = 0, eo = 0;
  GetSelectionEnds(true, s, e, so, eo);
  const int32_t n = DrawItems.Count();
  if (s >= 0 && e >= 0 && s < n && e < n && (s != e || so != eo)) return true;
  if (ClearIfEmpty && s >= 0 && e >= 0 && !DocState.Contains(dsSelecting)) {
    AnchorDrawItem = ActiveDrawItem = -1;
    AnchorOffset = ActiveOffset = 0;
  }
  return false;
}

TGraphic* TCustomKDFormattedData::SelectedPicture() {
  int32_t s = -1, e = -1, so = 0, eo = 0;
  GetSelItemBounds(true, s, e, so, eo);
  if (s < 0 || e < 0) return nullptr;
  const auto F = [this](int32_t i) { return FirstPositionOf(i); };
  const auto L = [this](int32_t i) { return LastPositionOf(i); };
  int32_t chosen = -1;
  if (e == s) {
    if (so <= 0 && 0 < eo) chosen = s;
  } else if (e == s + 1) {
    if (so > F(s)) {
      // From the end of S over the whole of E.
      if (so >= L(s) && eo >= L(e)) chosen = e;
    } else if (eo <= F(e) && eo < L(e)) {
      // The whole of S, E not entered.
      chosen = s;
    }
  } else if (e == s + 2) {
    if (so >= L(s) && eo <= F(e)) chosen = s + 1;
  }
  return chosen >= 0 ? ItemAt(chosen)->GetImageForCopy() : nullptr;
}

// ---------------------------------------------------------------------------
// Words.

namespace {

// The characters of text drawing item d as (text of its item, first byte of the drawing item).
struct TDrawItemChars {
  std::string_view Text;  // the whole item text
  int32_t Base = 0;       // 0-based byte of caret offset 1
  int32_t Length = 0;     // bytes shown by the drawing item
};

bool CharsOf(const TCustomKDFormattedData& data, int32_t d, TDrawItemChars& out) {
  if (d < 0 || d >= data.DrawItems.Count()) return false;
  const TKDDrawLineInfo& di = *data.DrawItems[d];
  const TCustomKDItemInfo& item = *data.ItemAt(di.ItemNo);
  if (item.StyleNo < 0) return false;
  out.Text = item.TextOrName;
  out.Base = di.Offset - 1;
  out.Length = di.Length;
  return true;
}

// Whether the character starting at caret offset o (1-based in the drawing item) is a
// delimiter.
bool DelimiterAt(const TCustomKDFormattedData& data, const TDrawItemChars& c, int32_t o) {
  const int32_t b = c.Base + o - 1;
  const int32_t len = utf8::CharLength(c.Text, b);
  return len > 0 &&
         data.IsWordDelimiter(c.Text.substr(static_cast<size_t>(b), static_cast<size_t>(len)));
}

// The caret offset before the cluster that ends at caret offset o.
int32_t PrevCharOffset(const TDrawItemChars& c, int32_t o) {
  const int32_t b = c.Base + o - 1;
  return o - (b - clusters::Previous(c.Text, b));
}

}  // namespace

bool TCustomKDFormattedData::IsInsideWord(int32_t DrawItemNo, int32_t Offset) const {
  TDrawItemChars c;
  if (!CharsOf(*this, DrawItemNo, c)) return false;
  if (Offset <= 1 || Offset >= c.Length + 1) return false;
  return !DelimiterAt(*this, c, PrevCharOffset(c, Offset)) && !DelimiterAt(*this, c, Offset);
}

void TCustomKDFormattedData::WordBounds(int32_t DrawItemNo, int32_t Offset, int32_t& WordStart,
                                        int32_t& WordEnd) const {
  WordStart = WordEnd = Offset;
  TDrawItemChars c;
  if (!CharsOf(*this, DrawItemNo, c)) return;
  int32_t start = Offset > 1 ? PrevCharOffset(c, Offset) : Offset;
  while (start >= 2) {
    const int32_t prev = PrevCharOffset(c, start);
    if (DelimiterAt(*this, c, prev)) break;
    start = prev;
  }
  int32_t end = Offset;
  while (end <= c.Length && !DelimiterAt(*this, c, end))
    end += std::max(1, clusters::Length(c.Text, c.Base + end - 1));
  WordStart = start;
  WordEnd = std::min(end, c.Length + 1);
}

// ---------------------------------------------------------------------------
// Extending a dragged selection.

void TCustomKDFormattedData::StartSelectingInfo(TKDWordSelState Mode) {
  SelectingInfo = std::make_unique<TKDSelectingInfo>();
  TKDSelectingInfo& si = *SelectingInfo;
  si.AnchorDrawItem = AnchorDrawItem;
  si.AnchorOffset = AnchorOffset;
  if (Mode == wssInWord)
    WordBounds(AnchorDrawItem, AnchorOffset, si.AnchorWordStart, si.AnchorWordEnd);
  si.EndDrawItem = si.AnchorDrawItem;
  si.EndOffset = si.AnchorOffset;
  si.EndWordStart = si.AnchorWordStart;
  si.EndWordEnd = si.AnchorWordEnd;
  if (Mode == wssParagraph) {
    si.AnchorState = si.EndState = wssParagraph;
  } else {
    si.AnchorState = Mode;
    si.EndState = wssInWord;
  }
}

namespace {
struct TSelFields {
  int32_t a, ao, c, co;
  bool operator==(const TSelFields&) const = default;
};
TSelFields FieldsOf(const TCustomKDFormattedData& d) {
  return {d.AnchorDrawItem, d.AnchorOffset, d.ActiveDrawItem, d.ActiveOffset};
}
}  // namespace

bool TCustomKDFormattedData::ExtendByWords(int32_t X, int32_t Y) {
  const TSelFields before = FieldsOf(*this);
  int32_t D = -1, O = -1;
  FindCaretPos(X, Y, false, D, O);
  if (D < 0) return false;
  TKDSelectingInfo* si = SelectingInfo.get();
  if (si == nullptr) {
    ActiveDrawItem = D;
    ActiveOffset = O;
    return !(FieldsOf(*this) == before);
  }
  if (si->AnchorState == wssParagraph) {
    si->EndDrawItem = D;
    si->EndOffset = O;
    AnchorDrawItem = si->AnchorDrawItem;
    AnchorOffset = si->AnchorOffset;
    ActiveDrawItem = D;
    ActiveOffset = O;
    ExpandToParagraphs(true);
    return !(FieldsOf(*this) == before);
  }

  const int32_t ad = si->AnchorDrawItem;
  // The pressed word's offsets are of the pressed drawing item, which the anchor is put back on
  // with them: something during the drag (a right click outside the selection) may have moved it.
  const auto anchorAt = [this, ad](int32_t Offset) {
    AnchorDrawItem = ad;
    AnchorOffset = Offset;
  };
  const bool beforeWord = D < ad || (D == ad && O < si->AnchorWordStart);
  const bool afterWord = D > ad || (D == ad && O > si->AnchorWordEnd);
  bool snap = true;
  if (si->AnchorState == wssInWord) {
    if (beforeWord) {
      si->AnchorState = wssOutOfWord;
      anchorAt(si->AnchorWordEnd);
    } else if (afterWord) {
      si->AnchorState = wssOutOfWord;
      anchorAt(si->AnchorWordStart);
    } else {
      snap = false;  // inside the pressed word: from the exact press position
    }
  } else if (si->AnchorState == wssOutOfWord) {
    if (D == ad && si->AnchorWordStart <= O && O <= si->AnchorWordEnd) {
      anchorAt(si->AnchorOffset);
      si->AnchorState = wssFree;
      snap = false;
    } else {
      // Keep the whole pressed word when the pointer went over to its other side in one move.
      anchorAt(beforeWord ? si->AnchorWordEnd : si->AnchorWordStart);
    }
  }

  if (snap) {
    const bool beforeAnchor = D < ad || (D == ad && O < si->AnchorOffset);
    if (IsInsideWord(D, O)) {
      int32_t ws = 0, we = 0;
      WordBounds(D, O, ws, we);
      if (D == si->EndDrawItem && ws == si->EndWordStart && we == si->EndWordEnd) {
        if (si->EndState == wssFree) {
          snap = false;
        } else if ((beforeAnchor && O > si->EndOffset) || (!beforeAnchor && O < si->EndOffset)) {
          // Back towards the anchor inside the end word: part of the word may be chosen.
          si->EndState = wssFree;
          snap = false;
        } else {
          si->EndOffset = O;
        }
      } else {
        si->EndState = wssInWord;
        si->EndDrawItem = D;
        si->EndWordStart = ws;
        si->EndWordEnd = we;
        si->EndOffset = O;
      }
      if (snap) O = beforeAnchor ? ws : we;
    } else {
      si->EndState = wssInWord;
      si->EndDrawItem = D;
      si->EndOffset = O;
      si->EndWordStart = si->EndWordEnd = -1;
    }
  }
  ActiveDrawItem = D;
  ActiveOffset = O;
  return !(FieldsOf(*this) == before);
}

bool TCustomKDFormattedData::ExtendByLines(int32_t X, int32_t Y) {
  const TSelFields before = FieldsOf(*this);
  int32_t D = -1, O = -1;
  FindCaretPos(X, Y, false, D, O);
  if (D < 0) return false;
  ActiveDrawItem = D;
  ActiveOffset = O;
  ExpandToLines(false);
  TKDStyle* style = GetStyle();
  if (style != nullptr && style->SelectionMode == kdsmParagraph) ExpandToParagraphs(true);
  return !(FieldsOf(*this) == before);
}

void TCustomKDFormattedData::ExpandToLines(bool OnPress) {
  const int32_t n = DrawItems.Count();
  if (AnchorDrawItem < 0 || AnchorDrawItem >= n) return;
  if (OnPress) {
    ActiveDrawItem = AnchorDrawItem;
    ActiveOffset = AnchorOffset;
  }
  if (ActiveDrawItem < 0 || ActiveDrawItem >= n) return;
  const bool forward = AnchorDrawItem < ActiveDrawItem ||
                       (AnchorDrawItem == ActiveDrawItem && AnchorOffset <= ActiveOffset);
  int32_t af = 0, al = 0, cf = 0, cl = 0;
  GetLineRange(AnchorDrawItem, af, al);
  GetLineRange(ActiveDrawItem, cf, cl);
  if (forward) {
    AnchorDrawItem = af;
    AnchorOffset = DrawItemFirstOffset(af);
    ActiveDrawItem = cl;
    ActiveOffset = DrawItemLastOffset(cl);
  } else {
    AnchorDrawItem = al;
    AnchorOffset = DrawItemLastOffset(al);
    ActiveDrawItem = cf;
    ActiveOffset = DrawItemFirstOffset(cf);
  }
}

void TCustomKDFormattedData::ExpandToParagraphs(bool OnlyIfSeveral) {
  const int32_t n = DrawItems.Count();
  int32_t s = -1, e = -1, so = 0, eo = 0;
  GetSelectionEnds(true, s, e, so, eo);
  if (s < 0 || e < 0 || s >= n || e >= n || (s == e && so == eo)) return;
  // The paragraph ends step over items and find their drawing items by bisection: a pointer
  // move in a paragraph of a million lines walks none of them.
  if (OnlyIfSeveral && NextParagraphDrawItem(*this, s) > e) return;
  const auto paraFirst = [&](int32_t d) { return ParagraphFirstDrawItem(*this, d); };
  const auto paraLast = [&](int32_t d) { return NextParagraphDrawItem(*this, d) - 1; };
  const bool forward = AnchorDrawItem < ActiveDrawItem ||
                       (AnchorDrawItem == ActiveDrawItem && AnchorOffset <= ActiveOffset);
  if (forward) {
    AnchorDrawItem = paraFirst(AnchorDrawItem);
    AnchorOffset = DrawItemFirstOffset(AnchorDrawItem);
    ActiveDrawItem = paraLast(ActiveDrawItem);
    ActiveOffset = DrawItemLastOffset(ActiveDrawItem);
  } else {
    AnchorDrawItem = paraLast(AnchorDrawItem);
    AnchorOffset = DrawItemLastOffset(AnchorDrawItem);
    ActiveDrawItem = paraFirst(ActiveDrawItem);
    ActiveOffset = DrawItemFirstOffset(ActiveDrawItem);
  }
}

}  // namespace kd
