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

// Each case: paragraphs of text, and where a paragraph that does not wrap stands whose line
// is wider than the view (-1: none). The first format finds the minimal width as it lays out;
// formatting again and the resize pass (which measures the minimal width by a walk of its own
// and lays out again if the widths differ) leave the same layout.
struct TFirstFormatCase {
  const char* Name;
  int Paragraphs;
  int WideAt;
};

TEST(ViewerFirstFormat, LeavesTheLayoutOfTheNarrowerClient) {
  qt::InitForTests();
  const TFirstFormatCase cases[] = {{"short", 3, -1},
                                    {"tall", 60, -1},
                                    {"short, wide line", 3, 1},
                                    {"tall, wide first line", 60, 0},
                                    {"tall, wide line past the first screens", 60, 55}};
  for (const TFirstFormatCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TKDStyle style(nullptr);
    const int32_t noWrap = style.ParaStyles->Count();
    style.ParaStyles->Add()->Options.Include(kdpaoNoWrap);
    TKeldoc viewer(nullptr);
    viewer.SetBounds(0, 0, 300, 200);
    for (int i = 0; i < c.Paragraphs; ++i) {
      if (i == c.WideAt) {
        viewer.AppendTextRun(std::string(30, 'W') + " a line that does not wrap", 0, noWrap);
        continue;
      }
      viewer.AppendTextRun("Paragraph " + std::to_string(i) +
                               " holds words enough to fill more than one line of the viewer.",
                           i % 3 == 0 ? 1 : 4, 0);
    }
    auto host = std::make_unique<qt::TQtWindowHost>(viewer);
    host->show();
    ASSERT_TRUE(WaitFor([&] { return host->viewport()->width() > 0; }));
    viewer.SetStyle(&style);
    const int32_t widthBefore = viewer.ClientWidth();
    viewer.FormatDocument();
    const std::string first = LayoutSnapshot(viewer.KDData());
    EXPECT_EQ(viewer.ClientWidth() < widthBefore, c.Paragraphs > 3);
    EXPECT_EQ(viewer.KDData().DocumentWidth > viewer.ClientWidth(), c.WideAt >= 0);
    viewer.FormatDocument();
    EXPECT_EQ(first, LayoutSnapshot(viewer.KDData()));
    viewer.KDData().FormatAfterResize(nullptr);
    EXPECT_EQ(first, LayoutSnapshot(viewer.KDData()));
    host.reset();
  }
}

}  // namespace
}  // namespace kd
