// kdview's load progress: the bar shows once a load has run for a moment, and the window of the
// first document, read before it is shown, is shown then.
#include <gtest/gtest.h>

#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>

#include <chrono>
#include <thread>

#include "control/Keldoc.h"
#include "platform/qt/QtCanvas.h"
#include "tools/kdview/KDViewNavigation.h"

namespace kd {
namespace {

TEST(KDViewProgress, ALoadThatTakesAMomentShowsTheWindowAndItsBar) {
  qt::InitForTests();
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  TKeldoc viewer(nullptr);
  kdview::AddStatusLine(window, *layout, viewer);
  auto* bar = window.findChild<QProgressBar*>("loadProgress");
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(viewer.OnProgress);

  viewer.OnProgress(&viewer, kdloLoading, kdpsStarting, 0);
  viewer.OnProgress(&viewer, kdloLoading, kdpsRunning, 5);
  EXPECT_FALSE(window.isVisible());  // a short load shows nothing
  std::this_thread::sleep_for(std::chrono::milliseconds(350));
  viewer.OnProgress(&viewer, kdloSaving, kdpsRunning, 10);  // only loads have a bar
  EXPECT_FALSE(window.isVisible());
  viewer.OnProgress(&viewer, kdloLoading, kdpsRunning, 40);
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->value(), 40);
  viewer.OnProgress(&viewer, kdloLoading, kdpsEnding, 100);
  EXPECT_FALSE(bar->isVisible());
  EXPECT_TRUE(window.isVisible());
}

}  // namespace
}  // namespace kd
