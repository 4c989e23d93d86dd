// Painting the formatted document for a rectangle of the viewer: the driver, paragraph
// backgrounds and borders, text backgrounds, marks and non-text items. Text drawing items are
// painted in render/KDPaintText.cpp.
//
// Painting never measures layout again: it converts document coordinates to canvas ones and
// draws. It starts at the paint-start drawing item (two lines above the first visible line, so
// tall items of earlier lines are covered) and stops at the first line below the view (kept
// when it continues the paragraph crossing the bottom), so a screen costs what it shows. With
// PaintsVisibleOnly off it stops after the paragraph that crosses the visible bottom, and with
// MaxTextWidth set runs to the end of the document.
#include <algorithm>
#include <cmath>

#include "document/KDItem.h"
#include "layout/KDSpecialChars.h"
#include "render/KDFuncs.h"
#include "render/KDPaintContext.h"

namespace kd {

namespace {

// The top of the line beginning at drawing item i (its highest drawing item, with the space
// above it) and, in end, the start of the next line. Whole blocks of drawing items without a
// line start give their top at once, so a line of millions of items costs its blocks.
int32_t LineTop(const TCustomKDFormattedData& data, int32_t i, int32_t& end) {
  const TKDDrawLines& items = data.DrawItems;
  const int32_t count = items.Count();
  constexpr int32_t kBlock = TKDDrawItemExtents::kBlock;
  int32_t top = SatSub(items[i]->Top, items[i]->SpaceAbove);
  for (end = i + 1; end < count;) {
    if (end % kBlock == 0 && count - end >= kBlock) {
      const TKDDrawItemExtents::TExtent e = data.DrawItemsExtent(end, end + kBlock);
      if (!e.BeginsLine) {
        top = std::min(top, e.Top);
        end += kBlock;
        continue;
      }
    }
    if (items[end]->BeginsLine) break;
    top = std::min(top, SatSub(items[end]->Top, items[end]->SpaceAbove));
    ++end;
  }
  return top;
}

// The last drawing item to paint from first on: the end of the first line that begins below
// the view when it continues a paragraph (as a margin for glyphs reaching up), else the item
// before that line. Lines only go down, so this walks no further than the view.
int32_t LastVisibleDrawItem(const TKDPaintContext& pc, int32_t first) {
  const TKDDrawLines& items = pc.Data.DrawItems;
  const int32_t count = items.Count();
  int32_t i = first;
  while (i > 0 && !items[i]->BeginsLine) --i;
  while (i < count) {
    int32_t end = 0;
    if (LineTop(pc.Data, i, end) >= pc.VisibleRect.Bottom)
      return DrawItemStartsParagraph(pc.Data, i) ? i - 1 : end - 1;
    i = end;
  }
  return count - 1;
}

// Whether any paragraph may get a background or border (else the walk below draws nothing).
bool MayPaintParagraphBacks(const TKDPaintContext& pc) {
  if (pc.Style.OnDrawParaBack) return true;
  const TParaInfos& paras = *pc.Style.ParaStyles;
  for (int32_t k = 0; k < paras.Count(); ++k) {
    const TParaInfo& para = *paras.Items(k);
    if (para.Border.Style != kdbNone || para.Background.Color != clNone) return true;
  }
  return false;
}

// Paragraph backgrounds and borders from the paragraph of drawing item first on, up to the
// first paragraph that begins below the view; that lowers last to the item before it. The walk
// ends there only while MaxTextWidth is 0, unless painting is limited to the view.
void PaintParagraphBacks(TKDPaintContext& pc, int32_t first, int32_t& last) {
  TCustomKDFormattedData& data = pc.Data;
  const TKDDrawLines& items = data.DrawItems;
  const bool mayStopEarly = data.GetMaxTextWidth() == 0 || data.PaintsVisibleOnly();
  const bool hasParaEvent = static_cast<bool>(pc.Style.OnDrawParaBack);

  int32_t i = ParagraphFirstDrawItem(data, first);
  const int32_t count = items.Count();
  while (i < count) {
    const TKDDrawLineInfo& head = *items[i];
    if (mayStopEarly && SatSub(head.Top, head.SpaceAbove) >= pc.VisibleRect.Bottom) {
      // The paragraph's first line begins at its highest drawing item: a tall one after the
      // first may reach up into the view.
      int32_t lineEnd = 0;
      if (LineTop(data, i, lineEnd) >= pc.VisibleRect.Bottom) {
        last = std::min(last, i - 1);
        return;
      }
    }
    // The paragraph's drawing items: up to the next one that starts a paragraph.
    const int32_t end = NextParagraphDrawItem(data, i);
    const TCustomKDItemInfo* item = data.ItemAt(head.ItemNo);
    const TParaInfo& para = *pc.Style.ParaStyles->Items(item->ParaNo);
    const bool plain = para.Border.Style == kdbNone && para.Background.Color == clNone;
    if (item->StyleNo == kdskBreak || (plain && !hasParaEvent)) {
      i = end;
      continue;
    }

    // Margins and indents are in screen pixels: at a view scale they scale with the text. They
    // may be anywhere in 32 bits, so the band's edges are summed in 64 bits and saturated.
    const auto sx = [&pc](int64_t v) {
      return pc.Scale != 1.0 ? ScaleX(Sat32(v), pc.Resolution) : Sat32(v);
    };
    const int64_t leftMargin = data.GetLeftMargin(), rightMargin = data.GetRightMargin();
    TRect band;
    band.Left = sx(leftMargin + para.LeftIndent + std::min(para.FirstIndent, 0));
    if (pc.Options.Contains(kdoClientTextWidth))
      band.Right = SatSub(data.GetClientWidth(), sx(rightMargin + para.RightIndent));
    else if (data.GetMaxTextWidth() < 1)
      band.Right = SatSub(data.GetContentWidth(), sx(rightMargin + para.RightIndent));
    else
      band.Right = sx(leftMargin + data.GetMaxTextWidth() - para.RightIndent);
    // The box of all the paragraph's drawing items, from blocks of them kept across paints.
    const TKDDrawItemExtents::TExtent box = data.DrawItemsExtent(i, end);
    band.Right = std::max(band.Right, box.Right);
    band.Top = box.Top;
    band.Bottom = box.Bottom;
    band.Offset(-pc.TX, -pc.TY);
    TRect back = band;
    para.Background.ExpandRect(back);
    pc.Style.DrawingItemNo = items[end - 1]->ItemNo;
    pc.Style.DrawingData = &data;
    pc.Style.DrawParaBack(pc.Canvas, item->ParaNo, back, false);
    para.Border.DrawBorder(band, pc.Canvas);
    i = end;
  }
}

// Text backgrounds through OnDrawTextBack (the sheet has no default drawing for them).
void PaintTextBacks(TKDPaintContext& pc, int32_t first, int32_t last) {
  TCustomKDFormattedData& data = pc.Data;
  for (int32_t i = first; i <= last; ++i) {
    const TKDDrawLineInfo& di = *data.DrawItems[i];
    const TCustomKDItemInfo* item = data.ItemAt(di.ItemNo);
    if (item->StyleNo < 0) continue;
    const int32_t styleNo = item->EffectiveStyleNo(&pc.Style);
    TKDTextDrawStates state;
    if (pc.Style.TextStyles->Items(styleNo)->Jump && pc.IsHoveredJump(*item))
      state.Include(kdtsHover);
    pc.Style.DrawTextBack(pc.Canvas, di.ItemNo, styleNo, &data, pc.CX(di.Left), pc.CY(di.Top),
                          di.Width, di.Height, state);
  }
}

// The paint states of non-text drawing item d.
TKDPaintStates ItemPaintStates(const TKDPaintContext& pc, int32_t d,
                               const TCustomKDItemInfo& item) {
  TKDPaintStates states = pc.ItemBaseStates;
  if (pc.S <= d && d <= pc.E && pc.S >= 0 && !(d == pc.E && pc.EO == 0) &&
      !(d == pc.S && pc.SO == 1))
    states.Include(kdpsSelected);
  if (pc.IsHoveredJump(item) && item.QueryStyledFlag(kdbxHypertext, &pc.Style))
    states.Include(kdpsHover);
  if (pc.Data.BiDiModeOfPara(item.ParaNo) == kdbdRightToLeft) states.Include(kdpsRightToLeft);
  if (pc.ShowSpecial) states.Include(kdpsShowSpecial);
  if (pc.Data.GetControlFlags().Contains(cfFlag10)) states.Include(kdpsDocFlag);
  if (pc.Preview) states.Include(kdpsPreview);
  if (pc.Printing) states.Include(kdpsPrinting);
  return states;
}

// Printing: the item renders itself into a bitmap of its picture size, which is then drawn.
void PaintItemViaBitmap(TKDPaintContext& pc, TCustomKDItemInfo& item, TKDDrawLineInfo& di) {
  const int32_t w = item.PictureWidth(&pc.Style), h = item.PictureHeight(&pc.Style);
  if (w <= 0 || h <= 0) return;
  TBitmap bmp(w, h, pf24bit);
  item.RenderToBitmap(bmp, pc.Preview, pc.Data.GetViewerControl(), &di, -1, 0);
  DrawGraphicScaled(pc.Canvas, SatAdd(pc.CX(di.Left), item.SpacingX()),
                    SatAdd(pc.CY(di.Top), item.SpacingY()), w, h, nullptr, bmp, false);
}

// At a view scale other than 1: the item paints itself at its own size into a bitmap that holds
// the background under its box (shrunk to that size, so that items mixing their pixels with the
// background still find it), and the bitmap is stretched over the box.
void PaintItemScaled(TKDPaintContext& pc, TCustomKDItemInfo& item, TKDDrawLineInfo& di,
                     TKDPaintStates states) {
  const int32_t w = di.Width, h = di.Height;
  if (w <= 0 || h <= 0) return;
  const int32_t w0 = std::max(1, static_cast<int32_t>(std::lround(w / pc.Scale)));
  const int32_t h0 = std::max(1, static_cast<int32_t>(std::lround(h / pc.Scale)));
  const TRect box = Bounds(pc.CX(di.Left), pc.CY(di.Top), w, h);
  // An item much larger than the clip (sizes set by code reach 2^24 pixels) is buffered only
  // for the part of it that shows: the whole-item rows [x0, x1) x [y0, y1) of its own pixels
  // that cover the clip, and the canvas pixels they stretch over.
  const TRect clip = pc.Canvas.ClipBox();
  TRect part = box;
  int64_t x0 = 0, y0 = 0, x1 = w0, y1 = h0;
  if (!clip.IsEmpty() && (int64_t{w} > 2 * int64_t{clip.Width()} + 64 ||
                          int64_t{h} > 2 * int64_t{clip.Height()} + 64)) {
    TRect shown;
    if (!IntersectRect(shown, box, clip)) return;
    const auto down = [](int64_t a, int64_t b) { return a / b; };  // a >= 0
    const auto up = [](int64_t a, int64_t b) { return (a + b - 1) / b; };
    x0 = down((int64_t{shown.Left} - box.Left) * w0, w);
    x1 = std::min<int64_t>(w0, up((int64_t{shown.Right} - box.Left) * w0, w));
    y0 = down((int64_t{shown.Top} - box.Top) * h0, h);
    y1 = std::min<int64_t>(h0, up((int64_t{shown.Bottom} - box.Top) * h0, h));
    part = Rect(Sat32(box.Left + x0 * w / w0), Sat32(box.Top + y0 * h / h0),
                Sat32(box.Left + up(x1 * w, w0)), Sat32(box.Top + up(y1 * h, h0)));
  }
  const auto bw = static_cast<int32_t>(x1 - x0), bh = static_cast<int32_t>(y1 - y0);
  if (bw <= 0 || bh <= 0) return;
  TBitmap buffer(bw, bh, pf24bit);
  buffer.Canvas().CopyRect(Rect(0, 0, bw, bh), pc.Canvas, part);
  item.PaintAt(static_cast<int32_t>(-x0), static_cast<int32_t>(-y0), buffer.Canvas(), states,
               &pc.Style, &di);
  pc.Canvas.CopyRect(part, buffer.Canvas(), Rect(0, 0, bw, bh));
}

void PaintNonTextDrawItem(TKDPaintContext& pc, int32_t d) {
  TCustomKDFormattedData& data = pc.Data;
  TKDDrawLineInfo& di = *data.DrawItems[d];
  TCustomKDItemInfo& item = *data.ItemAt(di.ItemNo);
  const TKDPaintStates states = ItemPaintStates(pc, d, item);

  if (item.QueryFlag(kdbpOccupiesLine)) {
    int32_t right =
        pc.Options.Contains(kdoClientTextWidth) ? data.GetClientWidth() : data.GetContentWidth();
    const int32_t maxWidth = data.GetMaxTextWidth();
    if (maxWidth > 0)
      right = Sat32(std::min<int64_t>(
          right, int64_t{maxWidth} + data.GetLeftMargin() + data.GetRightMargin()));
    const TRect clip = Rect(0, 0, pc.ClientRect.Width(), pc.ClientRect.Height());
    if (pc.Scale != 1.0) {
      // A line across the view: drawn as for a device of the scaled resolution.
      item.RenderForPrinter(pc.Canvas, pc.CX(di.Left), pc.CY(di.Top),
                            pc.CX(SatSub(right, ScaleX(data.GetRightMargin(), pc.Resolution))),
                            false, false, pc.Resolution, data.GetViewerControl(), &di, -1, kdcmAsIs,
                            &data);
    } else {
      item.PaintAcross(pc.CX(SatAdd(di.Left, pc.XOffset)),
                       pc.CX(Sat32(int64_t{right} + pc.XOffset - data.GetRightMargin())),
                       pc.CY(SatAdd(di.Top, pc.YOffset)), pc.Canvas, states, &pc.Style, clip, &di,
                       pc.XOffset, pc.YOffset);
    }
  } else {
    if (states.Contains(kdpsSelected) && pc.LineSelection &&
        data.BiDiModeOfItem(di.ItemNo) == kdbdUnspecified) {
      const TColor color = data.IsViewerFocused() ? pc.Style.SelColor : pc.Style.InactiveSelColor;
      if (color != clNone) {
        pc.Canvas.Brush().Color = color;
        pc.Canvas.Brush().Style = bsSolid;
        pc.Canvas.FillRect(Rect(pc.CX(di.Left), pc.CY(pc.BandTop), SatAdd(pc.CX(di.Left), di.Width),
                                pc.CY(pc.BandBottom)));
      }
    }
    if (pc.Printing && item.QueryStyledFlag(kdbxPrintViaBitmap, &pc.Style))
      PaintItemViaBitmap(pc, item, di);
    else if (pc.Scale != 1.0)
      PaintItemScaled(pc, item, di, states);
    else
      item.PaintAt(pc.CX(di.Left), pc.CY(di.Top), pc.Canvas, states, &pc.Style, &di);
  }
  if (pc.ParagraphMarks) DrawParagraphMark(pc, d);
  if (item.QueryFlag(kdbpFixedBox)) pc.CurStyle = -1;
}

// Whether d is the first drawing item of its item.
bool FirstDrawItemOfItem(const TCustomKDFormattedData& data, int32_t d) {
  return d == 0 || data.DrawItems[d - 1]->ItemNo != data.DrawItems[d]->ItemNo;
}

// Page-break and checkpoint marks before drawing item d.
void PaintMarks(TKDPaintContext& pc, int32_t d) {
  TCustomKDFormattedData& data = pc.Data;
  const TKDDrawLineInfo& di = *data.DrawItems[d];
  const TCustomKDItemInfo& item = *data.ItemAt(di.ItemNo);
  if (!FirstDrawItemOfItem(data, d)) return;
  if (item.StartsNewPage() && pc.Options.Contains(kdoShowPageBreaks)) {
    int32_t first = 0, last = 0;
    data.GetLineRange(d, first, last);
    int32_t lineTop = data.DrawItems[first]->Top;
    for (int32_t k = first + 1; k <= last; ++k) lineTop = std::min(lineTop, data.DrawItems[k]->Top);
    pc.Style.DrawPageBreak(pc.Canvas, SatSub(pc.CY(lineTop), 1), pc.TX, kdpbPageBreak,
                           data.GetViewerControl(), &data, di.ItemNo);
    pc.CurStyle = -1;
  }
  if (item.AttachedCheckpoint && pc.Options.Contains(kdoShowCheckpoints)) {
    pc.Style.DrawCheckpoint(pc.Canvas, pc.CX(di.Left), pc.CY(di.Top), 0, data.GetViewerWidth(),
                            &data, di.ItemNo, pc.TX, item.AttachedCheckpoint->RaiseEvent,
                            data.GetViewerControl());
    pc.CurStyle = -1;
  }
}

// Whether blocks of drawing items beside the view may go unpainted: the view is the screen's
// (not shifted for printing) and nothing but their own pixels depends on them (no style events to
// raise for them, no checkpoint lines across the view, no paragraph marks drawn in the style of the
// item before them).
bool MaySkipBlocks(const TKDPaintContext& pc) {
  const TKDStyle& s = pc.Style;
  return !pc.Printing && pc.XOffset == 0 && !pc.ShowSpecial &&
         !pc.Options.Contains(kdoShowCheckpoints) && !s.OnApplyStyle && !s.OnApplyStyleColor &&
         !s.OnDrawStyleText;
}

// Whether a block of drawing items inside one line lies wholly to the left or the right of the
// view, by more than its height (a margin for glyphs reaching out of their boxes).
bool BesideView(const TKDPaintContext& pc, const TKDDrawItemExtents::TExtent& e) {
  if (e.BeginsLine) return false;
  const int64_t margin = std::max<int64_t>(64, int64_t{e.Bottom} - e.Top);
  return e.Left >= pc.VisibleRect.Right + margin || e.Right <= pc.VisibleRect.Left - margin;
}

}  // namespace

void TCustomKDFormattedData::PaintDrawItems(TCanvas& Canvas, const TRect& Rect, int32_t YOffset,
                                            int32_t XOffset, bool Printing, bool Preview,
                                            bool WholeLines, bool LineStart) {
  TKDStyle* style = GetStyle();
  if (!style) return;
  TKDPaintContext pc(*this, Canvas, *style);
  pc.ClientRect = Rect;
  pc.XOffset = XOffset;
  pc.YOffset = YOffset;
  pc.Printing = Printing;
  pc.Preview = Preview;
  pc.RefCanvas = &Canvas;
  if (Preview && GetFormattingCanvas()) pc.RefCanvas = GetFormattingCanvas();
  // The canvas's fonts already have its device's resolution; the view scale comes on top. Items
  // painted at their own size are scaled by the whole device scale.
  const double viewScale = Printing ? 1.0 : GetViewScale();
  pc.Resolution = ViewResolution(Canvas);
  pc.Scale = Printing || pc.Resolution.ScreenPpiX <= 0
                 ? 1.0
                 : static_cast<double>(pc.Resolution.DevicePpiX) / pc.Resolution.ScreenPpiX;
  const TKDFontScaleScope fontScale(Canvas, viewScale);

  // 1. Selection, translation, base states.
  GetSelectionEnds(true, pc.S, pc.E, pc.SO, pc.EO);
  pc.HasSelection = pc.S >= 0 && pc.E >= 0 && !(pc.S == pc.E && pc.SO == pc.EO);
  pc.LineSelection = pc.HasSelection && style->SelectionStyle == kdssLines;
  pc.TX = Sat32(int64_t{GetHorzOffset()} + Rect.Left + XOffset);
  pc.TY = Sat32(int64_t{GetVertOffset()} + Rect.Top + YOffset);
  pc.VisibleRect = Rect;
  pc.VisibleRect.Offset(GetHorzOffset(), GetVertOffset());
  Canvas.Brush().Style = bsClear;
  if (IsViewerFocused()) {
    pc.TextBaseStates.Include(kdtsControlFocused);
    pc.ItemBaseStates.Include(kdpsFocused);
  }
  pc.Options = GetOptions();
  pc.ShowSpecial = pc.Options.Contains(kdoShowSpecialCharacters);
  pc.ParagraphMarks = pc.ShowSpecial && KDVisibleSpecialCharacters.Contains(kdscParagraph);
  pc.JumpHovered = DocState.Contains(dsJumpHovered) && HoveredJump != -1;

  const int32_t count = DrawItems.Count();
  int32_t first = 0, last = count - 1;
  if (count > 0) {
    // 2. The range to paint.
    first = FindDrawItemAtY(pc.VisibleRect.Top, kdfmPaintStart);
    if (LineStart) {
      while (first < count &&
             !(DrawItems[first]->BeginsLine && DrawItems[first]->Top >= pc.VisibleRect.Top))
        ++first;
    }
    // 3. Paragraph backgrounds and borders (this also finds where painting stops, unless
    // painting is limited to the view, which finds it by lines).
    if (PaintsVisibleOnly()) {
      if (first < count) {
        last = LastVisibleDrawItem(pc, first);
        int32_t paraLast = last;
        if (MayPaintParagraphBacks(pc)) PaintParagraphBacks(pc, first, paraLast);
      }
    } else if (first < count) {
      PaintParagraphBacks(pc, first, last);
    }
    // 4. Text backgrounds.
    if (style->OnDrawTextBack) PaintTextBacks(pc, first, last);
    // 5. Soft page breaks exist only in a pagination result, which the screen never has.
    // 6. The drawing items.
    const bool maySkip = MaySkipBlocks(pc);
    constexpr int32_t kBlock = TKDDrawItemExtents::kBlock;
    for (int32_t d = first; d <= last; ++d) {
      if (maySkip && d % kBlock == 0 && last - d >= kBlock &&
          BesideView(pc, DrawItemsExtent(d, d + kBlock))) {
        d += kBlock - 1;
        continue;
      }
      TKDDrawLineInfo& di = *DrawItems[d];
      if (WholeLines && SatAdd(di.Top, di.Height) > pc.VisibleRect.Bottom) continue;
      if (di.BeginsLine && pc.LineSelection) GetLineSelectionBand(d, pc.BandTop, pc.BandBottom);
      PaintMarks(pc, d);
      TCustomKDItemInfo& item = *ItemAt(di.ItemNo);
      if (item.QueryStyledFlag(kdbxHypertext, style))
        HypertextPainted(di.ItemNo, Bounds(di.Left, di.Top, di.Width, di.Height));
      if (item.StyleNo < 0)
        PaintNonTextDrawItem(pc, d);
      else
        PaintTextDrawItem(pc, d);
    }
  }
  // 7. A checkpoint waiting at the end of the document.
  if (PendingCheckpoint && pc.Options.Contains(kdoShowCheckpoints))
    style->DrawCheckpoint(Canvas, -1, Sat32(int64_t{DocumentHeight} - pc.TY - GetBottomMargin()), 0,
                          GetViewerWidth(), this, -1, pc.TX, PendingCheckpoint->RaiseEvent,
                          GetViewerControl());
  AfterPaint(Canvas, pc.TX, last, first, pc.TY);
}

}  // namespace kd
