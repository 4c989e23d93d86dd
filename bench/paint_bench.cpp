// Paint benchmark: one 292 x 315 view of the formatted 10,000-paragraph benchmark document
// (bench/KDBenchDocument.h, "Arial" 10 pt, lines of 282 pixels), painted with the Qt canvas,
// beside QTextDocument::drawContents of the same text and view, in the same run.
//
//   paint_bench [--paragraphs N]
//
// For views at the top, the middle and the end of the document it prints the time of the
// viewer's whole paint procedure (background, drawing items and the copy of the off-screen
// bitmap), of the drawing items alone, and of QTextDocument filling the background and drawing
// the same rectangle, and the ratio QTextDocument / Keldoc. Times are the best of several runs
// of many paints each. Build in Release for meaningful figures.
#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/KDBenchDocument.h"
#include "bench/KDBenchQtDocument.h"
#include "layout/CKDFData.h"
#include "platform/qt/QtCanvas.h"
#include "render/KDOffscreen.h"
#include "style/KDStyle.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kClientWidth = 292, kClientHeight = 315, kMargin = 5;
constexpr int kPaintsPerRun = 40, kRuns = 7;

// Milliseconds per call of f: the best of kRuns runs of kPaintsPerRun calls.
template <class F>
double PerCall(F&& f) {
  f();  // warm up (fonts, glyph caches)
  double best = 1e300;
  for (int r = 0; r < kRuns; ++r) {
    const Clock::time_point t0 = Clock::now();
    for (int k = 0; k < kPaintsPerRun; ++k) f();
    best = std::min(
        best, std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / kPaintsPerRun);
  }
  return best;
}

// The benchmark document in a view scrolled to VertOffset.
class TViewData : public kd::TCustomKDFormattedData {
 public:
  int32_t VertOffset = 0;
  int32_t GetVertOffset() const override { return VertOffset; }
};

}  // namespace

int main(int argc, char** argv) {
  int32_t paragraphs = 10000;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--paragraphs") == 0 && i + 1 < argc) {
      paragraphs = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: paint_bench [--paragraphs N]\n");
      return 2;
    }
  }
  if (paragraphs < 1) {
    std::fprintf(stderr, "paint_bench: --paragraphs needs a positive number\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  kd::qt::Install();

  const std::vector<kd::bench::TBenchParagraph> paras = kd::bench::MakeParagraphs(paragraphs);

  kd::TKDStyle style(nullptr);
  kd::TBitmap formatTarget(1, 1, kd::pf32bit);
  kd::TQtCanvas formatCanvas(formatTarget);
  TViewData data;
  data.View.Style = &style;
  data.View.FormatCanvas = &formatCanvas;
  data.View.ClientWidth = kClientWidth;
  data.View.ClientHeight = kClientHeight;
  kd::bench::AppendParagraphs(data, paras);
  data.DoFormat(false, true, true, nullptr);

  QTextDocument doc;
  kd::bench::BuildQtDocument(doc, paras);
  doc.setTextWidth(kClientWidth - 2 * kMargin);
  const double qtHeight = doc.documentLayout()->documentSize().height();

  kd::TBitmap screen(kClientWidth, kClientHeight, kd::pf32bit);
  kd::TQtCanvas screenCanvas(screen);
  kd::TBitmap buffer(kClientWidth, kClientHeight, kd::pf32bit);
  kd::TQtCanvas bufferCanvas(buffer);
  QImage qtImage(kClientWidth, kClientHeight, QImage::Format_RGB32);
  const kd::TRect view = kd::Rect(0, 0, kClientWidth, kClientHeight);

  std::printf(
      "Painting one %d x %d view of %d paragraphs (%d items, %d drawing items; %d px, "
      "QTextDocument %.0f px high)\n",
      kClientWidth, kClientHeight, paragraphs, data.CountItems(), data.DrawItems.Count(),
      data.DocumentHeight, qtHeight);
  std::printf("%-8s %14s %14s %16s %8s\n", "view", "paint ms", "items ms", "QTextDocument ms",
              "ratio");
  const struct {
    const char* name;
    double at;  // fraction of the scrollable height
  } views[] = {{"top", 0.0}, {"middle", 0.5}, {"end", 1.0}};
  for (const auto& v : views) {
    data.VertOffset = static_cast<int32_t>(v.at * std::max(0, data.DocumentHeight - kClientHeight));
    const double qtY = v.at * std::max(0.0, qtHeight - kClientHeight);

    const double paint = PerCall([&] { kd::PaintOffscreen(data, screenCanvas, view); });
    const double items = PerCall([&] {
      data.DrawBackground(bufferCanvas, view);
      data.PaintOnScreen(bufferCanvas, view);
    });
    const double qt = PerCall([&] {
      QPainter painter(&qtImage);
      painter.fillRect(qtImage.rect(), Qt::white);
      painter.translate(kMargin, -qtY);
      doc.drawContents(&painter, QRectF(0, qtY, kClientWidth - 2 * kMargin, kClientHeight));
    });
    std::printf("%-8s %14.3f %14.3f %16.3f %7.1fx\n", v.name, paint, items, qt, qt / paint);
  }
  std::printf("ratio: QTextDocument::drawContents time / Keldoc paint procedure time\n");
  return 0;
}
