// What a format leaves of the viewer's interaction state: the selection keeps its characters
// across every format (its drawing items are made anew), the hover follows a document that the
// hover handler formatted or replaced, and jump numbers stay in 32 bits whatever FirstJumpNo is.
// The viewer runs on the fake window host with the fixed-metrics canvas (6 pixels a character,
// 13 pixels a line, margins 5).
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

#include "control/Keldoc.h"
#include "style/KDStyle.h"
#include "tests/support/FakeWindowHost.h"
#include "tests/support/WindowInput.h"

namespace kd {
namespace {

struct FormatCarryOver : ::testing::Test {
  TKDSystemSettings savedSettings = SystemSettings();
  TKDStyle style{nullptr};
  TKeldoc viewer{nullptr};
  std::unique_ptr<TFakeWindowHost> host;
  std::vector<int32_t> moves, jumps;

  void SetUp() override {
    viewer.SetName("Keldoc1");
    viewer.SetStyle(&style);
    host = std::make_unique<TFakeWindowHost>(viewer, TSize{300, 200});
    viewer.OnKDMouseMove = [this](TObject*, int32_t id) { moves.push_back(id); };
    viewer.OnJump = [this](TObject*, int32_t id) { jumps.push_back(id); };
  }
  void TearDown() override {
    host.reset();
    SystemSettings() = savedSettings;
  }
  TKeldocKDData& Data() { return viewer.KDData(); }
  // "plain " then the jump "link" (x 41..64 on the first line), then "more" and a second jump.
  void TwoJumps() {
    viewer.AppendTextRun("plain ", 0, 0);
    viewer.AppendTextRun("link", 4, -1);
    viewer.AppendTextRun(" more ", 0, -1);
    viewer.AppendTextRun("next", 4, -1);
    viewer.FormatDocument();
  }
};

TEST_F(FormatCarryOver, ASelectionKeepsItsCharactersWhenAStyleChangeIsFormatted) {
  viewer.AppendTextRun("Words enough to wrap into several lines once the text grows larger", 0, 0);
  viewer.FormatDocument();
  Data().SetSelItemBounds(0, 16, 0, 40);
  style.TextStyles->Items(0)->Size = 30;  // the same item now wraps into many more lines
  viewer.FormatDocument();
  int32_t s = -1, e = -1, so = 0, eo = 0;
  Data().GetSelItemBounds(true, s, e, so, eo);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, 0);
  EXPECT_EQ(so, 16);
  EXPECT_EQ(eo, 40);
  for (int32_t d : {Data().AnchorDrawItem, Data().ActiveDrawItem}) {
    ASSERT_GE(d, 0);
    ASSERT_LT(d, Data().DrawItems.Count());
  }
  EXPECT_LE(Data().ActiveOffset, Data().DrawItemLastOffset(Data().ActiveDrawItem));
}

TEST_F(FormatCarryOver, AHoverHandlerThatReplacesTheDocumentLeavesNoStaleJump) {
  TwoJumps();
  viewer.OnKDMouseMove = [this](TObject*, int32_t id) {
    moves.push_back(id);
    if (id < 0) return;
    viewer.ClearDocument();
    viewer.AppendTextRun("no links here", 0, 0);
    viewer.FormatDocument();
  };
  Window(viewer).WMMouseMove({}, 50, 10);
  EXPECT_EQ(moves, (std::vector<int32_t>{0}));
  EXPECT_EQ(Data().JumpList.Count(), 0);
  EXPECT_EQ(Data().HoveredData, nullptr);
  EXPECT_EQ(Data().HoveredJump, -1);
  EXPECT_FALSE(Data().DocState.Contains(dsJumpHovered));
}

TEST_F(FormatCarryOver, AHoverHandlerThatFormatsAgainKeepsTheJumpUnderThePointer) {
  TwoJumps();
  viewer.OnKDMouseMove = [this](TObject*, int32_t id) {
    moves.push_back(id);
    if (id >= 0) viewer.FormatDocument();
  };
  Window(viewer).WMMouseMove({}, 50, 10);
  ASSERT_EQ(Data().HoveredData, &Data());
  EXPECT_EQ(Data().HoveredJump, 0);
  Window(viewer).WMMouseMove({}, 52, 10);  // the same jump: no new event
  EXPECT_EQ(moves, (std::vector<int32_t>{0}));
}

TEST_F(FormatCarryOver, JumpNumbersStopAtTheLargestInteger) {
  viewer.SetFirstJumpNo(INT32_MAX);
  TwoJumps();
  const int32_t nextX = 5 + 6 * 16 + 3;  // inside "next"
  Window(viewer).WMMouseMove({}, nextX, 10);
  Window(viewer).WMMouseDown(mbLeft, {ssLeft}, nextX, 10);
  Window(viewer).WMMouseUp(mbLeft, {}, nextX, 10);
  EXPECT_EQ(moves, (std::vector<int32_t>{INT32_MAX}));
  EXPECT_EQ(jumps, (std::vector<int32_t>{INT32_MAX}));
  EXPECT_EQ(viewer.JumpItemNo(INT32_MAX), 1);  // the first jump holds that number
}

}  // namespace
}  // namespace kd
