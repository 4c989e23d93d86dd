// KDF, the component family's own text-based document format: the chief header of the item
// records. A KDF document is a sequence of item records; the token helpers the records share
// (lines, numbers, texts, property lines, picture data) are in KDFTokens.h, the header line and
// reading one record in KDFRecord.h, whole documents in KDFDocument.h.
#pragma once

#include "format/KDFRecord.h"
#include "format/KDFTokens.h"
