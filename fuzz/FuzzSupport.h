// What the fuzz targets share: reading typed values from the fuzzer's bytes, a check that stops
// the run on a broken invariant, the Qt set-up of targets that need it, and the invariants of a
// formatted document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kd {

class TCustomKDFormattedData;
class TCanvas;
struct TRect;

// Reports a broken invariant of the input under test and aborts, so the fuzzer keeps the input
// as a crash and a replay of it fails.
[[noreturn]] void FuzzFail(const std::string& What);
#define KD_FUZZ_CHECK(Condition, What)      \
  do {                                      \
    if (!(Condition)) ::kd::FuzzFail(What); \
  } while (false)

// Typed values taken from the front of the fuzzer's bytes; past the end every value is 0 (or the
// lowest of its range).
class TFuzzBytes {
 public:
  TFuzzBytes(const uint8_t* Data, size_t Size) : p_(Data), end_(Data + Size) {}
  bool Empty() const { return p_ == end_; }
  size_t Left() const { return static_cast<size_t>(end_ - p_); }
  uint8_t Byte() { return p_ == end_ ? 0 : *p_++; }
  bool Bool() { return (Byte() & 1) != 0; }
  uint32_t U32() {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= uint32_t{Byte()} << (8 * k);
    return v;
  }
  // A value in [Lo, Hi], taken from as few bytes as the range needs.
  int32_t Range(int32_t Lo, int32_t Hi);
  // A value of a measure: mostly small, sometimes one of the extremes of 32 bits.
  int32_t Measure();
  // Up to Max bytes as a text.
  std::string Text(size_t Max);
  // Everything that is left.
  std::string Rest();

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

// Starts Qt on the offscreen platform (once) and installs the Qt realisation; Qt's warnings
// (about fonts it cannot draw, for example) are dropped, so a fuzzer's output stays readable.
void InitQtForFuzzing();

// Checks the invariants of a formatted document: every drawing item names an existing item and
// lies inside the scrollable area, lines follow in order and the items of a line do not overlap,
// a drawing item's text run lies in its item's text and is empty only for an empty text, a
// point inside exactly one drawing item hit tests to that item. Aborts through FuzzFail.
void CheckFormattedDocument(const TCustomKDFormattedData& Data);

// The drawing items as one line of text, for comparing two formatting results.
std::string DrawItemsDump(const TCustomKDFormattedData& Data);

// Whether a kdformat description names only files inside its own folder: a fuzzed description
// must not make the reader open devices or files elsewhere on the machine.
bool DescriptionStaysInItsFolder(std::string_view Text);

// The folder that fuzzed descriptions are read as lying in (their pictures are found there).
std::string FuzzDescriptionFolder();

}  // namespace kd

namespace kd {

class TCustomKDData;
class TKDStyle;

// A document that uses every text and paragraph style of Style (up to 12 of each): words that
// wrap, a tab, a joined picture, a forced line and a horizontal line per paragraph style.
void AppendSampleDocument(TCustomKDData& Data, const TKDStyle& Style);

// Paints Data's drawing items through clip rectangle Clip with a canvas of the Qt realisation
// on a bitmap of the clip's size (at most 256 × 256 pixels).
void PaintWithQt(TCustomKDFormattedData& Data, const TRect& Clip);

}  // namespace kd

namespace kd {

class TKeldoc;
struct TSize;

// Reads a kdformat description into Viewer: its items into the viewer's document, its style
// sheet into Style (which the viewer is given), its settings into the viewer's properties, its
// client size into Client (kept to 0 .. 2000 pixels). False when the description does not read.
bool LoadViewerDescription(const std::string& Text, TKeldoc& Viewer, TKDStyle& Style,
                           TSize& Client);

// Checks the state of a viewer between two events: its formatted document (unless a format is
// running), the selection ends on existing drawing items and inside them, the hovered, pressed
// and focused jumps naming existing hypertext areas.
void CheckViewerState(TKeldoc& Viewer);

}  // namespace kd
