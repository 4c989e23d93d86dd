// kdview: shows a document in a resizable window with a viewer and follows its links.
//
//   kdview [--size WxH] [--scroll Y] [--screenshot FILE] FILE
//
// FILE is a KDF document, a Markdown file or a kdformat description (tools/README.md), told
// apart by its contents where its name says otherwise. A description gives the viewer settings,
// the background and the items; the window opens with the description's client size (or
// --size; 720 x 540 for other documents) and formats the document for its width, again
// whenever it is resized. Links: "#name" scrolls to a heading, a relative link opens that
// document in the same window, http, https and mailto addresses go to the desktop's browser;
// Alt+Left and Alt+Right go back and forward. --scroll starts the view at document pixel Y.
// --screenshot FILE writes the window's client area as a PNG file once it is painted and
// exits instead of waiting for the window to be closed. A file that cannot be opened gets a
// message ("FILE:LINE:COLUMN: ..." for a description) and exit status 2; bad arguments also
// exit with 2. A link that cannot be followed is reported in the window's status line.
#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "control/Keldoc.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtControls.h"
#include "style/KDStyle.h"
#include "tools/kdformat/KDDescription.h"
#include "tools/kdformat/KDPaintView.h"
#include "tools/kdview/KDViewDocument.h"
#include "tools/kdview/KDViewNavigation.h"
#include "tools/kdview/KDViewReader.h"

namespace {

struct TArguments {
  std::string Description;
  std::string Screenshot;
  int32_t Width = -1, Height = -1;  // -1: the description's client size
  int32_t ScrollY = 0;
};

void Usage(std::ostream& out) {
  out << "usage: kdview [--size WxH] [--scroll Y] [--screenshot FILE] FILE\n"
         "  --size WxH         the client size the window opens with\n"
         "  --scroll Y         start the view at document pixel Y\n"
         "  --screenshot FILE  write the painted client area as PNG to FILE and exit\n";
}

int Fail(const std::string& message) {
  std::cerr << "kdview: " << message << "\n";
  return 2;
}

// A decimal number of at most six digits.
bool ParseNumber(const std::string& v, int32_t& n) {
  if (v.empty() || v.size() > 6) return false;
  for (char c : v)
    if (c < '0' || c > '9') return false;
  n = std::stoi(v);
  return true;
}

bool ParseSize(const std::string& v, int32_t& w, int32_t& h) {
  const size_t x = v.find('x');
  return x != std::string::npos && ParseNumber(v.substr(0, x), w) &&
         ParseNumber(v.substr(x + 1), h) && w > 0 && h > 0;
}

// Parses the command line; returns -1 to go on, else the exit status.
int ParseArguments(int argc, char** argv, TArguments& args) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      Usage(std::cout);
      return 0;
    }
    if (a == "--size" || a == "--scroll" || a == "--screenshot") {
      if (i + 1 >= argc) return Fail(a + " needs a value");
      const std::string v = argv[++i];
      if (a == "--size" && !ParseSize(v, args.Width, args.Height))
        return Fail("bad value for --size: " + v);
      if (a == "--scroll" && !ParseNumber(v, args.ScrollY))
        return Fail("bad value for --scroll: " + v);
      if (a == "--screenshot") {
        if (v.empty()) return Fail("--screenshot needs a file name");
        args.Screenshot = v;
      }
      continue;
    }
    if (a.size() > 1 && a[0] == '-') {
      Usage(std::cerr);
      return Fail("unknown option " + a);
    }
    if (!args.Description.empty()) return Fail("only one document can be shown");
    args.Description = a;
  }
  if (args.Description.empty()) {
    Usage(std::cerr);
    return 2;
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  TArguments args;
  if (const int status = ParseArguments(argc, argv, args); status >= 0) return status;

  QApplication app(argc, argv);
  kd::qt::Install();

  kd::TKDStyle style(nullptr);
  auto viewer = std::make_unique<kd::TKeldoc>(nullptr);
  viewer->SetName("Keldoc1");
  viewer->SetStyle(&style);
  // The window: the viewer, the find bar and the status line under it when they are shown.
  auto window = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(window.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* host = new kd::qt::TQtWindowHost(*viewer, window.get());
  layout->addWidget(host, 1);
  kdview::AddFindBar(*window, *layout, *viewer, *host);
  const auto report = kdview::AddStatusLine(*window, *layout, *viewer);
  QWidget* const title = window.get();
  kdview::TNavigator navigator(*viewer, style, report, [title](const std::string& name) {
    title->setWindowTitle(QString::fromStdString(name + " - kdview"));
  });
  kdview::AddNavigation(*window, *viewer, navigator);
  // Documents are formatted for the window's width when they are read; a description may then
  // give another client size.
  const int32_t loadWidth = args.Width > 0 ? args.Width : 720;
  const int32_t loadHeight = args.Height > 0 ? args.Height : 540;
  viewer->SetBounds(0, 0, loadWidth, loadHeight);
  // A load that takes longer than a moment shows the window (AddStatusLine) at this size.
  const int frame = 2 * host->frameWidth();
  window->resize(loadWidth + frame, loadHeight + frame);
  {
    std::string error;
    if (!kdview::LoadDocument(*viewer, style, args.Description, error)) {
      std::cerr << error << "\n";
      window.reset();
      viewer.reset();
      return 2;
    }
  }

  const int32_t width = args.Width > 0 ? args.Width : viewer->KDData().View.ClientWidth;
  const int32_t height = args.Height > 0 ? args.Height : viewer->KDData().View.ClientHeight;
  viewer->SetBounds(0, 0, std::max(width, 1), std::max(height, 1));
  if (width != loadWidth) viewer->FormatDocument();
  // The viewer's border is drawn around the client area.
  window->resize(width + frame, height + frame);
  navigator.Adopt(args.Description);
  viewer->ScrollVertTo(args.ScrollY / viewer->VertUnitSize);
  window->show();
  host->setFocus();

  int status = 0;
  if (!args.Screenshot.empty()) {
    // Once the window is shown and painted: save the client area and quit.
    QTimer::singleShot(200, [&] {
      const QImage shot = host->viewport()->grab().toImage();
      if (!shot.save(QString::fromStdString(args.Screenshot), "PNG")) {
        std::cerr << "kdview: cannot write " << args.Screenshot << "\n";
        status = 1;
      }
      QApplication::quit();
    });
  }
  const int loop = app.exec();
  // The window (and the viewer's window host in it) goes before the viewer it shows.
  window.reset();
  viewer.reset();
  return status != 0 ? status : loop;
}
