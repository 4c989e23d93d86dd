// The scroller on a fake window host: ranges and clamping, position changes and what they ask
// of the window, scroll-bar requests, keys, the wheel, child controls, creation parameters and
// the palette.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "control/KDScroll.h"
#include "tests/support/FakeWindowHost.h"

namespace kd {
namespace {

// Restores the process-wide settings a test changes.
struct TSettingsGuard {
  // The copy is taken when the guard is constructed, so a guard has to exist before the first
  // setting is changed. The destructor also runs when an ASSERT leaves the test early, so one
  // test's settings don't leak into the next.
  TKDSystemSettings saved = SystemSettings();
  ~TSettingsGuard() { SystemSettings() = saved; }
};

// A scroller in a 300 x 200 client area: 20 vertical units of 10 pixels per page.
struct ScrollerFixture : ::testing::Test {
  // Declared first and therefore destroyed last: the settings come back only after the host and
  // the scroller are gone.
  TSettingsGuard settings;
  TKDScroller s{nullptr};
  // Built on a reference to s and declared after it, so the host goes first even without the reset
  // in TearDown.
  std::unique_ptr<TFakeWindowHost> host;
  int vScrolled = 0, hScrolled = 0;

  void SetUp() override {
    // Constructing the host creates the window. The handlers are attached afterwards, so
    // notifications raised during creation are not counted.
    host = std::make_unique<TFakeWindowHost>(s, TSize{300, 200});
    s.OnVScrolled = [this](TObject*) { ++vScrolled; };
    s.OnHScrolled = [this](TObject*) { ++hScrolled; };
  }
  void TearDown() override { host.reset(); }
  // Content of width pixels and height units, positioned at (x, units).
  void Content(int32_t width, int32_t units, int32_t x = 0, int32_t y = 0) {
    // The ranges have to come first because both positions are clamped to them: an offset of 100
    // asked for while the content is still 300 pixels wide would end up as 0. The log and the
    // counters are cleared last, so a test sees only what it does itself. Table tests call this
    // once per case to get back to a known start.
    s.UpdateScrollRanges(width, units, true);
    s.SetHorzOffset(x);
    s.ScrollVertTo(y);
    host->Log.clear();
    vScrolled = hScrolled = 0;
  }
};

// Each override records its call and then runs the inherited method, so the real creation work
// still happens while the order is checked. The defaults are read before a host exists, the
// creation order inside the host's scope and the closing call after it.
TEST(ScrollerCreation, DefaultsAndWindowCreationOrder) {
  struct TRecording : TKDScroller {
    using TKDScroller::TKDScroller;
    std::vector<std::string> calls;
    void ResetScrollPosition() override {
      // The unit size is recorded with the call to show that it has already gone from the default
      // 1 to 10 when the positions are reset.
      calls.push_back("reset unit=" + std::to_string(VertUnitSize));
      TKDScroller::ResetScrollPosition();
    }
    void OpenEditTheme() override {
      calls.push_back("open theme");
      TKDScroller::OpenEditTheme();
    }
    void InitScrollRanges() override {
      calls.push_back("init ranges");
      TKDScroller::InitScrollRanges();
    }
    void CloseEditTheme() override {
      calls.push_back("close theme");
      TKDScroller::CloseEditTheme();
    }
  } s(nullptr);
  EXPECT_EQ(s.VertUnitSize, 1);
  EXPECT_TRUE(s.Tracking);
  EXPECT_TRUE(s.VScrollVisible());
  EXPECT_TRUE(s.HScrollVisible());
  EXPECT_TRUE(s.UseXPThemes());
  EXPECT_TRUE(s.TabStop);
  EXPECT_EQ(s.WheelStep, 2);
  EXPECT_EQ(s.BorderStyle(), bsNone);
  EXPECT_EQ(s.DoInPaletteMode(), kdpaCreateCopies);
  EXPECT_EQ(s.BiDiMode(), kdbdUnspecified);
  EXPECT_EQ(s.LineScrollUnits, 1);
  EXPECT_FALSE(s.RepaintWholeOnScroll);

  // Written straight to the fields, past the clamping setters, to leave stale positions that
  // window creation must set back to 0.
  s.HorzOffset = 7;
  s.VertPosition = 3;
  {
    // The height is deliberately not a multiple of the unit size: 205 div 10 gives 20 units and
    // the odd 5 pixels are dropped.
    TFakeWindowHost host(s, {300, 205});
    EXPECT_EQ(s.calls, (std::vector<std::string>{"reset unit=10", "open theme", "init ranges"}));
    EXPECT_EQ(s.VertUnitSize, 10);
    EXPECT_EQ(s.HorzOffset, 0);
    EXPECT_EQ(s.VertPosition, 0);
    // The initial ranges are the client area itself: 300 pixels, 205 div 10 units.
    EXPECT_EQ(s.ContentWidth, 300);
    EXPECT_EQ(s.ContentHeightUnits, 20);
    EXPECT_EQ(s.EditTheme, 0u);  // no theme library here
    // Emptied before the host leaves its scope, so that the comparison below sees only the calls
    // made while the window is destroyed.
    s.calls.clear();
  }
  EXPECT_EQ(s.calls, (std::vector<std::string>{"close theme"}));
  EXPECT_FALSE(s.HandleAllocated());
}

struct TClampCase {
  const char* name;
  int32_t units;    // content height in units (the page is 20)
  bool vScroll;     // VScrollVisible
  int32_t request;  // position asked for
  int32_t expected;
  bool barShown;
};

// The highest position is the content height less one page, but not below 0: 100 - 20 = 80, 21 -
// 20 = 1, and 10 - 20 gives 0. The bar shows when it is switched on and the content is taller than
// a page; clamping does not depend on the switch.
TEST_F(ScrollerFixture, VerticalClampingKeepsTheLastPageFull) {
  const TClampCase cases[] = {
      {"beyond the end", 100, true, 95, 80, true},
      {"exactly the last page", 100, true, 80, 80, true},
      {"before the start", 100, true, -5, 0, true},
      {"content smaller than the client", 10, true, 5, 0, false},
      {"content exactly one page", 20, true, 1, 0, false},
      {"one unit more than a page", 21, true, 5, 1, true},
      {"bar off still clamps", 100, false, 95, 80, false},
      {"bar off, small content", 10, false, 5, 0, false},
  };
  for (const TClampCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Cases share one scroller, so the position left by the previous case is cleared before the
    // ranges change.
    s.ScrollVertTo(0);
    s.SetVScrollVisible(c.vScroll);
    s.UpdateScrollRanges(300, c.units, true);
    s.ScrollVertTo(c.request);
    EXPECT_EQ(s.VertPosition, c.expected);
    EXPECT_EQ(host->BarShown(sbVertical), c.barShown);
    EXPECT_EQ(s.VertPageUnits, 20);
    // The maximum is the index of the last unit and not the count, so 100 units give the range
    // 0..99.
    EXPECT_EQ(s.VertRangeMax, c.units - 1);
  }
}

TEST_F(ScrollerFixture, HundredUnitsWithThirtyVisibleAllowZeroToSeventy) {
  host->Resize({300, 305});  // 305 div 10 = 30 units visible
  s.UpdateScrollRanges(300, 100, true);
  s.ScrollVertTo(1000);
  EXPECT_EQ(s.VertPosition, 70);
  // The fields are minimum, maximum, page and position. The largest position is maximum - page +
  // 1, here 99 - 30 + 1 = 70.
  EXPECT_EQ(host->GetScrollInfo(sbVertical), (TScrollInfo{0, 99, 30, 70}));
  s.ScrollVertTo(-1000);
  EXPECT_EQ(s.VertPosition, 0);
}

TEST_F(ScrollerFixture, ShrinkingContentPullsThePositionBack) {
  // Starts at the last position for 100 units. With 50 units the last position is 50 - 20 = 30,
  // and with 5 units the content is shorter than a page, which leaves 0.
  Content(300, 100, 0, 80);
  s.UpdateScrollRanges(300, 50, true);
  EXPECT_EQ(s.VertPosition, 30);
  s.UpdateScrollRanges(300, 5, true);
  EXPECT_EQ(s.VertPosition, 0);
  // The ranges update only moves the position; no scroll notification.
  EXPECT_EQ(vScrolled, 0);
}

TEST_F(ScrollerFixture, HorizontalClampingAndHiddenBar) {
  Content(1000, 10);
  EXPECT_EQ(host->GetScrollInfo(sbHorizontal), (TScrollInfo{0, 999, 300, 0}));
  s.SetHorzOffset(5000);
  EXPECT_EQ(s.HorzOffset, 700);
  // The pixels move by the clamped distance, 700, and not by the 5000 asked for. The sign is
  // negative because the picture moves left as the offset grows.
  EXPECT_EQ(host->LogOf("ScrollClient"), (std::vector<std::string>{"ScrollClient -700,0"}));
  EXPECT_EQ(hScrolled, 1);

  s.SetHScrollVisible(false);
  EXPECT_FALSE(host->BarShown(sbHorizontal));
  // A page of 2 covers the whole range 0..1, so there is nothing to scroll and the bar hides. The
  // content's real width is not passed on, which is why clamping cannot rely on the bar's numbers.
  EXPECT_EQ(host->GetScrollInfo(sbHorizontal), (TScrollInfo{0, 1, 2, 0}));
  s.SetHorzOffset(5000);
  EXPECT_EQ(s.HorzOffset, 700);  // clamped without the bar
  s.SetHorzOffset(-1);
  EXPECT_EQ(s.HorzOffset, 0);
  // Content that shrinks pulls the offset back without the bar too (as the vertical position):
  // the view does not stay scrolled past the content's right edge.
  s.SetHorzOffset(700);
  // The last offset is the content width less the client width: 500 - 300 = 200. At 200 pixels the
  // content is narrower than the client, so the offset falls to 0.
  s.UpdateScrollRanges(500, 10, true);
  EXPECT_EQ(s.HorzOffset, 200);
  s.UpdateScrollRanges(200, 10, true);
  EXPECT_EQ(s.HorzOffset, 0);
  EXPECT_FALSE(host->BarShown(sbHorizontal));

  // Narrow content: the bar hides by its page and range.
  s.SetHScrollVisible(true);
  s.UpdateScrollRanges(200, 10, true);
  EXPECT_FALSE(host->BarShown(sbHorizontal));
  EXPECT_EQ(s.HorzOffset, 0);
}

TEST_F(ScrollerFixture, PositionChangesShiftPixelsOrRepaint) {
  Content(300, 100);
  s.ScrollVertTo(5);
  // The order matters: the bar learns the new position, the existing pixels are shifted by 5 units
  // of 10 pixels, and then the uncovered strip is painted at once.
  EXPECT_EQ(host->Log, (std::vector<std::string>{"SetScrollInfo V 0..99 page=20 pos=5",
                                                 "ScrollClient 0,-50", "UpdateNow"}));
  EXPECT_EQ(vScrolled, 1);

  // The same position again: nothing happens and no notification.
  host->Log.clear();
  s.ScrollVertTo(5);
  // Just the pixel shift and the notification are checked here; whether the bar is told its
  // position again is left open.
  EXPECT_TRUE(host->LogOf("ScrollClient").empty());
  EXPECT_EQ(vScrolled, 1);

  // Without repainting the caller paints: no pixels move.
  host->Log.clear();
  s.SetVertPosition(2, false);
  EXPECT_EQ(s.VertPosition, 2);
  EXPECT_EQ(host->Log, (std::vector<std::string>{"SetScrollInfo V 0..99 page=20 pos=2"}));
  // The notification depends on the position changing, not on repainting, so it is raised here
  // too.
  EXPECT_EQ(vScrolled, 2);

  // A background that stays put: the whole client area is repainted.
  host->Log.clear();
  s.RepaintWholeOnScroll = true;
  s.ScrollVertTo(4);
  EXPECT_EQ(host->Log, (std::vector<std::string>{"SetScrollInfo V 0..99 page=20 pos=4",
                                                 "Invalidate all", "UpdateNow"}));
  s.SetHorzOffset(0);  // horizontally already at 0: nothing
  EXPECT_EQ(hScrolled, 0);
}

TEST_F(ScrollerFixture, BeforeScrollHookAndNotificationsFollowRealChanges) {
  struct THooked : TKDScroller {
    using TKDScroller::TKDScroller;
    std::vector<std::string> calls;
    // The position in the recorded text shows that VertPosition already holds the new, clamped
    // value when this hook runs; the old one can no longer be read from it.
    void BeforeScroll() override { calls.push_back("before " + std::to_string(VertPosition)); }
    void AfterVertScroll() override {
      calls.push_back("after " + std::to_string(VertPosition));
      TKDScroller::AfterVertScroll();
    }
  } h(nullptr);
  TFakeWindowHost hostH(h, {300, 200});
  h.UpdateScrollRanges(300, 100, true);
  // The second request differs from the first, but both clamp to 80. A change is judged after
  // clamping, so the hooks run once.
  h.ScrollVertTo(200);  // clamped to 80 by the bar
  h.ScrollVertTo(300);  // still 80: no change
  EXPECT_EQ(h.calls, (std::vector<std::string>{"before 80", "after 80"}));
}

struct TRequestCase {
  const char* name;
  TScrollBarKind kind;
  TScrollCode code;
  // The position sent with the request. It counts for the two thumb codes; the end-of-scrolling
  // case passes 70 and must stay at 30.
  int32_t thumb;
  bool tracking;
  int32_t expected;  // VertPosition or HorzOffset afterwards
};

// A vertical line is 1 unit and a page 20, so page up from 30 gives 10. A horizontal line is 10
// pixels and a page 300: page left from 100 would be -200 and stops at 0, page right gives 400. A
// thumb released at 900 is clamped to 1000 - 300 = 700. Tracking affects dragging and not the
// release.
TEST_F(ScrollerFixture, ScrollBarRequests) {
  // Vertical: 100 units, page 20, from 30. Horizontal: 1000 pixels, page 300, from 100.
  const TRequestCase cases[] = {
      {"line up", sbVertical, SB_LINEUP, 0, true, 29},
      {"line down", sbVertical, SB_LINEDOWN, 0, true, 31},
      {"page up", sbVertical, SB_PAGEUP, 0, true, 10},
      {"page down", sbVertical, SB_PAGEDOWN, 0, true, 50},
      {"thumb dragged", sbVertical, SB_THUMBTRACK, 45, true, 45},
      {"thumb dragged, tracking off", sbVertical, SB_THUMBTRACK, 45, false, 30},
      {"thumb released, tracking off", sbVertical, SB_THUMBPOSITION, 45, false, 45},
      {"top", sbVertical, SB_TOP, 0, true, 0},
      {"bottom", sbVertical, SB_BOTTOM, 0, true, 80},
      {"end of scrolling", sbVertical, SB_ENDSCROLL, 70, true, 30},
      {"line left", sbHorizontal, SB_LINEUP, 0, true, 90},
      {"line right", sbHorizontal, SB_LINEDOWN, 0, true, 110},
      {"page left", sbHorizontal, SB_PAGEUP, 0, true, 0},
      {"page right", sbHorizontal, SB_PAGEDOWN, 0, true, 400},
      {"thumb dragged", sbHorizontal, SB_THUMBTRACK, 250, true, 250},
      {"thumb dragged, tracking off", sbHorizontal, SB_THUMBTRACK, 250, false, 100},
      {"thumb released", sbHorizontal, SB_THUMBPOSITION, 900, false, 700},
      {"left end", sbHorizontal, SB_TOP, 0, true, 0},
      {"right end", sbHorizontal, SB_BOTTOM, 0, true, 700},
  };
  for (const TRequestCase& c : cases) {
    SCOPED_TRACE(std::string(c.kind == sbVertical ? "vertical " : "horizontal ") + c.name);
    Content(1000, 100, 100, 30);
    s.Tracking = c.tracking;
    s.WMScroll(c.kind, c.code, c.thumb);
    EXPECT_EQ(c.kind == sbVertical ? s.VertPosition : s.HorzOffset, c.expected);
    // The other axis must keep its starting value, which catches a request that is applied to the
    // wrong direction.
    EXPECT_EQ(c.kind == sbVertical ? s.HorzOffset : s.VertPosition,
              c.kind == sbVertical ? 100 : 30);
  }
}

TEST_F(ScrollerFixture, ScrollingKeys) {
  struct TKeyCase {
    uint16_t key;
    int32_t vert, horz;
  };
  // Up, down and the page keys move as the scroll-bar requests do, left and right by 10 pixels.
  // Home and End act on the vertical position and leave the horizontal offset at 100. The last two
  // keys are not scrolling keys and change nothing.
  const TKeyCase cases[] = {
      {VK_PRIOR, 10, 100}, {VK_NEXT, 50, 100}, {VK_HOME, 0, 100}, {VK_END, 80, 100},
      {VK_UP, 29, 100},    {VK_DOWN, 31, 100}, {VK_LEFT, 30, 90}, {VK_RIGHT, 30, 110},
      {VK_SPACE, 30, 100}, {'A', 30, 100},
  };
  for (const TKeyCase& c : cases) {
    SCOPED_TRACE(c.key);
    Content(1000, 100, 100, 30);
    // WMKeyDown takes the key by reference, since a handler may change it, so it needs a variable
    // that is not const.
    uint16_t key = c.key;
    s.WMKeyDown(key, TShiftState{ssCtrl});  // modifiers are not looked at
    EXPECT_EQ(s.VertPosition, c.vert);
    EXPECT_EQ(s.HorzOffset, c.horz);
  }
  // OnKeyDown runs first and may cancel the key.
  Content(1000, 100, 100, 30);
  // Setting the key to 0 is how a handler cancels it; the Page Down below then leaves the position
  // at 30.
  s.OnKeyDown = [](TObject*, uint16_t& key, TShiftState) { key = 0; };
  uint16_t key = VK_NEXT;
  s.WMKeyDown(key, {});
  EXPECT_EQ(s.VertPosition, 30);
  EXPECT_TRUE(s.WantsKey(VK_LEFT) && s.WantsKey(VK_DOWN));
  EXPECT_FALSE(s.WantsKey(VK_TAB));
}

// At 96 pixels per inch a notch moves WheelStep * lines / 3 units, rounded: 2 * 3 / 3 = 2, 5 * 1 /
// 3 gives 2 and 3 * 10 / 3 = 10. The page setting replaces this with the 20 units of a page. Three
// notches move three times as far, from 30 to 36.
TEST_F(ScrollerFixture, Wheel) {
  struct TWheelCase {
    const char* name;
    int32_t wheelStep;
    int32_t lines;
    // When false, the line count in the settings is ignored: that case stores 0 lines and still
    // scrolls as for 3.
    bool readable;
    bool vScroll;
    int32_t notches;  // > 0: down
    int32_t expected;
    // The return value expected from WMMouseWheel. It is false when the wheel is switched off by a
    // step or a line count of 0, but true when the distance merely rounds to 0.
    bool handled;
  };
  // The Windows constant is unsigned with all bits set, while the line count is kept signed here,
  // so it needs the cast.
  const int32_t pageScroll = static_cast<int32_t>(WHEEL_PAGESCROLL);
  const TWheelCase cases[] = {
      {"default: 2 units (20 pixels) per notch", 2, 3, true, true, 1, 32, true},
      {"up", 2, 3, true, true, -1, 28, true},
      {"three notches", 2, 3, true, true, 3, 36, true},
      {"wheel step 0", 0, 3, true, true, 1, 30, false},
      {"0 lines per notch", 2, 0, true, true, 1, 30, false},
      {"one page per notch", 2, pageScroll, true, true, 1, 50, true},
      {"setting unreadable: 3 lines", 2, 0, false, true, 1, 32, true},
      {"step 1, 3 lines", 1, 3, true, true, 1, 31, true},
      {"step 5, 1 line: 5/3 rounds to 2", 5, 1, true, true, 1, 32, true},
      {"step 1, 1 line: 1/3 rounds to 0, still handled", 1, 1, true, true, 1, 30, true},
      {"step 3, 10 lines", 3, 10, true, true, -1, 20, true},
      {"bar off still scrolls", 2, 3, true, false, 1, 32, true},
  };
  for (const TWheelCase& c : cases) {
    SCOPED_TRACE(c.name);
    s.SetVScrollVisible(c.vScroll);
    // Called after the bar is switched on or off, so the start at 30 is reached with the bar in
    // the state under test.
    Content(300, 100, 0, 30);
    s.WheelStep = c.wheelStep;
    SystemSettings().WheelScrollLines = c.lines;
    SystemSettings().WheelScrollLinesReadable = c.readable;
    EXPECT_EQ(s.WMMouseWheel(c.notches, {}, {10, 10}), c.handled);
    EXPECT_EQ(s.VertPosition, c.expected);
  }
}

// The window host's canvas has the device's pixels per inch: at a device pixel ratio of 2 a
// notch moves twice the units of 10 device pixels, the same distance on the screen.
TEST_F(ScrollerFixture, WheelNotchScrollsTheSameDistanceAtEveryPixelRatio) {
  // The distance of 2 units grows with PpiY / 96: 144 gives 3 units and 192 gives 4. At 72 the
  // product is 1.5, which still moves 2 units.
  const struct { int32_t Ppi, Expected; } cases[] = {{96, 32}, {144, 33}, {192, 34}, {72, 32}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Ppi);
    host->MeasureCanvas().PpiY = c.Ppi;
    Content(300, 100, 0, 30);
    s.WheelStep = 2;
    SystemSettings().WheelScrollLines = 3;
    EXPECT_TRUE(s.WMMouseWheel(1, {}, {10, 10}));
    EXPECT_EQ(s.VertPosition, c.Expected);
  }
}

TEST_F(ScrollerFixture, WheelEventsComeFirst) {
  Content(300, 100, 0, 30);
  int downs = 0;
  // Called once per notch, so a turn of 2 notches raises it twice. Marking the notch as handled
  // suppresses the scroller's own movement.
  s.OnMouseWheelDown = [&](TObject*, TShiftState, TPoint, bool& handled) {
    ++downs;
    handled = true;
  };
  EXPECT_TRUE(s.WMMouseWheel(2, {}, {0, 0}));
  EXPECT_EQ(downs, 2);
  EXPECT_EQ(s.VertPosition, 30);

  int wheel = 0;
  s.OnMouseWheel = [&](TObject*, TShiftState, int32_t delta, TPoint, bool& handled) {
    wheel = delta;
    handled = true;
  };
  EXPECT_TRUE(s.WMMouseWheel(-1, {}, {0, 0}));
  // The handler gets the delta in the Windows convention, 120 per notch and positive away from the
  // user, while the notches argument is positive downwards. The sign is therefore turned: -1
  // becomes 120.
  EXPECT_EQ(wheel, 120);
  EXPECT_EQ(s.VertPosition, 30);
}

// Top is limited to -10000, so the child's true position is kept in Tag. Scrolling down 25500
// pixels gives 500 - 25500 = -25000 in Tag and -10000 in Top. On the way back Tag returns to 500
// and Top follows it; counting back from the limited Top would give 15500.
TEST_F(ScrollerFixture, ChildControlFarAboveTheViewComesBack) {
  Content(300, 3000);  // 30000 pixels of content
  TControl child(nullptr);
  child.SetParent(&s);
  child.SetBounds(10, 500, 40, 20);
  // The scroller works from this value, so it has to match the child's top when the child is
  // placed at position 0.
  child.Tag = 500;  // its top in the content

  s.ScrollVertTo(2550);  // 25500 pixels down
  EXPECT_EQ(child.Tag, -25000);
  EXPECT_EQ(child.Top(), -10000);
  EXPECT_EQ(child.Left(), 10);

  s.SetHorzOffset(0);
  // Content of 300 pixels leaves no horizontal room, so it is widened before the offset of 30 can
  // take effect. The child then moves from 10 to -20, and its limited Top must not change.
  s.UpdateScrollRanges(1000, 3000, true);
  s.SetHorzOffset(30);
  EXPECT_EQ(child.Left(), -20);
  EXPECT_EQ(child.Top(), -10000);

  s.ScrollVertTo(0);
  EXPECT_EQ(child.Tag, 500);
  EXPECT_EQ(child.Top(), 500);
  EXPECT_EQ(child.Width(), 40);
  EXPECT_EQ(child.Height(), 20);
  // The child is a local and is destroyed before the fixture's scroller, so it is detached first.
  child.SetParent(nullptr);
}

TEST_F(ScrollerFixture, RangesAtDesignTimeAndWithoutWindow) {
  s.SetDesigning(true);
  s.UpdateScrollRanges(1000, 100, true);
  // While designing, the ranges update leaves the host's scroll information at its default values,
  // although the content is larger than the client both ways.
  EXPECT_EQ(host->GetScrollInfo(sbVertical), TScrollInfo{});
  EXPECT_EQ(host->GetScrollInfo(sbHorizontal), TScrollInfo{});
  EXPECT_FALSE(host->BarShown(sbVertical));
  s.SetDesigning(false);

  TKDScroller unattached(nullptr);
  // Without a window the update is dropped, not remembered: the content height stays 0 and the
  // position setters have no effect either.
  unattached.UpdateScrollRanges(1000, 100, true);
  unattached.ScrollVertTo(5);
  unattached.SetHorzOffset(5);
  EXPECT_EQ(unattached.ContentHeightUnits, 0);
  EXPECT_EQ(unattached.VertPosition, 0);
  EXPECT_EQ(unattached.HorzOffset, 0);
}

TEST_F(ScrollerFixture, ZeroSizeClientAndReentrantResize) {
  host->Resize({0, 0});
  s.UpdateScrollRanges(100, 50, true);
  EXPECT_EQ(s.VertPageUnits, 0);
  s.WMScroll(sbVertical, SB_PAGEDOWN, 0);  // a page of 0 units
  EXPECT_EQ(s.VertPosition, 0);
  s.ScrollVertTo(1000);
  // With a page of 0 units, content less page would give 50, one past the last unit. The position
  // also stops at the range's maximum, 50 - 1 = 49.
  EXPECT_EQ(s.VertPosition, 49);
  SystemSettings().WheelScrollLines = static_cast<int32_t>(WHEEL_PAGESCROLL);
  // A page per notch is a distance of 0 here, yet the wheel still counts as handled.
  EXPECT_TRUE(s.WMMouseWheel(1, {}, {0, 0}));
  EXPECT_EQ(s.VertPosition, 49);

  // OnResize, raised at the end of every ranges update, may update the ranges again (as a
  // re-format on resize does): the nested call is ignored, so nothing loops.
  host->Resize({300, 200});
  int resizes = 0;
  s.OnResize = [&](TObject*) {
    ++resizes;
    // Asks for 10 units where the outer call set 50, so the final height shows which of the two
    // calls took effect.
    s.UpdateScrollRanges(100, 10, true);
  };
  s.UpdateScrollRanges(100, 50, true);
  EXPECT_EQ(resizes, 1);
  EXPECT_EQ(s.ContentHeightUnits, 50);
}

TEST_F(ScrollerFixture, VertUnitSizeBelowOneIsRefused) {
  s.SetVertUnitSize(16);
  EXPECT_EQ(s.VertUnitSize, 16);
  // Heights in pixels are divided by the unit size, so 0 must never be stored. A refused value
  // leaves the previous size, 16, in place.
  s.SetVertUnitSize(0);
  s.SetVertUnitSize(-3);
  EXPECT_EQ(s.VertUnitSize, 16);
}

TEST_F(ScrollerFixture, CreationParametersAndRecreation) {
  struct TParamCase {
    const char* name;
    TBorderStyle border;
    // The sunken edge needs both flags together with a single border; with either one off, the
    // border is the flat WS_BORDER.
    bool ctl3D, newStyle;
    TKDBiDiMode bidi;
    uint32_t style, exStyle;
  };
  const uint32_t always = WS_VSCROLL | WS_HSCROLL | WS_CLIPCHILDREN;
  const TParamCase cases[] = {
      {"no border", bsNone, true, true, kdbdUnspecified, always, 0},
      {"single, sunken client edge", bsSingle, true, true, kdbdUnspecified, always,
       WS_EX_CLIENTEDGE},
      {"single, flat", bsSingle, false, true, kdbdUnspecified, always | WS_BORDER, 0},
      {"single, old-style controls", bsSingle, true, false, kdbdLeftToRight, always | WS_BORDER, 0},
      {"right to left", bsNone, true, true, kdbdRightToLeft, always, WS_EX_LEFTSCROLLBAR},
  };
  for (const TParamCase& c : cases) {
    SCOPED_TRACE(c.name);
    SystemSettings().NewStyleControls = c.newStyle;
    TKDScroller x(nullptr);
    x.SetBorderStyle(c.border);
    x.SetCtl3D(c.ctl3D);
    x.SetBiDiMode(c.bidi);
    // The parameters are computed when the host creates the window, so the properties are set
    // before this line.
    TFakeWindowHost h(x, {100, 100});
    EXPECT_EQ(h.Params.Style, c.style);
    EXPECT_EQ(h.Params.ExStyle, c.exStyle);
  }
  SystemSettings().NewStyleControls = true;

  // Border and reading order re-create the window; Ctl3D only with a single border.
  s.SetCtl3D(false);
  // With no border Ctl3D makes no difference to the window's styles, so changing it does not
  // re-create the window. The log is not cleared from here on, so the counts below add up: 1, 2,
  // 3.
  EXPECT_TRUE(host->LogOf("RecreateWindow").empty());
  s.SetBorderStyle(bsSingle);
  EXPECT_EQ(host->LogOf("RecreateWindow").size(), 1u);
  EXPECT_EQ(host->Params.Style & WS_BORDER, WS_BORDER);
  s.SetCtl3D(true);
  EXPECT_EQ(host->LogOf("RecreateWindow").size(), 2u);
  EXPECT_EQ(host->Params.ExStyle, WS_EX_CLIENTEDGE);
  s.SetBiDiMode(kdbdRightToLeft);
  EXPECT_EQ(host->LogOf("RecreateWindow").size(), 3u);
  EXPECT_EQ(host->Params.ExStyle, WS_EX_CLIENTEDGE | WS_EX_LEFTSCROLLBAR);
}

// Red changes fastest: the index is r + 6 * g + 36 * b with levels 0 to 5, and a level is worth
// 51. Index 43 = 1 + 6 + 36 is therefore (51, 51, 51), and 180 = 5 * 36 is pure blue. The entries
// are built without a window or a palette screen.
TEST(ScrollerPalette, EntriesAreTheSixLevelColourCube) {
  TKDScroller s(nullptr);
  const std::unique_ptr<TLogPalette> lp = s.BuildPaletteEntries();
  ASSERT_EQ(lp->palPalEntry.size(), 216u);
  EXPECT_EQ(lp->palVersion, 0x300);
  struct TEntryCase {
    size_t index;
    uint8_t r, g, b;
  };
  const TEntryCase cases[] = {{0, 0, 0, 0},     {1, 51, 0, 0},       {5, 255, 0, 0},
                              {6, 0, 51, 0},    {36, 0, 0, 51},      {43, 51, 51, 51},
                              {180, 0, 0, 255}, {215, 255, 255, 255}};
  for (const TEntryCase& c : cases) {
    SCOPED_TRACE(c.index);
    const TPaletteEntry& e = lp->palPalEntry[c.index];
    EXPECT_EQ(e.peRed, c.r);
    EXPECT_EQ(e.peGreen, c.g);
    EXPECT_EQ(e.peBlue, c.b);
    EXPECT_EQ(e.peFlags, 0);
  }
}

TEST(ScrollerPalette, MadeOnlyOnPaletteScreensAndFreed) {
  TSettingsGuard settings;
  // The count covers the whole process, so the checks compare with this starting value and not
  // with 0. The inner block ends the scroller's life before the last comparison.
  const int32_t live = LivePaletteCount();
  {
    TKDScroller s(nullptr);
    s.UpdatePalette();
    EXPECT_EQ(s.Palette, 0u);  // not a palette-based screen

    SystemSettings().ScreenIsPaletteBased = true;
    s.UpdatePalette();
    ASSERT_NE(s.Palette, 0u);
    ASSERT_NE(s.PaletteEntries, nullptr);
    EXPECT_EQ(s.GetPalette(), s.Palette);
    EXPECT_EQ(PaletteEntries(s.Palette)->palPalEntry.size(), 216u);
    // Remembered to show that a second update keeps the same handle; the live count confirms that
    // no further palette was made.
    const HPALETTE first = s.Palette;
    s.UpdatePalette();  // kept
    EXPECT_EQ(s.Palette, first);
    EXPECT_EQ(LivePaletteCount(), live + 1);

    // Changing the mode takes effect at once, without a call to UpdatePalette: the handle and its
    // entries are released here, and the next mode makes a new palette.
    s.SetDoInPaletteMode(kdpaDoNothing);
    EXPECT_EQ(s.Palette, 0u);
    EXPECT_EQ(s.PaletteEntries, nullptr);
    EXPECT_EQ(LivePaletteCount(), live);

    s.SetDoInPaletteMode(kdpaAssignPalette);
    EXPECT_NE(s.Palette, 0u);
    // The design flag is followed by an explicit UpdatePalette, which drops the palette while
    // designing and makes it again afterwards.
    s.SetDesigning(true);
    s.UpdatePalette();
    EXPECT_EQ(s.Palette, 0u);
    s.SetDesigning(false);
    s.UpdatePalette();
    EXPECT_NE(s.Palette, 0u);
  }
  EXPECT_EQ(LivePaletteCount(), live);  // the destructor deleted it
}

}  // namespace
}  // namespace kd
