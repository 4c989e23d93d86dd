// Input for a control in tests, as its window host delivers it: through the TWinControl
// interface, whose WM* handlers are the host's protocol (a viewer keeps its overrides
// protected, so a program cannot call them by mistake).
#pragma once

#include "platform/KDControls.h"

namespace kd {

inline TWinControl& Window(TWinControl& Control) { return Control; }

}  // namespace kd
