// Event-loop helpers for tests that run real Qt windows (offscreen platform): let queued
// events (resizes, paints, timers) arrive before checking what they did.
#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

namespace kd {

// Spins the event loop until done() or about two seconds passed; answers done().
template <class F>
bool WaitFor(F done) {
  for (int i = 0; i < 200 && !done(); ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!done()) QThread::msleep(10);
  }
  return done();
}

// A few rounds of the event loop, for events that follow one another.
inline void Settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace kd
