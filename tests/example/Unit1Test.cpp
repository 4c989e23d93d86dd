// The example window on Qt's offscreen platform: created from its stored description, shown in
// a real form host; its size, the document FormCreate builds, the semitransparent pictures in a
// grab of the viewer, the jump handler (observed through QDesktopServices::setUrlHandler), bad
// addresses and bad descriptions, and the program itself (screenshot, broken description).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QImage>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "example/KDBlendBitmap.h"
#include "example/Unit1.h"
#include "layout/DLines.h"
#include "platform/KDStream.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtControls.h"
#include "tests/example/BlendExpected.h"
#include "tests/support/QtEventLoop.h"

namespace kd {

// Records the addresses the shell is asked to open instead of starting a browser.
class UrlRecorder : public QObject {
  Q_OBJECT
 public:
  std::vector<std::string> Urls;
 public slots:
  void Open(const QUrl& url) { Urls.push_back(url.toString().toStdString()); }
};

namespace {

TColor PixelOf(const QImage& img, int x, int y) {
  const QRgb p = img.pixel(x, y);
  return RGB(qRed(p), qGreen(p), qBlue(p));
}

int Distance(TColor a, TColor b) {
  int d = 0;
  for (int shift : {0, 8, 16}) d += std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
  return d;
}

struct ExampleWindow : ::testing::Test {
  static void SetUpTestSuite() { qt::InitForTests(); }

  TExampleSettings settings{"site.example.org", "https://site.example.org/start"};
  std::unique_ptr<TForm1> form;
  std::unique_ptr<qt::TQtFormHost> host;
  std::vector<std::string> messages;

  void SetUp() override {
    form = std::make_unique<TForm1>(nullptr, settings);
    form->OnMessage = [this](const std::string& m) { messages.push_back(m); };
    host = std::make_unique<qt::TQtFormHost>(*form);
    host->show();
    ASSERT_TRUE(WaitFor([&] { return Viewer() && Viewer()->viewport()->width() > 0; }));
    Settle();
  }
  void TearDown() override {
    host.reset();
    form.reset();
  }

  qt::TQtWindowHost* Viewer() const {
    return dynamic_cast<qt::TQtWindowHost*>(host->ChildWidget(form->Keldoc1));
  }
  QImage Grab() const {
    return Viewer()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  // The tile pixel painted at a client point (bsTiled: tiles from the client's top-left).
  TColor Tile(int x, int y) const {
    const TBitmap& tile = form->Keldoc1->BackgroundBitmap();
    return tile.PixelColor(x % tile.Width(), y % tile.Height());
  }
  TKDHotBlendBitmapItemInfo& Picture(int itemNo) const {
    return dynamic_cast<TKDHotBlendBitmapItemInfo&>(*form->Keldoc1->KDData().ItemAt(itemNo));
  }
  // The client position of the top-left pixel of item itemNo's picture (one pixel inside the
  // item's box).
  TPoint PictureAt(int itemNo) const {
    TKeldocKDData& data = form->Keldoc1->KDData();
    const TKDDrawLineInfo& d = *data.DrawItems[data.ItemAt(itemNo)->FirstDrawItemNo];
    return {d.Left - data.GetHorzOffset() + 1, d.Top - data.GetVertOffset() + 1};
  }
  // Checks every pixel of the picture in the grab against the blend over the tile, and answers
  // the summed distances of the painted pixels to the tile and to the picture.
  void ExpectBlended(int itemNo, int level, long* toTile = nullptr, long* toPicture = nullptr) {
    const QImage img = Grab();
    const TBitmap& source = dynamic_cast<const TBitmap&>(*Picture(itemNo).Graphic);
    const TPoint at = PictureAt(itemNo);
    ASSERT_GE(at.Y, 0);
    ASSERT_LE(at.Y + source.Height(), img.height()) << "the picture is not in view";
    long dt = 0, dp = 0;
    for (int y = 0; y < source.Height(); ++y)
      for (int x = 0; x < source.Width(); ++x) {
        const TColor tile = Tile(at.X + x, at.Y + y), pic = source.PixelColor(x, y);
        const TColor got = PixelOf(img, at.X + x, at.Y + y);
        ASSERT_EQ(got, Mixed(tile, pic, level)) << "picture pixel " << x << "," << y;
        dt += Distance(got, tile);
        dp += Distance(got, pic);
      }
    if (toTile) *toTile = dt;
    if (toPicture) *toPicture = dp;
  }
};

TEST_F(ExampleWindow, FixedSizeDialogAsDescribed) {
  EXPECT_EQ(host->windowTitle().toStdString(), "Example");
  EXPECT_EQ(host->size(), QSize(536, 348));
  EXPECT_EQ(host->ClientSize(), (TSize{536, 348}));
  EXPECT_EQ(host->minimumSize(), host->maximumSize());
  EXPECT_EQ(host->pos(), QPoint(108, 119));  // where it was designed
  host->resize(700, 500);
  Settle();
  EXPECT_EQ(host->size(), QSize(536, 348));

  EXPECT_EQ(Viewer()->geometry(), QRect(19, 9, 292, 315));
  EXPECT_EQ(host->ChildWidget(form->Image1)->geometry(), QRect(320, 57, 70, 70));
  EXPECT_EQ(host->ChildWidget(form->Image2)->geometry(), QRect(319, 151, 153, 36));
  EXPECT_EQ(form->Label1->Caption, "Source images:");

  // The stored viewer and style sheet settings arrived.
  TKeldoc& v = *form->Keldoc1;
  EXPECT_EQ(v.Style(), form->KDStyle1);
  EXPECT_EQ(v.BackgroundStyle(), bsTiled);
  EXPECT_EQ(v.BackgroundBitmap().Width(), 72);
  EXPECT_EQ(v.BackgroundBitmap().Height(), 66);
  EXPECT_EQ(v.BackgroundBitmap().PixelFormat(), pf24bit);
  EXPECT_EQ(v.Delimiters, " .;,:(){}\"/\\");
  EXPECT_EQ(v.DoInPaletteMode(), kdpaCreateCopies);
  EXPECT_EQ(v.Options,
            (TKDOptions{kdoAllowSelection, kdoScrollToEnd, kdoShowPageBreaks, kdoAutoCopyText,
                        kdoAutoCopyKDF, kdoAutoCopyImage, kdoFormatInvalidate,
                        kdoDblClickSelectsWord, kdoRClickDeselects}));
  TKDStyle& s = *form->KDStyle1;
  ASSERT_EQ(s.TextStyles->Count(), 6);
  ASSERT_EQ(s.ParaStyles->Count(), 2);
  EXPECT_EQ(s.TextStyles->Items(1)->StyleName, "Heading");
  EXPECT_EQ(s.TextStyles->Items(1)->Color, clBlue);
  EXPECT_TRUE(s.TextStyles->Items(4)->Jump);
  EXPECT_EQ(s.ParaStyles->Items(1)->Alignment, kdaCenter);
  auto* invalid = dynamic_cast<TBitmap*>(s.InvalidPicture()->Graphic());
  ASSERT_NE(invalid, nullptr);
  EXPECT_EQ(invalid->Width(), 32);
  EXPECT_EQ(invalid->Height(), 32);
  EXPECT_EQ(invalid->PixelFormat(), pf32bit);
  for (TImage* image : {form->Image1, form->Image2}) {
    auto* bmp = dynamic_cast<TBitmap*>(image->Picture().Graphic());
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(bmp->PixelFormat(), pf8bit);  // the item made its own 32-bit copy
  }
}

TEST_F(ExampleWindow, DocumentOfFortyParagraphs) {
  TKeldocKDData& data = form->Keldoc1->KDData();
  struct Expect {
    int32_t style, para;
    std::string text;
  };
  std::vector<Expect> want = {
      {kdskBreak, 0, ""}, {1, 1, "Example of Semitransparent Image"}, {kdskBreak, 0, ""}};
  auto fillers = [&] {
    for (int i = 0; i < 11; ++i) want.push_back({0, 0, "some text"});
  };
  fillers();
  want.push_back({kdskHotBlendPicture, 1, ""});
  want.push_back({4, 1, settings.SiteLinkText});
  fillers();
  want.push_back({kdskHotBlendPicture, 1, ""});
  want.push_back({4, 1, settings.SiteLinkText});
  fillers();
  ASSERT_EQ(data.CountItems(), 40);
  ASSERT_EQ(want.size(), 40u);
  for (int i = 0; i < 40; ++i) {
    SCOPED_TRACE("item " + std::to_string(i));
    EXPECT_EQ(data.ItemAt(i)->StyleNo, want[i].style);
    EXPECT_EQ(data.ParaOf(i), want[i].para);
    EXPECT_EQ(data.TextOf(i), want[i].text);
    EXPECT_TRUE(data.StartsParagraph(i));
  }
  EXPECT_EQ(Picture(14).BlendLevel, 100);
  EXPECT_EQ(Picture(14).HotBlendLevel, 0);
  EXPECT_EQ(Picture(27).BlendLevel, 200);
  EXPECT_EQ(Picture(27).HotBlendLevel, 100);
  EXPECT_EQ(Picture(14).Graphic->Width(), 70);
  EXPECT_EQ(Picture(27).Graphic->Width(), 153);
  // The items own copies: the picture boxes keep theirs.
  EXPECT_NE(Picture(14).Graphic.get(), form->Image1->Picture().Graphic());
  // As plain text: one paragraph per line, pictures and lines leave empty ones (what copying
  // everything will put on the clipboard).
  std::ostringstream text;
  ASSERT_TRUE(data.WriteRangeAsText("", text, 80, false, true, false));
  std::vector<std::string> lines;
  std::istringstream in(text.str());
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  std::vector<std::string> wantLines;
  for (const Expect& e : want) wantLines.push_back(e.text);
  EXPECT_EQ(lines, wantLines);

  // Formatted: every item has its drawing item.
  EXPECT_GE(data.DrawItems.Count(), 40);
  for (int i = 0; i < 40; ++i) EXPECT_GE(data.ItemAt(i)->FirstDrawItemNo, 0) << i;
}

// The viewer gets the focus with the window's activation, not by Tab from another window: no
// item takes the keyboard focus (no focus frame) until the user tabs.
TEST_F(ExampleWindow, OpensWithoutAFocusedItem) {
  host->activateWindow();
  QApplication::setActiveWindow(host.get());
  Viewer()->setFocus(Qt::ActiveWindowFocusReason);
  ASSERT_TRUE(WaitFor([&] { return Viewer()->hasFocus(); }));
  EXPECT_EQ(form->Keldoc1->KDData().FocusedItemNo, -1);
}

TEST_F(ExampleWindow, PicturesAreBlendedOverTheTile) {
  // The fixture's assumption first: where nothing is drawn, the client shows the tile from its
  // top-left corner (the right strip of the filler lines).
  const QImage img = Grab();
  for (int y = 60; y < 200; ++y)
    for (int x = img.width() - 20; x < img.width(); ++x)
      ASSERT_EQ(PixelOf(img, x, y), Tile(x, y)) << x << "," << y;

  ExpectBlended(14, 100);

  // The second picture is further down: scroll it into view.
  TKeldoc& v = *form->Keldoc1;
  const TKDDrawLineInfo& d = *v.KDData().DrawItems[v.KDData().ItemAt(27)->FirstDrawItemNo];
  v.ScrollVertTo((d.Top - 40) / v.VertUnitSize);
  Settle();
  long toTile = 0, toPicture = 0;
  ExpectBlended(27, 200, &toTile, &toPicture);
  EXPECT_LT(toTile * 2, toPicture);  // faint: far nearer the tile than the picture
}

TEST_F(ExampleWindow, JumpsOpenTheSiteAddress) {
  UrlRecorder recorder;
  QDesktopServices::setUrlHandler("https", &recorder, "Open");
  QDesktopServices::setUrlHandler("http", &recorder, "Open");
  form->Keldoc1Jump(form->Keldoc1, 0);
  form->Keldoc1Jump(form->Keldoc1, 3);  // the identifier is not looked at
  // Through the viewer: the hot picture's activation raises the viewer's jump event.
  Picture(27).ActivateHypertext(&form->Keldoc1->KDData());
  QDesktopServices::unsetUrlHandler("https");
  QDesktopServices::unsetUrlHandler("http");
  EXPECT_EQ(recorder.Urls, std::vector<std::string>(3, settings.SiteUrl));
  EXPECT_TRUE(messages.empty());
}

TEST_F(ExampleWindow, AnAddressThatIsNotAWebAddressIsRefused) {
  UrlRecorder recorder;
  for (const char* scheme : {"https", "http", "file", "javascript", "mailto"})
    QDesktopServices::setUrlHandler(scheme, &recorder, "Open");
  for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "site.example.org", ""}) {
    form->Settings.SiteUrl = bad;
    form->Keldoc1Jump(form->Keldoc1, 0);
  }
  for (const char* scheme : {"https", "http", "file", "javascript", "mailto"})
    QDesktopServices::unsetUrlHandler(scheme);
  EXPECT_TRUE(recorder.Urls.empty());
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_NE(messages[0].find("\"file:///etc/passwd\""), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find("absolute http or https address"), std::string::npos);
}

TEST_F(ExampleWindow, ClosingTheWindowEndsTheEventLoop) {
  bool closedByTimeout = false;
  QTimer::singleShot(0, host.get(), [&] { host->close(); });
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&] {
    closedByTimeout = true;
    QCoreApplication::quit();
  });
  guard.start(5000);
  QApplication::exec();
  EXPECT_FALSE(closedByTimeout);
}

// ---------------------------------------------------------------------------
// Bad descriptions.

TEST(ExampleDescription, ABrokenCopyFailsWithItsPlaceAndBuildsNothing) {
  qt::InitForTests();
  const std::string good = TForm1::Form1Description();
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return s.replace(at, from.size(), to);
  };
  struct Case {
    const char* name;
    std::string text;
    bool hasPlace;
  } cases[] = {
      {"cut in the middle", good.substr(0, good.size() / 2), true},
      {"unknown class", replaced("TKeldoc", "TKeldok"), true},
      {"unknown property", replaced("Caption = \"Example\"", "Capton = \"Example\""), true},
      {"not a hex digit",
       replaced("Picture = TBitmap {\n      424D", "Picture = TBitmap {\n      X24D"), true},
      {"bad bitmap data",
       replaced("Picture = TBitmap {\n      424D", "Picture = TBitmap {\n      0000"), true},
      {"a component missing", replaced("object Label1: TLabel", "object Label2: TLabel"), false},
      {"empty", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      TForm1 form(nullptr, TExampleSettings{}, c.text);
      ADD_FAILURE() << "no error";
    } catch (const EKDReadError& e) {
      EXPECT_TRUE(c.hasPlace) << e.what();
      EXPECT_GT(e.Line, 0);
    } catch (const std::exception& e) {
      EXPECT_FALSE(c.hasPlace) << e.what();
      EXPECT_NE(std::string(e.what()), "");
    }
  }
}

// ---------------------------------------------------------------------------
// The program.

struct ProgramRun {
  int Status = -1;
  std::string Err;
};

// A name in the temporary directory that is this process's own: ctest runs the tests of this
// program side by side, and other checkouts of the project may run theirs at the same time.
std::string TempFile(const std::string& name) {
  return testing::TempDir() + "kd_example_" + std::to_string(getpid()) + "_" + name;
}

ProgramRun RunProgram(const std::string& args) {
  const std::string errFile =
      TempFile(std::string("stderr_") +
               testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt");
  const std::string cmd = "QT_QPA_PLATFORM=offscreen '" KD_EXAMPLE_PROGRAM "' " + args + " 2>'" +
                          errFile + "' >/dev/null";
  const int raw = std::system(cmd.c_str());
  ProgramRun r;
  r.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::ifstream in(errFile);
  r.Err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  std::remove(errFile.c_str());
  return r;
}

TEST(ExampleProgram, ScreenshotOfTheWindow) {
  const std::string png = TempFile("shot.png");
  std::remove(png.c_str());
  const ProgramRun r = RunProgram("--screenshot '" + png + "'");
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Err.find("ERROR"), std::string::npos) << r.Err;  // no sanitizer report
  const QImage shot(QString::fromStdString(png));
  EXPECT_EQ(shot.size(), QSize(536, 348));
  std::remove(png.c_str());
}

TEST(ExampleProgram, BrokenOrUnreadableDescriptionExitsWithStatus2) {
  const std::string broken = TempFile("broken.kdform");
  {
    std::ofstream out(broken, std::ios::binary);
    const std::string good = TForm1::Form1Description();
    out << good.substr(0, good.find("object Keldoc1"))
        << "  object Keldoc1: TKeldoc\n    Left = \n";
  }
  ProgramRun r = RunProgram("--form '" + broken + "' --screenshot /dev/null");
  std::remove(broken.c_str());
  EXPECT_EQ(r.Status, 2);
  EXPECT_NE(r.Err.find("the window cannot be created from its description"), std::string::npos)
      << r.Err;
  EXPECT_NE(r.Err.find("Keldoc1.Left"), std::string::npos) << r.Err;

  r = RunProgram("--form '" + TempFile("no_such_file.kdform") + "'");
  EXPECT_EQ(r.Status, 2);
  EXPECT_NE(r.Err.find("cannot read the window description"), std::string::npos) << r.Err;

  r = RunProgram("--no-such-option");
  EXPECT_EQ(r.Status, 2);
  EXPECT_NE(r.Err.find("usage:"), std::string::npos) << r.Err;
}

}  // namespace
}  // namespace kd

#include "Unit1Test.moc"
