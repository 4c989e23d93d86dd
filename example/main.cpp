// The example program: opens the "Example" window and runs until it is closed.
//
//   example [--site-link-text TEXT] [--site-url URL] [--form FILE] [--screenshot FILE]
//
// Start: the Qt realisation of the platform layer is installed (canvas, codecs, window
// services, shell), the example's item kinds are registered, then the window is created from its
// stored description (or the description in FILE with --form) and shown. A description that
// cannot be read stops the program with a message and exit status 2. With --screenshot the
// window is rendered once into a PNG file (on any Qt platform, offscreen included) and the
// program ends; otherwise the event loop runs until the window is closed, and the window and
// everything it owns are freed before the program ends.
#include <QApplication>
#include <QPixmap>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "example/ExampleSettings.h"
#include "example/KDBlendBitmap.h"
#include "example/Unit1.h"
#include "platform/KDStream.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtControls.h"

namespace {

bool ReadFile(const std::string& path, std::string& text, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = std::strerror(errno);
    return false;
  }
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) {
    error = "read error";
    return false;
  }
  text = s.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  kd::TExampleCommand cmd = kd::ParseExampleCommand(args);
  if (cmd.Help) {
    std::fputs(kd::ExampleUsage().c_str(), stdout);
    return 0;
  }
  if (!cmd.Error.empty()) {
    std::fprintf(stderr, "example: %s\n%s", cmd.Error.c_str(), kd::ExampleUsage().c_str());
    return 2;
  }
  if (!kd::IsWebAddress(cmd.Settings.SiteUrl))
    std::fprintf(stderr,
                 "example: SiteUrl \"%s\" is not an absolute http or https address; the links "
                 "will not open it\n",
                 cmd.Settings.SiteUrl.c_str());

  std::string description = kd::TForm1::Form1Description();
  if (!cmd.FormFile.empty()) {
    std::string error;
    if (!ReadFile(cmd.FormFile, description, error)) {
      std::fprintf(stderr, "example: cannot read the window description %s: %s\n",
                   cmd.FormFile.c_str(), error.c_str());
      return 2;
    }
  }

  QApplication app(argc, argv);
  kd::qt::Install();
  kd::RegisterBlendBitmapKinds();

  std::unique_ptr<kd::TForm1> form;
  try {
    form = std::make_unique<kd::TForm1>(nullptr, cmd.Settings, description);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "example: the window cannot be created from its description: %s\n",
                 e.what());
    return 2;
  }

  auto host = std::make_unique<kd::qt::TQtFormHost>(*form);
  int status = 0;
  if (!cmd.ScreenshotFile.empty()) {
    host->show();
    QApplication::processEvents();
    const QPixmap shot = host->grab();
    if (!shot.save(QString::fromStdString(cmd.ScreenshotFile), "PNG")) {
      std::fprintf(stderr, "example: cannot write the screenshot %s\n", cmd.ScreenshotFile.c_str());
      status = 1;
    }
  } else {
    host->show();
    status = QApplication::exec();
  }
  // The window goes before the components it shows.
  host.reset();
  form.reset();
  return status;
}
