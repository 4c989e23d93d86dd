// Owning object list (TKDList) and 32-bit integer list (TKDIntegerList) of the document model.
// Both live in the platform layer; this header is the document model's name for them.
#pragma once

#include "platform/KDLists.h"
