// Parallel layout. Once the widths are known, a paragraph's layout depends on what comes before
// it only through the height above it: the items are cut into runs of whole paragraphs, each run
// is laid out on its own (from Y = 0, on a canvas and font cache of its own) by oneTBB's
// workers, and the runs are stitched together by adding the height above each run to its
// drawing items and by numbering its drawing items and jumps after those of the runs before.
// The result is the single-threaded layout's, to the byte; documents that use what could make a
// run depend on more than the height above it are laid out on one thread. Moving the hypertext
// areas onto their drawing items after a layout runs on the same threads.
#include <tbb/blocked_range.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <typeinfo>
#include <vector>

#include "document/KDItemBreak.h"
#include "layout/CKDFData.h"
#include "layout/KDFormatter.h"
#include "style/KDStyle.h"

namespace kd {

namespace {

// A few runs per thread even out their lengths. Runs that shrink towards the end of the
// document (a share of what is left each) cut the wait at the end from about 7 ms to 2-3 ms per
// thread at 1M paragraphs on 8 threads, but cost more processor time than they saved.
constexpr int32_t kRunsPerThread = 8;
// Lists of fewer hypertext areas are moved onto their drawing items on one thread.
constexpr int32_t kParallelAreas = 2048;

// Items whose layout needs nothing but the state within their paragraph: plain text and
// horizontal lines. Other kinds run code of their own while formatting (size fitting, areas they
// add, the data's font cache) that is not made for other threads.
bool ItemFitsRuns(const TCustomKDItemInfo& item) {
  if (item.StyleNo >= 0) return typeid(item) == typeid(TKDTextItemInfo);
  return item.StyleNo == kdskBreak && typeid(item) == typeid(TKDBreakItemInfo);
}

// An at-least or exact line height without a positive LineSpacing keeps the line height parts
// of an earlier paragraph: such a paragraph depends on more than the height above it.
bool ParaStylesFitRuns(const TKDStyle& style) {
  for (int32_t p = 0; p < style.ParaStyles->Count(); ++p) {
    const TParaInfo& para = *style.ParaStyles->Items(p);
    if ((para.LineSpacingType == kdlsLineHeightAtLeast ||
         para.LineSpacingType == kdlsLineHeightExact) &&
        para.LineSpacing <= 0)
      return false;
  }
  return true;
}

}  // namespace

int32_t TCustomKDFormattedData::LayoutThreads() const {
  const int32_t asked = GetFormatThreads();
  const int32_t cores = std::max(1, tbb::info::default_concurrency());
  return asked <= 0 ? cores : std::min(asked, std::max(cores, 1) * 4);
}

bool TCustomKDFormattedData::LayoutInParallel(TKDStyle& Style, TCanvas& Canvas, TKDResolution& R,
                                              bool FullFormat, int32_t* MinWidth) {
  const int32_t n = CountItems();
  const int32_t threads = LayoutThreads();
  const int32_t minRunItems = std::max(1, View.ParallelMinItems / 8);
  if (threads <= 1 || n < std::max(2, View.ParallelMinItems) || Style.OnApplyStyle ||
      !ParaStylesFitRuns(Style))
    return false;
  if (Canvas.CreateMeasuringCanvas() == nullptr) return false;
  // Made on first use; made here so that the workers only read the collections.
  Style.TextStyles->FallbackStyle();
  Style.ParaStyles->FallbackStyle();

  // Runs start at paragraph starts.
  const int32_t runs = std::max(1, std::min(threads * kRunsPerThread, n / minRunItems));
  std::vector<TKDFormatChunk> chunks;
  chunks.reserve(static_cast<size_t>(runs));
  int32_t first = 0;
  for (int32_t r = 1; r <= runs && first < n; ++r) {
    int32_t last = r == runs ? n : static_cast<int32_t>(int64_t{n} * r / runs);
    while (last < n && !ItemAt(last)->IsParagraphStart()) ++last;
    if (last <= first) continue;
    TKDFormatChunk& c = chunks.emplace_back();
    c.First = first;
    c.Last = last;
    // The runs fill the blocks the previous layout left (see DoFormat).
    c.DrawItems.ShareBlocks(DrawItems.SharedBlocks());
    c.JumpList.ShareBlocks(JumpList.SharedBlocks());
    first = last;
  }
  if (chunks.size() < 2) return false;

  // The height above each run, and the numbers of drawing items and jumps before it.
  const size_t count = chunks.size();
  std::vector<int32_t> dy(count), drawBase(count), jumpBase(count);
  const auto sy = [&R](int32_t v) { return R.ScreenPpiY == R.DevicePpiY ? v : ScaleY(v, R); };
  // Each run's records move down by the height above it and are numbered after the runs
  // before.
  const auto shift = [&](size_t k) {
    TKDFormatChunk& c = chunks[k];
    c.DrawItems.ForEach(0, c.DrawItems.Count(), [d = dy[k]](TKDDrawLineInfo& di) { di.Top += d; });
    c.JumpList.ForEach(0, c.JumpList.Count(), [&, k](TKDJumpInfo& area) {
      area.Top += dy[k];
      area.DrawItemIndex += drawBase[k];
      area.JumpIndex += jumpBase[k];
    });
    for (int32_t i = c.First; i < c.Last; ++i) ItemAt(i)->FirstDrawItemNo += drawBase[k];
    for (const int32_t i : c.JumpItems) ItemAt(i)->JumpIndex += jumpBase[k];
  };

  // The workers take the runs in document order, so a run's place is known soon after it is
  // laid out, and a worker moves the records of placed runs before it takes the next run: the
  // records are moved while the others still lay out, and only those of the last runs
  // afterwards, by all workers.
  std::atomic<bool> unfit{false};
  std::atomic<size_t> next{0}, moved{0}, known{0};
  std::mutex lock;
  std::condition_variable placedMore;
  std::vector<char> finished(count, 0);
  size_t placed = 0;  // runs whose place is known (under lock; known reads it without)
  int64_t y = sy(GetTopMargin());
  int32_t draws = 0, jumps = 0;
  const auto moveKnown = [&] {
    for (size_t m = moved.load(); m < known.load();)
      if (moved.compare_exchange_weak(m, m + 1)) {
        shift(m);
        m = moved.load();
      }
  };
  // Set under the lock, so that a worker about to wait cannot miss it.
  const auto stop = [&] {
    {
      const std::lock_guard<std::mutex> hold(lock);
      unfit = true;
    }
    placedMore.notify_all();
  };
  const auto layoutRun = [&](size_t k) {
    TKDFormatChunk& c = chunks[k];
    for (int32_t i = c.First; i < c.Last; ++i)
      if (!ItemFitsRuns(*ItemAt(i))) {
        stop();
        return;
      }
    const std::unique_ptr<TCanvas> canvas = Canvas.CreateMeasuringCanvas();
    TKDResolution r = R;
    TKDFormatter formatter(*this, Style, *canvas, r, FullFormat, c);
    if (MinWidth != nullptr) formatter.GatherMinWidth();
    formatter.RunChunk();
    const std::lock_guard<std::mutex> hold(lock);
    finished[k] = 1;
    for (; placed < count && finished[placed] != 0; ++placed) {
      const TKDFormatChunk& p = chunks[placed];
      dy[placed] = Sat32(y);
      drawBase[placed] = draws;
      jumpBase[placed] = jumps;
      y += int64_t{p.Y} + p.PendingDescent + p.Extra;
      draws += p.DrawItems.Count();
      jumps += p.Jumps;
    }
    known = placed;
  };
  const auto work = [&] {
    try {
      for (size_t k; !unfit && (moveKnown(), k = next++) < count;) {
        layoutRun(k);
        placedMore.notify_all();
      }
      // The last runs: move their records as they are placed. Once every run is placed the
      // wait never blocks; before, the run still being laid out wakes it when done.
      for (;;) {
        moveKnown();
        std::unique_lock<std::mutex> hold(lock);
        if (unfit || moved.load() >= count) break;
        placedMore.wait(
            hold, [&] { return unfit || known.load() > moved.load() || moved.load() >= count; });
      }
    } catch (...) {
      stop();
      throw;
    }
  };
  tbb::task_arena arena(threads);
  arena.execute([&] {
    tbb::task_group workers;
    for (int32_t t = 0; t < threads; ++t) workers.run(work);
    workers.wait();
  });
  // What the runs gave the items is written again by the single-threaded layout.
  if (unfit) return false;

  const TKDFormatChunk& tail = chunks.back();
  DocumentHeight = SatAdd(SatAdd(sy(GetBottomMargin()), SatAdd(dy.back(), tail.Y)),
                          SatAdd(tail.PendingDescent, tail.Extra));
  DocumentHeight =
      SatAdd(DocumentHeight, sy(Style.ParaStyles->Items(ItemAt(n - 1)->ParaNo)->SpaceAfter));

  LastLayoutRuns = static_cast<int32_t>(count);
  NextJumpIndex = jumps;
  if (MinWidth != nullptr)
    for (const TKDFormatChunk& c : chunks) *MinWidth = std::max(*MinWidth, c.MinWidth);
  // The lists take over the runs' blocks as they stand.
  for (TKDFormatChunk& c : chunks) {
    DrawItems.Append(std::move(c.DrawItems));
    JumpList.Append(std::move(c.JumpList));
  }
  return true;
}

void TCustomKDFormattedData::UpdateJumpPositions() {
  const int32_t valign = GetVerticalAlignmentOffset();
  const auto place = [valign](TKDJumpInfo& area, const TKDDrawLines& items, TPoint origin) {
    if (area.DrawItemIndex < 0 || area.DrawItemIndex >= items.Count()) return;
    const TKDDrawLineInfo& d = *items[area.DrawItemIndex];
    area.Left = SatAdd(d.Left, origin.X);
    area.Top = SatSub(SatAdd(d.Top, origin.Y), valign);
  };
  // A viewer answers the origin from its host's client size, which costs far more than the move
  // itself: this data's is asked once. Its areas are moved on the layout's threads when there
  // are many (reading each area's drawing item is a miss of the cache); areas of other data are
  // moved afterwards on this thread, as only it may ask them for their origin.
  const TPoint origin = DataOrigin();
  std::atomic<bool> foreign{false};
  const auto moveOwn = [&](int32_t first, int32_t last) {
    JumpList.ForEach(first, last, [&](TKDJumpInfo& area) {
      if (area.Data != nullptr && area.Data != this)
        foreign = true;
      else
        place(area, DrawItems, origin);
    });
  };
  const int32_t n = JumpList.Count();
  const int32_t threads = LayoutThreads();
  if (threads > 1 && n >= kParallelAreas) {
    tbb::task_arena arena(threads);
    arena.execute([&] {
      tbb::parallel_for(tbb::blocked_range<int32_t>(0, n, kParallelAreas / 4),
                        [&](const tbb::blocked_range<int32_t>& r) { moveOwn(r.begin(), r.end()); });
    });
  } else {
    moveOwn(0, n);
  }
  if (foreign) {
    const TCustomKDFormattedData* originOf = nullptr;
    TPoint other;
    JumpList.ForEach(0, n, [&](TKDJumpInfo& area) {
      if (area.Data == nullptr || area.Data == this) return;
      if (area.Data != originOf) {
        other = area.Data->DataOrigin();
        originOf = area.Data;
      }
      place(area, area.Data->DrawItems, other);
    });
  }
  // Indexed again when the pointer handlers first ask (JumpAreaIndex), not by every format.
  jumpIndex_.Clear();
}

}  // namespace kd
