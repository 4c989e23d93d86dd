/*
 * Gives the header's extern set its one definition and starting value.
 */
#include "layout/KDSpecialChars.h"

namespace kd {

// A new enumerator joins the default only when listed here.
TKDSpecialCharacters KDVisibleSpecialCharacters{kdscSpace, kdscTab, kdscParagraph, kdscSoftHyphen};

}  // namespace kd
