// Copying and the keyboard in a viewer on the fake window host (fixed-metrics canvas): the copy
// keys and what reaches a recording clipboard, Tab navigation between jumps and out to the
// form's next control, Enter on the focused jump, focus entry, and scrolling a jump into view.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "control/Keldoc.h"
#include "document/KDItemPicture.h"
#include "style/KDStyle.h"
#include "tests/support/FakeWindowHost.h"
#include "tests/support/FixedCanvas.h"
#include "tests/support/RecordingClipboard.h"
#include "tests/support/WindowInput.h"

namespace kd {
namespace {

std::unique_ptr<TKDGraphicItemInfo> Picture(int32_t paraNo) {
  auto item = std::make_unique<TKDGraphicItemInfo>(
      nullptr, std::make_unique<TBitmap>(20, 10, pf24bit), kdvaOnBaseline);
  item->ParaNo = paraNo;
  return item;
}

struct KeyboardFixture : ::testing::Test {
  TKDSystemSettings savedSettings = SystemSettings();
  TKDClipboard* savedClipboard = Clipboard();
  TScopedFixedBitmapCanvases fixedBitmaps;
  TRecordingClipboard clipboard;
  TKDStyle style{nullptr};
  TForm form{nullptr};
  TKeldoc viewer{nullptr};
  std::unique_ptr<TFakeWindowHost> host;
  std::vector<int32_t> jumps;

  void SetUp() override {
    SetClipboard(&clipboard);
    viewer.SetName("Keldoc1");
    viewer.SetStyle(&style);
    viewer.SetParent(&form);
    host = std::make_unique<TFakeWindowHost>(viewer, TSize{300, 200});
    viewer.OnJump = [this](TObject*, int32_t id) { jumps.push_back(id); };
  }
  void TearDown() override {
    host.reset();
    viewer.SetParent(nullptr);
    SetClipboard(savedClipboard);
    SystemSettings() = savedSettings;
  }
  TKeldocKDData& Data() { return viewer.KDData(); }
  void Key(uint16_t key, TShiftState s = {}) { Window(viewer).WMKeyDown(key, s); }
  void Select(int32_t s, int32_t so, int32_t e, int32_t eo) {
    Data().SetSelItemBounds(s, so, e, eo);
    clipboard.Log.clear();
  }
  // Items: 0 "go ", 1 jump "one", 2 " and ", 3 jump "two" on the first line.
  void Jumps() {
    viewer.AppendTextRun("go ", 0, 0);
    viewer.AppendTextRun("one", 4, -1);
    viewer.AppendTextRun(" and ", 0, -1);
    viewer.AppendTextRun("two", 5, -1);
    viewer.FormatDocument();
  }
};

TEST_F(KeyboardFixture, CopyKeysPutTheSelectedTextOnTheClipboard) {
  viewer.AppendTextRun("alpha beta", 0, 0);
  viewer.AppendTextRun("gamma", 0, 0);
  viewer.FormatDocument();
  Key(67, {ssCtrl});  // nothing selected: the clipboard is not touched
  EXPECT_TRUE(clipboard.Log.empty());

  Select(0, 7, 1, 4);
  Key(67, {ssCtrl});
  EXPECT_EQ(clipboard.Log,
            (std::vector<std::string>{"Open", "Empty", "Text beta\r\ngam", "Close"}));
  EXPECT_EQ(clipboard.Names, (std::vector<std::string>{"Keldoc Format", "Rich Text Format",
                                                       "UniformResourceLocator", "HTML Format"}));
  clipboard.Log.clear();
  Key(VK_INSERT, {ssCtrl, ssShift});  // Ctrl+Insert, Shift not looked at
  Key(67, {ssCtrl, ssAlt});           // Alt spoils it
  Key(67);
  EXPECT_EQ(clipboard.Log.size(), 4u);

  // Copying disabled altogether.
  viewer.Options.Exclude(kdoAutoCopyText).Exclude(kdoAutoCopyImage);
  clipboard.Log.clear();
  EXPECT_FALSE(viewer.CopySelection());
  EXPECT_TRUE(clipboard.Log.empty());
  // Only OnCopy: enabled, the handler writes while the clipboard is open.
  viewer.OnCopy = [this](TObject*) { clipboard.Log.push_back(clipboard.IsOpen ? "OnCopy" : "?"); };
  EXPECT_TRUE(viewer.CopySelection());
  EXPECT_EQ(clipboard.Log, (std::vector<std::string>{"Open", "Empty", "OnCopy", "Close"}));

  // Text and Unicode text on a Unicode-capable platform: no 8-bit text is written.
  viewer.Options.Include(kdoAutoCopyText).Include(kdoAutoCopyUnicodeText);
  clipboard.Log.clear();
  EXPECT_TRUE(viewer.CopySelection());
  EXPECT_EQ(clipboard.Log, (std::vector<std::string>{"Open", "Empty", "OnCopy", "Close"}));
}

TEST_F(KeyboardFixture, OnlyASelectionOfExactlyOnePictureCopiesThePicture) {
  viewer.AppendTextRun("before", 0, 0);
  viewer.AppendItem("pic", Picture(-1));
  viewer.AppendTextRun("after", 0, -1);
  viewer.FormatDocument();
  struct Case {
    int32_t s, so, e, eo;
    bool picture;
  } cases[] = {
      {1, 0, 1, 1, true},   // the picture alone
      {0, 7, 1, 1, true},   // from the end of the text before it
      {1, 0, 2, 1, true},   // up to the start of the text after it
      {0, 7, 2, 1, true},   // between the two texts
      {0, 6, 1, 1, false},  // with a letter before it
      {1, 0, 2, 2, false},  // with a letter after it
      {0, 1, 2, 6, false},  // with the text around it
  };
  for (const Case& c : cases) {
    Select(c.s, c.so, c.e, c.eo);
    ASSERT_TRUE(viewer.CopySelection());
    const bool gotPicture = std::find(clipboard.Log.begin(), clipboard.Log.end(),
                                      "Picture 20x10") != clipboard.Log.end();
    EXPECT_EQ(gotPicture, c.picture) << c.s << ":" << c.so << "-" << c.e << ":" << c.eo;
  }
}

TEST_F(KeyboardFixture, FailuresOfTheClipboard) {
  viewer.AppendTextRun("text", 0, 0);
  viewer.AppendItem("pic", Picture(0));
  viewer.FormatDocument();
  // A refused picture is ignored; the text written before it stays. The selection runs from
  // the end of the text over the picture, which copies both.
  Select(0, 5, 1, 1);
  clipboard.FailPicture = true;
  EXPECT_TRUE(viewer.CopySelection());
  ASSERT_EQ(clipboard.Log.size(), 4u);
  EXPECT_EQ(clipboard.Log[2].rfind("Text ", 0), 0u);
  EXPECT_EQ(clipboard.Log[3], "Close");
  // No memory for the text: the error, and the clipboard is closed all the same.
  Select(0, 1, 0, 5);
  clipboard.FailText = true;
  try {
    viewer.CopySelection();
    ADD_FAILURE() << "no error";
  } catch (const EKeldocError& e) {
    EXPECT_STREQ(e.what(), "No memory");
  }
  EXPECT_FALSE(clipboard.IsOpen);
  EXPECT_EQ(clipboard.Log.back(), "Close");
}

TEST_F(KeyboardFixture, TabMovesBetweenJumpsAndWrapsWithoutAnotherControl) {
  Jumps();
  viewer.SetFirstJumpNo(10);
  EXPECT_TRUE(Window(viewer).WantsKey(VK_TAB));
  host->Log.clear();
  Key(VK_TAB);
  EXPECT_EQ(Data().FocusedItemNo, 1);
  // The frame of the focused jump ("one" at 23,5 18x13) is repainted.
  EXPECT_EQ(host->LogOf("Invalidate"), std::vector<std::string>{"Invalidate 22,4,42,19"});
  Key(VK_TAB);
  EXPECT_EQ(Data().FocusedItemNo, 3);
  Key(VK_RETURN);
  EXPECT_EQ(jumps, std::vector<int32_t>{11});
  Key(VK_TAB);  // no other control on the form: round to the first jump
  EXPECT_EQ(Data().FocusedItemNo, 1);
  Key(VK_TAB, {ssShift});
  EXPECT_EQ(Data().FocusedItemNo, 3);
  Key(VK_RETURN);
  EXPECT_EQ(jumps, (std::vector<int32_t>{11, 11}));

  // Clearing the selection takes the item focus; Enter then does nothing.
  viewer.ClearSelection();
  EXPECT_EQ(Data().FocusedData, nullptr);
  Key(VK_RETURN);
  EXPECT_EQ(jumps.size(), 2u);
}

TEST_F(KeyboardFixture, TabLeavesForTheFormsNextControlAfterTheLastJump) {
  Jumps();
  TWinControl other(nullptr);
  other.TabStop = true;
  other.SetParent(&form);
  TFakeWindowHost otherHost(other, TSize{50, 20});
  TWinControl hidden(nullptr);  // not a stop: invisible
  hidden.TabStop = true;
  hidden.Visible = false;
  hidden.SetParent(&form);
  TFakeWindowHost hiddenHost(hidden, TSize{50, 20});
  viewer.TabOrder = 0;
  hidden.TabOrder = 1;
  other.TabOrder = 2;

  EXPECT_EQ(TKDControlData::NextFormControl(&form, &viewer, true), &other);
  EXPECT_EQ(TKDControlData::NextFormControl(&form, &viewer, false), &other);
  Key(VK_TAB);
  Key(VK_TAB);
  EXPECT_FALSE(otherHost.HasFocus);
  Key(VK_TAB);
  EXPECT_TRUE(otherHost.HasFocus);
  EXPECT_EQ(Data().FocusedItemNo, -1);
  other.SetParent(nullptr);
  hidden.SetParent(nullptr);
}

TEST_F(KeyboardFixture, FocusEntryWithShiftFocusesTheLastJump) {
  Jumps();
  host->SetKeyDown(VK_SHIFT, true);
  viewer.SetFocus();
  EXPECT_EQ(Data().FocusedItemNo, 3);
  host->SetKeyDown(VK_SHIFT, false);

  // Focus that arrives with a click does not move the item focus.
  viewer.ClearSelection();
  host->HasFocus = false;
  Window(viewer).WMMouseDown(mbLeft, {ssLeft}, 150, 100);
  EXPECT_TRUE(host->HasFocus);
  EXPECT_EQ(Data().FocusedItemNo, -1);
  Window(viewer).WMMouseUp(mbLeft, {}, 150, 100);
  // A click on a jump focuses it.
  Window(viewer).WMMouseDown(mbLeft, {ssLeft}, 25, 8);
  Window(viewer).WMMouseUp(mbLeft, {}, 25, 8);
  EXPECT_EQ(Data().FocusedItemNo, 1);
}

// The frame is drawn over the painted document, so a focus that goes away must have its frame
// repainted after the last paint that drew it, or the frame stays on the screen (beside the
// next one). A release repaints at once (UpdateNow) before it moves the focus.
TEST_F(KeyboardFixture, TheFrameOfAFocusThatGoesAwayIsRepainted) {
  Jumps();
  const std::string oneFrame = "Invalidate 22,4,42,19";
  struct TCase {
    const char* name;
    void (*takeFocus)(KeyboardFixture&);
    int32_t focusAfter;
  } cases[] = {
      {"a click on the other jump",
       [](KeyboardFixture& f) {
         Window(f.viewer).WMMouseDown(mbLeft, {ssLeft}, 75, 8);
         Window(f.viewer).WMMouseUp(mbLeft, {}, 75, 8);
       },
       3},
      {"ClearSelection", [](KeyboardFixture& f) { f.viewer.ClearSelection(); }, -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    Window(viewer).WMMouseDown(mbLeft, {ssLeft}, 25, 8);
    Window(viewer).WMMouseUp(mbLeft, {}, 25, 8);
    ASSERT_EQ(Data().FocusedItemNo, 1);
    host->Log.clear();
    c.takeFocus(*this);
    EXPECT_EQ(Data().FocusedItemNo, c.focusAfter);
    const std::vector<std::string>& log = host->Log;
    const auto lastPaint = std::find(log.rbegin(), log.rend(), "UpdateNow").base();
    EXPECT_NE(std::find(lastPaint, log.end(), oneFrame), log.end());
  }
}

TEST_F(KeyboardFixture, CtrlTabNavigationLeavesPlainTabAlone) {
  Jumps();
  viewer.SetTabNavigation(kdtnCtrlTab);
  EXPECT_TRUE(Window(viewer).WantsKey(VK_TAB));
  Key(VK_TAB);
  EXPECT_EQ(Data().FocusedItemNo, -1);
  Key(VK_TAB, {ssCtrl});
  EXPECT_EQ(Data().FocusedItemNo, 1);
  viewer.SetTabNavigation(kdtnNone);
  Key(VK_TAB, {ssCtrl});
  EXPECT_EQ(Data().FocusedItemNo, 1);
}

TEST_F(KeyboardFixture, TabScrollsAFarJumpIntoView) {
  for (int i = 0; i < 40; ++i) viewer.AppendTextRun("line " + std::to_string(i), 0, 0);
  viewer.AppendTextRun("far jump", 4, 0);
  viewer.FormatDocument();
  ASSERT_EQ(viewer.VertPosition, 0);
  Key(VK_TAB);
  ASSERT_EQ(Data().FocusedItemNo, 40);
  const TKDDrawLineInfo& d = *Data().DrawItems[Data().ItemAt(40)->FirstDrawItemNo];
  const int32_t top = d.Top - Data().GetVertOffset();
  EXPECT_GE(top, 0);
  EXPECT_LE(top + d.Height, viewer.ClientHeight());
}

}  // namespace
}  // namespace kd
