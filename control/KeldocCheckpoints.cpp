// The viewer control: reporting the checkpoint the view shows after vertical scrolling.
//
// Checkpoints are the document's named marks on items; only those that raise events take
// part. The y of a checkpoint is the top of the first drawing item of its item. The view is
// [top, top + client height] in document pixels. The last reported checkpoint is forgotten
// when the formatting is dropped.
#include "control/Keldoc.h"

namespace kd {

namespace {

// The top of the first drawing item of Checkpoint's item, or false when it is not formatted.
bool CheckpointY(const TKeldocKDData& Data, const TKDCPInfo& Checkpoint, int32_t& Y) {
  const TCustomKDItemInfo* item = Checkpoint.Item;
  if (item == nullptr) return false;
  const int32_t d = item->FirstDrawItemNo;
  if (d < 0 || d >= Data.DrawItems.Count()) return false;
  Y = Data.DrawItems[d]->Top;
  return true;
}

}  // namespace

void TCustomKeldoc::CheckVisibleCheckpoint() {
  if (!OnCheckpointVisible || CPEventKind == cpeNone) return;
  TKeldocKDData& data = *data_;
  const int64_t viewTop = data.GetVertOffset();
  const int64_t viewBottom = viewTop + ClientHeight();
  const TKDCPInfo* last = data.LastReportedCheckpoint;
  const auto report = [&](const TKDCPInfo* cp) {
    data.LastReportedCheckpoint = cp;
    data.DoCheckpointVisible(cp);
  };
  const auto reportNone = [&] {
    if (last != nullptr) report(nullptr);
  };

  const TKDCPInfo* previous = nullptr;  // the nearest earlier checkpoint that raises events
  const TKDCPInfo* lastAbove = nullptr;
  int32_t lastAboveY = 0;
  for (const TKDCPInfo* cp = data.FirstCheckpoint; cp != nullptr; cp = cp->Next) {
    if (!cp->RaiseEvent) continue;
    int32_t y = 0;
    if (!CheckpointY(data, *cp, y)) return;  // an unformatted item ends the check
    if (y < viewTop) {
      previous = cp;
      lastAbove = cp;
      lastAboveY = y;
      continue;
    }
    // The first checkpoint at or below the view top.
    if (CPEventKind == cpeWhenVisible) {
      if (y > viewBottom)
        reportNone();
      else if (cp != last)
        report(cp);
    } else {
      const TKDCPInfo* section = y <= viewBottom ? cp : previous;
      if (section != nullptr && section != last) report(section);
    }
    return;
  }

  // Every checkpoint lies above the view. The checkpoint pending at the document's end counts
  // while the end is in view; once reported it stays so (comparing it with the last report
  // before deciding whether it counts would alternate it with "none" or the last section on
  // every scroll that keeps the end in view).
  const TKDCPInfo* pending = data.PendingCheckpoint;
  if (pending != nullptr && pending->RaiseEvent && data.DocumentHeight < viewBottom) {
    if (pending != last) report(pending);
    return;
  }
  if (CPEventKind == cpeWhenVisible)
    reportNone();
  else if (lastAbove != nullptr && lastAboveY <= viewTop && lastAbove != last)
    report(lastAbove);
}

}  // namespace kd
