// The process-wide set of special characters that are drawn visibly when the viewer shows
// special characters (kdoShowSpecialCharacters). Painting uses paragraph marks, formatting uses
// soft hyphens (a soft hyphen at a line end then keeps its own look instead of widening the line
// by a dash), and the text drawing may use the others.
#pragma once

#include <cstdint>

#include "platform/KDSet.h"

namespace kd {

enum TKDSpecialCharacter { kdscSpace, kdscTab, kdscParagraph, kdscSoftHyphen };
using TKDSpecialCharacters = TSet<TKDSpecialCharacter, uint8_t>;

// All four by default; set once at start.
extern TKDSpecialCharacters KDVisibleSpecialCharacters;

}  // namespace kd
