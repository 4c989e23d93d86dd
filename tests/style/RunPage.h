// The page of the run pixel tests: white, and a black Arial 15 pixels high to draw with.
#pragma once

#include <cstdint>

#include "platform/KDGraphics.h"

namespace kd {

inline void PrepareRunPage(TCanvas& c, int32_t Width, int32_t Height, TFontStyles Style,
                           int32_t Extra) {
  c.Brush().Style = bsSolid;
  c.Brush().Color = clWhite;
  c.FillRect({0, 0, Width, Height});
  c.Font().SetName("Arial");
  c.Font().SetHeight(-15);
  c.Font().SetColor(clBlack);
  c.Font().SetStyle(Style);
  c.SetTextCharacterExtra(Extra);
}

}  // namespace kd
