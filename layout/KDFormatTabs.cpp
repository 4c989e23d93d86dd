// Tabs: a tab item reaches to the next tab stop of its paragraph (FindNextTab of the style
// sheet). Left stops are resolved at once; right and centre stops wait until the text after
// them on the line is known (FinishTab).
#include <algorithm>

#include "document/KDItemTab.h"
#include "layout/KDFormatter.h"

namespace kd {

int32_t TKDFormatter::TabWidthForDecision(int32_t i) {
  FinishTab();
  const int32_t x = State.X + State.LineLeft;
  const TKDTabStop t =
      Style_.FindNextTab(Item(i)->ParaNo, x, R_, Data_.BiDiModeOfPara(Item(i)->ParaNo),
                         State.LeftIndent, State.RightIndent);
  int32_t width = t.TabPos - x;
  if (State.X + width <= State.LineWidth) {
    if (t.Align == kdtaRight)
      width = 0;
    else if (t.Align == kdtaCenter)
      width = std::max(0, width - (State.LineWidth + State.LineLeft - t.TabPos));
  }
  return std::max(0, width);
}

void TKDFormatter::PlaceTab(int32_t i, TKDDrawLineInfo& DrawItem) {
  const TKDTabStop t =
      Style_.FindNextTab(Item(i)->ParaNo, DrawItem.Left, R_, Data_.BiDiModeOfPara(Item(i)->ParaNo),
                         State.LeftIndent, State.RightIndent);
  // A stop past the end of the line is taken at the end: a right or centre stop always (its
  // text is aligned inside the line), any stop on a wrapped line. A tab that begins a wrapped
  // line would otherwise reach out of the document, and alignment would carry it further.
  const int32_t lineRight = SatAdd(State.LineWidth, State.LineLeft);
  const bool clip = t.Align != kdtaLeft || Wraps(*Para_);
  const int32_t stop = clip ? std::min(t.TabPos, lineRight) : t.TabPos;
  int32_t width = SatSub(stop, DrawItem.Left);
  if (t.Align == kdtaRight || t.Align == kdtaCenter) {
    width = t.Align == kdtaRight ? 0 : std::max(0, SatSub(width, SatSub(lineRight, stop)));
    State.PendingTab = State.DrawCount;  // the index this drawing item gets
    State.PendingTabAlign = t.Align;
    State.PendingTabPos = stop;
  }
  if (auto* tab = dynamic_cast<TKDTabItemInfo*>(Item(i))) tab->Leader = t.Leader;
  DrawItem.Width = std::max(0, width);
}

void TKDFormatter::FinishTab() {
  if (State.PendingTab < 0) return;
  const int32_t tabIndex = State.PendingTab;
  State.PendingTab = -1;
  if (tabIndex >= State.DrawCount) return;
  const int32_t lineRight = State.LineWidth + State.LineLeft;
  if (State.PendingTabPos > lineRight) State.PendingTabPos = lineRight;
  const TKDDrawLineInfo& last = DI(State.DrawCount - 1);
  TKDDrawLineInfo& tab = DI(tabIndex);
  const int32_t lastRight = last.Left + last.Width;
  int32_t e = State.PendingTabAlign == kdtaRight
                  ? State.PendingTabPos - lastRight
                  : (2 * State.PendingTabPos - (tab.Left + tab.Width) - lastRight) / 2;
  if (e < 0) e = 0;
  tab.Width += e;
  for (int32_t d = tabIndex + 1; d < State.DrawCount; ++d) DI(d).Left += e;
  State.X += e;
}

}  // namespace kd
