// A real TKeldoc in a Qt window on the offscreen platform: the document is painted after
// FormatDocument, the wheel and Page Down scroll it (shifting the painted pixels), and a resize
// formats it again with the first visible line kept in place.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QWheelEvent>

#include <memory>
#include <string>

#include "control/Keldoc.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtControls.h"
#include "style/KDStyle.h"
#include "tests/support/QtEventLoop.h"

namespace kd {
namespace {

struct ViewerIntegration : ::testing::Test {
  static void SetUpTestSuite() { qt::InitForTests(); }
  TKDStyle style{nullptr};
  TKeldoc viewer{nullptr};
  std::unique_ptr<qt::TQtWindowHost> host;

  void SetUp() override {
    QApplication::setWheelScrollLines(3);  // the usual desktop setting
    viewer.SetName("Keldoc1");
    viewer.SetBounds(0, 0, 320, 240);
    // Paragraphs long enough to wrap at this width, so that a resize changes the layout.
    for (int i = 0; i < 40; ++i)
      viewer.AppendTextRun("Paragraph " + std::to_string(i) +
                               " holds words enough to fill more than one line of the viewer.",
                           i % 3 == 0 ? 1 : 0, 0);
    host = std::make_unique<qt::TQtWindowHost>(viewer);
    host->show();
    ASSERT_TRUE(WaitFor([&] { return host->viewport()->width() > 0; }));
    viewer.SetStyle(&style);
    viewer.FormatDocument();
    Settle();
  }
  void TearDown() override { host.reset(); }

  QImage Grab() { return host->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
  static bool RowIsPlain(const QImage& img, int y, QRgb background) {
    for (int x = 0; x < img.width(); ++x)
      if (img.pixel(x, y) != background) return false;
    return true;
  }
  QRgb Background() const {
    const TColor c = ColorToRGB(style.Color);
    return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  }
  void Wheel(int delta) {
    QWidget* vp = host->viewport();
    QWheelEvent e(QPointF(20, 20), vp->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, delta),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(vp, &e);
    Settle();
  }
};

TEST_F(ViewerIntegration, TheDocumentIsPaintedAfterFormatting) {
  TKeldocKDData& data = viewer.KDData();
  ASSERT_GT(data.DrawItems.Count(), 40);
  const QImage img = Grab();
  ASSERT_EQ(img.width(), viewer.ClientWidth());
  const QRgb bg = Background();
  // The top margin is plain background; the first line holds text pixels of the heading style.
  EXPECT_TRUE(RowIsPlain(img, 0, bg));
  const TKDDrawLineInfo& first = *data.DrawItems[0];
  int inked = 0;
  for (int y = first.Top; y < first.Top + first.Height; ++y)
    for (int x = first.Left; x < first.Left + first.Width; ++x)
      if (img.pixel(x, y) != bg) ++inked;
  EXPECT_GT(inked, first.Width);  // glyphs, not a stray pixel
  // Right of the text of the first line there is nothing.
  for (int y = first.Top; y < first.Top + first.Height; ++y)
    for (int x = first.Left + first.Width + 1; x < img.width(); ++x)
      ASSERT_EQ(img.pixel(x, y), bg) << x << "," << y;
}

TEST_F(ViewerIntegration, TheWheelScrollsTwentyPixelsPerNotch) {
  const QImage before = Grab();
  Wheel(-120);
  EXPECT_EQ(viewer.VertPosition, 2);
  EXPECT_EQ(viewer.KDData().GetVertOffset(), 20);
  // The painted pixels moved up by 20 rows, and the strip that came in is painted.
  const QImage after = Grab();
  for (int y = 0; y + 20 < before.height(); y += 7)
    for (int x = 0; x < before.width(); x += 3)
      ASSERT_EQ(after.pixel(x, y), before.pixel(x, y + 20)) << x << "," << y;
  Wheel(240);
  EXPECT_EQ(viewer.VertPosition, 0);
  const QImage back = Grab();
  EXPECT_EQ(back, before);
}

// Painting stops at the first line below the view; painting on as before gives the same
// pixels, with and without MaxTextWidth, a paragraph background and at the top, middle and end.
TEST_F(ViewerIntegration, PaintingOnlyTheViewGivesTheSamePixels) {
  TParaInfo* shaded = style.ParaStyles->Add();
  shaded->Background.Color = clYellow;
  const int32_t shadedNo = style.ParaStyles->Count() - 1;
  viewer.AppendTextRun("A shaded paragraph long enough to wrap onto lines below the view.", 0,
                       shadedNo);
  for (const int32_t maxWidth : {0, 150}) {
    viewer.MaxTextWidth = maxWidth;
    viewer.FormatDocument();
    Settle();
    for (const double at : {0.0, 0.37, 1.0}) {
      viewer.ScrollVertTo(static_cast<int32_t>(at * viewer.VertRangeMax));
      Settle();
      viewer.PaintVisibleOnly = false;
      const QImage whole = Grab();
      viewer.PaintVisibleOnly = true;
      const QImage view = Grab();
      EXPECT_EQ(view, whole) << "MaxTextWidth " << maxWidth << ", at " << at;
      EXPECT_FALSE(RowIsPlain(view, view.height() / 2, Background()) &&
                   RowIsPlain(view, view.height() / 2 + 6, Background()))
          << "the view shows text";
    }
  }
}

TEST_F(ViewerIntegration, PageDownScrollsAPage) {
  const int32_t page = viewer.ClientHeight() / 10;
  QKeyEvent e(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
  QApplication::sendEvent(host.get(), &e);
  Settle();
  EXPECT_EQ(viewer.VertPosition, page);
  QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
  QApplication::sendEvent(host.get(), &end);
  Settle();
  // The last page is a full one.
  EXPECT_EQ(viewer.VertPosition, viewer.ContentHeightUnits - viewer.VertPageUnits);
  EXPECT_GT(viewer.VertPosition, page);
}

TEST_F(ViewerIntegration, ResizingFormatsAgainAndKeepsTheFirstVisibleLine) {
  TKeldocKDData& data = viewer.KDData();
  viewer.ScrollVertTo(43);
  Settle();
  const int32_t oldWidth = data.DocumentWidth;
  const int32_t oldHeight = data.DocumentHeight;
  const auto anchor = [&data](int32_t& item, int32_t& delta) {
    item = data.GetFirstVisibleItem();
    const int32_t first = data.ItemAt(item)->FirstDrawItemNo;
    delta = data.GetVertOffset() - data.DrawItems[first]->Top;
  };
  int32_t item = -1, delta = 0;
  anchor(item, delta);

  host->resize(host->width() - 120, host->height());
  ASSERT_TRUE(WaitFor([&] { return data.DocumentWidth != oldWidth; }));
  Settle();
  EXPECT_EQ(data.DocumentWidth, viewer.ClientWidth() - 10);
  EXPECT_GT(data.DocumentHeight, oldHeight);  // narrower: more lines
  int32_t itemAfter = -1, deltaAfter = 0;
  anchor(itemAfter, deltaAfter);
  EXPECT_EQ(itemAfter, item);
  // Positions are whole units of 10 pixels: the view may start up to 9 pixels higher.
  EXPECT_LE(deltaAfter, delta);
  EXPECT_GT(deltaAfter, delta - 10);

  // The window shows the new layout: the grab has the client's size and is painted.
  const QImage img = Grab();
  EXPECT_EQ(img.width(), viewer.ClientWidth());
  EXPECT_FALSE(RowIsPlain(
      img, data.DrawItems[data.GetFirstVisibleItem() + 1]->Top - data.GetVertOffset() + 3,
      Background()));
}

TEST_F(ViewerIntegration, WithoutAStyleTheWindowShowsTheMessage) {
  viewer.SetStyle(nullptr);
  host->viewport()->repaint();
  const QImage img = Grab();
  // The design text is drawn in the window-text colour (black) on the window colour.
  int dark = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qGray(img.pixel(x, y)) < 100) ++dark;
  EXPECT_GT(dark, 20);
}

}  // namespace
}  // namespace kd
