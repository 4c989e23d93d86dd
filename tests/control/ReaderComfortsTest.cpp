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
  viewer.WMKeyDown(key, {ssCtrl});
  EXPECT_EQ(clipboard.Log,
            (std::vector<std::string>{"Open", "Empty", "Text above\r\n\r\nbelow", "Close"}));
}

}  // namespace
}  // namespace kd
