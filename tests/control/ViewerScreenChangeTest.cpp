// A viewer whose window moves to a screen of another device pixel ratio formats again at the
// new ratio: its text measures twice the device pixels on the screen of ratio 2, without a
// call from the program (twice up to the rounding of whole-pixel advances). The offscreen platform
// is given two such screens, so the test runs itself again in a process of its own on that
// platform.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "control/Keldoc.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtControls.h"
#include "style/KDStyle.h"
#include "tests/support/QtEventLoop.h"
#include "tests/support/ToolRun.h"

namespace kd {
namespace {

constexpr const char* kChildVariable = "KD_SCREEN_CHANGE_CHILD";

// In the child: the viewer on the screen of ratio 1, then moved to the one of ratio 2.
void MoveToTheSharperScreen() {
  qt::InitForTests();
  const QList<QScreen*> screens = QGuiApplication::screens();
  ASSERT_EQ(screens.size(), 2);
  TKDStyle style(nullptr);
  TKeldoc viewer(nullptr);
  viewer.SetBounds(0, 0, 300, 200);
  viewer.AppendTextRun("Words to measure on two screens", 0, 0);
  auto host = std::make_unique<qt::TQtWindowHost>(viewer);
  host->show();
  ASSERT_TRUE(WaitFor([&] { return host->viewport()->width() > 0; }));
  viewer.SetStyle(&style);
  viewer.FormatDocument();
  const int32_t width1 = viewer.KDData().DrawItems[0]->Width;
  const int32_t client1 = viewer.ClientWidth();

  host->windowHandle()->setScreen(screens[1]);
  ASSERT_TRUE(WaitFor([&] { return host->devicePixelRatioF() == 2; }));
  Settle();
  const int32_t width2 = viewer.KDData().DrawItems[0]->Width;
  std::fprintf(stderr, "text %d -> %d pixels, client %d -> %d\n", width1, width2, client1,
               viewer.ClientWidth());
  EXPECT_EQ(viewer.ClientWidth(), 2 * client1);
  // Measured again at twice the pixels per inch (whole-pixel advances of the larger font
  // round apart from twice the smaller ones).
  EXPECT_GT(width2, width1 * 19 / 10);
  EXPECT_LT(width2, width1 * 22 / 10);
}

TEST(ViewerScreenChange, FormatsAgainAtTheNewPixelRatio) {
  if (std::getenv(kChildVariable) != nullptr) {
    MoveToTheSharperScreen();
    return;
  }
  const std::string config = test::TempPath("screens", "config.json");
  {
    std::ofstream out(config);
    out << R"({"screens": [
      {"name": "one", "x": 0, "y": 0, "width": 800, "height": 600, "logicalDpi": 96,
       "logicalBaseDpi": 96, "dpr": 1},
      {"name": "two", "x": 800, "y": 0, "width": 800, "height": 600, "logicalDpi": 96,
       "logicalBaseDpi": 96, "dpr": 2}]})";
  }
  const std::string err = test::TempPath("screens", "err.txt");
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const std::string saved = platform != nullptr ? platform : "";
  setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
  setenv(kChildVariable, "1", 1);
  const int status = test::RunProgram(
      "/proc/self/exe", {"--gtest_filter=ViewerScreenChange.FormatsAgainAtTheNewPixelRatio"}, err);
  unsetenv(kChildVariable);
  if (platform != nullptr)
    setenv("QT_QPA_PLATFORM", saved.c_str(), 1);
  else
    unsetenv("QT_QPA_PLATFORM");
  EXPECT_EQ(status, 0) << test::ReadFile(err);
  std::remove(config.c_str());
  std::remove(err.c_str());
}

}  // namespace
}  // namespace kd
