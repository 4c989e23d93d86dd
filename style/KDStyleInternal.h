// Machinery shared by the style sheet's implementation files (not part of the public surface).
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "platform/KDGraphics.h"
#include "platform/KDPersist.h"
#include "platform/KDTypes.h"

namespace kd {

inline int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Adds an item through the collection's factory; an item of a class other than T is removed
// again and EInvalidCast raised.
template <class T>
T* AddItemOf(TCollection& Collection) {
  TCollectionItem* item = Collection.TCollection::Add();
  if (auto* t = dynamic_cast<T*>(item)) return t;
  delete item;
  throw EInvalidCast();
}

// A fallback style: made by Factory (when there is one) without a collection, a T when the
// factory makes none, and a copy of the collection's first style when there is one.
template <class T>
std::unique_ptr<T> NewFallbackStyle(const TCollection::ItemFactory& Factory,
                                    const TCollection& Collection) {
  std::unique_ptr<TCollectionItem> item;
  if (Factory) item.reset(Factory(nullptr));
  if (!dynamic_cast<T*>(item.get())) item = std::make_unique<T>(nullptr);
  std::unique_ptr<T> style(static_cast<T*>(item.release()));
  if (Collection.Count() > 0) style->Assign(*Collection.Items(0));
  return style;
}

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
