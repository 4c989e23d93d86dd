// Work that must happen when a scope ends, on every way out (return or exception): putting back
// a state that the scope changed for its duration.
//
//   DocState.Include(dsClearing);
//   const TScopeExit restore([&] { DocState.Exclude(dsClearing); });
#pragma once

#include <utility>

namespace kd {

template <class F>
class TScopeExit {
 public:
  explicit TScopeExit(F f) : f_(std::move(f)) {}
  ~TScopeExit() { f_(); }
  TScopeExit(const TScopeExit&) = delete;
  TScopeExit& operator=(const TScopeExit&) = delete;

 private:
  F f_;
};

}  // namespace kd
