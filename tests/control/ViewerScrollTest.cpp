// The viewer's scrolling on a fake window host: autoscroll while a button is held, the
// vertical unit size of tall documents, vertical alignment of a short one, a wheel step of 0
// and the pointer move replayed after scrolling.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "control/Keldoc.h"
#include "document/KDItemPicture.h"
#include "style/KDStyle.h"
#include "tests/control/ViewerFixture.h"
#include "tests/support/FakeWindowHost.h"
#include "tests/support/FixedCanvas.h"
#include "tests/support/WindowInput.h"

namespace kd {
namespace {

TEST_F(ViewerFixture, AutoscrollStepsAtTheEdges) {
  struct TCase {
    int32_t v;
    int32_t step;
  };
  // The client is 300 x 200.
  const TCase rows[] = {{-21, -10}, {-20, -1}, {-1, -1},  {0, 0},   {200, 0},
                        {201, 1},   {220, 1},  {221, 10}, {300, 10}};
  for (const TCase& c : rows) {
    Window(viewer).WMMouseMove(TShiftState(), 10, c.v);
    EXPECT_EQ(viewer.AutoScrollDY, c.step) << "Y = " << c.v;
    EXPECT_EQ(viewer.AutoScrollDX, 0) << "Y = " << c.v;
  }
  Window(viewer).WMMouseMove(TShiftState(), 321, 10);
  EXPECT_EQ(viewer.AutoScrollDX, 10);
  EXPECT_EQ(viewer.AutoScrollDY, 0);
  Window(viewer).WMMouseMove(TShiftState(), 300, 10);
  EXPECT_EQ(viewer.AutoScrollDX, 0);
}

TEST_F(ViewerFixture, AutoscrollTimerRunsWhileTheLeftButtonIsHeld) {
  Lines(60);
  viewer.FormatDocument();
  ASSERT_GT(viewer.ContentHeightUnits, 30);

  // A press and release without moving: the timer starts and stops, nothing scrolls.
  Window(viewer).WMMouseDown(mbLeft, TShiftState{ssLeft}, 10, 10);
  EXPECT_TRUE(host->TimerActive(1));
  EXPECT_EQ(host->TimerInterval(1), 100);
  EXPECT_TRUE(host->FireTimer(1));
  EXPECT_EQ(viewer.VertPosition, 0);
  Window(viewer).WMMouseUp(mbLeft, TShiftState(), 10, 10);
  EXPECT_FALSE(host->TimerActive(1));

  // Dragged below the client: one unit per tick close to it, ten further away.
  Window(viewer).WMMouseDown(mbLeft, TShiftState{ssLeft}, 10, 10);
  Window(viewer).WMMouseMove(TShiftState{ssLeft}, 10, 210);
  host->FireTimer(1);
  EXPECT_EQ(viewer.VertPosition, 1);
  Window(viewer).WMMouseMove(TShiftState{ssLeft}, 10, 250);
  host->FireTimer(1);
  EXPECT_EQ(viewer.VertPosition, 11);
  // A second press does not start a second timer; a right release does not stop it.
  Window(viewer).WMMouseDown(mbLeft, TShiftState{ssLeft}, 10, 250);
  EXPECT_EQ(host->LogOf("SetTimer").size(), 2u);
  Window(viewer).WMMouseUp(mbRight, TShiftState(), 10, 250);
  EXPECT_TRUE(host->TimerActive(1));
  // Dropping the formatting stops it.
  viewer.DropFormatting();
  EXPECT_FALSE(host->TimerActive(1));
}

TEST_F(ViewerFixture, UnitSizeFollowsTheDocumentHeight) {
  auto* box = new TTallBox(1000);
  viewer.AppendItem("", std::unique_ptr<TCustomKDItemInfo>(box));
  viewer.FormatDocument();
  const int32_t extra = Data().DocumentHeight - 1000;

  box->Height = 500000 - extra;
  viewer.FormatDocument();
  ASSERT_EQ(Data().DocumentHeight, 500000);
  // 500000 div 32000 = 15, and 500000 div 15 = 33333 is still above 32000.
  EXPECT_EQ(viewer.VertUnitSize, 16);
  EXPECT_EQ(viewer.ContentHeightUnits, 31250);
  EXPECT_LE(viewer.VertRangeMax, TKeldocKDData::MaxVertUnits);
  // The whole document is reachable: the last page ends at its bottom.
  viewer.ScrollVertTo(viewer.ContentHeightUnits);
  EXPECT_EQ(viewer.VertPosition, 31250 - 200 / 16);

  box->Height = 100;
  viewer.FormatDocument();
  EXPECT_EQ(viewer.VertUnitSize, 10);

  // Without the vertical bar the range is not limited, so the unit size stays.
  viewer.SetVScrollVisible(false);
  box->Height = 500000 - extra;
  viewer.FormatDocument();
  EXPECT_EQ(viewer.VertUnitSize, 10);
  EXPECT_EQ(viewer.ContentHeightUnits, 50000);
  // A unit size that would break the limit is refused while the bar is shown.
  viewer.SetVScrollVisible(true);
  viewer.SetVertUnitSize(12);
  EXPECT_EQ(viewer.VertUnitSize, 10);
  viewer.SetVertUnitSize(20);
  EXPECT_EQ(viewer.VertUnitSize, 20);
  viewer.SetVertUnitSize(0);
  EXPECT_EQ(viewer.VertUnitSize, 20);
}

TEST_F(ViewerFixture, VerticalAlignmentOfAShortDocument) {
  // An empty document is as high as its margins: 100 pixels in a client area of 200.
  viewer.TopMargin = 50;
  viewer.BottomMargin = 50;
  struct TCase {
    TTextLayout align;
    int32_t clientHeight;
    int32_t offset;
  };
  const TCase rows[] = {{tlTop, 300, 0},      {tlCenter, 300, 100}, {tlBottom, 300, 200},
                        {tlCenter, 301, 100}, {tlBottom, 60, 0},    {tlCenter, 60, 0}};
  for (const TCase& c : rows) {
    viewer.VAlign = c.align;
    host->Resize({300, c.clientHeight});
    viewer.FormatDocument();
    ASSERT_EQ(Data().DocumentHeight, 100);
    EXPECT_EQ(Data().VerticalAlignmentOffset(), c.offset)
        << "align " << c.align << " client " << c.clientHeight;
    EXPECT_EQ(Data().GetVertOffset(), -c.offset);
    EXPECT_EQ(Data().DataOrigin(), (TPoint{0, c.offset}));
  }
}

TEST_F(ViewerFixture, WheelStepZeroDoesNotScroll) {
  Lines(60);
  viewer.FormatDocument();
  viewer.WheelStep = 0;
  EXPECT_FALSE(Window(viewer).WMMouseWheel(1, TShiftState(), TPoint{10, 10}));
  EXPECT_EQ(viewer.VertPosition, 0);
  viewer.WheelStep = 2;
  EXPECT_TRUE(Window(viewer).WMMouseWheel(1, TShiftState(), TPoint{10, 10}));
  EXPECT_EQ(viewer.VertPosition, 2);
}

TEST_F(ViewerFixture, ScrollingReplaysThePointerMoveAtTheCursor) {
  Lines(60);
  viewer.FormatDocument();
  std::vector<std::string> moves;
  viewer.OnMouseMove = [&moves](TObject*, TShiftState s, int32_t x, int32_t y) {
    moves.push_back(std::to_string(x) + "," + std::to_string(y) +
                    (s.Contains(ssLeft) ? " left" : "") + (s.Contains(ssShift) ? " shift" : ""));
  };
  // The client area's top-left corner is at (100, 200) on the screen.
  host->Cursor = {130, 250};
  host->SetKeyDown(VK_LBUTTON, true);
  host->SetKeyDown(VK_SHIFT, true);
  viewer.ScrollVertTo(3);
  host->SetKeyDown(VK_LBUTTON, false);
  host->SetKeyDown(VK_SHIFT, false);
  viewer.SetHorzOffset(0);   // no change: no replay
  host->Cursor = {99, 250};  // left of the client area
  viewer.ScrollVertTo(5);
  host->Cursor = {130, 400};  // below it (the client is 200 high)
  viewer.ScrollVertTo(6);
  EXPECT_EQ(moves, (std::vector<std::string>{"30,50 left shift"}));
  // The replayed move also sets the autoscroll steps, like every move.
  host->Cursor = {130, 399};
  viewer.ScrollVertTo(7);
  EXPECT_EQ(viewer.AutoScrollDY, 0);
  EXPECT_EQ(moves.size(), 2u);
}

}  // namespace
}  // namespace kd
