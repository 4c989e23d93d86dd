// A real TKeldoc in its Qt window: the first FormatDocument of a document taller than the view
// shows the vertical bar and leaves the layout that formatting again at the narrower width
// leaves.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "control/Keldoc.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtControls.h"
#include "style/KDStyle.h"
#include "tests/layout/FormatSnapshot.h"
#include "tests/support/QtEventLoop.h"

namespace kd {
namespace {

TEST(ViewerFirstFormat, LeavesTheLayoutOfTheNarrowerClient) {
  qt::InitForTests();
  for (const int paragraphs : {3, 60}) {
    TKDStyle style(nullptr);
    TKeldoc viewer(nullptr);
    viewer.SetBounds(0, 0, 300, 200);
    for (int i = 0; i < paragraphs; ++i)
      viewer.AppendTextRun("Paragraph " + std::to_string(i) +
                               " holds words enough to fill more than one line of the viewer.",
                           i % 3 == 0 ? 1 : 4, 0);
    auto host = std::make_unique<qt::TQtWindowHost>(viewer);
    host->show();
    ASSERT_TRUE(WaitFor([&] { return host->viewport()->width() > 0; }));
    viewer.SetStyle(&style);
    const int32_t widthBefore = viewer.ClientWidth();
    viewer.FormatDocument();
    const std::string first = LayoutSnapshot(viewer.KDData());
    EXPECT_EQ(viewer.ClientWidth() < widthBefore, paragraphs > 3) << paragraphs;
    viewer.FormatDocument();
    EXPECT_EQ(first, LayoutSnapshot(viewer.KDData())) << paragraphs;
    host.reset();
  }
}

}  // namespace
}  // namespace kd
