// The controls layer without a window system: the scroll-bar rule, parents and children, the
// default handlers that raise the On* events, the paint canvas and the service registries.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/KDControls.h"
#include "tests/support/FakeWindowHost.h"

namespace kd {
namespace {

TEST(ScrollBarRule, ClampsNormalizesAndHides) {
  // The range holds Max - Min + 1 positions and a page is cut to that count. The last position is
  // Max - (Page - 1), so 0..99 with a page of 30 stops at 70; without a page it is Max itself. The
  // bar is hidden once a page covers the whole range. A Max below Min is raised to Min, which
  // leaves one position and cuts the page of 300 to 1. In the extreme case the count is INT32_MAX
  // + 1, which 32 bits can't hold.
  struct TCase {
    const char* name;
    TScrollInfo given;
    TScrollInfo stored;
    bool shown;
  };
  const TCase cases[] = {
      {"position within", {0, 99, 30, 40}, {0, 99, 30, 40}, true},
      {"last page is full", {0, 99, 30, 95}, {0, 99, 30, 70}, true},
      {"below the minimum", {0, 99, 30, -4}, {0, 99, 30, 0}, true},
      {"no page: up to Max", {0, 99, 0, 200}, {0, 99, 0, 99}, true},
      {"page equal to the count hides", {0, 99, 100, 5}, {0, 99, 100, 0}, false},
      {"page one less than the count shows", {0, 99, 99, 5}, {0, 99, 99, 1}, true},
      {"page larger than the count is cut", {0, 9, 500, 3}, {0, 9, 10, 0}, false},
      {"the hiding form", {0, 1, 2, 0}, {0, 1, 2, 0}, false},
      {"empty range", {0, 0, 0, 0}, {0, 0, 0, 0}, false},
      {"Max below Min", {0, -1, 300, 7}, {0, 0, 1, 0}, false},
      {"extreme values", {0, INT32_MAX, 1, INT32_MAX}, {0, INT32_MAX, 1, INT32_MAX}, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TScrollInfo got = NormalizeScrollInfo(c.given);
    EXPECT_EQ(got, c.stored) << got.Min << ".." << got.Max << " page " << got.Page << " pos "
                             << got.Pos;
    EXPECT_EQ(ScrollBarShown(got), c.shown);
  }
}

TEST(Controls, ParentsAndChildrenForgetEachOther) {
  // Held by pointer so that the parent can be destroyed while a and b are still alive.
  auto parent = std::make_unique<TWinControl>(nullptr);
  TControl a(nullptr), b(nullptr);
  a.SetParent(parent.get());
  b.SetParent(parent.get());
  a.SetBounds(0, 0, 50, 50);
  b.SetBounds(40, 40, 20, 20);
  EXPECT_EQ(parent->ControlCount(), 2);
  // The two rectangles overlap from 40 to 49 in both directions, so (45, 45) lies in both.
  EXPECT_EQ(parent->ControlAtPos({45, 45}), &b);  // the later one is on top
  EXPECT_EQ(parent->ControlAtPos({10, 10}), &a);
  EXPECT_EQ(parent->ControlAtPos({50, 10}), nullptr);  // right edge excluded
  b.Visible = false;
  // A hidden control is skipped, and the one beneath it is found.
  EXPECT_EQ(parent->ControlAtPos({45, 45}), &a);
  {
    TControl c(nullptr);
    c.SetParent(parent.get());
    EXPECT_EQ(parent->ControlCount(), 3);
  }
  EXPECT_EQ(parent->ControlCount(), 2);  // a destroyed child leaves its parent
  parent.reset();
  EXPECT_EQ(a.Parent(), nullptr);  // a destroyed parent lets its children go
  a.SetBounds(1, 2, -5, 3);
  EXPECT_EQ(a.Width(), 0);  // negative sizes become 0
}

TEST(Controls, HostHearsAboutChildrenAndWindowEvents) {
  struct TCountingHost : TFakeWindowHost {
    using TFakeWindowHost::TFakeWindowHost;
    int childrenChanged = 0, boundsChanged = 0;
    void ChildrenChanged() override { ++childrenChanged; }
    void ChildBoundsChanged(TControl*) override { ++boundsChanged; }
  };
  // Logs the window calls and asks for a border, so the test can see that the host gets its
  // parameters from the control's CreateParams.
  struct TWindowed : TWinControl {
    using TWinControl::TWinControl;
    std::vector<std::string> calls;
    void CreateWnd() override { calls.push_back("create"); }
    void DestroyWnd() override { calls.push_back("destroy"); }
    void CreateParams(TCreateParams& p) const override { p.Style = WS_BORDER; }
  } w(nullptr);
  TControl child(nullptr);
  {
    // Constructing the host attaches it to w, which creates the window and sets the client size;
    // leaving the block detaches it and destroys the window.
    TCountingHost host(w, {200, 100});
    EXPECT_EQ(host.Params.Style, WS_BORDER);
    EXPECT_EQ(w.ClientWidth(), 200);
    child.SetParent(&w);
    child.SetBounds(1, 2, 3, 4);
    child.SetBounds(1, 2, 3, 4);  // no change, no notice
    EXPECT_EQ(host.childrenChanged, 1);
    EXPECT_EQ(host.boundsChanged, 1);
    w.RecreateWnd();
    EXPECT_EQ(host.LogOf("RecreateWindow").size(), 1u);
  }
  // The first pair spans the attachment up to RecreateWnd, which destroys before it creates again;
  // the last "destroy" comes from the host going away.
  EXPECT_EQ(w.calls, (std::vector<std::string>{"create", "destroy", "create", "destroy"}));
  EXPECT_FALSE(w.HandleAllocated());
  child.SetParent(nullptr);

  // A control destroyed while attached tells its host, which then leaves it alone.
  auto doomed = std::make_unique<TCustomControl>(nullptr);
  TFakeWindowHost host(*doomed, {10, 10});
  doomed.reset();
  host.Detach();  // would touch the control if it had not been told
}

TEST(Controls, PaintCanvasDuringPaintElseTheHostsCanvas) {
  struct TPainted : TCustomControl {
    using TCustomControl::TCustomControl;
    // Keeps what Canvas() answers while a paint is running, to be compared with the answer
    // afterwards.
    TCanvas* seen = nullptr;
    void WMPaint(TCanvas&, const TRect&) override { seen = Canvas(); }
  } c(nullptr);
  TFakeWindowHost host(c, {10, 10});
  TFixedCanvas paintCanvas;
  // The canvas passed in is current only for the length of this call. After it, Canvas() falls
  // back to the host's measuring canvas, and to null once the host is detached.
  c.PaintWindow(paintCanvas, {0, 0, 10, 10});
  EXPECT_EQ(c.seen, &paintCanvas);
  EXPECT_EQ(c.Canvas(), &host.MeasureCanvas());
  host.Detach();
  EXPECT_EQ(c.Canvas(), nullptr);
}

TEST(Controls, DefaultHandlersRaiseTheEvents) {
  TWinControl w(nullptr);
  TFakeWindowHost host(w, {100, 50});
  std::vector<std::string> got;
  w.OnMouseDown = [&](TObject*, TMouseButton b, TShiftState, int32_t x, int32_t y) {
    got.push_back("down " + std::to_string(b) + " " + std::to_string(x) + "," + std::to_string(y));
  };
  w.OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int32_t, int32_t) { got.push_back("up"); };
  w.OnClick = [&](TObject*) { got.push_back("click"); };
  w.OnDblClick = [&](TObject*) { got.push_back("dblclick"); };
  // The key comes by reference, so a handler may change it for the code that raised the event.
  w.OnKeyDown = [&](TObject*, uint16_t& k, TShiftState) {
    got.push_back("key " + std::to_string(k));
  };
  w.OnMouseWheelUp = [&](TObject*, TShiftState, TPoint, bool& handled) {
    got.push_back("wheel up");
    handled = true;
  };
  w.WMMouseDown(mbRight, {}, 3, 4);
  // The click depends on where the button is released: (3, 4) is inside the 100 x 50 client area,
  // so "up" is followed by "click", while x = 300 below gives "up" alone.
  w.WMMouseUp(mbLeft, {}, 3, 4);
  w.WMMouseUp(mbLeft, {}, 300, 4);  // released outside: no click
  w.WMDblClick({}, 1, 1);
  uint16_t key = VK_RETURN;
  w.WMKeyDown(key, {});
  // A negative count means up, and the event is raised once per step, so -2 logs "wheel up" twice.
  // The result tells whether a handler set `handled`.
  EXPECT_TRUE(w.WMMouseWheel(-2, {}, {0, 0}));
  EXPECT_FALSE(w.WMMouseWheel(1, {}, {0, 0}));  // nobody handles wheel-down
  EXPECT_EQ(got, (std::vector<std::string>{"down 1 3,4", "up", "click", "up", "dblclick", "key 13",
                                           "wheel up", "wheel up"}));
}

TEST(Controls, ContextMenuGoesToTheNearestPopupMenu) {
  std::vector<std::string> shown;
  // The handler is shared by all menus and captures the local `shown`, so it must be cleared
  // before the test returns.
  TPopupMenu::SetPopupHandler([&](TPopupMenu& m, TPoint p) {
    shown.push_back(m.Name() + " " + std::to_string(p.X) + "," + std::to_string(p.Y));
  });
  TWinControl form(nullptr), inner(nullptr);
  inner.SetParent(&form);
  TFakeWindowHost host(inner, {100, 100});  // client (0,0) is screen (100,200)
  TPopupMenu menu(nullptr);
  menu.SetName("formMenu");
  // Only the form has a menu; inner has none, so the search goes on to its parent.
  form.PopupMenu = &menu;

  inner.WMContextMenu({5, 6});
  inner.WMContextMenu({-1, -1});  // from the keyboard: at the control's corner
  // The control that was clicked, not the form that holds the menu.
  EXPECT_EQ(menu.PopupComponent, &inner);
  menu.AutoPopup = false;
  // Shows nothing because AutoPopup is off; the next call shows nothing because OnContextPopup
  // reports the request as handled. That leaves two entries in `shown`.
  inner.WMContextMenu({5, 6});
  menu.AutoPopup = true;
  inner.OnContextPopup = [](TObject*, TPoint, bool& handled) { handled = true; };
  inner.WMContextMenu({5, 6});
  EXPECT_EQ(shown, (std::vector<std::string>{"formMenu 105,206", "formMenu 100,200"}));
  TPopupMenu::SetPopupHandler(nullptr);
}

// A popup menu and the control that shows it refer to each other without owning: whichever
// goes first is forgotten by the other, under one owner or across owners.
TEST(Controls, PopupMenuAndItsControlForgetEachOther) {
  TPopupMenu::SetPopupHandler([](TPopupMenu&, TPoint) {});
  TComponent form(nullptr), other(nullptr);
  auto* control = new TWinControl(&form);
  auto* menu = new TPopupMenu(&form);
  control->PopupMenu = menu;
  // Showing the menu is what makes it refer to the control; both directions of the link now exist.
  control->WMContextMenu({1, 1});
  EXPECT_EQ(menu->PopupComponent, control);
  delete control;
  EXPECT_EQ(menu->PopupComponent, nullptr);
  control = new TWinControl(&form);
  control->PopupMenu = menu;
  delete menu;
  EXPECT_EQ(control->PopupMenu, nullptr);
  control->WMContextMenu({1, 1});  // no menu left to show

  // The same checks with the menu under another owner. Here the link is made through SetPopupMenu
  // instead of by assigning the field, which was enough under one owner.
  menu = new TPopupMenu(&other);
  control->SetPopupMenu(menu);
  control->WMContextMenu({1, 1});
  delete control;
  EXPECT_EQ(menu->PopupComponent, nullptr);
  control = new TWinControl(&form);
  control->SetPopupMenu(menu);
  delete menu;
  EXPECT_EQ(control->PopupMenu, nullptr);
  TPopupMenu::SetPopupHandler(nullptr);
}

TEST(Services, RegistriesAnswerSafelyWhenEmpty) {
  // With no handler set the call reports failure instead of throwing.
  EXPECT_FALSE(ShellOpen("https://example.invalid/"));
  std::string opened;
  SetShellOpen([&](const std::string& a) {
    opened = a;
    return true;
  });
  EXPECT_TRUE(ShellOpen("https://example.invalid/x"));
  EXPECT_EQ(opened, "https://example.invalid/x");
  // The handler refers to the local `opened`, so it must not outlive this test.
  SetShellOpen(nullptr);
  EXPECT_EQ(CreateSettingsStore(), nullptr);
  EXPECT_EQ(Clipboard(), nullptr);
}

}  // namespace
}  // namespace kd
