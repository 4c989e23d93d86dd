// kdformat: formats a document and prints what the formatter made of it.
//
//   kdformat [--metrics fixed|qt] [--output FILE] [--png FILE [--client WxH] [--scroll X,Y]]
//            [--save-kdf OUT] FILE
//
// FILE is a document description (tools/README.md: the viewer settings and the items), a KDF
// document or a Markdown file. --save-kdf also writes the document as KDF, style sheet included.
// The result, as JSON on standard output (or FILE): DocumentWidth, TextWidth, DocumentHeight, the
// drawing items and the hypertext areas. --metrics fixed measures on the fixed-metrics canvas of
// the tests (every character of a font h pixels high advances h / 2); the default measures with
// real fonts on the Qt canvas. --png also paints the view (client area, scrolled to X,Y) with
// the Qt canvas into a PNG file, over the background the description sets. A bad description gets a
// message "FILE:LINE:COLUMN: ..." (a bad KDF document "FILE: line N: ...") and exit status 2;
// bad arguments also exit with 2.
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "format/KDFDocument.h"
#include "layout/CKDFData.h"
#include "platform/qt/QtCanvas.h"
#include "style/KDStyle.h"
#include "tests/support/FixedCanvas.h"
#include "tools/kdformat/KDDescription.h"
#include "tools/kdformat/KDDocumentFile.h"
#include "tools/kdformat/KDPaintView.h"

namespace {

struct TArguments {
  std::string Metrics = "qt";
  std::string Output;
  std::string Description;
  std::string Png;
  std::string SaveKDF;
  int32_t ClientWidth = -1, ClientHeight = -1;  // -1: the description's client size
  int32_t ScrollX = 0, ScrollY = 0;
};

// Two non-negative numbers separated by sep ("292x315", "0,120").
bool ParsePair(const std::string& v, char sep, int32_t& a, int32_t& b) {
  const size_t p = v.find(sep);
  if (p == std::string::npos || p == 0 || p + 1 >= v.size()) return false;
  for (size_t i = 0; i < v.size(); ++i)
    if (i != p && (v[i] < '0' || v[i] > '9')) return false;
  if (p > 6 || v.size() - p - 1 > 6) return false;  // at most 999999 pixels
  a = std::stoi(v.substr(0, p));
  b = std::stoi(v.substr(p + 1));
  return true;
}

// One command-line option: its name, whether it takes a value, and what it sets.
struct TOption {
  const char* Name;
  const char* ValueName;  // nullptr: a switch without value
  const char* Help;
  std::function<bool(TArguments&, const std::string&)> Apply;  // false: the value is invalid
};

const std::vector<TOption>& Options() {
  static const std::vector<TOption> options = {
      {"--metrics", "fixed|qt", "text measurement: the fixed-metrics canvas or real fonts",
       [](TArguments& a, const std::string& v) {
         a.Metrics = v;
         return v == "fixed" || v == "qt";
       }},
      {"--output", "FILE", "write the JSON to FILE instead of standard output",
       [](TArguments& a, const std::string& v) {
         a.Output = v;
         return !v.empty();
       }},
      {"--png", "FILE", "also paint the view with the Qt canvas into the PNG file FILE",
       [](TArguments& a, const std::string& v) {
         a.Png = v;
         return !v.empty();
       }},
      {"--save-kdf", "OUT", "also write the document as a KDF document into the file OUT",
       [](TArguments& a, const std::string& v) {
         a.SaveKDF = v;
         return !v.empty();
       }},
      {"--client", "WxH", "the client size to format and paint for (default: the description's)",
       [](TArguments& a, const std::string& v) {
         return ParsePair(v, 'x', a.ClientWidth, a.ClientHeight) && a.ClientWidth > 0 &&
                a.ClientHeight > 0;
       }},
      {"--scroll", "X,Y", "the scroll position of the painted view in pixels (default 0,0)",
       [](TArguments& a, const std::string& v) { return ParsePair(v, ',', a.ScrollX, a.ScrollY); }},
  };
  return options;
}

void Usage(std::ostream& out) {
  out << "usage: kdformat [options] FILE\n";
  for (const TOption& o : Options())
    out << "  " << o.Name << (o.ValueName ? std::string(" ") + o.ValueName : "") << "\n      "
        << o.Help << "\n";
}

int Fail(const std::string& message) {
  std::cerr << "kdformat: " << message << "\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  TArguments args;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      Usage(std::cout);
      return 0;
    }
    if (a.size() > 1 && a[0] == '-') {
      const std::string name = a.substr(0, a.find('='));
      const TOption* option = nullptr;
      for (const TOption& o : Options())
        if (name == o.Name) option = &o;
      if (option == nullptr) {
        Usage(std::cerr);
        return Fail("unknown option " + a);
      }
      std::string value;
      if (option->ValueName != nullptr) {
        if (a.find('=') != std::string::npos)
          value = a.substr(a.find('=') + 1);
        else if (i + 1 < argc)
          value = argv[++i];
        else
          return Fail(std::string(option->Name) + " needs a value (" + option->ValueName + ")");
      }
      if (!option->Apply(args, value))
        return Fail(std::string("bad value for ") + option->Name + ": " + value);
      continue;
    }
    if (!args.Description.empty()) return Fail("only one description can be formatted");
    args.Description = a;
  }
  if (args.Description.empty()) {
    Usage(std::cerr);
    return 2;
  }
  if (!args.Png.empty() && args.Metrics != "qt")
    return Fail("--png paints with real fonts and needs --metrics qt");

  std::ifstream in(args.Description, std::ios::binary);
  if (!in) return Fail("cannot read " + args.Description);
  std::ostringstream text;
  text << in.rdbuf();

  // Qt is needed for the image codecs in every case, and for the fonts of the Qt canvas. No
  // window is ever shown.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QGuiApplication app(qtArgc, qtArgv);
  kd::qt::Install();

  kd::TKDStyle style(nullptr);
  kd::TKDViewData data;
  try {
    kd::ReadDocumentFile(args.Description, text.str(), data, style);
  } catch (const kd::EDescriptionError& e) {
    std::cerr << args.Description << ":" << e.Line << ":" << e.Column << ": " << e.what() << "\n";
    return 2;
  } catch (const kd::EKDFDocumentError& e) {
    std::cerr << args.Description << ": " << e.what() << "\n";
    return 2;
  }
  if (!args.SaveKDF.empty()) {
    // The style sheet goes along, so that the KDF document formats as this one does.
    data.SetKDFOptions(data.GetKDFOptions() +
                       kd::TKDFOptions{kd::kdfoSaveTextStyles, kd::kdfoSaveParaStyles});
    try {
      kd::SaveKDFFile(data, args.SaveKDF);
    } catch (const std::exception& e) {
      return Fail(e.what());
    }
  }

  if (args.ClientWidth > 0) {
    data.View.ClientWidth = args.ClientWidth;
    data.View.ClientHeight = args.ClientHeight;
  }

  kd::TBitmap target(1, 1, kd::pf32bit);
  std::unique_ptr<kd::TCanvas> canvas;
  if (args.Metrics == "fixed")
    canvas = std::make_unique<kd::TFixedCanvas>();
  else
    canvas = std::make_unique<kd::TQtCanvas>(target);
  data.View.FormatCanvas = canvas.get();
  try {
    data.FormatAll(nullptr);
  } catch (const std::exception& e) {
    return Fail(std::string("formatting failed: ") + e.what());
  }

  const std::string json = kd::FormatResultJson(data);
  if (args.Output.empty()) {
    std::cout << json;
    if (!std::cout.good()) return 1;
  } else {
    std::ofstream out(args.Output, std::ios::binary);
    out << json;
    if (!out) return Fail("cannot write " + args.Output);
  }
  if (!args.Png.empty()) {
    const std::string error = kd::PaintViewToPng(data, args.ScrollX, args.ScrollY, args.Png);
    if (!error.empty()) return Fail(error);
  }
  return 0;
}
