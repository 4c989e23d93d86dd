// kdview's window parts for documents: the status line, the progress bar of long loads, links
// followed through the navigator, and the history keys.
#pragma once

#include <functional>
#include <string>

class QVBoxLayout;
class QWidget;

namespace kd {
class TKeldoc;
}

namespace kdview {

class TNavigator;

// The status line at the end of layout (hidden until there is something to say) and a progress
// bar beside it, shown while a load has taken longer than a moment; a window not shown yet
// (the first document is read before it) is shown then. Returns the function that shows a
// message (also written to standard error).
std::function<void(const std::string&)> AddStatusLine(QWidget& window, QVBoxLayout& layout,
                                                      kd::TKeldoc& viewer);

// Activated links (click or Enter on a focused one) go to Navigator with the jump's address;
// Alt+Left and Alt+Right go back and forward in its history.
void AddNavigation(QWidget& window, kd::TKeldoc& viewer, TNavigator& navigator);

}  // namespace kdview
