// The last view of a tall document: with the coarse vertical units of a tall document the last
// position shows the document's last client height (a partial last unit), and scrolling shifts
// the pixels by what the view really moved; documents in the default unit keep whole units.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "control/Keldoc.h"
#include "tests/control/ViewerFixture.h"
#include "tests/support/FakeWindowHost.h"
#include "tests/support/WindowInput.h"

namespace kd {
namespace {

// The vertical shift of the last ScrollClient request, or 0 when there was none.
int32_t LastShift(const TFakeWindowHost& host) {
  const std::vector<std::string> log = host.LogOf("ScrollClient");
  if (log.empty()) return 0;
  return std::stoi(log.back().substr(log.back().find(',') + 1));
}

TEST_F(ViewerFixture, LastViewOfATallDocumentEndsAtItsBottom) {
  auto* box = new TTallBox(1000);
  viewer.AppendItem("", std::unique_ptr<TCustomKDItemInfo>(box));
  viewer.FormatDocument();
  const int32_t extra = Data().DocumentHeight - 1000;

  const struct {
    int32_t height;  // of the document
    int32_t unit;    // the vertical unit it gets
  } cases[] = {
      {1234, 10},      // default units: whole units, the last one may reach past the bottom
      {500000, 16},    // coarse units a little larger than the default
      {4000003, 125},  // a unit of more than half the client
      {9999999, 313},  // a unit above the client height: whole units would show nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("document height " + std::to_string(c.height));
    box->Height = c.height - extra;
    viewer.FormatDocument();
    ASSERT_EQ(Data().DocumentHeight, c.height);
    ASSERT_EQ(viewer.VertUnitSize, c.unit);
    const int32_t client = viewer.ClientHeight();

    uint16_t key = VK_END;
    Window(viewer).WMKeyDown(key, {});
    const int32_t last = viewer.VertPosition;
    const int32_t offset = Data().GetVertOffset();
    if (c.unit == 10) {
      EXPECT_EQ(offset, last * 10);
      EXPECT_GE(offset + client, c.height);
      EXPECT_LT(offset + client - c.height, 10);
    } else {
      EXPECT_EQ(offset, c.height - client) << "the last view is a full one";
    }
    // The view meets the document's content.
    EXPECT_GT(Data().DrawItems[0]->Top + Data().DrawItems[0]->Height, offset);

    // One unit up and back: the pixels move by what the offset moved.
    host->Log.clear();
    key = VK_UP;
    Window(viewer).WMKeyDown(key, {});
    const int32_t up = Data().GetVertOffset();
    EXPECT_EQ(viewer.VertPosition, last - 1);
    EXPECT_EQ(LastShift(*host), offset - up);
    EXPECT_LT(up, offset) << "a step up moves the view";
    EXPECT_EQ(up, (last - 1) * c.unit);
    key = VK_END;
    Window(viewer).WMKeyDown(key, {});
    EXPECT_EQ(Data().GetVertOffset(), offset);
    EXPECT_EQ(LastShift(*host), up - offset);
    key = VK_HOME;
    Window(viewer).WMKeyDown(key, {});
    EXPECT_EQ(Data().GetVertOffset(), 0);
  }
}

}  // namespace
}  // namespace kd
