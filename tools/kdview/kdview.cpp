// kdview: shows a document description of kdformat in a resizable window with a viewer.
//
//   kdview [--size WxH] [--scroll Y] [--screenshot FILE] DESCRIPTION
//
// The description (tools/README.md) gives the viewer settings, the background and the items;
// the window opens with the description's client size (or --size) and formats the document
// for its width, again whenever it is resized. --scroll starts the view at document pixel Y.
// --screenshot FILE writes the window's client area as a PNG file once it is painted and
// exits instead of waiting for the window to be closed. A bad description gets a message
// "FILE:LINE:COLUMN: ..." and exit status 2; bad arguments also exit with 2.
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
#include "tools/kdview/KDViewReader.h"

namespace {

struct TArguments {
  std::string Description;
  std::string Screenshot;
  int32_t Width = -1, Height = -1;  // -1: the description's client size
  int32_t ScrollY = 0;
};

void Usage(std::ostream& out) {
  out << "usage: kdview [--size WxH] [--scroll Y] [--screenshot FILE] DESCRIPTION\n"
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
    if (!args.Description.empty()) return Fail("only one description can be shown");
    args.Description = a;
  }
  if (args.Description.empty()) {
    Usage(std::cerr);
    return 2;
  }
  return -1;
}

// Moves the settings the reader stored in the data's own view record to the viewer.
void TakeSettings(kd::TKeldoc& viewer, const kd::TKDViewSettings& v) {
  viewer.LeftMargin = v.LeftMargin;
  viewer.RightMargin = v.RightMargin;
  viewer.TopMargin = v.TopMargin;
  viewer.BottomMargin = v.BottomMargin;
  viewer.MinTextWidth = v.MinTextWidth;
  viewer.MaxTextWidth = v.MaxTextWidth;
  viewer.WordWrap = v.WordWrap;
  viewer.MaxLength = v.MaxLength;
  viewer.SetBiDiMode(v.BiDiMode);
}

void TakeBackground(kd::TKeldoc& viewer, const kd::TKDViewData& background) {
  viewer.Color = background.Color;
  viewer.SetBackgroundBitmap(background.Background.Image.get());
  viewer.SetBackgroundStyle(background.Background.Style);
}

}  // namespace

int main(int argc, char** argv) {
  TArguments args;
  if (const int status = ParseArguments(argc, argv, args); status >= 0) return status;

  std::ifstream in(args.Description, std::ios::binary);
  if (!in) return Fail("cannot read " + args.Description);
  std::ostringstream text;
  text << in.rdbuf();

  QApplication app(argc, argv);
  kd::qt::Install();

  kd::TKDStyle style(nullptr);
  auto viewer = std::make_unique<kd::TKeldoc>(nullptr);
  viewer->SetName("Keldoc1");
  try {
    // The reader fills the viewer's document; the settings it keeps in the data's view record
    // and the background are then given to the viewer.
    kd::TKDBackgroundSettings backgroundSettings;
    const std::string rest = kd::ExtractBackgroundSettings(text.str(), backgroundSettings);
    kd::TKeldocKDData& data = viewer->KDData();
    kd::ReadDescription(args.Description, rest, data, style);
    kd::TKDViewData background;
    kd::ApplyBackgroundSettings(backgroundSettings, args.Description, background);
    TakeSettings(*viewer, data.View);
    TakeBackground(*viewer, background);
  } catch (const kd::EDescriptionError& e) {
    std::cerr << args.Description << ":" << e.Line << ":" << e.Column << ": " << e.what() << "\n";
    return 2;
  }

  const int32_t width = args.Width > 0 ? args.Width : viewer->KDData().View.ClientWidth;
  const int32_t height = args.Height > 0 ? args.Height : viewer->KDData().View.ClientHeight;
  viewer->SetBounds(0, 0, std::max(width, 1), std::max(height, 1));
  // The window: the viewer, with the find bar under it when it is shown.
  auto window = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(window.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* host = new kd::qt::TQtWindowHost(*viewer, window.get());
  layout->addWidget(host, 1);
  kdview::AddFindBar(*window, *layout, *viewer, *host);
  window->setWindowTitle(QString::fromStdString("kdview - " + args.Description));
  // The viewer's border is drawn around the client area.
  const int frame = 2 * host->frameWidth();
  window->resize(width + frame, height + frame);
  viewer->SetStyle(&style);
  viewer->FormatDocument();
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
