// kdview's status line, load progress, links and history keys (KDViewNavigation.h).
#include "tools/kdview/KDViewNavigation.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWidget>

#include <iostream>
#include <memory>

#include "control/Keldoc.h"
#include "tools/kdview/KDViewDocument.h"

namespace kdview {

namespace {

// A load shows its progress bar once it has run this long.
constexpr qint64 kProgressDelayMs = 300;

}  // namespace

std::function<void(const std::string&)> AddStatusLine(QWidget& window, QVBoxLayout& layout,
                                                      kd::TKeldoc& viewer) {
  auto* line = new QWidget(&window);
  line->setObjectName("statusLine");
  auto* row = new QHBoxLayout(line);
  row->setContentsMargins(6, 2, 6, 2);
  auto* message = new QLabel(line);
  message->setObjectName("statusMessage");
  auto* progress = new QProgressBar(line);
  progress->setObjectName("loadProgress");
  progress->setRange(0, 100);
  progress->setMaximumWidth(200);
  progress->hide();
  row->addWidget(message, 1);
  row->addWidget(progress);
  layout.addWidget(line);
  line->hide();

  auto timer = std::make_shared<QElapsedTimer>();
  viewer.OnProgress = [&window, line, progress, timer](kd::TCustomKeldoc*, kd::TKDLongOperation op,
                                                       kd::TKDProgressStage stage,
                                                       uint8_t percent) {
    if (op != kd::kdloLoading) return;
    if (stage == kd::kdpsStarting) {
      timer->start();
    } else if (stage == kd::kdpsRunning && timer->isValid() &&
               timer->elapsed() >= kProgressDelayMs) {
      // The first document, read before the window is shown, shows it early for its bar.
      if (!window.isVisible()) window.show();
      line->show();
      progress->show();
      progress->setValue(percent);
      // The bar is painted while the load goes on; input waits until it is done.
      QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    } else if (stage == kd::kdpsEnding) {
      progress->hide();
      timer->invalidate();
    }
  };
  return [line, message](const std::string& text) {
    std::cerr << "kdview: " << text << "\n";
    message->setText(QString::fromStdString(text));
    line->show();
  };
}

void AddNavigation(QWidget& window, kd::TKeldoc& viewer, TNavigator& navigator) {
  viewer.OnJump = [&viewer, &navigator](kd::TObject*, int32_t id) {
    navigator.Activate(viewer.JumpTarget(id));
  };
  auto* back = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), &window);
  QObject::connect(back, &QShortcut::activated, [&navigator] { navigator.Back(); });
  auto* forward = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Right), &window);
  QObject::connect(forward, &QShortcut::activated, [&navigator] { navigator.Forward(); });
}

}  // namespace kdview
