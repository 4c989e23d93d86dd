// Canvas benchmark: the Qt canvas operations that painting a view spends its time in, each
// timed on its own, and the viewer's whole paint procedure with and without a tiled background.
//
//   canvas_bench [--runs N]
//
// Cases: tiling a 72 x 66 24-bit picture over a 292 x 315 view (as the viewer's background
// painter does it, one CopyRect per tile) into a fresh off-screen bitmap and into a kept one,
// and the same picture in 8 bits per pixel; one 292 x 315 view of the 10,000-paragraph
// benchmark document painted by the off-screen paint procedure, plain and over the tiled
// background; text runs drawn with and without given advances; measuring a run; filled
// rectangles; a focus rectangle drawn and undone; a bitmap with a transparent colour drawn.
// Each figure is the median of N runs (default 15) of many calls each, in microseconds per
// call; the machine may be loaded, so compare medians of the same build, or count instructions
// with callgrind (each case runs inside its own PerCall instantiation) for a stable figure.
// Build in Release for meaningful figures.
#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/KDBenchDocument.h"
#include "layout/CKDFData.h"
#include "platform/qt/QtCanvas.h"
#include "render/KDBack.h"
#include "render/KDOffscreen.h"
#include "style/KDStyle.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kClientWidth = 292, kClientHeight = 315;
int gRuns = 15;

// Microseconds per call of f: the median of gRuns runs of `calls` calls each.
// Not inlined, so that callgrind --toggle-collect='*PerCall*' counts each case on its own.
template <class F>
[[gnu::noinline]] double PerCall(int calls, F&& f) {
  f();  // warm up (fonts, glyph caches)
  std::vector<double> runs;
  for (int r = 0; r < gRuns; ++r) {
    const Clock::time_point t0 = Clock::now();
    for (int k = 0; k < calls; ++k) f();
    runs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / calls);
  }
  std::sort(runs.begin(), runs.end());
  return runs[runs.size() / 2];
}

// The benchmark document in a view, with an optional background painter.
class TViewData : public kd::TCustomKDFormattedData {
 public:
  kd::TKDBackground* Back = nullptr;
  kd::TKDBackground* GetBackground() const override { return Back; }
};

// A 72 x 66 picture of 24 bits per pixel with a pattern in every pixel.
void MakeTile(kd::TBitmap& tile) {
  tile.SetSizeAndFormat(72, 66, kd::pf24bit);
  for (int32_t y = 0; y < tile.Height(); ++y) {
    uint8_t* row = tile.ScanLine(y);
    for (int32_t x = 0; x < tile.Width(); ++x) {
      row[3 * x + 0] = static_cast<uint8_t>(x * 3 + y);
      row[3 * x + 1] = static_cast<uint8_t>(y * 4);
      row[3 * x + 2] = static_cast<uint8_t>(200 - x);
    }
  }
}

void Report(const char* name, double us) { std::printf("%-44s %10.2f\n", name, us); }

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      gRuns = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: canvas_bench [--runs N]\n");
      return 2;
    }
  }
  if (gRuns < 1) {
    std::fprintf(stderr, "canvas_bench: --runs needs a positive number\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  kd::qt::Install();

  const kd::TRect view = kd::Rect(0, 0, kClientWidth, kClientHeight);
  kd::TKDBackground tiled(true);
  MakeTile(*tiled.Image);
  tiled.Style = kd::bsTiled;

  kd::TKDStyle style(nullptr);
  kd::TBitmap formatTarget(1, 1, kd::pf32bit);
  kd::TQtCanvas formatCanvas(formatTarget);
  TViewData data;
  data.View.Style = &style;
  data.View.FormatCanvas = &formatCanvas;
  data.View.ClientWidth = kClientWidth;
  data.View.ClientHeight = kClientHeight;
  kd::bench::AppendParagraphs(data, kd::bench::MakeParagraphs(10000));
  data.DoFormat(false, true, true, nullptr);

  kd::TBitmap screen(kClientWidth, kClientHeight, kd::pf32bit);
  kd::TQtCanvas screenCanvas(screen);
  kd::TBitmap kept(kClientWidth, kClientHeight, kd::pf32bit);
  kd::TCanvas& keptCanvas = kept.Canvas();

  std::printf("Qt canvas operations, median of %d runs\n", gRuns);
  std::printf("%-44s %10s\n", "case", "us/call");
  Report("tiled background, fresh 32-bit bitmap", PerCall(50, [&] {
           kd::TBitmap buffer(kClientWidth, kClientHeight, kd::pf32bit);
           tiled.Draw(buffer.Canvas(), view, false, false, kd::clWhite, kClientHeight, kClientWidth,
                      0, 0, 0, 0);
         }));
  Report("tiled background, kept 32-bit bitmap", PerCall(50, [&] {
           tiled.Draw(keptCanvas, view, false, false, kd::clWhite, kClientHeight, kClientWidth, 0,
                      0, 0, 0);
         }));
  Report("paint procedure, colour background", PerCall(50, [&] {
           data.Back = nullptr;
           kd::PaintOffscreen(data, screenCanvas, view);
         }));
  Report("paint procedure, tiled background", PerCall(50, [&] {
           data.Back = &tiled;
           kd::PaintOffscreen(data, screenCanvas, view);
         }));
  data.Back = nullptr;

  const std::string line = "The viewer formats each paragraph into lines by measuring";
  keptCanvas.Font().SetName("Arial");
  keptCanvas.Font().SetHeight(-13);
  keptCanvas.Brush().Style = kd::bsClear;
  std::vector<int32_t> advances(line.size());
  for (size_t i = 0; i < line.size(); ++i)
    advances[i] = keptCanvas.TextExtent(line.substr(i, 1)).cx;
  Report("TextOut, 57 characters", PerCall(2000, [&] { keptCanvas.TextOut(3, 20, line); }));
  Report("TextOutAdvances, 57 characters",
         PerCall(2000, [&] { keptCanvas.TextOutAdvances(3, 40, 0, nullptr, line, advances); }));
  Report("TextExtent, 57 characters", PerCall(20000, [&] { (void)keptCanvas.TextExtent(line); }));
  keptCanvas.Brush().Style = kd::bsSolid;
  keptCanvas.Brush().Color = kd::clYellow;
  Report("FillRect 100 x 14", PerCall(5000, [&] { keptCanvas.FillRect(kd::Rect(5, 5, 105, 19)); }));
  Report("DrawFocusRect 200 x 16, twice", PerCall(2000, [&] {
           keptCanvas.DrawFocusRect(kd::Rect(4, 60, 204, 76));
           keptCanvas.DrawFocusRect(kd::Rect(4, 60, 204, 76));
         }));
  kd::TKDBackground tiled8(true);
  MakeTile(*tiled8.Image);
  tiled8.Image->SetPixelFormat(kd::pf8bit);
  tiled8.Style = kd::bsTiled;
  Report("tiled background of an 8-bit picture, kept", PerCall(20, [&] {
           tiled8.Draw(keptCanvas, view, false, false, kd::clWhite, kClientHeight, kClientWidth, 0,
                       0, 0, 0);
         }));
  kd::TBitmap sprite(32, 32, kd::pf24bit);
  MakeTile(sprite);
  sprite.SetSize(32, 32);
  sprite.SetTransparent(true);
  sprite.SetTransparentColor(sprite.PixelColor(5, 5));
  Report("Draw of a transparent 32 x 32 bitmap",
         PerCall(2000, [&] { keptCanvas.Draw(7, 9, sprite); }));
  return 0;
}
