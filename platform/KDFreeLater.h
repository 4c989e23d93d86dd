// Freeing in the background. Dropping a large structure (a million items, hundreds of megabytes
// of drawing items) costs its owner a call per piece and the return of every page; a job handed
// to FreeLater does that on a thread of its own, in the order given, so that clearing or
// destroying returns at once. A job only frees memory that nothing refers to any more: it raises
// no events and touches no shared state beyond the allocators.
#pragma once

#include <functional>

namespace kd {

// Runs Job on the freeing thread (started on first use; it finishes every job given before the
// program ends). A job that throws is dropped with its exception.
void FreeLater(std::function<void()> Job);
// Waits until every job handed over so far has run (for measurements and tests).
void WaitFreedLater();

}  // namespace kd
