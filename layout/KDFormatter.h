// Machinery of one layout pass (private to layout/): the running formatting state and the steps
// that place items on lines. TCustomKDFormattedData::DoFormat creates one TKDFormatter per
// layout and runs it; the steps are split over the KDFormat*.cpp files by concern.
//
// The vertical model: Y is the baseline of the current line, LineAscent the height above it,
// PendingDescent the depth below it (plus paragraph spacing gathered for the next line). Text is
// placed with its top at baseline - (font ascent + VShift), so a positive VShift raises it. A new
// line's baseline is the old one + PendingDescent + the extra height of the finished line + the
// new line's ascent.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "layout/CKDFData.h"
#include "layout/KDFontCache.h"
#include "layout/KDMeasure.h"
#include "style/KDStyle.h"

namespace kd {

// The running state of one pass.
struct TKDFormatState {
  int32_t X = 0;               // position on the current line, from its left edge
  int32_t Y = 0;               // baseline of the current line
  int32_t PendingDescent = 0;  // depth below the baseline down to the next line's ascent
  int32_t LineAscent = 0;      // largest ascent above the baseline on the current line
  bool AtParagraphStart = true;
  int32_t LineWidth = -1;  // width available to the current line
  int32_t LineLeft = 0;    // x of the line's left edge: scaled left margin + line indent
  int32_t DrawCount = 0;   // drawing items made so far (where the next one goes)
  int32_t LineStart = 0;   // the drawing item that begins the current line
  // The drawing items from PlainFrom on come from runs of printable ASCII or are no text
  // (INT32_MAX when the latest run is other text): none ends with a soft hyphen.
  int32_t PlainFrom = INT32_MAX;
  int32_t VShift = 0;                             // vertical shift of the text style in use
  int32_t LeftIndent = 0, RightIndent = 0;        // scaled indents of the current paragraph
  int32_t CurStyleNo = -1;                        // style whose font is selected; -1 for none
  int32_t SpacingAscent = 0, SpacingDescent = 0;  // parts of an at-least / exact line height
  int32_t LineChars = 0;                          // characters and boxes on the current line
  int32_t MaxLineChars = 0;                       // MaxLength of the viewer
  bool FullFormat = false;
  bool SkipFirstFinish = true;  // the first FinishLine only clears it
  bool HasAbsoluteBoxes = false;
  int32_t PendingTab = -1;  // right or centre tab still to be resolved
  TKDTabAlign PendingTabAlign = kdtaLeft;
  int32_t PendingTabPos = 0;
  bool SkipSpace = false;  // a space has just been dropped at a line break
  TKDFontInfoCache* FontCache = nullptr;
  TCanvas* Canvas = nullptr;  // canvas with the font of CurStyleNo
  int32_t TextAscent = 0, TextDescent = 0;
  bool WordWrapOn = true;
};

// The minimal document width (CalcMinDocumentWidth) gathered item by item in document order, so
// that a layout can find it as it goes. A run that starts at a paragraph start can be gathered
// on its own: lines never reach over one.
class TKDMinWidthGauge {
 public:
  TKDMinWidthGauge(TCustomKDFormattedData& Data, TKDStyle& Style, const TKDResolution& R);
  // Item k; Canvas measures the text of lines that do not wrap (its font is changed then, and
  // the answer is true).
  bool Feed(int32_t k, TCustomKDItemInfo& Item, TCanvas& Canvas);
  int32_t Result = 0;

 private:
  TCustomKDFormattedData& Data_;
  TKDStyle& Style_;
  const TKDResolution& R_;
  const TKDResolution* RP_;  // R_ when the canvas is scaled, else nullptr
  bool wordWrap_;
  // The line being gathered: whether it wraps, its width so far and its indents.
  bool noWrap_ = false;
  int32_t lineWidth_ = 0, indent_ = 0;
  // The tabs of unwrapped lines: a left stop is reached at once. A right or centre stop
  // (pendingStop_) aligns its text inside the line, whose width this decides, so it counts only
  // when another tab follows on the line: that one starts where the aligned text ends.
  int32_t lineLeft_ = 0, leftIndent_ = 0, rightIndent_ = 0;
  int32_t pendingStop_ = INT32_MIN, afterStop_ = 0;
  TKDTabAlign pendingAlign_ = kdtaLeft;
};

// The layout of a run of whole paragraphs, items [First, Last), made on its own as if the
// document started there at Y = 0 with nothing pending (see KDFormatParallel.cpp). Positions of
// the whole document follow by adding the height above the run: once the width is known, a
// paragraph's layout depends on what comes before only through that height.
struct TKDFormatChunk {
  int32_t First = 0, Last = 0;
  TKDDrawLines DrawItems;
  TKDJumpList JumpList;
  int32_t Jumps = 0;               // jump numbers given, from 0
  std::vector<int32_t> JumpItems;  // items whose JumpIndex was given a number
  // After the run's last line was finished: its baseline, the depth below it and the extra
  // height of that line.
  int32_t Y = 0, PendingDescent = 0, Extra = 0;
  int32_t MinWidth = 0;  // the minimal document width of the run's items (when gathered)
};

class TKDFormatter {
 public:
  TKDFormatter(TCustomKDFormattedData& Data, TKDStyle& Style, TCanvas& Canvas, TKDResolution& R,
               bool FullFormat);
  // A formatter of one run of paragraphs on a canvas of its own (another thread's); its results
  // go into Chunk, the data is only read.
  TKDFormatter(TCustomKDFormattedData& Data, TKDStyle& Style, TCanvas& Canvas, TKDResolution& R,
               bool FullFormat, TKDFormatChunk& Chunk);
  // Lays out the chunk's items and finishes its last line.
  void RunChunk();

  // Steps 2 to 7 of the layout: the state, the font cache, every item, the last line and the
  // document height. The caller has cleared the drawing items. With StopY > 0 the layout stops
  // at the first paragraph that starts with the baseline below StopY, and answers true: the
  // drawing items and the height then cover the document down to there only.
  bool Run(int32_t StopY = -1);
  // The minimal document width of the items laid out, when the formatter was asked to gather it
  // (GatherMinWidth before Run); 0 otherwise.
  void GatherMinWidth() { gatherMinWidth_ = true; }
  int32_t MinWidth() const { return minWidth_ ? minWidth_->Result : 0; }

 private:
  TKDFormatState State;  // the running state of the pass

  // --- items and text runs (KDFormat.cpp, KDFormatText.cpp)
  // Lays out item i (i is an item number throughout the formatter). A text item shows Length
  // bytes of Text from the 0-based byte Offset on: its own text, or the text displayed for it
  // (all capitals, a part between tabs); Text is unused for other items.
  void FormatItem(int32_t i, const std::string* Text, int32_t Offset, int32_t Length);
  void FormatJustifiedText(int32_t i);
  void FormatTextRun(int32_t i, const std::string& Text, int32_t Offset, int32_t Length);
  // Called when a new line begins; returns the extra height of the finished line.
  int32_t StartNewLine(int32_t i, bool Wrapping);
  // Drops the space that ends the current line; i is the item that begins the next line.
  void DropTrailingSpace(int32_t i);
  // The fit of L display characters from From for Avail pixels on the current canvas.
  int32_t Fit(const std::string& D, int32_t From, int32_t L, int32_t Avail, const TParaInfo& Para);
  // Fit of the part of a shaped run starting at From, searched among the places where the line
  // may break.
  int32_t FitAtBreaks(std::string_view run, int32_t From, int32_t Avail, const TKDFitState& fs);
  // Measures a wrapping run once: the extent after each of its bytes. Fits of its line parts
  // then come from these (FitRun) when the canvas measures a run as the sum of its characters
  // and the run's characters are well formed.
  void PrepareRun(const std::string& D, int32_t o, int32_t L);
  // The fit of a wrapping line part of the prepared run: FitChars's answer from the extents.
  int32_t FitRun(const std::string& D, int32_t From, int32_t L, int32_t Avail);
  // Extent of Count bytes of the prepared run from From.
  TSize RunExtent(int32_t From, int32_t Count) const;
  // Width of Count bytes of the prepared shaped run from From, from the run's shaping; -1 when
  // an end of the part cuts that shaping (the part is then measured by itself).
  int32_t ShapedExtent(int32_t From, int32_t Count) const;
  // Advances of the characters below 128 in one style, measured on first use; Additive when
  // the canvas measures a run as the sum of its characters in that style.
  struct TAdvances {
    std::array<int32_t, 128> Ascii;
    bool Additive = false;
    int32_t Height = 0;
    int32_t Extra = 0;  // the canvas's character spacing they were measured with
  };
  TAdvances& AdvancesOfCurrentStyle();
  TSize Measure(TCanvas& Canvas, const std::string& Text, int32_t From, int32_t Count);

  // --- fonts: the current text style and its cache entry
  void SelectTextStyle(int32_t i, int32_t StyleNo);
  // After an item that leaves the canvas font unknown.
  void ForgetTextStyle();
  // The cache entry of another style (its font now selected); RestoreTextStyle(StyleNo) puts
  // the current style back afterwards.
  TKDFontInfoCacheItem* EntryFor(int32_t StyleNo);
  void RestoreTextStyle(int32_t Applied);

  // --- boxes and full-line items (KDFormatBox.cpp)
  void FormatBoxItem(int32_t i);
  void FormatFullLineItem(int32_t i);
  void RaiseLineAscent(int32_t a);
  bool IsLineRelativeBox(int32_t d) const;

  // --- finishing a line (KDFormatLine.cpp) and right-to-left lines (KDFormatBiDi.cpp)
  int32_t FinishLine();
  int32_t AlignAbsoluteItems(int32_t s, int32_t n, const TParaInfo& Para);
  void ReorderRightToLeft(int32_t s, int32_t n, TKDBiDiMode m);

  // --- tabs (KDFormatTabs.cpp)
  int32_t TabWidthForDecision(int32_t i);
  void PlaceTab(int32_t i, TKDDrawLineInfo& DrawItem);
  void FinishTab();

  // --- shared helpers
  TCustomKDItemInfo* Item(int32_t i) const { return Data_.ItemAt(i); }
  // The paragraph style of item i (the last one looked up is remembered: most items share it).
  const TParaInfo& ParaOf(int32_t i) {
    const int32_t paraNo = Item(i)->ParaNo;
    if (paraNo != lastParaNo_ || lastPara_ == nullptr) {
      lastPara_ = Style_.ParaStyles->Items(paraNo);
      lastParaNo_ = paraNo;
    }
    return *lastPara_;
  }
  // The drawing item made last is asked for most (line ends, trailing spaces): it is kept at
  // hand while it stays the last one.
  TKDDrawLineInfo& DI(int32_t d) const { return d == lastNo_ ? *last_ : *Out_.Items(d); }
  // Index of the drawing item that begins the line ending with drawing item DrawCount - 1.
  int32_t CurrentLineStart() const;
  bool Wraps(const TParaInfo& Para) const {
    return !Para.Options.Contains(kdpaoNoWrap) && State.WordWrapOn;
  }
  static bool IsExact(const TParaInfo& Para) { return Para.LineSpacingType == kdlsLineHeightExact; }
  static bool IsAtLeast(const TParaInfo& Para) {
    return Para.LineSpacingType == kdlsLineHeightAtLeast;
  }
  // The exact / at-least rule for the depth below the baseline.
  void ApplySpacingDescent(const TParaInfo& Para);
  // Puts a copy of DrawItem at DrawCount (the item's first drawing item when First); its index.
  int32_t Insert(const TKDDrawLineInfo& DrawItem, int32_t i, bool First);
  // A hypertext area for drawing item d.
  void AddJumpArea(int32_t d, int32_t JumpIndex, TCursor Cursor);
  // Removes the areas of drawing item d (d being deleted).
  void RemoveJumpAreas(int32_t d);
  // The areas of text drawing item d take its width again (it lost a space or gained a dash).
  void SyncJumpAreaWidths(int32_t d);
  // Screen pixels to canvas pixels (nothing to do on the screen itself).
  int32_t SX(int32_t v) const { return R_.ScreenPpiX == R_.DevicePpiX ? v : ScaleX(v, R_); }
  int32_t SY(int32_t v) const { return R_.ScreenPpiY == R_.DevicePpiY ? v : ScaleY(v, R_); }

  // Starts the state (step 2) and the font cache, for Y0.
  std::unique_ptr<TKDFontInfoCache> Start(int32_t Y0);
  // Formats items [First, Last); true when it stopped at StopY (see Run).
  bool FormatItems(int32_t First, int32_t Last, int32_t StopY);
  // The item's jump number, counted in this layout.
  void GiveJumpNumber(int32_t i);

  TCustomKDFormattedData& Data_;
  TKDFormatChunk* chunk_ = nullptr;  // set for a chunk formatter
  bool gatherMinWidth_ = false;
  std::unique_ptr<TKDMinWidthGauge> minWidth_;
  // Where drawing items and hypertext areas go: the data's, or the chunk's.
  TKDDrawLines& Out_;
  TKDJumpList& Jumps_;
  int32_t& NextJump_;
  TKDStyle& Style_;
  TCanvas& FormatCanvas_;
  TKDResolution& R_;
  TKDDrawLineInfo* last_ = nullptr;  // drawing item lastNo_ (-1: none kept)
  int32_t lastNo_ = -1;
  const TParaInfo* lastPara_ = nullptr;
  int32_t lastParaNo_ = 0;
  const TParaInfo* Para_ = nullptr;           // paragraph style of the item being formatted
  TKDFontInfoCacheItem* curEntry_ = nullptr;  // cache entry of State.CurStyleNo
  int32_t curExtra_ = 0;             // character spacing State.CurStyleNo was selected with
  bool showSpecial_ = false;         // kdoShowSpecialCharacters
  bool showSoftHyphens_ = false;     // soft hyphens are shown as special characters
  bool brokeAtRunEnd_ = false;       // the current line ended at a space dropped at a run's end
  std::string part_;                 // reused buffer for measuring a line part
  std::vector<int32_t> runExtents_;  // extent after each byte of the run (PrepareRun)
  std::vector<int32_t> runBreaks_;   // breaks beyond spaces, offsets from the run's start
  int32_t runStart_ = 0;             // offset of the run's first byte
  bool runPrintable_ = false;        // the run is printable ASCII (PrepareRun found)
  // The canvas shapes the run (PrepareRun found); runExtents_ then hold its shaping's extents,
  // -1 where a part may not end.
  bool runShaped_ = false;
  std::string fitText_;       // the part FitAtBreaks measures prefixes of by themselves
  bool runMeasured_ = false;  // runExtents_ serve the fits of this run
  int32_t runHeight_ = 0;     // extent height of the run's font
  struct TAdvancesSlot {
    const TKDFontInfoCacheItem* Entry = nullptr;
    std::unique_ptr<TAdvances> Advances;
  };
  std::vector<TAdvancesSlot> advancesByStyle_;  // by style number, for the style's own entry
  std::unordered_map<const TKDFontInfoCacheItem*, std::unique_ptr<TAdvances>> advances_;
  // The reading order of the paragraph style of the last style change (SelectTextStyle).
  int32_t bidiParaNo_ = 0;
  bool bidiKnown_ = false;
  TKDBiDiMode bidiMode_{};
};

// Character classes for reordering right-to-left lines.
enum TKDCharDirection { kdcdNeutral, kdcdLeftToRight, kdcdRightToLeft };
// Direction class of the first (Last false) or last character of the bytes Text[From ..
// From + Count); 16-bit little-endian units when Wide.
TKDCharDirection CharDirectionAt(const std::string& Text, int32_t From, int32_t Count, bool Last,
                                 bool Wide);
TKDCharDirection CharDirectionOf(uint32_t CodePoint);

}  // namespace kd
