#include "platform/qt/QtRunSegments.h"

#include <algorithm>

namespace kd::qt {

namespace {

// A segment is about kSegment bytes; its cut is looked for in a window kOverlap bytes longer,
// at least kContext bytes inside the window, so the text beyond the window cannot change the
// shaping at the cut (contextual forms reach a few characters).
constexpr int32_t kSegment = 4096, kOverlap = 1024, kContext = 256;
constexpr size_t kShapingsKept = 4;

}  // namespace

void TRunSegments::Reset(TQtFont& font, std::string_view text, int32_t extra, int32_t level) {
  font_ = &font;
  text_ = text;
  extra_ = extra;
  level_ = level;
  edge_ = level == 0 ? 0 : static_cast<int32_t>(text.size());
  right_ = 0;
  done_ = text.empty();
  segments_.clear();
  kept_.clear();
}

bool TRunSegments::Reach(int64_t to) {
  while (!done_ && right_ < to)
    if (!Next()) return false;
  return true;
}

// Lays out the next segment in visual order: from edge_ on for level 0, the bytes before
// edge_ for level 1 (the run's end is its visual left).
bool TRunSegments::Next() {
  const auto n = static_cast<int32_t>(text_.size());
  const bool rtl = level_ == 1;
  const int32_t rest = rtl ? edge_ : n - edge_;
  if (rest <= kSegment + kOverlap) {
    const int32_t start = rtl ? 0 : edge_, end = rtl ? edge_ : n;
    ShapeRun(*font_, text_.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)),
             rtl, extra_, window_);
    segments_.push_back({start, end, right_});
    right_ += window_.Width64;
    edge_ = rtl ? 0 : n;
    done_ = true;
    return true;
  }
  int32_t start = rtl ? edge_ - kSegment - kOverlap : edge_;
  if (rtl)  // the window starts on a character
    while (start < edge_ &&
           (static_cast<uint8_t>(text_[static_cast<size_t>(start)]) & 0xC0) == 0x80)
      ++start;
  const int32_t len = rtl ? edge_ - start : kSegment + kOverlap;
  ShapeRun(*font_, text_.substr(static_cast<size_t>(start), static_cast<size_t>(len)), rtl, extra_,
           window_);
  const std::vector<int64_t>& prefix = window_.Prefix;
  const auto safe = [&prefix](int32_t b) { return prefix[static_cast<size_t>(b)] >= 0; };
  // Level 0 keeps the bytes before the cut, level 1 those after it: the first safe place that
  // makes a segment of kSegment bytes or more, else the nearest one that makes a shorter one.
  int32_t cut = -1;
  if (!rtl) {
    for (int32_t b = kSegment; b <= len - kContext && cut < 0; ++b)
      if (safe(b)) cut = b;
    for (int32_t b = kSegment - 1; b >= kContext && cut < 0; --b)
      if (safe(b)) cut = b;
  } else {
    for (int32_t b = len - kSegment; b >= kContext && cut < 0; --b)
      if (safe(b)) cut = b;
    for (int32_t b = len - kSegment + 1; b < len && cut < 0; ++b)
      if (safe(b)) cut = b;
  }
  if (cut < 0) return false;
  const int64_t before = prefix[static_cast<size_t>(cut)];
  if (!rtl) {
    segments_.push_back({start, start + cut, right_});
    right_ += before;
    edge_ = start + cut;
  } else {
    segments_.push_back({start + cut, edge_, right_});
    right_ += window_.Width64 - before;
    edge_ = start + cut;
  }
  return true;
}

size_t TRunSegments::SegmentAt(int64_t x) const {
  const auto past = std::upper_bound(segments_.begin(), segments_.end(), x,
                                     [](int64_t v, const TSegment& s) { return v < s.Left; });
  return past == segments_.begin() ? 0 : static_cast<size_t>(past - segments_.begin()) - 1;
}

const TShapedRun& TRunSegments::Shaping(size_t k) {
  for (size_t i = 0; i < kept_.size(); ++i)
    if (kept_[i].Segment == k) {
      std::rotate(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(i),
                  kept_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      return *kept_.front().Run;
    }
  if (kept_.size() < kShapingsKept) kept_.push_back({0, std::make_unique<TShapedRun>()});
  std::rotate(kept_.begin(), kept_.end() - 1, kept_.end());
  TKept& slot = kept_.front();
  slot.Segment = k;
  const TSegment& s = segments_[k];
  ShapeRun(*font_, text_.substr(static_cast<size_t>(s.Start), static_cast<size_t>(s.End - s.Start)),
           level_ == 1, extra_, *slot.Run);
  return *slot.Run;
}

}  // namespace kd::qt
