// The fast and the low-resource font caches and the sub/superscript metrics of an entry.
#include "layout/KDFontCache.h"

#include <cstdlib>

#include "layout/KDMeasure.h"
#include "render/KDFuncs.h"

namespace kd {

namespace {

// num / den (den > 0) to the nearest integer, halves to even; exact for all 32-bit inputs.
int32_t RoundRatioHalfEven(int64_t num, int64_t den) {
  // C++ division truncates toward zero, so a negative num leaves a negative remainder. The
  // correction below turns the quotient into a floor with 0 <= r < den: -26 / 3 first gives q =
  // -8, r = -2, then q = -9, r = 1.
  int64_t q = num / den, r = num % den;
  if (r < 0) {
    --q;
    r += den;
  }
  // A tie moves up only from an odd quotient. -10 / 4 arrives as q = -3, r = 2 and becomes -2,
  // while -14 / 4 arrives as q = -4, r = 2 and stays.
  if (2 * r > den || (2 * r == den && (q & 1) != 0)) ++q;
  return static_cast<int32_t>(q);
}

// Pixel height of the canvas font as the font states it (negative: without internal leading).
int32_t FontHeightOf(const TCanvas& canvas) {
  const TFont& f = canvas.Font();
  return f.HasLogFont() ? f.LogFont().lfHeight : f.Height();
}

}  // namespace

bool CalcSubSuperMetrics(TKDFontInfoCacheItem& Entry) {
  const TKDSubSuperScriptType type = Entry.TextStyle->SubSuperScriptType;
  if (type == kdsssNormal) {
    // SubSuperHeight is left alone here. The zero matters because TakeMetrics later adds the
    // style's own shift to this field.
    Entry.VerticalOffset = 0;
    return false;
  }
  TCanvas& canvas = *Entry.Canvas;
  if (std::unique_ptr<TOutlineTextMetric> otm = GetOutlineMetrics(canvas)) {
    if (type == kdsssSubscript) {
      Entry.SubSuperHeight = otm->otmptSubscriptSize.cy;
      // Positive offsets raise text, so the distance below the baseline is negated.
      Entry.VerticalOffset = -otm->otmptSubscriptOffset.cy;
    } else {
      Entry.SubSuperHeight = otm->otmptSuperscriptSize.cy;
      Entry.VerticalOffset = otm->otmTextMetrics.tmAscent - otm->otmptSuperscriptOffset.cy;
    }
    return true;
  }
  // Held in 64 bits so that h * 45 cannot overflow. The sign of the height drops out through
  // std::abs: for -16 the recommended height is 11, a subscript gets -4 and a superscript 7.
  const int64_t h = FontHeightOf(canvas);
  Entry.SubSuperHeight = std::abs(RoundRatioHalfEven(2 * h, 3));
  if (type == kdsssSubscript)
    Entry.VerticalOffset = -std::abs(RoundRatioHalfEven(h, 4));
  else
    Entry.VerticalOffset = std::abs(RoundRatioHalfEven(h * 45, 100));
  return true;
}

// ---------------------------------------------------------------------------

TKDFontInfoCache::TKDFontInfoCache(TCustomKDFormattedData* AOwner, TCanvas* AControlCanvas,
                                   TCanvas* AFormatCanvas, TKDStyle* AStyle)
    : TKDList<TKDFontInfoCacheItem>(AStyle ? AStyle->TextStyles->Count() : 0),
      FormatCanvas(AFormatCanvas),
      ControlCanvas(AControlCanvas),
      Style(AStyle),
      Owner(AOwner) {
  // The base initialiser tolerates a null style sheet by asking for zero slots, so this check is
  // reached and reports it as an exception. A null control canvas is accepted.
  if (!AStyle || !AFormatCanvas)
    throw EKeldocError("A font cache needs a style sheet and a formatting canvas");
}

TKDFontInfoCache::~TKDFontInfoCache() = default;

int32_t TKDFontInfoCache::SlotOf(int32_t StyleNo) const {
  return StyleNo >= 0 && StyleNo < Count() ? StyleNo : -1;
}

// Null means that the style has not been requested yet, which is how both GetEntry versions decide
// to build an entry.
TKDFontInfoCacheItem* TKDFontInfoCache::Stored(int32_t StyleNo) const {
  const int32_t slot = SlotOf(StyleNo);
  return slot >= 0 ? Items(slot) : fallback_.get();
}

void TKDFontInfoCache::Store(int32_t StyleNo, std::unique_ptr<TKDFontInfoCacheItem> Entry) {
  const int32_t slot = SlotOf(StyleNo);
  if (slot >= 0)
    Put(slot, std::move(Entry));
  else
    fallback_ = std::move(Entry);
}

// Call this last when building an entry: the canvas must already hold the final font, and
// VerticalOffset the sub/superscript part.
void TKDFontInfoCache::TakeMetrics(TKDFontInfoCacheItem& Entry) {
  TCanvas& canvas = *Entry.Canvas;
  Entry.Metrics = TTextMetric();
  canvas.GetTextMetrics(Entry.Metrics);
  // VShift is a percentage of the font height and adds to the offset already there: with tmHeight
  // 20 and VShift 50, a superscript raised by 7 ends at 17.
  Entry.VerticalOffset += MulDiv(Entry.Metrics.tmHeight, Entry.TextStyle->VShift, 100);
  const TSize dash = canvas.TextExtent("-");
  Entry.DashWidth = dash.cx;
  Entry.DashHeight = dash.cy;
}

// ---------------------------------------------------------------------------

struct TKDFontInfoCacheFast::TCanvasState {
  TFont Font;
  int32_t CharExtra = 0;
  uint32_t TextAlign = TA_LEFT;

  void Take(const TCanvas& c) {
    Font.Assign(c.Font());
    CharExtra = c.TextCharacterExtra();
    TextAlign = c.TextAlign();
  }
  void Put(TCanvas& c) const {
    c.Font().Assign(Font);
    c.SetTextCharacterExtra(CharExtra);
    c.SetTextAlign(TextAlign);
  }
};

class TKDFontInfoCacheFast::TEntry : public TKDFontInfoCacheItem {
 public:
  TCanvasState State;  // what the entry's own canvas holds
};

TKDFontInfoCacheFast::TKDFontInfoCacheFast(TCustomKDFormattedData* AOwner, TCanvas* AControlCanvas,
                                           TCanvas* AFormatCanvas, TKDStyle* AStyle)
    : TKDFontInfoCache(AOwner, AControlCanvas, AFormatCanvas, AStyle),
      saved_(std::make_unique<TCanvasState>()) {
  // Taken before any entry touches the canvas, since GetEntry overwrites its font, spacing and
  // alignment.
  saved_->Take(*FormatCanvas);
}

// The formatting canvas must outlive the cache, because it is written to here.
TKDFontInfoCacheFast::~TKDFontInfoCacheFast() { saved_->Put(*FormatCanvas); }

// Call after each deliberate change to the canvas for an entry, so that Select compares against
// what the canvas really holds.
void TKDFontInfoCacheFast::Remember(TEntry& Entry) {
  Entry.State.Take(*Entry.Canvas);
  selected_ = &Entry;
  selectedRevision_ = Entry.Canvas->Font().Revision();
}

void TKDFontInfoCacheFast::Select(TEntry& Entry) {
  TCanvas& c = *Entry.Canvas;
  // The font revision reveals a font changed by someone else without comparing whole fonts.
  // Spacing and alignment are not part of the font, so they are compared separately.
  if (selected_ == &Entry && c.Font().Revision() == selectedRevision_ &&
      c.TextCharacterExtra() == Entry.State.CharExtra && c.TextAlign() == Entry.State.TextAlign)
    return;
  Entry.State.Put(c);
  selected_ = &Entry;
  // Read after Put, because assigning the font can itself change the revision.
  selectedRevision_ = c.Font().Revision();
}

TKDFontInfoCacheItem* TKDFontInfoCacheFast::GetEntry(int32_t StyleNo) {
  // The downcast holds because this class stores nothing but TEntry objects.
  auto* e = static_cast<TEntry*>(Stored(StyleNo));
  if (!e) {
    auto made = std::make_unique<TEntry>();
    e = made.get();
    e->Canvas = FormatCanvas;
    // Start from the state of a new canvas compatible with the formatting one: a default font
    // at the formatting font's pixels per inch, no character spacing, left-to-right reading.
    TCanvasState fresh;
    // The resolution comes from the saved state, as the canvas may currently hold another entry's
    // font.
    fresh.Font.SetPixelsPerInch(saved_->Font.PixelsPerInch());
    fresh.Put(*e->Canvas);
    e->TextStyle = Style->TextStyles->Items(StyleNo);
    Style->ApplyStyle(*e->Canvas, StyleNo, CurrentBiDiMode, nullptr, true);
    e->BiDiApplied = static_cast<uint8_t>(CurrentBiDiMode);
    // The first ApplyStyle, with true, selects the normal-size font that the sub/superscript
    // figures are derived from. Only such styles need the second call, which selects the font
    // actually used for text.
    if (CalcSubSuperMetrics(*e))
      Style->ApplyStyle(*e->Canvas, StyleNo, CurrentBiDiMode, nullptr, false);
    TakeMetrics(*e);
    Remember(*e);
    Store(StyleNo, std::move(made));
  } else {
    Select(*e);
  }
  if (CurrentBiDiMode != e->BiDiApplied) {
    // The entry's canvas keeps the new reading order; BiDiApplied stays as it was.
    e->TextStyle->ApplyBiDiMode(*e->Canvas, CurrentBiDiMode);
    Remember(*e);
  }
  return e;
}

// ---------------------------------------------------------------------------

TKDFontInfoCacheItem* TKDFontInfoCacheLowResource::GetEntry(int32_t StyleNo) {
  TKDFontInfoCacheItem* e = Stored(StyleNo);
  const bool made = e == nullptr;
  if (made) {
    auto entry = std::make_unique<TKDFontInfoCacheItem>();
    e = entry.get();
    e->Canvas = FormatCanvas;
    e->TextStyle = Style->TextStyles->Items(StyleNo);
    Store(StyleNo, std::move(entry));
  }
  // One canvas serves all entries, so its font is right only if the previous request was for this
  // style under the same reading order. This relies on the formatter keeping LastStyleNo current.
  if (StyleNo != LastStyleNo || e->BiDiApplied != CurrentBiDiMode) {
    e->BiDiApplied = static_cast<uint8_t>(CurrentBiDiMode);
    Style->ApplyStyle(*FormatCanvas, StyleNo, CurrentBiDiMode, nullptr, false);
  }
  // Metrics are measured once, at creation; later requests only need the font selected.
  if (!made) return e;
  // Switch to normal size, derive the offsets, then switch back: TakeMetrics and the caller both
  // need the canvas to end with the reduced font.
  if (e->TextStyle->SubSuperScriptType != kdsssNormal) {
    Style->ApplyStyle(*FormatCanvas, StyleNo, CurrentBiDiMode, nullptr, true);
    CalcSubSuperMetrics(*e);
    Style->ApplyStyle(*FormatCanvas, StyleNo, CurrentBiDiMode, nullptr, false);
  }
  TakeMetrics(*e);
  return e;
}

// ---------------------------------------------------------------------------

std::unique_ptr<TKDFontInfoCache> CreateFontInfoCache(bool FastFormatting,
                                                      TCustomKDFormattedData* Owner,
                                                      TCanvas* ControlCanvas, TCanvas* FormatCanvas,
                                                      TKDStyle* Style) {
  // Both conditions are required; asking for fast formatting on another platform still yields the
  // low-resource cache.
  if (FastFormatting && IsNTPlatform)
    return std::make_unique<TKDFontInfoCacheFast>(Owner, ControlCanvas, FormatCanvas, Style);
  return std::make_unique<TKDFontInfoCacheLowResource>(Owner, ControlCanvas, FormatCanvas, Style);
}

}  // namespace kd
