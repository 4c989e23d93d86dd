// Formatting driver: DoFormat with its re-entry guards, the resize variant (scroll anchor and
// saved selection), the widths, the layout and the second pass when the client size changed;
// the minimal document width; positioning of hypertext areas and embedded controls.
#include <algorithm>
#include <typeinfo>

#include "document/KDItemPicture.h"
#include "layout/CKDFData.h"
#include "layout/KDFormatter.h"
#include "layout/KDMeasure.h"
#include "layout/KDSpecialChars.h"
#include "style/KDStyle.h"

namespace kd {

namespace {

// Lends the lists of a layout the spares of their blocks while it runs.
struct TKDSharedBlocks {
  TKDSharedBlocks(TKDDrawLines& Draw, TKDDrawLines::TSpares& DrawSpares, TKDJumpList& Jumps,
                  TKDJumpList::TSpares& JumpSpares)
      : Draw_(Draw), Jumps_(Jumps) {
    Draw.ShareBlocks(&DrawSpares);
    Jumps.ShareBlocks(&JumpSpares);
  }
  ~TKDSharedBlocks() {
    Draw_.ShareBlocks(nullptr);
    Jumps_.ShareBlocks(nullptr);
  }
  TKDSharedBlocks(const TKDSharedBlocks&) = delete;
  TKDSharedBlocks& operator=(const TKDSharedBlocks&) = delete;

 private:
  TKDDrawLines& Draw_;
  TKDJumpList& Jumps_;
};

}  // namespace

void TCustomKDFormattedData::DoFormat(bool OnlyResized, bool ForceFormat, bool FullFormat,
                                      TCanvas* Canvas, int32_t Depth) {
  // A format requested from inside the hand-over of the scrollable area (the viewer resized
  // itself) is swallowed: the running pass takes care of the new size.
  if (formatGuard_ != 0) {
    formatGuard_ = 0;
    return;
  }
  TKDStyle* style = GetStyle();
  if (Depth > 1 || style == nullptr || DocState.Contains(dsFormatting)) return;
  if (Canvas == nullptr) Canvas = GetFormattingCanvas();
  // Nothing to measure on: like a missing style sheet, the previous result stays.
  if (Canvas == nullptr) return;

  const auto finish = [this, Depth] {
    if (Depth != 0) return;
    DocState.Exclude(dsFormatting);
    LastFormattedItemNo = CountItems() - 1;
    FormattingEnded();
    FormattingEndedLate();
  };
  if (Depth == 0) DocState.Include(dsFormatting);
  try {
    // Scroll anchor of a resize: the first drawing item of the item at the top of the view.
    int32_t anchorItem = -1, anchorDelta = 0;
    // The selection is kept in item terms across every layout (its drawing items are made
    // anew); only the outermost pass saves it (the inner pass would save positions on drawing
    // items that no longer exist).
    if (Depth == 0) SaveSelectionForFormat();
    if (OnlyResized) {
      const int32_t n = DrawItems.Count();
      if (n > 0) {
        const int32_t vOffs = GetVertOffset();
        int32_t d = std::min(FindDrawItemAtY(vOffs, kdfmPaintStart), n - 1);
        anchorItem = DrawItems[d]->ItemNo;
        const int32_t first = anchorItem < CountItems() ? ItemAt(anchorItem)->FirstDrawItemNo : -1;
        if (first >= 0 && first < n) d = first;
        anchorDelta = SatSub(vOffs, DrawItems[d]->Top);
      }
    }

    const int32_t oldTextWidth = TextWidth, oldDocumentWidth = DocumentWidth;

    TKDResolution R = ViewResolution(*Canvas);
    // The inner pass runs on the canvas the outer one scaled already.
    const TKDFontScaleScope fontScale(*Canvas, Depth == 0 ? GetViewScale() : 1.0);
    R.LeftOffset = ScaleX(GetLeftMargin(), R);
    R.RightOffset = ScaleX(GetRightMargin(), R);

    // Widths, from the minimal document width. The document does not change between the
    // passes of one call: the inner pass goes on from what the outer one found.
    const auto setWidths = [&] {
      const int32_t clientText = SatSub(SatSub(GetClientWidth(), R.LeftOffset), R.RightOffset);
      const int32_t minText = ScaleX(GetMinTextWidth(), R);
      DocumentWidth = std::max(clientText, minWidth_);
      if (DocumentWidth < minText) DocumentWidth = minText;
      if (GetOptions().Contains(kdoClientTextWidth)) {
        TextWidth = std::max(clientText, minText);
      } else {
        const int32_t mx = ScaleX(GetMaxTextWidth(), R);
        TextWidth = (mx > 0 && mx < DocumentWidth) ? mx : DocumentWidth;
      }
    };
    if (Depth == 0) {
      minWidthKnown_ = false;
      minWidth_ = 0;
    }
    // A pass that lays out in any case gathers the minimal width while it lays out, from the
    // guess that nothing is wider than the client; one that may keep the layout needs it first.
    const bool laysOut = ForceFormat || !OnlyResized || (Depth > 0 && layoutCut_);
    if (!minWidthKnown_ && !laysOut) {
      minWidth_ = CalcMinDocumentWidth(*Canvas, R);
      minWidthKnown_ = true;
    }
    setWidths();

    // StopY > 0: the layout may stop once its baseline passes StopY (layoutCut_ tells).
    const auto layout = [&](int32_t StopY) {
      // The new layout fills the blocks of the one it replaces: no freeing and allocating (and
      // faulting in) of hundreds of megabytes at a million paragraphs. What it leaves unused is
      // freed at the end.
      TKDDrawLines::TSpares drawSpares;
      TKDJumpList::TSpares jumpSpares;
      const TKDSharedBlocks shared(DrawItems, drawSpares, JumpList, jumpSpares);
      for (;;) {
        ClearDrawLines();
        const bool gather = !minWidthKnown_;
        int32_t gathered = 0;
        // A layout that may stop early takes a few screens: one thread does it.
        if (StopY > 0 ||
            !LayoutInParallel(*style, *Canvas, R, FullFormat, gather ? &gathered : nullptr)) {
          TKDFormatter formatter(*this, *style, *Canvas, R, FullFormat);
          if (gather) formatter.GatherMinWidth();
          layoutCut_ = formatter.Run(StopY);
          gathered = formatter.MinWidth();
          LastLayoutRuns = 1;
        } else {
          layoutCut_ = false;
        }
        if (!gather) break;
        // What the layout found of the minimal width; all of it when it reached the end. Laid
        // out again at once when it changes the widths, as if it had been known before.
        const int32_t usedText = TextWidth, usedDocument = DocumentWidth;
        minWidth_ = std::max(minWidth_, gathered);
        minWidthKnown_ = !layoutCut_;
        setWidths();
        if (TextWidth == usedText && DocumentWidth == usedDocument) break;
      }
      AdjustVertUnitSize();
      UpdateJumpPositions();
    };
    // Hands the scrollable area to the viewer; this may show or hide scroll bars. Whether the
    // client size changed.
    const auto handOver = [&] {
      const int32_t clientW = GetClientWidth(), clientH = GetClientHeight();
      formatGuard_ = 1;
      try {
        // The margins as the layout placed them (scaled with the view).
        SetScrollArea(SatAdd(SatAdd(R.LeftOffset, DocumentWidth), R.RightOffset), DocumentHeight,
                      true);
      } catch (...) {
        formatGuard_ = 0;
        throw;
      }
      formatGuard_ = 0;
      return GetClientWidth() != clientW || GetClientHeight() != clientH;
    };

    if (Depth == 0) layoutCut_ = false;
    if (ForceFormat || !OnlyResized || TextWidth != oldTextWidth ||
        DocumentWidth != oldDocumentWidth || layoutCut_) {
      // While the vertical scroll bar is hidden, a document clearly taller than the client
      // shows it, and the pass below lays the document out again for the narrower client: the
      // first layout stops once the bar is certain (the height it hands over is then only a
      // lower bound, which shows the bar all the same).
      int32_t stopY = -1;
      if (Depth == 0 && VertBarWouldAppear())
        stopY = static_cast<int32_t>(
            std::min<int64_t>(2 * int64_t{std::max(GetClientHeight(), 0)} + 100, INT32_MAX / 2));
      layout(stopY);
    }

    // A scroll bar appeared or disappeared: once more for the new client size (a pass at depth
    // 2 is refused, so there are never more than two).
    if (handOver()) {
      DocState.Exclude(dsFormatting);
      DoFormat(OnlyResized, ForceFormat, FullFormat, Canvas, Depth + 1);
      DocState.Include(dsFormatting);
    }
    // The bar did not change the client after all: the layout is finished for this size.
    if (layoutCut_ && Depth == 0) {
      layout(-1);
      if (handOver()) {
        DocState.Exclude(dsFormatting);
        DoFormat(OnlyResized, ForceFormat, FullFormat, Canvas, Depth + 1);
        DocState.Include(dsFormatting);
      }
    }

    if (Depth == 0) {
      if (OnlyResized) {
        int32_t y = 0;
        if (anchorItem >= 0) {
          const int32_t d = FindFirstDrawItemOfItem(anchorItem);
          if (d >= 0) y = SatAdd(DrawItems[d]->Top, anchorDelta);
        }
        ScrollToVert(y, true);
      }
      MoveEmbeddedObjects();
      RestoreSelectionAfterFormat();
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

TKDMinWidthGauge::TKDMinWidthGauge(TCustomKDFormattedData& Data, TKDStyle& Style,
                                   const TKDResolution& R)
    : Data_(Data),
      Style_(Style),
      R_(R),
      RP_(R.ScreenPpiX != R.DevicePpiX || R.ScreenPpiY != R.DevicePpiY ? &R : nullptr),
      wordWrap_(Data.GetWordWrap()) {}

bool TKDMinWidthGauge::Feed(int32_t k, TCustomKDItemInfo& it, TCanvas& Canvas) {
  const auto sx = [&](int32_t v) { return RP_ != nullptr ? ScaleX(v, R_) : v; };
  // A line is laid out with the paragraph style of the item that starts it (a forced line's
  // item may have its own): its indents and whether it wraps. The first indent counts only on
  // a paragraph's first line and not for an item that occupies a line of its own.
  if (!it.JoinsPrevious() || k == 0) {
    const TParaInfo* para = Style_.ParaStyles->Items(it.ParaNo);
    noWrap_ = para->Options.Contains(kdpaoNoWrap) || !wordWrap_;
    leftIndent_ = sx(para->LeftIndent);
    rightIndent_ = sx(para->RightIndent);
    indent_ = sx(SatAdd(para->LeftIndent, para->RightIndent));
    lineLeft_ = SatAdd(R_.LeftOffset, leftIndent_);
    if (para->FirstIndent > 0 && it.IsParagraphStart() && !it.QueryFlag(kdbpOccupiesLine)) {
      indent_ = SatAdd(indent_, sx(para->FirstIndent));
      lineLeft_ = SatAdd(lineLeft_, sx(para->FirstIndent));
    }
    lineWidth_ = indent_;  // a forced line starts again: lines never add up
    pendingStop_ = INT32_MIN;
  }
  if (!noWrap_) {
    Result = std::max(Result, SatAdd(indent_, it.MinimalWidth(RP_, &Canvas, &Data_)));
    return false;
  }
  bool fontChanged = false;
  if (it.StyleNo == kdskTab) {
    int32_t x = SatAdd(lineLeft_, SatSub(lineWidth_, indent_));
    if (pendingStop_ != INT32_MIN) {
      const int32_t end = pendingAlign_ == kdtaRight
                              ? pendingStop_
                              : SatAdd(pendingStop_, afterStop_ - afterStop_ / 2);
      if (end > x) {
        lineWidth_ = SatAdd(lineWidth_, SatSub(end, x));
        x = end;
      }
      pendingStop_ = INT32_MIN;
    }
    const TKDTabStop t = Style_.FindNextTab(it.ParaNo, x, R_, Data_.BiDiModeOfPara(it.ParaNo),
                                            leftIndent_, rightIndent_);
    if (t.Align == kdtaLeft) {
      lineWidth_ = SatAdd(lineWidth_, std::max(0, SatSub(t.TabPos, x)));
    } else {
      pendingStop_ = t.TabPos;
      pendingAlign_ = t.Align;
      afterStop_ = 0;
    }
  } else {
    int32_t w;
    if (it.StyleNo >= 0) {
      const TFontInfo& fi = *Style_.TextStyles->Items(it.EffectiveStyleNo(&Style_));
      fi.ApplyFont(Canvas, Data_.BiDiModeOfPara(it.ParaNo), nullptr, false);
      w = Canvas.TextExtent(it.TextOrName).cx;
      fontChanged = true;
    } else {
      w = it.MinimalWidth(RP_, &Canvas, &Data_);
    }
    lineWidth_ = SatAdd(lineWidth_, w);
    afterStop_ = SatAdd(afterStop_, w);
  }
  Result = std::max(Result, lineWidth_);
  return fontChanged;
}

int32_t TCustomKDFormattedData::CalcMinDocumentWidth(TCanvas& Canvas, const TKDResolution& R) {
  TKDStyle* style = GetStyle();
  const int32_t n = CountItems();
  if (style == nullptr || n == 0) return 0;
  TKDMinWidthGauge gauge(*this, *style, R);
  for (int32_t k = 0; k < n; ++k) gauge.Feed(k, *ItemAt(k), Canvas);
  return gauge.Result;
}

void TCustomKDFormattedData::MoveEmbeddedObjects() {
  if (ChildControlCount() == 0) return;
  SetChildAlignSuspended(true);
  try {
    const int32_t hOffs = GetHorzOffset(), vOffs = GetVertOffset();
    for (const auto& d : DrawItems) {
      if (d->ItemNo < 0 || d->ItemNo >= CountItems()) continue;
      if (auto* item = dynamic_cast<TKDNonTextItemInfo*>(ItemAt(d->ItemNo)))
        item->PlaceAt(SatSub(d->Left, hOffs), SatSub(d->Top, vOffs), true);
    }
  } catch (...) {
    SetChildAlignSuspended(false);
    throw;
  }
  SetChildAlignSuspended(false);
}

// ---------------------------------------------------------------------------
// The layout pass.

TKDFormatter::TKDFormatter(TCustomKDFormattedData& Data, TKDStyle& Style, TCanvas& Canvas,
                           TKDResolution& R, bool FullFormat)
    : Data_(Data),
      Out_(Data.DrawItems),
      Jumps_(Data.JumpList),
      NextJump_(Data.NextJumpIndex),
      Style_(Style),
      FormatCanvas_(Canvas),
      R_(R) {
  State.FullFormat = FullFormat;
}

TKDFormatter::TKDFormatter(TCustomKDFormattedData& Data, TKDStyle& Style, TCanvas& Canvas,
                           TKDResolution& R, bool FullFormat, TKDFormatChunk& Chunk)
    : Data_(Data),
      chunk_(&Chunk),
      Out_(Chunk.DrawItems),
      Jumps_(Chunk.JumpList),
      NextJump_(Chunk.Jumps),
      Style_(Style),
      FormatCanvas_(Canvas),
      R_(R) {
  State.FullFormat = FullFormat;
}

std::unique_ptr<TKDFontInfoCache> TKDFormatter::Start(int32_t Y0) {
  const bool fullFormat = State.FullFormat;
  State = TKDFormatState();
  State.FullFormat = fullFormat;
  State.Y = Y0;
  State.MaxLineChars = Data_.GetMaxLength();
  State.WordWrapOn = Data_.GetWordWrap();
  State.Canvas = &FormatCanvas_;
  lastNo_ = -1;
  showSpecial_ = Data_.GetOptions().Contains(kdoShowSpecialCharacters);
  showSoftHyphens_ = showSpecial_ && KDVisibleSpecialCharacters.Contains(kdscSoftHyphen);
  // A chunk's cache is its own: the data's hook (which may note the cache) is not asked.
  std::unique_ptr<TKDFontInfoCache> cache =
      chunk_ != nullptr ? CreateFontInfoCache(Data_.GetOptions().Contains(kdoFastFormatting),
                                              &Data_, &FormatCanvas_, &FormatCanvas_, &Style_)
                        : Data_.CreateFontInfoCache(FormatCanvas_);
  State.FontCache = cache.get();
  if (gatherMinWidth_) minWidth_ = std::make_unique<TKDMinWidthGauge>(Data_, Style_, R_);
  return cache;
}

void TKDFormatter::RunChunk() {
  const std::unique_ptr<TKDFontInfoCache> cache = Start(0);
  TKDFormatChunk& c = *chunk_;
  c.DrawItems.Reserve(c.Last - c.First);
  FormatItems(c.First, c.Last, -1);
  FinishTab();
  c.Extra = FinishLine();
  c.Y = State.Y;
  c.PendingDescent = State.PendingDescent;
  c.MinWidth = MinWidth();
}

bool TKDFormatter::Run(int32_t StopY) {
  // The font cache lives for this layout only; others reach it through the data meanwhile.
  std::unique_ptr<TKDFontInfoCache> cache = Start(SY(Data_.GetTopMargin()));
  struct TCacheRelease {
    TCustomKDFormattedData& Data;
    ~TCacheRelease() { Data.fontCache_ = nullptr; }
  } release{Data_};
  Data_.fontCache_ = cache.get();

  const int32_t n = Data_.CountItems();
  Data_.DrawItems.Reserve(n);  // at least one drawing item per item
  const bool cut = FormatItems(0, n, StopY);
  FinishTab();
  const int32_t extra = FinishLine();

  Data_.fontCache_ = nullptr;
  cache.reset();

  Data_.DocumentHeight =
      SatAdd(SatAdd(SY(Data_.GetBottomMargin()), State.Y), SatAdd(State.PendingDescent, extra));
  if (n > 0) Data_.DocumentHeight = SatAdd(Data_.DocumentHeight, SY(ParaOf(n - 1).SpaceAfter));
  return cut;
}

bool TKDFormatter::FormatItems(int32_t First, int32_t Last, int32_t StopY) {
  for (int32_t i = First; i < Last; ++i) {
    if (StopY > 0 && State.Y > StopY && Item(i)->IsParagraphStart()) return true;
    TCustomKDItemInfo* item = Item(i);
    if (minWidth_ != nullptr && minWidth_->Feed(i, *item, FormatCanvas_)) ForgetTextStyle();
    Para_ = &ParaOf(i);
    if (item->StyleNo < 0) {
      FormatItem(i, nullptr, 0, 0);
    } else if (Para_->Alignment == kdaJustify) {
      FormatJustifiedText(i);
    } else {
      const TFontInfo& fi = *Style_.TextStyles->Items(item->EffectiveStyleNo(&Style_));
      const int32_t len = static_cast<int32_t>(item->TextOrName.size());
      if (fi.StyleEx.Contains(kdfsAllCaps)) {
        const std::string display = DisplayText(item->TextOrName, fi);
        FormatItem(i, &display, 0, len);
      } else {
        FormatItem(i, &item->TextOrName, 0, len);
      }
    }
  }
  return false;
}

void TKDFormatter::GiveJumpNumber(int32_t i) {
  Item(i)->JumpIndex = NextJump_++;
  if (chunk_ != nullptr) chunk_->JumpItems.push_back(i);
}

void TKDFormatter::FormatItem(int32_t i, const std::string* Text, int32_t Offset, int32_t Length) {
  TCustomKDItemInfo* item = Item(i);
  if (!item->JoinsPrevious() && Offset == 0) {
    State.AtParagraphStart = true;
    State.SkipSpace = false;
  }
  if (item->StyleNo >= 0) {
    FormatTextRun(i, *Text, Offset, Length);
    return;
  }
  // Rectangle kinds are boxes; kinds that occupy a line get a line of their own; a kind the
  // formatter does not know is placed as a box of its reported size.
  if (dynamic_cast<TKDRectItemInfo*>(item) == nullptr && item->QueryFlag(kdbpOccupiesLine)) {
    FormatFullLineItem(i);
    return;
  }
  FormatBoxItem(i);
  if (item->QueryStyledFlag(kdbxHypertext, &Style_)) {
    AddJumpArea(State.DrawCount - 1, NextJump_, item->CursorForHypertext(&Style_));
    GiveJumpNumber(i);
  }
}

int32_t TKDFormatter::CurrentLineStart() const {
  if (State.LineStart < State.DrawCount) return State.LineStart;
  int32_t d = State.DrawCount - 1;
  while (d > 0 && !DI(d).BeginsLine) --d;
  return std::max(d, 0);
}

void TKDFormatter::ApplySpacingDescent(const TParaInfo& Para) {
  if (IsExact(Para) || (IsAtLeast(Para) && State.PendingDescent < State.SpacingDescent))
    State.PendingDescent = State.SpacingDescent;
}

int32_t TKDFormatter::Insert(const TKDDrawLineInfo& DrawItem, int32_t i, bool First) {
  const int32_t d = State.DrawCount;
  if (d == Out_.Count()) {
    last_ = &Out_.AddCopy(DrawItem);
    lastNo_ = d;
  } else {
    Out_.Insert(d, std::make_unique<TKDDrawLineInfo>(DrawItem));
    lastNo_ = -1;
  }
  if (DrawItem.BeginsLine) State.LineStart = d;
  if (First) Item(i)->FirstDrawItemNo = d;
  ++State.DrawCount;
  return d;
}

void TKDFormatter::AddJumpArea(int32_t d, int32_t JumpIndex, TCursor Cursor) {
  const TKDDrawLineInfo& di = DI(d);
  TKDJumpInfo& area = Jumps_.AddNew();
  area.Data = &Data_;
  area.Left = di.Left;
  area.Top = di.Top;
  area.Width = di.Width;
  area.Height = di.Height;
  area.JumpIndex = JumpIndex;
  area.DrawItemIndex = d;
  area.Cursor = Cursor;
}

void TKDFormatter::SyncJumpAreaWidths(int32_t d) {
  for (int32_t k = Jumps_.Count() - 1; k >= 0 && Jumps_[k]->DrawItemIndex >= d; --k)
    if (Jumps_[k]->DrawItemIndex == d) Jumps_[k]->Width = DI(d).Width;
}

// Jump areas are added in drawing item order, so those of d are at the end of the list: the
// scan stops at the first area of an earlier drawing item (a full scan per dropped space made
// formatting quadratic in the number of links).
void TKDFormatter::RemoveJumpAreas(int32_t d) {
  for (int32_t k = Jumps_.Count() - 1; k >= 0 && Jumps_[k]->DrawItemIndex >= d; --k)
    if (Jumps_[k]->DrawItemIndex == d) Jumps_.Delete(k);
}

}  // namespace kd
