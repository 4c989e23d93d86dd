// The Qt window hosts on the offscreen platform: scroll bars by the platform rule, painting
// through the back buffer, pixel scrolling, input mapping, timers, cursors, the form host and
// the services.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>

#include <memory>
#include <string>
#include <vector>

#include "platform/KDControls.h"
#include "platform/KDCursors.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtControls.h"
#include "tests/support/QtEventLoop.h"

// Records the addresses the desktop's URL handling is asked to open.
class TUrlRecorder : public QObject {
  Q_OBJECT
 public:
  std::vector<std::string> urls;
 public slots:
  // QDesktopServices calls this by the name "Open", so it has to stay a slot that takes one QUrl.
  // A renamed slot would still compile and record nothing.
  void Open(const QUrl& url) { urls.push_back(url.toString().toStdString()); }
};

namespace kd {
namespace {

// Paints rows of one colour per 10 content pixels (y + Offset) and records its input.
class TStripes : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  // Content row shown at client row 0. A test that scrolls has to change it together with
  // ScrollClient, because the control doesn't adjust it itself.
  int32_t Offset = 0;
  // Running totals. Tests compare them with a value taken just before the step, since showing the
  // window already adds to them.
  int paints = 0, sizes = 0;
  // One text per event in order of arrival, so comparing the whole list checks the order and the
  // absence of extra events too.
  std::vector<std::string> input;
  // TColor keeps red in its lowest byte, so 0x0000FF is red. Row 14 gives 14 / 10 = 1, odd, hence
  // red; row 20 gives 2, hence blue.
  static TColor RowColor(int32_t contentY) {
    return (contentY / 10) % 2 ? TColor{0x0000FF} : TColor{0xFF0000};  // red / blue
  }
  // Fills only the rows of clip, using the Offset of this moment. Pixels outside clip keep what an
  // earlier paint or scroll left there, which the scrolling test relies on.
  void WMPaint(TCanvas& c, const TRect& clip) override {
    ++paints;
    for (int32_t y = clip.Top; y < clip.Bottom; ++y) {
      c.Brush().Color = RowColor(y + Offset);
      c.FillRect({clip.Left, y, clip.Right, y + 1});
    }
  }
  void WMSize() override { ++sizes; }
  void WMKeyDown(uint16_t& key, TShiftState s) override {
    input.push_back("key " + std::to_string(key) + (s.Contains(ssCtrl) ? " ctrl" : ""));
  }
  // Written as a number so that control characters stay readable: Return becomes "char 13".
  void WMChar(char& c) override { input.push_back("char " + std::to_string(int(c))); }
  void WMMouseDown(TMouseButton b, TShiftState s, int32_t x, int32_t y) override {
    input.push_back("down " + std::to_string(b) + " " + std::to_string(x) + "," +
                    std::to_string(y) + (s.Contains(ssDouble) ? " double" : ""));
  }
  void WMDblClick(TShiftState, int32_t x, int32_t y) override {
    input.push_back("dblclick " + std::to_string(x) + "," + std::to_string(y));
  }
  bool WMMouseWheel(int32_t notches, TShiftState, TPoint) override {
    input.push_back("wheel " + std::to_string(notches));
    return true;
  }
  void WMTimer(int32_t id) override { input.push_back("timer " + std::to_string(id)); }
  // Claims Tab only on request, so a test can choose between the control and Qt's focus handling.
  bool WantsKey(uint16_t key) const override { return key == VK_TAB && wantTab; }
  bool wantTab = false;
};

// The host is built on a reference to control, so control has to outlive it. Declaring control
// first and resetting the host in TearDown both keep that order.
struct WindowHostTest : ::testing::Test {
  // Runs once before the first fixture is built, because Qt widgets need an application object to
  // exist.
  static void SetUpTestSuite() { qt::InitForTests(); }
  TStripes control{nullptr};
  std::unique_ptr<qt::TQtWindowHost> host;
  void SetUp() override {
    control.SetBounds(0, 0, 200, 100);
    host = std::make_unique<qt::TQtWindowHost>(control);
    host->show();
    // Size and exposure may settle only after show() returns. A failed ASSERT in SetUp also skips
    // the test body, so no test measures a half-shown window.
    ASSERT_TRUE(WaitFor([&] {
      return host->viewport()->size() == QSize(200, 100) && host->windowHandle() &&
             host->windowHandle()->isExposed();
    }));
  }
  void TearDown() override { host.reset(); }
  // grab() renders the viewport and can itself cause painting, so paint counts have to be checked
  // before calling this.
  QRgb Pixel(int x, int y) { return host->viewport()->grab().toImage().pixel(x, y); }
};

TEST_F(WindowHostTest, ScrollBarsFollowThePlatformRule) {
  // The fields are minimum, maximum, page and position. The last reachable position is 99 - 30 + 1
  // = 70, so the requested 95 becomes 70.
  host->SetScrollInfo(sbVertical, {0, 99, 30, 95}, true);
  EXPECT_EQ(host->GetScrollInfo(sbVertical), (TScrollInfo{0, 99, 30, 70}));  // read back clamped
  QScrollBar* bar = host->verticalScrollBar();
  // Qt's maximum is the largest value the bar can take, so it is 70 here and not the 99 passed in.
  EXPECT_EQ(bar->maximum(), 70);
  EXPECT_EQ(bar->pageStep(), 30);
  EXPECT_EQ(bar->value(), 70);
  EXPECT_EQ(host->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  const int barWidth = bar->sizeHint().width();
  // Checked before any event is processed: the new client size has to be known as soon as
  // SetScrollInfo returns.
  EXPECT_EQ(host->ClientSize(), (TSize{200 - barWidth, 100}));
  // The narrower client area reaches the control from the event loop.
  const int sizes = control.sizes;
  EXPECT_TRUE(WaitFor([&] { return control.sizes > sizes; }));
  EXPECT_EQ(host->viewport()->width(), 200 - barWidth);

  // A page larger than Max - Min hides the bar.
  host->SetScrollInfo(sbVertical, {0, 1, 2, 0}, true);
  // Positions 0 to 1 make two units and the page shows both, so the only position left is 1 - 2 +
  // 1 = 0.
  EXPECT_EQ(host->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  // The boundary case: 199 - 200 + 1 = 0, so the page just covers the range. With a maximum of 399
  // below, the last position is 200 and 500 is clamped to it.
  host->SetScrollInfo(sbHorizontal, {0, 199, 200, 0}, true);
  EXPECT_EQ(host->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  host->SetScrollInfo(sbHorizontal, {0, 399, 200, 500}, true);
  EXPECT_EQ(host->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(host->GetScrollInfo(sbHorizontal).Pos, 200);
}

TEST_F(WindowHostTest, PaintsThroughTheBackBufferAndScrollsPixels) {
  host->viewport()->repaint();
  EXPECT_EQ(QColor(Pixel(5, 5)), QColor(Qt::blue));
  EXPECT_EQ(QColor(Pixel(5, 15)), QColor(Qt::red));

  // Shift the content up by 5 pixels: the shifted pixels keep their colours, the strip at the
  // bottom is painted at once with the new offset.
  control.Offset = 5;
  const int before = control.paints;
  // Rows 5 to 99 move up to 0 to 94, leaving rows 95 to 99 to paint. Offset is changed first so
  // that this strip gets the new colours.
  host->ScrollClient(0, -5);
  // Nothing here runs the event loop, so the paint count can only rise if this call paints before
  // it returns.
  host->UpdateNow();
  EXPECT_GT(control.paints, before);
  const QImage img = host->viewport()->grab().toImage();
  // The rows sit in pairs on both sides of a colour change. Rows 94 and 95 show content rows 99
  // (red) and 100 (blue), which is also where moved pixels meet the newly painted strip.
  for (int y : {0, 4, 5, 14, 15, 94, 95, 99}) {
    SCOPED_TRACE(y);
    const TColor c = ColorToRGB(TStripes::RowColor(y + 5));
    EXPECT_EQ(QColor(img.pixel(50, y)), QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
  }
}

TEST_F(WindowHostTest, InputReachesTheControl) {
  // Keys go to the host itself, mouse and wheel events to its viewport. sendEvent delivers at once
  // and takes no ownership, so events on the stack are fine.
  auto key = [&](int k, Qt::KeyboardModifiers m, const QString& text) {
    QKeyEvent e(QEvent::KeyPress, k, m, text);
    QApplication::sendEvent(host.get(), &e);
  };
  // A key without text gives a key entry alone. Those with text, such as Ctrl+C with character 3,
  // give a key entry followed by a char entry.
  key(Qt::Key_PageDown, Qt::NoModifier, "");
  key(Qt::Key_C, Qt::ControlModifier, QString(QChar(3)));
  key(Qt::Key_Return, Qt::NoModifier, "\r");
  control.wantTab = true;  // else Qt's focus handling sees it first
  key(Qt::Key_Tab, Qt::NoModifier, "\t");

  QWidget* vp = host->viewport();
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(7, 9), vp->mapToGlobal(QPointF(7, 9)),
                    Qt::RightButton, Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(vp, &press);
  // This single event has to give two entries: the double click, then a button press marked as
  // double.
  QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(3, 4), vp->mapToGlobal(QPointF(3, 4)),
                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(vp, &dbl);
  // Half a notch, then one and a half: one notch down in all.
  for (int delta : {-60, -180}) {
    // Qt counts 120 per notch. The first -60 is kept without a call; with -180 it makes -240,
    // reported once as 2, so downward is positive.
    QWheelEvent wheel(QPointF(5, 5), vp->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(vp, &wheel);
  }
  EXPECT_EQ(control.input,
            (std::vector<std::string>{"key 34", "key 67 ctrl", "char 3", "key 13", "char 13",
                                      "key 9", "char 9", "down 1 7,9", "dblclick 3,4",
                                      "down 0 3,4 double", "wheel 2"}));
}

TEST_F(WindowHostTest, TimersCursorsAndCoordinates) {
  host->SetTimer(1, 5);
  // Two ticks are needed to show that the timer repeats; a single one could come from a one-shot
  // timer.
  ASSERT_TRUE(WaitFor(
      [&] { return std::count(control.input.begin(), control.input.end(), "timer 1") >= 2; }));
  host->KillTimer(1);
  // Lets a tick that was already queued arrive before the list is cleared, so it isn't mistaken
  // for one after KillTimer.
  QCoreApplication::processEvents();
  control.input.clear();
  QThread::msleep(30);
  QCoreApplication::processEvents();
  EXPECT_TRUE(control.input.empty());

  host->SetCursor(crHandPoint);
  EXPECT_EQ(host->viewport()->cursor().shape(), Qt::PointingHandCursor);
  host->SetCursor(crIBeam);
  EXPECT_EQ(host->viewport()->cursor().shape(), Qt::IBeamCursor);
  auto image = std::make_shared<TBitmap>(16, 16, pf32bit);
  // The last pair is the hot spot, which has to reach Qt's cursor unchanged.
  RegisterCursor(4242, TCursorImage{false, crDefault, image, {3, 4}});
  host->SetCursor(4242);
  EXPECT_EQ(host->viewport()->cursor().shape(), Qt::BitmapCursor);
  EXPECT_EQ(host->viewport()->cursor().hotSpot(), QPoint(3, 4));
  UnregisterCursor(4242);
  host->SetCursor(4242);  // unknown ids give the arrow
  EXPECT_EQ(host->viewport()->cursor().shape(), Qt::ArrowCursor);

  // Converting there and back keeps the check independent of where the platform placed the window.
  const TPoint screen = host->ClientToScreen({10, 20});
  EXPECT_EQ(host->ScreenToClient(screen), (TPoint{10, 20}));
  ASSERT_NE(host->Canvas(), nullptr);
  host->Canvas()->Font().SetHeight(-20);
  EXPECT_GT(host->Canvas()->TextExtent("abc").cx, 0);
}

TEST_F(WindowHostTest, CreationParametersSetTheFrameAndBarSide) {
  host->ApplyCreateParams({WS_VSCROLL, WS_EX_CLIENTEDGE});
  EXPECT_EQ(host->frameShadow(), QFrame::Sunken);
  EXPECT_GT(host->frameWidth(), 0);
  // The frame takes its width on both sides. No bar width is subtracted, although WS_VSCROLL is
  // set.
  EXPECT_EQ(host->ClientSize().cx, 200 - 2 * host->frameWidth());
  // The second call replaces the first, so the sunken edge has to go.
  host->ApplyCreateParams({0, WS_EX_LEFTSCROLLBAR});
  EXPECT_EQ(host->frameWidth(), 0);
  // Qt puts the vertical bar of a right-to-left scroll area on the left. The viewport stays
  // left-to-right so that only the bar changes sides.
  EXPECT_EQ(host->layoutDirection(), Qt::RightToLeft);
  EXPECT_EQ(host->viewport()->layoutDirection(), Qt::LeftToRight);
  host->SetScrollInfo(sbVertical, {0, 99, 10, 0}, true);
  QCoreApplication::processEvents();
  EXPECT_LT(host->verticalScrollBar()->geometry().left(), host->viewport()->geometry().left());
}

TEST(FormHost, DialogFormIsNotResizableAndShowsItsChildren) {
  qt::InitForTests();
  TForm form(nullptr);
  form.Caption = "Example";
  form.BorderStyle = bsDialog;
  form.ClientWidthValue = 536;
  form.ClientHeightValue = 348;
  form.Color = clBtnFace;
  auto* label = new TLabel(&form);
  label->Caption = "Source images:";
  label->SetBounds(319, 24, 73, 13);
  label->SetParent(&form);
  auto* image = new TImage(&form);
  image->AutoSize = true;
  image->Picture().Bitmap().SetSize(70, 60);
  image->SetBounds(320, 57, 10, 10);
  image->SetParent(&form);
  auto* inner = new TStripes(&form);
  inner->SetBounds(19, 9, 292, 315);
  inner->SetParent(&form);

  // Held by pointer so that the test can destroy the window while the form and its controls still
  // live.
  auto host = std::make_unique<qt::TQtFormHost>(form);
  host->show();
  EXPECT_EQ(host->windowTitle(), "Example");
  EXPECT_EQ(host->size(), QSize(536, 348));
  EXPECT_EQ(host->minimumSize(), host->maximumSize());
  EXPECT_TRUE(host->windowFlags() & Qt::MSWindowsFixedSizeDialogHint);
  // clBtnFace names a system colour, so it has to be resolved to real channels before comparing it
  // with the palette.
  const TColor face = ColorToRGB(clBtnFace);
  EXPECT_EQ(host->palette().color(QPalette::Window),
            QColor(face & 0xFF, (face >> 8) & 0xFF, (face >> 16) & 0xFF));

  ASSERT_NE(host->ChildWidget(label), nullptr);
  EXPECT_EQ(host->ChildWidget(label)->geometry(), QRect(319, 24, 73, 13));
  EXPECT_EQ(image->Width(), 70);  // sized to its picture
  EXPECT_EQ(host->ChildWidget(image)->geometry(), QRect(320, 57, 70, 60));
  auto* innerHost = dynamic_cast<qt::TQtWindowHost*>(host->ChildWidget(inner));
  ASSERT_NE(innerHost, nullptr);
  EXPECT_EQ(innerHost->geometry(), QRect(19, 9, 292, 315));
  EXPECT_TRUE(inner->HandleAllocated());

  // A black picture drawn where the image sits.
  const QImage grab = host->grab().toImage();
  // The picture covers x 320 to 389 and y 57 to 116, clear of the striped control, which ends at x
  // 310.
  EXPECT_EQ(QColor(grab.pixel(330, 70)), QColor(Qt::black));

  inner->SetLeft(25);
  EXPECT_EQ(innerHost->geometry().left(), 25);
  delete label;  // its widget goes with it
  // label is already deleted, so its address serves only as a lookup key and must not be read
  // through.
  EXPECT_EQ(host->ChildWidget(label), nullptr);
  host.reset();
  EXPECT_FALSE(inner->HandleAllocated());
}

TEST(FormHost, FormDestroyedBeforeItsWindow) {
  qt::InitForTests();
  auto form = std::make_unique<TForm>(nullptr);
  form->SetBounds(0, 0, 200, 100);
  auto* label = new TLabel(form.get());
  label->Caption = "gone";
  label->SetBounds(1, 1, 50, 13);
  label->SetParent(form.get());
  auto* inner = new TStripes(form.get());
  inner->SetBounds(0, 20, 100, 50);
  inner->SetParent(form.get());
  qt::TQtFormHost host(*form);
  host.show();
  ASSERT_NE(host.ChildWidget(label), nullptr);
  // The reverse order of the test above: the host is still shown and has to drop its references to
  // the form and its controls.
  form.reset();  // the form and its children go first
  EXPECT_EQ(host.Form(), nullptr);
  EXPECT_EQ(host.ChildWidget(label), nullptr);
  host.repaint();  // paints nothing of the destroyed controls
  QCoreApplication::processEvents();
}

TEST(QtServices, ClipboardShellAndSettings) {
  qt::InitForTests();
  TKDClipboard* cb = Clipboard();
  ASSERT_NE(cb, nullptr);
  EXPECT_EQ(cb->RegisterFormat("Keldoc Format"), cb->RegisterFormat("Keldoc Format"));
  EXPECT_NE(cb->RegisterFormat("Keldoc Format"), cb->RegisterFormat("HTML Format"));
  ASSERT_TRUE(cb->Open());
  EXPECT_FALSE(cb->Open());  // already open
  cb->Empty();
  cb->SetText("caf\xC3\xA9 text");
  cb->Close();
  EXPECT_EQ(cb->Text(), "caf\xC3\xA9 text");
  // Line breaks of copied text are this desktop's: a paste elsewhere shows no stray CR.
  ASSERT_TRUE(cb->Open());
  cb->Empty();
  cb->SetText("one\r\ntwo\r\n\r\nthree\r\n");
  cb->Close();
  // Read through Qt rather than through cb, to see the text as other programs get it.
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "one\ntwo\n\nthree\n");
  // Only CR LF pairs lose their CR.
  ASSERT_TRUE(cb->Open());
  cb->Empty();
  // The middle "\r\r\n" becomes "\r\n": one CR goes with its pair and the result isn't converted
  // again. The lone CRs and the "\n\r" stay.
  cb->SetText("\ra\r\r\nb\n\rc\r");
  cb->Close();
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "\ra\r\nb\n\rc\r");

  // The shell: web and mail addresses go to the desktop's URL handling (observed here), other
  // schemes and malformed addresses are refused without starting anything.
  TUrlRecorder recorder;
  // Handlers are set before the first ShellOpen so that nothing is really launched. They point at
  // the local recorder and have to be unset before it goes out of scope.
  QDesktopServices::setUrlHandler("https", &recorder, "Open");
  QDesktopServices::setUrlHandler("mailto", &recorder, "Open");
  EXPECT_TRUE(ShellOpen("https://example.invalid/path?q=1"));
  EXPECT_TRUE(ShellOpen("mailto:someone@example.invalid"));
  EXPECT_FALSE(ShellOpen("file:///bin/sh"));
  EXPECT_FALSE(ShellOpen("/usr/bin/xterm"));
  EXPECT_FALSE(ShellOpen("https://exa mple.invalid/"));
  QDesktopServices::unsetUrlHandler("https");
  QDesktopServices::unsetUrlHandler("mailto");
  EXPECT_EQ(recorder.urls, (std::vector<std::string>{"https://example.invalid/path?q=1",
                                                     "mailto:someone@example.invalid"}));

  // The settings store: groups of an ini file; a missing key is not created.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString ini = dir.filePath("keldoc.ini");
  {
    // The inner scope closes the file, so its contents are on disk before the store reads them.
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        "[Software]\nother=1\n[Software/TKeldoc]\nStyles=0\nTags=x\nkdf01=true\n"
        "kdf02=0\nkdf03=maybe\n");
  }
  qt::SetSettingsFile(ini.toStdString());
  std::unique_ptr<TKDSettingsStore> store = CreateSettingsStore();
  ASSERT_NE(store, nullptr);
  // Backslashes in a key path match the slashes in the ini group names.
  EXPECT_FALSE(store->OpenKeyReadOnly("Software\\Missing"));
  ASSERT_TRUE(store->OpenKeyReadOnly("Software\\TKeldoc"));
  // Starts at -1 so that the 0 stored under Styles can be told from a value left untouched.
  int32_t i = -1;
  bool b = false;
  EXPECT_TRUE(store->ReadInteger("Styles", i));
  EXPECT_EQ(i, 0);
  EXPECT_FALSE(store->ReadInteger("Tags", i));  // not a number
  EXPECT_FALSE(store->ReadInteger("Absent", i));
  EXPECT_TRUE(store->ReadBool("kdf01", b));
  EXPECT_TRUE(b);
  // b is still true from kdf01, so the false below shows that "0" was really read and stored.
  EXPECT_TRUE(store->ReadBool("kdf02", b));
  EXPECT_FALSE(b);
  EXPECT_FALSE(store->ReadBool("kdf03", b));
  store->CloseKey();
  // kdf01 was readable a moment ago, so this failure comes from the closed key alone.
  EXPECT_FALSE(store->ReadBool("kdf01", b));
  EXPECT_FALSE(QFile::exists(dir.filePath("Software")));
  qt::SetSettingsFile("");
}

}  // namespace
}  // namespace kd

#include "WindowHostTest.moc"
