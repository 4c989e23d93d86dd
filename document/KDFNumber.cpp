#include "document/KDFNumber.h"

namespace kd {

bool ReadKDFNumber(const char*& P, int32_t& Value) {
  const char* p = P;
  if (*p != '-' && (*p < '0' || *p > '9')) return false;
  const bool negative = *p == '-';
  if (negative) ++p;
  // Accumulated in 64 bits and bounded, so a long digit run fails instead of overflowing.
  int64_t v = 0;
  constexpr int64_t kLimit = int64_t{INT32_MAX} + 1;
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + (*p - '0');
    if (v > kLimit) return false;
    ++p;
  }
  if (*p != ' ' && *p != '\0') return false;
  if (negative) v = -v;
  if (v > INT32_MAX) return false;
  if (*p == ' ') ++p;
  Value = static_cast<int32_t>(v);
  P = p;
  return true;
}

}  // namespace kd
