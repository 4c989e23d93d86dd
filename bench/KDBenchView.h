// A viewer in its Qt window host as a program shows it, sized for the benchmarks: the viewer's
// style sheet, the viewer and its shown host.
#pragma once

#include <QApplication>

#include <functional>
#include <memory>

#include "control/Keldoc.h"
#include "platform/qt/QtControls.h"
#include "style/KDStyle.h"

namespace kd::bench {

struct TBenchView {
  TKDStyle Style{nullptr};
  std::unique_ptr<TKeldoc> Viewer;
  std::unique_ptr<qt::TQtWindowHost> Host;

  // width and clientHeight: the viewer's client (its vertical scroll bar comes on top of width);
  // prepare, when given, sets up the style sheet before the viewer takes it.
  TBenchView(int32_t width, int32_t clientHeight,
             const std::function<void(TKDStyle&)>& prepare = {}) {
    if (prepare) prepare(Style);
    Viewer = std::make_unique<TKeldoc>(nullptr);
    Viewer->SetName("Keldoc1");
    Viewer->SetBounds(0, 0, width + 20, clientHeight);
    Host = std::make_unique<qt::TQtWindowHost>(*Viewer);
    const int frame = 2 * Host->frameWidth();
    Host->resize(width + 20 + frame, clientHeight + frame);
    Host->show();
    QApplication::processEvents();
    Viewer->SetStyle(&Style);
  }
  TBenchView(const TBenchView&) = delete;
  TBenchView& operator=(const TBenchView&) = delete;
  // The host goes before the viewer it hosts.
  ~TBenchView() {
    Host.reset();
    Viewer.reset();
  }
};

}  // namespace kd::bench
