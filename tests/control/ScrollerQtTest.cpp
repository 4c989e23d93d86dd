// A scroller in a real Qt window host on the offscreen platform: the wheel, Page Down and the
// scroll bars, checked on the bars and on the pixels the window shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QThread>
#include <QWheelEvent>
#include <QWindow>

#include <memory>

#include "control/KDScroll.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtControls.h"

namespace kd {
namespace {

// Content of 7-pixel bands in three colours (a period no scroll step here is a multiple of),
// painted for the scroll position.
class TBands : public TKDScroller {
 public:
  using TKDScroller::TKDScroller;
  static TColor Band(int32_t contentY) {
    static const TColor colours[3] = {0xFF0000, 0x0000FF, 0x00FF00};  // blue, red, green
    return colours[(contentY / 7) % 3];
  }
  static QColor BandColor(int32_t contentY) {
    const TColor c = Band(contentY);
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  }
  void WMPaint(TCanvas& c, const TRect& clip) override {
    for (int32_t y = clip.Top; y < clip.Bottom; ++y) {
      c.Brush().Color = Band(y + VertPosition * VertUnitSize);
      c.FillRect({clip.Left, y, clip.Right, y + 1});
    }
  }
};

struct ScrollerQtTest : ::testing::Test {
  static void SetUpTestSuite() { qt::InitForTests(); }
  TBands control{nullptr};
  std::unique_ptr<qt::TQtWindowHost> host;

  void SetUp() override {
    QApplication::setWheelScrollLines(3);
    control.SetBounds(0, 0, 200, 100);
    host = std::make_unique<qt::TQtWindowHost>(control);
    host->show();
    ASSERT_TRUE(Wait([&] { return host->windowHandle() && host->windowHandle()->isExposed(); }));
  }
  void TearDown() override { host.reset(); }

  template <class F>
  static bool Wait(F done) {
    for (int i = 0; i < 200 && !done(); ++i) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      if (!done()) QThread::msleep(10);
    }
    return done();
  }
  // The pixels on screen (the window's backing store, not a fresh rendering) agree with the
  // content at the current position, on every row.
  void ExpectBandsShown() {
    const QPoint at = host->viewport()->mapTo(host.get(), QPoint(0, 0));
    const QImage img = QGuiApplication::primaryScreen()->grabWindow(host->winId()).toImage();
    ASSERT_GE(img.height(), at.y() + 100);
    for (int y = 0; y < 100; ++y) {
      SCOPED_TRACE(y);
      EXPECT_EQ(QColor(img.pixel(at.x() + 20, at.y() + y)),
                TBands::BandColor(y + control.VertPosition * 10));
    }
  }
  void Wheel(int angle) {
    QWidget* vp = host->viewport();
    QWheelEvent e(QPointF(10, 10), vp->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, angle),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(vp, &e);
  }
  void Key(int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(host.get(), &e);
  }
};

TEST_F(ScrollerQtTest, WheelScrollsTwentyPixelsPerNotch) {
  control.UpdateScrollRanges(50, 100, true);  // 1000 pixels of content, 10 units per page
  host->viewport()->repaint();
  Wheel(-120);  // one notch towards the user
  EXPECT_EQ(control.VertPosition, 2);
  EXPECT_EQ(host->verticalScrollBar()->value(), 2);
  ExpectBandsShown();  // the shifted pixels and the newly painted strip fit together
  Wheel(-240);
  EXPECT_EQ(control.VertPosition, 6);
  Wheel(120);
  EXPECT_EQ(control.VertPosition, 4);
  ExpectBandsShown();

  control.WheelStep = 0;  // off: the event is left to the parent
  Wheel(-120);
  EXPECT_EQ(control.VertPosition, 4);
}

TEST_F(ScrollerQtTest, PageDownScrollsAPage) {
  control.UpdateScrollRanges(50, 100, true);
  ASSERT_EQ(host->ClientSize().cy, 100);
  Key(Qt::Key_PageDown);
  EXPECT_EQ(control.VertPosition, 10);
  ExpectBandsShown();
  Key(Qt::Key_End);
  EXPECT_EQ(control.VertPosition, 90);  // the last page is a full one
  Key(Qt::Key_Up);
  EXPECT_EQ(control.VertPosition, 89);
  Key(Qt::Key_Home);
  EXPECT_EQ(control.VertPosition, 0);
}

TEST_F(ScrollerQtTest, BarsHideWhenTheContentFits) {
  // At creation the content is the client area itself: no bars.
  EXPECT_EQ(host->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(host->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

  control.UpdateScrollRanges(50, 100, true);
  EXPECT_EQ(host->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(host->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  control.ScrollVertTo(50);

  control.UpdateScrollRanges(50, 8, true);  // shorter than the 10 visible units
  EXPECT_EQ(host->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(control.VertPosition, 0);

  control.UpdateScrollRanges(1000, 8, true);
  EXPECT_EQ(host->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  control.SetHScrollVisible(false);
  EXPECT_EQ(host->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

  // Dragging the thumb with tracking off moves nothing until it is released.
  control.UpdateScrollRanges(50, 100, true);
  control.Tracking = false;
  QScrollBar* bar = host->verticalScrollBar();
  bar->setSliderDown(true);
  bar->setSliderPosition(30);
  EXPECT_EQ(control.VertPosition, 0);
  EXPECT_EQ(bar->sliderPosition(), 30);  // the thumb still follows the mouse
  bar->setSliderDown(false);
  EXPECT_EQ(control.VertPosition, 30);
  ExpectBandsShown();
}

}  // namespace
}  // namespace kd
