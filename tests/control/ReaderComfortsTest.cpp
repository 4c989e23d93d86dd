// What a reader expects of the viewer beyond its basic selection and copying, on the fake window
// host with the fixed-metrics canvas (6 pixels per character, text from x = 5, lines 13 pixels
// from y = 5): the copied text of a range with horizontal lines, Ctrl+A, Shift+click from a plain
// click, the standard context menu, the mouse selection offered as the primary selection and the
// horizontal wheel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "control/Keldoc.h"
#include "style/KDStyle.h"
#include "tests/support/FakeWindowHost.h"
#include "tests/support/FixedCanvas.h"
#include "tests/support/RecordingClipboard.h"
#include "tests/support/WindowInput.h"

namespace kd {
namespace {

constexpr int32_t At(int32_t k) { return 5 + 6 * k; }

struct ReaderFixture : ::testing::Test {
  TKDSystemSettings savedSettings = SystemSettings();
  TKDClipboard* savedClipboard = Clipboard();
  TScopedFixedBitmapCanvases fixedBitmaps;
  TRecordingClipboard clipboard;
  TKDStyle style{nullptr};
  TKeldoc viewer{nullptr};
  std::unique_ptr<TFakeWindowHost> host;

  void SetUp() override {
    SetClipboard(&clipboard);
    viewer.SetName("Keldoc1");
    viewer.SetStyle(&style);
    host = std::make_unique<TFakeWindowHost>(viewer, TSize{300, 200});
  }
  void TearDown() override {
    host.reset();
    SetClipboard(savedClipboard);
    SystemSettings() = savedSettings;
  }
  TKeldocKDData& Data() { return viewer.KDData(); }
};

TEST_F(ReaderFixture, CopiedTextHasNothingOfHorizontalLinesButTheirLineBreaks) {
  viewer.AppendTextRun("above", 0, 0);
  viewer.AppendDefaultLine();
  viewer.AppendTextRun("below", 0, 0);
  viewer.AppendDefaultLine();
  viewer.FormatDocument();
  struct Case {
    const char* name;
    int32_t s, so, e, eo;
    std::string text;
  } cases[] = {
      {"text, line, text", 0, 1, 2, 6, "above\r\n\r\nbelow"},
      {"from inside the first word", 0, 3, 2, 3, "ove\r\n\r\nbe"},
      {"the line alone", 1, 0, 1, 1, ""},
      {"ending on a line", 2, 1, 3, 1, "below\r\n"},
  };
  for (const Case& c : cases) {
    Data().SetSelItemBounds(c.s, c.so, c.e, c.eo);
    EXPECT_EQ(Data().SelectionText(), c.text) << c.name;
  }
  Data().SetSelItemBounds(0, 1, 2, 6);
  clipboard.Log.clear();
  uint16_t key = 67;
  Window(viewer).WMKeyDown(key, {ssCtrl});
  EXPECT_EQ(clipboard.Log,
            (std::vector<std::string>{"Open", "Empty", "Text above\r\n\r\nbelow", "Close"}));
}

// "alpha beta gamma" and "delta epsilon": two paragraphs of one line each, lines at y 5 and 18.
struct ReaderSelection : ReaderFixture {
  int32_t selects = 0;
  void SetUp() override {
    ReaderFixture::SetUp();
    viewer.OnSelect = [this](TObject*) { ++selects; };
    viewer.AppendTextRun("alpha beta gamma", 0, 0);
    viewer.AppendTextRun("delta epsilon", 0, 0);
    viewer.FormatDocument();
  }
  std::string Text() { return Data().SelectionText(); }
  void Click(int32_t x, int32_t y, TShiftState extra = {}) {
    TShiftState s = extra;
    s.Include(ssLeft);
    Window(viewer).WMMouseDown(mbLeft, s, x, y);
    Window(viewer).WMMouseUp(mbLeft, extra, x, y);
  }
  void DragSelect(int32_t x0, int32_t x1, int32_t y) {
    Window(viewer).WMMouseDown(mbLeft, {ssLeft}, x0, y);
    Window(viewer).WMMouseMove({ssLeft}, x1, y);
    Window(viewer).WMMouseUp(mbLeft, {}, x1, y);
  }
  void Key(uint16_t key, TShiftState s) { Window(viewer).WMKeyDown(key, s); }
};

TEST_F(ReaderSelection, CtrlASelectsTheWholeDocument) {
  Key('A', {ssCtrl});
  EXPECT_EQ(Text(), "alpha beta gamma\r\ndelta epsilon");
  EXPECT_EQ(selects, 1);

  struct Case {
    const char* name;
    TShiftState shift;
    bool allowSelection, option;
  } refused[] = {
      {"plain A", {}, true, true},
      {"Ctrl+Alt+A", {ssCtrl, ssAlt}, true, true},
      {"selection not allowed", {ssCtrl}, false, true},
      {"reader option off", {ssCtrl}, true, false},
  };
  for (const Case& c : refused) {
    viewer.ClearSelection();
    viewer.SetAllowSelection(c.allowSelection);
    viewer.ReaderOptions.Set(kdroSelectAllKey, c.option);
    Key('A', c.shift);
    EXPECT_FALSE(Data().HasSelection(false)) << c.name;
  }
}

TEST_F(ReaderSelection, ShiftClickExtendsFromAPlainClickThatSelectedNothing) {
  style.SelectionMode = kdsmChar;  // no word snapping, so the ends are exact
  Click(At(2), 8);
  EXPECT_FALSE(Data().HasSelection(false));
  Click(At(5), 21, {ssShift});
  EXPECT_EQ(Text(), "pha beta gamma\r\ndelta");
  // Another Shift+click moves the same end; the anchor stays at the plain click.
  Click(At(4), 8, {ssShift});
  EXPECT_EQ(Text(), "ph");
  // Backwards from a new plain click.
  Click(At(3), 21);
  Click(At(6), 8, {ssShift});
  EXPECT_EQ(Text(), "beta gamma\r\ndel");
  // The anchor is in item terms: a resize keeps it; clearing the document forgets it.
  Click(At(1), 8);
  host->Resize({290, 200});
  Click(At(3), 8, {ssShift});
  EXPECT_EQ(Text(), "lp");
  viewer.ClearDocument();
  viewer.AppendTextRun("alpha beta gamma", 0, 0);
  viewer.FormatDocument();
  Click(At(3), 8, {ssShift});
  EXPECT_FALSE(Data().HasSelection(false));
}

TEST_F(ReaderSelection, ThePointerSelectionIsOfferedAsThePrimarySelection) {
  clipboard.HasPrimary = true;
  DragSelect(At(0), At(5), 8);
  Click(At(2), 8);     // a click selects nothing: nothing offered
  Key('A', {ssCtrl});  // not a pointer selection
  viewer.ReaderOptions.Exclude(kdroPrimarySelection);
  DragSelect(At(6), At(10), 8);
  EXPECT_EQ(clipboard.Primary, std::vector<std::string>{"alpha"});
  EXPECT_TRUE(clipboard.Log.empty());  // the clipboard itself is not touched
}

struct ReaderMenu : ReaderSelection {
  struct TShown {
    std::string Menu;
    TPoint At;
    std::vector<TPopupMenu::TItem> Items;
  };
  std::vector<TShown> shown;
  void SetUp() override {
    ReaderSelection::SetUp();
    TPopupMenu::SetPopupHandler([this](TPopupMenu& m, TPoint p) {
      shown.push_back({m.Name(), p, m.Items});
    });
  }
  void TearDown() override {
    TPopupMenu::SetPopupHandler(nullptr);
    ReaderSelection::TearDown();
  }
  void RightClick(int32_t x, int32_t y) {
    Window(viewer).WMMouseDown(mbRight, {ssRight}, x, y);
    Window(viewer).WMMouseUp(mbRight, {}, x, y);
  }
  // "Caption" or "(Caption)" when disabled, joined by "|".
  std::string Items(size_t i) const {
    std::string out;
    for (const TPopupMenu::TItem& item : shown.at(i).Items)
      out += (out.empty() ? "" : "|") + (item.Enabled ? item.Caption : "(" + item.Caption + ")");
    return out;
  }
  void Choose(size_t i, const std::string& caption) {
    for (const TPopupMenu::TItem& item : shown.at(i).Items)
      if (item.Caption == caption) return item.OnClick();
    ADD_FAILURE() << "no item " << caption;
  }
};

TEST_F(ReaderMenu, ARightClickShowsTheStandardMenuWhenTheViewerHasNone) {
  RightClick(At(2), 8);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(Items(0), "(Copy)|Select All");
  EXPECT_EQ(shown[0].At.X, host->ScreenOrigin.X + At(2));
  Choose(0, "Select All");
  EXPECT_EQ(Text(), "alpha beta gamma\r\ndelta epsilon");

  // Inside the selection it is kept and can be copied.
  RightClick(At(2), 8);
  EXPECT_EQ(Items(1), "Copy|Select All");
  clipboard.Log.clear();
  Choose(1, "Copy");
  EXPECT_EQ(clipboard.Log,
            (std::vector<std::string>{"Open", "Empty", "Text alpha beta gamma\r\ndelta epsilon",
                                      "Close"}));
  // Outside it the right-click rule deselects first, so there is nothing to copy.
  DragSelect(At(0), At(5), 8);
  RightClick(At(8), 21);
  EXPECT_EQ(Items(2), "(Copy)|Select All");

  // The keyboard's menu request shows it too; a menu of the viewer's own wins; the option
  // turns it off.
  Window(viewer).WMContextMenu({-1, -1});
  EXPECT_EQ(Items(3), "(Copy)|Select All");
  TPopupMenu own(nullptr);
  own.SetName("Own");
  viewer.SetPopupMenu(&own);
  RightClick(At(2), 8);
  EXPECT_EQ(shown.back().Menu, "Own");
  viewer.SetPopupMenu(nullptr);
  viewer.ReaderOptions.Exclude(kdroContextMenu);
  RightClick(At(2), 8);
  Window(viewer).WMContextMenu({-1, -1});
  EXPECT_EQ(shown.size(), 5u);
}

TEST_F(ReaderMenu, OverALinkTheMenuCopiesItsAddress) {
  viewer.ClearDocument();
  viewer.AppendTextRun("see ", 0, 0);
  viewer.AppendTextRun("here", 4, -1);  // a jump style of the default sheet
  viewer.FormatDocument();
  std::vector<int32_t> asked;
  viewer.OnURLNeeded = [&asked](TCustomKeldoc*, int32_t id, std::string& url) {
    asked.push_back(id);
    url = "https://example.org/here";
  };
  RightClick(At(1), 8);  // over "see": no link
  RightClick(At(5), 8);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(Items(0), "(Copy)|Select All");
  EXPECT_EQ(Items(1), "(Copy)|Select All|Copy Link Address");
  EXPECT_EQ(asked, std::vector<int32_t>{0});
  clipboard.Log.clear();
  Choose(1, "Copy Link Address");
  EXPECT_EQ(clipboard.Log,
            (std::vector<std::string>{"Open", "Empty", "Text https://example.org/here", "Close"}));
  // A link nobody gives an address for has no such item.
  viewer.OnURLNeeded = nullptr;
  RightClick(At(5), 8);
  EXPECT_EQ(Items(2), "(Copy)|Select All");
}

TEST_F(ReaderFixture, TheHorizontalWheelAndShiftWheelScrollSideways) {
  viewer.WordWrap = false;
  viewer.AppendTextRun(std::string(100, 'x'), 0, 0);  // 600 pixels wide
  viewer.FormatDocument();
  ASSERT_EQ(viewer.HorzOffset, 0);
  EXPECT_TRUE(Window(viewer).WMMouseHWheel(1, {}, {10, 10}));
  EXPECT_EQ(viewer.HorzOffset, 20);  // as far as a vertical notch moves: 2 units of 10 pixels
  EXPECT_TRUE(Window(viewer).WMMouseWheel(2, {ssShift}, {10, 10}));
  EXPECT_EQ(viewer.HorzOffset, 60);
  EXPECT_EQ(viewer.VertPosition, 0);
  EXPECT_TRUE(Window(viewer).WMMouseHWheel(-1, {}, {10, 10}));
  EXPECT_EQ(viewer.HorzOffset, 40);
  viewer.ReaderOptions.Exclude(kdroHorizontalWheel);
  EXPECT_FALSE(Window(viewer).WMMouseHWheel(1, {}, {10, 10}));
  Window(viewer).WMMouseWheel(1, {ssShift}, {10, 10});  // the scroller's wheel again
  EXPECT_EQ(viewer.HorzOffset, 40);
}

}  // namespace
}  // namespace kd
