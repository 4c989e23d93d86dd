// Painting text drawing items: not, fully or partly selected, hovered jumps, the complex-script
// selection path, and the paragraph marks shown with special characters.
#include <algorithm>

#include "document/KDItem.h"
#include "layout/KDMeasure.h"
#include "render/KDPaintContext.h"

namespace kd {

namespace {

// One run of drawing item d: the characters chars, the k-th (1-based) character of d on,
// drawn at document (x, y) with width w (0: as wide as the text).
struct TTextPart {
  int32_t x = 0, y = 0, w = 0;
  bool selected = false;
  bool drawItemStart = false, drawItemEnd = false;
  const std::string* chars = nullptr;
  int32_t k = 1;
};

class TTextItemPainter {
 public:
  TTextItemPainter(TKDPaintContext& pc, int32_t d)
      : pc_(pc),
        d_(d),
        di_(*pc.Data.DrawItems[d]),
        item_(*pc.Data.ItemAt(di_.ItemNo)),
        styleNo_(item_.EffectiveStyleNo(&pc.Style)),
        font_(*pc.Style.TextStyles->Items(styleNo_)),
        bidi_(pc.Data.BiDiModeOfItem(di_.ItemNo)) {}

  void Paint() {
    const TKDBiDiMode paraBiDi = pc_.Data.BiDiModeOfPara(item_.ParaNo);
    if (styleNo_ != pc_.CurStyle || paraBiDi != pc_.CurBiDi) {
      pc_.Style.ApplyStyle(pc_.Canvas, styleNo_, paraBiDi);
      pc_.CurStyle = styleNo_;
      pc_.CurBiDi = paraBiDi;
    }
    hover_ = font_.Jump && pc_.IsHoveredJump(item_);
    std::string copy;
    const std::string& text = Characters(copy);
    const int32_t d = d_, s = pc_.S, so = pc_.SO, e = pc_.E, eo = pc_.EO;

    if (s < 0 || d < s || d > e) {
      DrawTextPart({di_.Left, di_.Top, di_.Width, false, true, true, &text, 1});
    } else if ((s < d || (s == d && so <= 1)) && (d < e || (d == e && di_.Length < eo))) {
      DrawTextPart({di_.Left, di_.Top, di_.Width, true, true, true, &text, 1});
    } else {
      DrawTextPart({di_.Left, di_.Top, di_.Width, false, true, true, &text, 1});
      const int32_t a = (d == s && so > 1) ? so : 1;
      const int32_t b = (d == e && eo <= di_.Length) ? eo - 1 : di_.Length;
      if (b >= a && !(bidi_ != kdbdUnspecified && DrawComplexSelection(text, a, b)))
        DrawSelectedPart(text, a, b);
    }
    // The paragraph mark goes in this item's style (it applies the style afresh). A hovered
    // jump may have changed the canvas font (hover underline): the next text item applies its
    // style again.
    if (pc_.ParagraphMarks) DrawParagraphMark(pc_, d_);
    if (hover_) pc_.CurStyle = -1;
  }

 private:
  // The displayed characters of the drawing item: the item's own text when it shows all of it
  // as stored (a run of millions of characters is then not copied on every paint), else copy.
  const std::string& Characters(std::string& copy) const {
    const std::string& all = pc_.Data.ItemList.Strings(di_.ItemNo);
    if (di_.Offset == 1 && di_.Length >= static_cast<int32_t>(all.size()) &&
        !font_.StyleEx.Contains(kdfsAllCaps))
      return all;
    copy = DisplayText(pc_.Data.DrawItems.GetDrawItemText(d_, pc_.Data.ItemList), font_);
    return copy;
  }

  // The selected characters a..b (1-based bytes of text) in the ordinary way.
  void DrawSelectedPart(const std::string& text, int32_t a, int32_t b) {
    const std::string part =
        text.substr(static_cast<size_t>(a - 1), static_cast<size_t>(b - a + 1));
    const int32_t px = a < 2 ? 0 : pc_.Canvas.TextWidth(text.substr(0, static_cast<size_t>(a - 1)));
    const bool needWidth = pc_.Style.OnDrawStyleText || pc_.Style.SelectionStyle == kdssLines;
    const int32_t w = needWidth ? pc_.Canvas.TextWidth(part) : 0;
    DrawTextPart({SatAdd(di_.Left, px), di_.Top, w, true, a < 2, b >= di_.Length, &part, a});
  }

  // The selection of a bidirectional item through the canvas's character placement; false
  // when the placement is not accepted.
  bool DrawComplexSelection(const std::string& text, int32_t a, int32_t b) {
    TKDTextDrawStates states{kdtsSelected};
    if (hover_) states.Include(kdtsHover);
    if (pc_.TextBaseStates.Contains(kdtsControlFocused)) states.Include(kdtsControlFocused);
    pc_.Style.ApplyStyleColor(pc_.Canvas, styleNo_, states);
    TCanvas& ref = *pc_.RefCanvas;
    if (pc_.Preview && &ref != &pc_.Canvas) {
      ref.SetTextAlign(pc_.Canvas.TextAlign());
      ref.SetTextCharacterExtra(pc_.Canvas.TextCharacterExtra());
      ref.Font().Assign(pc_.Canvas.Font());
    }
    const bool wide = item_.ItemFlags.Contains(kdifWideText);
    const int32_t firstChar = ComplexCharCount(text.substr(0, static_cast<size_t>(a - 1)), wide);
    const int32_t lastChar = ComplexCharCount(text.substr(0, static_cast<size_t>(b)), wide) - 1;
    return ComplexDrawSelection(pc_.CX(di_.Left), pc_.CY(di_.Top), di_.Width,
                                GCP_REORDER | GCP_GLYPHSHAPE | GCP_DIACRITIC, firstChar, lastChar,
                                ref, pc_.Canvas, text, di_.Height, wide);
  }

  void DrawTextPart(const TTextPart& p) {
    TKDTextDrawStates states = pc_.TextBaseStates;
    if (p.selected) states.Include(kdtsSelected);
    if (hover_) states.Include(kdtsHover);
    if (pc_.Style.OnDrawStyleText) {
      if (p.drawItemStart) {
        states.Include(kdtsDrawItemStart);
        if (di_.Offset == 1) states.Include(kdtsItemStart);
      }
      if (p.drawItemEnd) {
        states.Include(kdtsDrawItemEnd);
        if (di_.Offset + di_.Length == static_cast<int32_t>(item_.TextOrName.size()) + 1)
          states.Include(kdtsItemEnd);
      }
    }
    pc_.Style.ApplyStyleColor(pc_.Canvas, styleNo_, states, false, kdcmAsIs);
    if (pc_.ShowSpecial) states.Include(kdtsSpecialCharacters);
    if (p.selected && pc_.Style.SelectionStyle == kdssLines && p.w > 0)
      pc_.Canvas.FillRect(Rect(SatSub(pc_.CX(p.x), 1), pc_.CY(pc_.BandTop),
                               Sat32(int64_t{pc_.CX(p.x)} + p.w + 1), pc_.CY(pc_.BandBottom)));
    pc_.Style.DrawStyleText(pc_.Canvas, {.Text = *p.chars,
                                         .ItemNo = di_.ItemNo,
                                         .OffsetInItem = p.k + di_.Offset - 1,
                                         .StyleNo = styleNo_,
                                         .Data = &pc_.Data,
                                         .Left = pc_.CX(p.x),
                                         .Top = pc_.CY(p.y),
                                         .Width = p.w,
                                         .Height = di_.Height,
                                         .DrawState = states,
                                         .UseExtendedOutput = pc_.Preview,
                                         .FitToWidth = pc_.Preview,
                                         .DefBiDiMode = bidi_,
                                         .RefCanvas = pc_.RefCanvas});
  }

  TKDPaintContext& pc_;
  const int32_t d_;
  const TKDDrawLineInfo& di_;
  const TCustomKDItemInfo& item_;
  const int32_t styleNo_;
  const TFontInfo& font_;
  const TKDBiDiMode bidi_;
  bool hover_ = false;
};

}  // namespace

void PaintTextDrawItem(TKDPaintContext& pc, int32_t d) { TTextItemPainter(pc, d).Paint(); }

void DrawParagraphMark(TKDPaintContext& pc, int32_t d) {
  TCustomKDFormattedData& data = pc.Data;
  const TKDDrawLineInfo& di = *data.DrawItems[d];
  const bool lastDrawItem = d == data.DrawItems.Count() - 1;
  const TCustomKDItemInfo* next = nullptr;
  if (!lastDrawItem) {
    const TKDDrawLineInfo& nd = *data.DrawItems[d + 1];
    if (nd.ItemNo == di.ItemNo) return;
    next = data.ItemAt(nd.ItemNo);
    if (next->JoinsPrevious()) return;
  }
  const TCustomKDItemInfo& item = *data.ItemAt(di.ItemNo);
  const TKDBiDiMode paraBiDi = data.BiDiModeOfPara(item.ParaNo);

  const int32_t styleNo = pc.CurStyle >= 0 ? pc.CurStyle : 0;
  pc.Style.ApplyStyle(pc.Canvas, styleNo, paraBiDi);
  pc.Style.ApplyStyleColor(pc.Canvas, styleNo, TKDTextDrawStates());
  pc.CurStyle = styleNo;
  pc.CurBiDi = paraBiDi;
  TFont& font = pc.Canvas.Font();
  if (font.Charset() == SYMBOL_CHARSET || SameFontName(font.Name(), "Symbol") ||
      SameFontName(font.Name(), "Wingdings")) {
    font.SetName("Arial");
    font.SetCharset(DEFAULT_CHARSET);
    pc.CurStyle = -1;
  }
  const char* mark = KDPilcrow;
  if (next && !next->IsParagraphStart()) {
    // A forced line break: the return arrow of the "Symbol" font.
    font.SetName("Symbol");
    font.SetCharset(SYMBOL_CHARSET);
    mark = KDReturnArrow;
    pc.CurStyle = -1;
  }
  const TSize ext = pc.Canvas.TextExtent(mark);
  const int32_t x =
      paraBiDi == kdbdRightToLeft ? SatSub(di.Left, ext.cx) : SatAdd(di.Left, di.Width);
  const int32_t y = Sat32(int64_t{di.Top} + di.Height - ext.cy);
  pc.Canvas.TextOut(pc.CX(x), pc.CY(y), mark);
}

}  // namespace kd
