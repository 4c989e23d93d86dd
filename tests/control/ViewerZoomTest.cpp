// The viewer's zoom on the fake window host with the fixed-metrics canvas (at 100: 6 pixels per
// character, lines 13 pixels from y = 5): what scales, the layout at 100 given back exactly, the
// line at the top of the view kept, the selection kept, and the zoom keys and wheel.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "control/Keldoc.h"
#include "document/KDItemPicture.h"
#include "style/KDStyle.h"
#include "tests/control/ViewerFixture.h"
#include "tests/support/FakeWindowHost.h"
#include "tests/support/FixedCanvas.h"
#include "tests/support/WindowInput.h"

namespace kd {
namespace {

struct ZoomFixture : ViewerFixture {
  // Every drawing item as "item:offset+length@left,top wxh", one per line.
  std::string Layout() {
    std::ostringstream out;
    for (int32_t d = 0; d < Data().DrawItems.Count(); ++d) {
      const TKDDrawLineInfo& di = *Data().DrawItems[d];
      out << di.ItemNo << ":" << di.Offset << "+" << di.Length << "@" << di.Left << "," << di.Top
          << " " << di.Width << "x" << di.Height << "\n";
    }
    return out.str();
  }
  // The item shown by the drawing item at the top of the view.
  int32_t TopItem() {
    const int32_t v = Data().GetVertOffset();
    for (int32_t d = 0; d < Data().DrawItems.Count(); ++d) {
      const TKDDrawLineInfo& di = *Data().DrawItems[d];
      if (di.Top + di.Height > v) return di.ItemNo;
    }
    return -1;
  }
};

TEST_F(ZoomFixture, FontsMarginsAndPicturesScaleAndOneHundredGivesTheLayoutBack) {
  viewer.AppendTextRun("some words of text that wrap over more than one line here", 0, 0);
  auto picture = std::make_unique<TKDGraphicItemInfo>(
      nullptr, std::make_unique<TBitmap>(20, 10, pf24bit), kdvaOnBaseline);
  picture->ParaNo = 0;
  viewer.AppendItem("pic", std::move(picture));
  viewer.AppendDefaultLine();
  viewer.AppendTextRun("end", 0, 0);
  viewer.FormatDocument();
  const std::string at100 = Layout();
  const TKDDrawLineInfo first100 = *Data().DrawItems[0];
  const int32_t pic = Data().ItemAt(1)->FirstDrawItemNo;
  const TKDDrawLineInfo picture100 = *Data().DrawItems[pic];

  viewer.SetZoom(200);
  EXPECT_EQ(viewer.Zoom(), 200);
  const TKDDrawLineInfo& first = *Data().DrawItems[0];
  EXPECT_EQ(first.Left, 2 * first100.Left);  // the left margin
  EXPECT_EQ(first.Top, 2 * first100.Top);    // the top margin
  EXPECT_GE(first.Height, 2 * first100.Height - 1) << Layout();
  EXPECT_LT(first.Length, first100.Length);  // twice as wide: fewer characters on the line
  const TKDDrawLineInfo& pictureAt200 = *Data().DrawItems[Data().ItemAt(1)->FirstDrawItemNo];
  EXPECT_EQ(pictureAt200.Width, 2 * picture100.Width);
  EXPECT_EQ(pictureAt200.Height, 2 * picture100.Height);

  viewer.SetZoom(100);
  EXPECT_EQ(Layout(), at100);
  viewer.SetZoom(33);
  viewer.SetZoom(100);
  EXPECT_EQ(Layout(), at100);
}

TEST_F(ZoomFixture, TheLineAtTheTopOfTheViewAndTheSelectionStay) {
  for (int i = 0; i < 60; ++i) viewer.AppendTextRun("line " + std::to_string(i), 0, 0);
  viewer.FormatDocument();
  Data().SetSelItemBounds(20, 1, 21, 3);
  const std::string selected = Data().SelectionText();
  ASSERT_EQ(selected, "line 20\r\nli");
  viewer.ScrollVertTo(26);  // y 260: inside line 19 (252 .. 265)
  ASSERT_EQ(TopItem(), 19);
  for (int32_t zoom : {200, 150, 67, 400, 100}) {
    viewer.SetZoom(zoom);
    EXPECT_EQ(TopItem(), 19) << zoom;
    EXPECT_EQ(Data().SelectionText(), selected) << zoom;
  }
  EXPECT_EQ(viewer.VertPosition, 26);
  // At the very top the view stays at the top.
  viewer.ScrollVertTo(0);
  viewer.SetZoom(150);
  EXPECT_EQ(viewer.VertPosition, 0);
}

TEST_F(ZoomFixture, KeysAndTheCtrlWheelStepTheZoom) {
  viewer.AppendTextRun("text", 0, 0);
  viewer.FormatDocument();
  const auto key = [this](uint16_t k, TShiftState s) { Window(viewer).WMKeyDown(k, s); };
  key(VK_OEM_PLUS, {ssCtrl});
  EXPECT_EQ(viewer.Zoom(), 110);
  key(VK_ADD, {ssCtrl});
  EXPECT_EQ(viewer.Zoom(), 125);
  key(VK_OEM_MINUS, {ssCtrl});
  EXPECT_EQ(viewer.Zoom(), 110);
  key('0', {ssCtrl});
  EXPECT_EQ(viewer.Zoom(), 100);
  EXPECT_TRUE(Window(viewer).WMMouseWheel(-2, {ssCtrl}, {10, 10}));  // two notches up
  EXPECT_EQ(viewer.Zoom(), 125);
  EXPECT_TRUE(Window(viewer).WMMouseWheel(1, {ssCtrl}, {10, 10}));
  EXPECT_EQ(viewer.Zoom(), 110);
  key(VK_OEM_PLUS, {});  // without Ctrl: nothing
  key(VK_OEM_PLUS, {ssCtrl, ssAlt});
  EXPECT_EQ(viewer.Zoom(), 110);
  viewer.ReaderOptions.Exclude(kdroZoomKeys);
  key('0', {ssCtrl});
  Window(viewer).WMMouseWheel(-1, {ssCtrl}, {10, 10});
  EXPECT_EQ(viewer.Zoom(), 110);

  viewer.SetZoom(1000);
  EXPECT_EQ(viewer.Zoom(), TKeldoc::MaxZoom);
  viewer.ZoomIn();
  EXPECT_EQ(viewer.Zoom(), TKeldoc::MaxZoom);
  viewer.SetZoom(1);
  EXPECT_EQ(viewer.Zoom(), TKeldoc::MinZoom);
  viewer.ZoomOut();
  EXPECT_EQ(viewer.Zoom(), TKeldoc::MinZoom);
}

}  // namespace
}  // namespace kd
