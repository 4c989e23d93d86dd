// The published properties of the scroller and the viewer, registered with the form-description
// registry (platform/KDStream.h), so that a window description can hold a TKeldoc with its
// settings:
//
//   kd::RegisterKeldocStreamClasses();
//   std::string text = kd::WriteComponent(form);   // a form owning a TKeldoc
//
// The viewer's Style refers to a TKDStyle of the same description by name; its properties are
// registered by RegisterStyleStreamClasses (style/KDStyleStream.h), which this calls.
// TControl and TWinControl (bounds, visibility, hint, tab order) are registered here unless a
// program registered them before.
#pragma once

namespace kd {

// Registers TKDScroller, TCustomKeldoc and TKeldoc; calling it again does nothing.
void RegisterKeldocStreamClasses();

}  // namespace kd
