// The per-pass font cache of formatting: for each text style, its font selected into a canvas,
// the font's metrics, the vertical offset of the style's text and the extent of a dash.
//
// A formatted data object creates a cache for one formatting pass and frees it afterwards, so a
// pass measures the metrics of every used style once. Two kinds:
// - TKDFontInfoCacheFast: every entry keeps a canvas state of its own (font, character spacing,
//   reading order) made once, on first request, so switching styles needs no style lookup and
//   no font construction. On this platform the entries share the formatting canvas — selecting
//   a font is cheap (the canvas caches realised fonts) — and the entry's state is put back onto
//   it when another state is there. The canvas's own state is restored when the cache is freed.
// - TKDFontInfoCacheLowResource: all entries use the formatting canvas, and the style is applied
//   to it again whenever the requested style differs from LastStyleNo or the reading order
//   changed.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/KDGraphics.h"
#include "platform/KDLists.h"
#include "style/KDStyle.h"

namespace kd {

class TCustomKDFormattedData;

// One entry per text style that was requested.
class TKDFontInfoCacheItem {
 public:
  virtual ~TKDFontInfoCacheItem() = default;
  uint8_t BiDiApplied = kdbdUnspecified;  // TKDBiDiMode the entry's font was applied under
  TCanvas* Canvas = nullptr;              // canvas holding the entry's font
  TTextMetric Metrics;
  int32_t SubSuperHeight = 0;  // recommended sub/superscript font height (recorded only)
  TFontInfo* TextStyle = nullptr;
  int32_t VerticalOffset = 0;  // how far text of the style is raised above the baseline
  int32_t DashHeight = 0;      // extent of "-"
  int32_t DashWidth = 0;
};

class TKDFontInfoCache : public TKDList<TKDFontInfoCacheItem> {
 public:
  // One empty slot per text style of the sheet at this moment.
  TKDFontInfoCache(TCustomKDFormattedData* AOwner, TCanvas* AControlCanvas, TCanvas* AFormatCanvas,
                   TKDStyle* AStyle);
  ~TKDFontInfoCache() override;

  // The entry of the style with its font selected into the entry's canvas. A style number
  // outside the sheet's styles shares one entry for the sheet's fallback style.
  virtual TKDFontInfoCacheItem* GetEntry(int32_t StyleNo) = 0;

  TCanvas* FormatCanvas = nullptr;
  TCanvas* ControlCanvas = nullptr;
  TKDStyle* Style = nullptr;
  TCustomKDFormattedData* Owner = nullptr;        // only the owner frees the cache
  TKDBiDiMode CurrentBiDiMode = kdbdUnspecified;  // set by the formatter before each request
  int32_t LastStyleNo = -1;  // style applied before the current request; set by the formatter

 protected:
  // The slot of a style number, or -1 for numbers the fallback entry serves.
  int32_t SlotOf(int32_t StyleNo) const;
  TKDFontInfoCacheItem* Stored(int32_t StyleNo) const;
  void Store(int32_t StyleNo, std::unique_ptr<TKDFontInfoCacheItem> Entry);
  // Metrics, the vertical shift of the style and the dash extent, from the entry's canvas.
  void TakeMetrics(TKDFontInfoCacheItem& Entry);

 private:
  std::unique_ptr<TKDFontInfoCacheItem> fallback_;
};

class TKDFontInfoCacheFast : public TKDFontInfoCache {
 public:
  TKDFontInfoCacheFast(TCustomKDFormattedData* AOwner, TCanvas* AControlCanvas,
                       TCanvas* AFormatCanvas, TKDStyle* AStyle);
  ~TKDFontInfoCacheFast() override;
  TKDFontInfoCacheItem* GetEntry(int32_t StyleNo) override;

  struct TCanvasState;  // font, character spacing and reading order of a canvas

 private:
  class TEntry;
  void Select(TEntry& Entry);
  void Remember(TEntry& Entry);

  std::unique_ptr<TCanvasState> saved_;  // the formatting canvas's state before the pass
  // The entry whose state the formatting canvas holds, and the font revision it had then.
  const TEntry* selected_ = nullptr;
  uint64_t selectedRevision_ = 0;
};

class TKDFontInfoCacheLowResource : public TKDFontInfoCache {
 public:
  using TKDFontInfoCache::TKDFontInfoCache;
  TKDFontInfoCacheItem* GetEntry(int32_t StyleNo) override;
};

// The cache a formatting pass uses: the fast one when the viewer asks for fast formatting and
// the platform offers cheap per-style canvases (IsNTPlatform), else the low-resource one.
std::unique_ptr<TKDFontInfoCache> CreateFontInfoCache(bool FastFormatting,
                                                      TCustomKDFormattedData* Owner,
                                                      TCanvas* ControlCanvas, TCanvas* FormatCanvas,
                                                      TKDStyle* Style);

// Sets the entry's VerticalOffset and SubSuperHeight for a sub- or superscript style from the
// canvas font at normal size: from the font's outline metrics when it has them, else from the
// font height (2/3 of it; lowered by a quarter, raised by 0.45). False for a normal style
// (VerticalOffset 0).
bool CalcSubSuperMetrics(TKDFontInfoCacheItem& Entry);

}  // namespace kd
