// A viewer that paints into a canvas of the caller, through the same call its window host
// paints with.
#pragma once

#include "control/Keldoc.h"

namespace kd {

class TPaintedViewer : public TKeldoc {
 public:
  using TKeldoc::TKeldoc;
  void Paint(TCanvas& canvas, const TRect& clip) { PaintWindow(canvas, clip); }
  using TKeldoc::SetHorzOffset;
};

}  // namespace kd
