// The example window driven with real Qt mouse and key events on the offscreen platform: the
// hot picture under the pointer is painted at its hover level, and clicks on a hot picture or
// a link line open SiteUrl (observed through QDesktopServices::setUrlHandler), Tab and Enter
// reach the jumps from the keyboard, and Ctrl+C copies the selected text to the clipboard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>
#include <QThread>
#include <QUrl>

#include <memory>
#include <string>
#include <vector>

#include "example/KDBlendBitmap.h"
#include "example/Unit1.h"
#include "layout/DLines.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtControls.h"

namespace kd {

// Stands in for the browser: records the addresses the shell is asked to open.
class OpenedUrls : public QObject {
  Q_OBJECT
 public:
  std::vector<std::string> Urls;
 public slots:
  void Open(const QUrl& url) { Urls.push_back(url.toString().toStdString()); }
};

namespace {

void Settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

template <class F>
bool WaitFor(F done) {
  for (int i = 0; i < 200 && !done(); ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!done()) QThread::msleep(10);
  }
  return done();
}

struct ExampleInput : ::testing::Test {
  static void SetUpTestSuite() { qt::InitForTests(); }

  TExampleSettings settings{"site.example.org", "https://site.example.org/start"};
  std::unique_ptr<TForm1> form;
  std::unique_ptr<qt::TQtFormHost> host;
  OpenedUrls opened;

  void SetUp() override {
    form = std::make_unique<TForm1>(nullptr, settings);
    form->OnMessage = [](const std::string& m) { ADD_FAILURE() << m; };
    host = std::make_unique<qt::TQtFormHost>(*form);
    host->show();
    ASSERT_TRUE(WaitFor([&] { return Viewer() && Viewer()->viewport()->width() > 0; }));
    Settle();
    QDesktopServices::setUrlHandler("https", &opened, "Open");
  }
  void TearDown() override {
    QDesktopServices::unsetUrlHandler("https");
    host.reset();
    form.reset();
  }

  qt::TQtWindowHost* Viewer() const {
    return dynamic_cast<qt::TQtWindowHost*>(host->ChildWidget(form->Keldoc1));
  }
  TKeldocKDData& Data() const { return form->Keldoc1->KDData(); }
  // The client rectangle of item itemNo's first drawing item.
  QRect BoxOf(int itemNo) const {
    const TKDDrawLineInfo& d = *Data().DrawItems[Data().ItemAt(itemNo)->FirstDrawItemNo];
    return QRect(d.Left - Data().GetHorzOffset(), d.Top - Data().GetVertOffset(), d.Width,
                 d.Height);
  }
  void Mouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QWidget* vp = Viewer()->viewport();
    QMouseEvent e(type, QPointF(p), vp->mapToGlobal(QPointF(p)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(vp, &e);
    Settle();
  }
  void MoveTo(QPoint p) { Mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }
  void ClickAt(QPoint p) {
    MoveTo(p);
    Mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
  }
  void KeyPress(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier,
                const QString& text = QString()) {
    QKeyEvent e(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(Viewer(), &e);
    Settle();
  }
  // How many pixels of item itemNo's picture, as painted, differ from the picture itself.
  int PixelsOffPicture(int itemNo) const {
    const QImage img = Viewer()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    auto& item = dynamic_cast<TKDHotBlendBitmapItemInfo&>(*Data().ItemAt(itemNo));
    const TBitmap& source = dynamic_cast<const TBitmap&>(*item.Graphic);
    const QRect box = BoxOf(itemNo);
    int off = 0;
    for (int y = 0; y < source.Height(); ++y)
      for (int x = 0; x < source.Width(); ++x) {
        const QRgb p = img.pixel(box.left() + 1 + x, box.top() + 1 + y);
        if (RGB(qRed(p), qGreen(p), qBlue(p)) != source.PixelColor(x, y)) ++off;
      }
    return off;
  }
};

TEST_F(ExampleInput, TheHotPictureUnderThePointerIsPaintedOpaque) {
  const QRect box = BoxOf(14);
  ASSERT_LE(box.bottom(), Viewer()->viewport()->height()) << "the first hot picture is in view";
  const int before = PixelsOffPicture(14);
  EXPECT_GT(before, 100);  // semitransparent: mixed with the tile

  MoveTo(box.center());
  EXPECT_TRUE(Data().DocState.Contains(dsJumpHovered));
  EXPECT_EQ(PixelsOffPicture(14), 0);  // hover level 0: exactly the picture

  MoveTo(QPoint(box.right() + 30, box.center().y()));  // beside it, on no jump
  EXPECT_FALSE(Data().DocState.Contains(dsJumpHovered));
  EXPECT_EQ(PixelsOffPicture(14), before);
}

TEST_F(ExampleInput, ClicksOnAHotPictureAndOnALinkLineOpenTheSite) {
  ClickAt(BoxOf(14).center());
  ClickAt(BoxOf(15).center());  // the link line below it
  EXPECT_EQ(opened.Urls, std::vector<std::string>(2, settings.SiteUrl));

  // A press on the link dragged off it before the release opens nothing.
  const QPoint link = BoxOf(15).center();
  MoveTo(link);
  Mouse(QEvent::MouseButtonPress, link, Qt::LeftButton, Qt::LeftButton);
  Mouse(QEvent::MouseMove, link + QPoint(0, 40), Qt::NoButton, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, link + QPoint(0, 40), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(opened.Urls.size(), 2u);
}

TEST_F(ExampleInput, TabReachesTheNextJumpAndEnterOpensTheSite) {
  host->activateWindow();
  QApplication::setActiveWindow(host.get());
  Viewer()->setFocus(Qt::ActiveWindowFocusReason);
  ASSERT_TRUE(WaitFor([&] { return Viewer()->hasFocus(); }));
  // The focus came with the window, so no item has it yet; Tab goes to the first jump (the
  // first hot picture), then to the link line after it, staying inside the viewer.
  EXPECT_EQ(Data().FocusedItemNo, -1);
  KeyPress(Qt::Key_Tab);
  EXPECT_EQ(Data().FocusedItemNo, 14);
  KeyPress(Qt::Key_Tab);
  EXPECT_TRUE(Viewer()->hasFocus());
  EXPECT_EQ(Data().FocusedItemNo, 15);
  EXPECT_TRUE(opened.Urls.empty());
  KeyPress(Qt::Key_Return);
  EXPECT_EQ(opened.Urls, std::vector<std::string>{settings.SiteUrl});
}

TEST_F(ExampleInput, CtrlCCopiesTheSelectedText) {
  QGuiApplication::clipboard()->setText("before");
  // Drag over the first filler line ("some text"), then copy.
  const QRect line = BoxOf(3);
  const QPoint from(line.left() + 1, line.center().y()), to(line.right() - 1, line.center().y());
  MoveTo(from);
  Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  Mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
  ASSERT_EQ(Data().SelectionText(), "some text");
  KeyPress(Qt::Key_C, Qt::ControlModifier, "c");
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "some text");
}

}  // namespace
}  // namespace kd

#include "ExampleInputTest.moc"
