// Item classes of a document: the base classes, the registry of item kinds, and the picture and
// horizontal-line kinds.
#pragma once

#include "document/KDItemBase.h"
#include "document/KDItemBreak.h"
#include "document/KDItemPicture.h"
