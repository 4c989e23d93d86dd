// Item classes of a document: the base classes, the registry of item kinds, and the picture,
// horizontal-line and tab kinds.
#pragma once

#include "document/KDItemBase.h"
#include "document/KDItemBreak.h"
#include "document/KDItemPicture.h"
#include "document/KDItemTab.h"
