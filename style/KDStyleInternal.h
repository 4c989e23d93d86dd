// Machinery shared by the style sheet's implementation files (not part of the public surface).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/KDGraphics.h"

namespace kd {

// A pseudo-random integer in [low, high] (list ids, template ids).
int32_t RandomStyleId(int32_t low, int32_t high);

// The built-in images: a pointing hand (hot spot 6,0), an arrow mirrored to point up and to
// the right (hot spot 11,0), both 32 x 32 at 32 bits per pixel with opacity; and the invalid
// picture, 32 x 32 at 16 colours.
std::shared_ptr<const TBitmap> MakeJumpCursorImage();
std::shared_ptr<const TBitmap> MakeFlipArrowCursorImage();
std::unique_ptr<TBitmap> MakeBadPictureBitmap();

// Format of generated template names: "%d" is replaced by n and "%%" by "%"; every other
// character stands for itself, so a pattern can never read arguments that are not there.
std::string FormatStyleName(const std::string& pattern, int32_t n);

}  // namespace kd
