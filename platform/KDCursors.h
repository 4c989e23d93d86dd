// The process-wide cursor table. Ids (TCursor, platform/KDControls.h) are the platform's own
// numbers: 0 and below are standard shapes; applications and the component family register their
// own cursor images under positive ids. The windowing realisation (platform/qt) turns an id into a
// real cursor by looking it up here.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/KDControls.h"
#include "platform/KDGraphics.h"
#include "platform/KDTypes.h"

namespace kd {

// A registered cursor: either a standard shape of the platform (StandardShape, one of the
// negative ids above) or an image with a hot spot. The image is 32 bits per pixel; the fourth
// byte of a pixel is its opacity (0 transparent, 255 opaque).
struct TCursorImage {
  bool UsesStandardShape = false;
  TCursor StandardShape = crDefault;
  std::shared_ptr<const TBitmap> Image;
  TPoint HotSpot;
};

// Registers (or replaces) the cursor under id.
void RegisterCursor(TCursor id, TCursorImage cursor);
// The cursor registered under id, or nullptr.
const TCursorImage* FindCursor(TCursor id);
void UnregisterCursor(TCursor id);

// Whether the windowing realisation has a standard shape for the given id (crHandPoint and the
// others). The realisation declares what it has at start; the default is none.
bool HasStandardCursor(TCursor shape);
void SetHasStandardCursor(TCursor shape, bool has);

}  // namespace kd
