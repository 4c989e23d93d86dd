// The viewer's zoom: formatting and painting at a scaled resolution (the data's GetViewScale),
// keeping the line at the top of the view and the selection where they were.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "control/Keldoc.h"

namespace kd {

namespace {
constexpr int32_t kZoomSteps[] = {25,  33,  50,  67,  75,  80,  90,  100,
                                  110, 125, 150, 175, 200, 250, 300, 400};
}  // namespace

void TCustomKeldoc::SetZoom(int32_t Value) {
  Value = std::clamp(Value, MinZoom, MaxZoom);
  if (Value == zoom_) return;
  // The drawing item at the top of the view, in item terms, and how much of it lies above.
  int32_t item = -1, offset = 0;
  double above = 0;
  const int32_t n = data_->DrawItems.Count();
  const int32_t v = data_->GetVertOffset();
  if (n > 0 && v > 0) {
    int32_t d = std::clamp(data_->FindDrawItemAtY(v, kdfmPaintStart), 0, n - 1);
    while (d + 1 < n && data_->DrawItems[d]->Top + data_->DrawItems[d]->Height <= v) ++d;
    const TKDDrawLineInfo& di = *data_->DrawItems[d];
    data_->DrawItemToItemPos(d, data_->DrawItemFirstOffset(d), item, offset);
    above = di.Height > 0 ? std::clamp(static_cast<double>(v - di.Top) / di.Height, 0.0, 1.0) : 0;
  }
  zoom_ = Value;
  if (Designing() || style_ == nullptr || data_->CountItems() == 0) {
    Invalidate();
    return;
  }
  // As for a resize: the selection is kept in item terms over the pass.
  data_->FormatKeepingView(Canvas());
  if (item >= 0) {
    int32_t d = -1, o = 0;
    data_->ItemToDrawItemPos(item, offset, d, o);
    if (d >= 0) {
      const TKDDrawLineInfo& di = *data_->DrawItems[d];
      // The view moves by whole vertical units: the nearest unit at or above the same part of
      // the line, or the first one inside the line when that is above it.
      const int32_t u = std::max(1, VertUnitSize);
      int32_t y = (di.Top + static_cast<int32_t>(std::lround(above * di.Height))) / u * u;
      if (y < di.Top) y = (di.Top + u - 1) / u * u;
      data_->ScrollToVert(y, false);
    }
  } else {
    data_->ScrollToVert(0, false);
  }
  Invalidate();
}

void TCustomKeldoc::ZoomIn() {
  for (int32_t step : kZoomSteps)
    if (step > zoom_) return SetZoom(step);
}

void TCustomKeldoc::ZoomOut() {
  for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it)
    if (*it < zoom_) return SetZoom(*it);
}

}  // namespace kd
