// Private to platform/qt: a long shaped run of one bidirectional level laid out as segments of a
// few KiB, each cut where the shaping is safe to break, so each shapes alone as it shapes inside
// the run. Only the segment starts and their pen positions are kept (a few bytes per KiB), made
// from the run's visual left edge as far as a paint reaches, and the shapings of the segments
// drawn last; a paint anywhere in a run of millions of characters shapes what shows.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/qt/QtShaper.h"

namespace kd::qt {

class TRunSegments {
 public:
  // A segment in visual order: its bytes in the run and its pen from the run's left edge, in
  // 1/64 pixel.
  struct TSegment {
    int32_t Start = 0, End = 0;
    int64_t Left = 0;
  };

  // Starts over for text (whole characters, kept alive by the caller) with the font, the
  // spacing (not negative) and the level every character takes (UniformLevel): 0 lays the
  // segments out from the run's start, 1 from its end.
  void Reset(TQtFont& font, std::string_view text, int32_t extra, int32_t level);
  // Lays out segments until their pen reaches to or the run ends; false when the shaping
  // offers no safe place to cut (the caller draws the run whole).
  bool Reach(int64_t to);
  bool Done() const { return done_; }
  // The pen at the right end of the segments laid out.
  int64_t Right() const { return right_; }
  const std::vector<TSegment>& Segments() const { return segments_; }
  // Index of the segment laid out that holds pen x (the first one left of it, the last one
  // right of it).
  size_t SegmentAt(int64_t x) const;
  // The shaping of segment k, the last few kept.
  const TShapedRun& Shaping(size_t k);
  // Bytes kept for the segments laid out (the shapings kept aside).
  size_t IndexBytes() const { return segments_.capacity() * sizeof(TSegment); }

 private:
  bool Next();

  TQtFont* font_ = nullptr;
  std::string_view text_;
  int32_t extra_ = 0, level_ = 0;
  int32_t edge_ = 0;  // the byte the next segment starts (level 0) or ends (level 1) at
  int64_t right_ = 0;
  bool done_ = false;
  std::vector<TSegment> segments_;
  TShapedRun window_;  // scratch: the bytes around a cut
  struct TKept {
    size_t Segment = 0;
    std::unique_ptr<TShapedRun> Run;
  };
  std::vector<TKept> kept_;  // most recent first
};

}  // namespace kd::qt
