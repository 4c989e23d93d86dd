// kdview's reader tools around the viewer: the find bar and the zoom keys.
#pragma once

class QVBoxLayout;
class QWidget;

namespace kd {
class TKeldoc;
}

namespace kdview {

// A find bar at the end of layout (hidden until wanted) with the window's keys for it: Ctrl+F
// shows it and selects its text; Enter or F3 finds the next match, Shift+Enter or Shift+F3 the
// previous one (both wrap at the document's ends); Escape hides it and gives the viewer the
// keyboard focus. "Match case" and "Whole words" choose how to match; the bar says when nothing
// is found.
void AddFindBar(QWidget& window, QVBoxLayout& layout, kd::TKeldoc& viewer, QWidget& viewerWidget);

}  // namespace kdview
