// The colour the semitransparent picture items are expected to paint, for the example's tests.
#pragma once

#include "platform/KDTypes.h"

namespace kd {

// The mix of picture colour s over background colour b at level (the weight of the
// background): (B * level + S * (255 - level)) div 255 per channel, or b when all three
// channels agree.
inline TColor Mixed(TColor b, TColor s, int level) {
  if (b == s) return b;
  auto ch = [&](int shift) {
    const int bc = (b >> shift) & 0xFF, sc = (s >> shift) & 0xFF;
    return static_cast<TColor>((bc * level + sc * (255 - level)) / 255) << shift;
  };
  return ch(0) | ch(8) | ch(16);
}

}  // namespace kd
