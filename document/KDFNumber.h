// The number reader of KDF header lines.
#pragma once

#include <cstdint>

namespace kd {

// Reads one decimal number at P: an optional "-" and digits, ended by a space (consumed) or
// the end of the text (a zero character). A lone "-" reads as 0. On success P moves past the
// number; on failure (no number at P, another character after the digits, or a value outside
// 32 bits) P and Value are left unchanged.
bool ReadKDFNumber(const char*& P, int32_t& Value);

}  // namespace kd
