// The viewer's KDF files: a load replaces the document and formats it, reporting progress
// through OnProgress; a load that fails leaves the viewer's document and layout as they were.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "control/Keldoc.h"
#include "format/KDFDocument.h"
#include "format/KDMarkdown.h"
#include "style/KDStyle.h"
#include "tests/support/FakeWindowHost.h"
#include "tests/support/FixedCanvas.h"

namespace kd {
namespace {

// Loads KDF and Markdown text into a viewer on a fake window host and checks the document, its
// layout and the reported progress. Each progress call is recorded as operation, stage and percent
// joined by colons, so a whole load compares as one list. Saving the document back to text gives
// the failure test its before and after.
struct KeldocFiles : ::testing::Test {
  TScopedFixedBitmapCanvases fixedBitmaps;
  TKDStyle style{nullptr};
  TKeldoc viewer{nullptr};
  std::unique_ptr<TFakeWindowHost> host;
  std::vector<std::string> progress;

  void SetUp() override {
    viewer.SetName("Keldoc1");
    viewer.SetStyle(&style);
    host = std::make_unique<TFakeWindowHost>(viewer, TSize{300, 200});
    viewer.OnProgress = [this](TCustomKeldoc*, TKDLongOperation op, TKDProgressStage stage,
                               uint8_t percent) {
      progress.push_back(std::to_string(op) + ":" + std::to_string(stage) + ":" +
                         std::to_string(percent));
    };
  }
  void TearDown() override { host.reset(); }
  std::string Saved() {
    std::ostringstream out;
    viewer.SaveKDF(out);
    return out.str();
  }
};

TEST_F(KeldocFiles, LoadReplacesTheDocumentFormatsItAndReportsProgress) {
  viewer.AppendTextRun("old", 0, 0);
  viewer.FormatDocument();
  std::istringstream in("KDF 1 2\r\n1 1 0 0 1 0\r\nnew\r\n0 1 -1 1 1 0\r\n text\r\n");
  viewer.LoadKDF(in);
  ASSERT_EQ(viewer.KDData().CountItems(), 2);
  EXPECT_EQ(viewer.KDData().TextOf(0), "new");
  EXPECT_EQ(viewer.KDData().DrawItems.Count(), 2);  // formatted, on one line
  EXPECT_EQ(viewer.KDData().DrawItems[1]->BeginsLine, false);
  // The running stage stops at 99; 100 is reported only with the final stage.
  EXPECT_EQ(progress, (std::vector<std::string>{"0:0:0", "0:1:50", "0:1:99", "0:2:100"}));
}

TEST_F(KeldocFiles, FailedLoadLeavesTheViewerAsItWas) {
  viewer.AppendTextRun("old", 0, 0);
  viewer.FormatDocument();
  const std::string before = Saved();
  // The first item is well formed and the error comes after it, so a loader that changed the
  // document while reading would leave a trace.
  std::istringstream in("KDF 1 2\r\n0 1 0 0 1 0\r\nfine\r\n-77 0 0 0 1 0 0\r\n");
  try {
    viewer.LoadKDF(in);
    ADD_FAILURE() << "no error";
  } catch (const EKDFDocumentError& e) {
    EXPECT_EQ(e.Line, 4);
  }
  // Comparing the saved text covers the whole document, not just the number of items.
  EXPECT_EQ(Saved(), before);
  EXPECT_EQ(viewer.KDData().DrawItems.Count(), 1);  // still formatted
}

TEST_F(KeldocFiles, MarkdownLinksBecomeJumpsWithTheirAddresses) {
  // Fills the sheet the viewer already refers to, before the load uses it.
  MakeMarkdownStyle(style);
  viewer.LoadMarkdown("# Title\n\nSee [the site](https://example.org/x).");
  EXPECT_TRUE(viewer.Options.Contains(kdoTagsArePChars));
  ASSERT_EQ(viewer.KDData().JumpList.Count(), 1);
  EXPECT_EQ(viewer.JumpTarget(viewer.FirstJumpNo()), "https://example.org/x");
  // Asserted, not just expected, because the next line dereferences it. The heading's checkpoint
  // name is in lower case.
  ASSERT_NE(viewer.KDData().FirstCheckpoint, nullptr);
  EXPECT_EQ(viewer.KDData().FirstCheckpoint->Name, "title");
}

}  // namespace
}  // namespace kd
