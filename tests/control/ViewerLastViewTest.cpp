// The last view of a tall document: with the coarse vertical units of a tall document the last
// position shows the document's last client height (a partial last unit), and scrolling shifts
// the pixels by what the view really moved; documents in the default unit keep whole units.
#include <gtest/gtest.h>

#include <functional>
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

    // The bar's position before the last one starts a whole unit above it: the pixels move by
    // what the offset moved.
    host->Log.clear();
    viewer.ScrollVertTo(last - 1);
    const int32_t up = Data().GetVertOffset();
    EXPECT_EQ(viewer.VertPosition, last - 1);
    EXPECT_EQ(LastShift(*host), offset - up);
    EXPECT_LT(up, offset) << "the position before the last shows another view";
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

// Lines, pages and the wheel move a tall document as far as a short one; the bar's positions
// (Home, End, the thumb) go to whole units; scrolling a rectangle into view reaches its pixel.
TEST_F(ViewerFixture, StepsOfATallDocumentAreThoseOfAShortOne) {
  auto* box = new TTallBox(1000);
  viewer.AppendItem("", std::unique_ptr<TCustomKDItemInfo>(box));
  viewer.FormatDocument();
  const int32_t extra = Data().DocumentHeight - 1000;
  const struct { int32_t height, unit; } cases[] = {{5000, 10}, {9999999, 313}};
  for (const auto& c : cases) {
    SCOPED_TRACE("document height " + std::to_string(c.height));
    box->Height = c.height - extra;
    viewer.FormatDocument();
    ASSERT_EQ(viewer.VertUnitSize, c.unit);
    const int32_t bottom = c.height - viewer.ClientHeight();
    const auto key = [this](uint16_t k) {
      host->Log.clear();
      Window(viewer).WMKeyDown(k, {});
      return Data().GetVertOffset();
    };
    const struct {
      const char* what;
      std::function<int32_t()> act;
      int32_t offset;
    } steps[] = {
        {"Down", [&] { return key(VK_DOWN); }, 10},
        {"Page Down", [&] { return key(VK_NEXT); }, 210},
        {"a wheel notch",
         [&] {
           host->Log.clear();
           Window(viewer).WMMouseWheel(1, {}, TPoint{10, 10});
           return Data().GetVertOffset();
         },
         230},
        {"Up", [&] { return key(VK_UP); }, 220},
        {"End", [&] { return key(VK_END); }, c.unit == 10 ? 4800 : bottom},
        {"Up from the end", [&] { return key(VK_UP); }, c.unit == 10 ? 4790 : bottom - 10},
        {"Page Up", [&] { return key(VK_PRIOR); }, c.unit == 10 ? 4590 : bottom - 210},
        {"a tick of autoscroll above the view",
         [&] {
           host->Log.clear();
           Window(viewer).WMMouseDown(mbLeft, TShiftState{ssLeft}, 10, 10);
           Window(viewer).WMMouseMove(TShiftState{ssLeft}, 10, -30);  // ten lines a tick
           host->FireTimer(1);
           Window(viewer).WMMouseUp(mbLeft, TShiftState(), 10, -30);
           return Data().GetVertOffset();
         },
         c.unit == 10 ? 4490 : bottom - 310},
    };
    int32_t before = Data().GetVertOffset();
    ASSERT_EQ(before, 0);
    for (const auto& s : steps) {
      const int32_t offset = s.act();
      EXPECT_EQ(offset, s.offset) << s.what;
      EXPECT_EQ(LastShift(*host), before - offset) << s.what << ": the pixels follow the view";
      before = offset;
    }
    // Home goes back to the top; a rectangle far down is scrolled into view to its pixel.
    key(VK_HOME);
    EXPECT_EQ(Data().GetVertOffset(), 0);
    Data().ScrollToVert(3457, true);
    EXPECT_EQ(Data().GetVertOffset(), c.unit == 10 ? 3450 : 3457);
    key(VK_HOME);
    // A rectangle below the view (a link reached by Tab) comes into it, a line step to spare.
    Data().ShowRectangle(0, 4000, 40, 13);
    EXPECT_LE(Data().GetVertOffset(), 4000);
    EXPECT_GE(Data().GetVertOffset() + viewer.ClientHeight(), 4013);
    key(VK_HOME);
  }
}

}  // namespace
}  // namespace kd
