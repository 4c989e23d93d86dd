// Hit-testing benchmark: points spread over the formatted 10,000-paragraph benchmark document
// (bench/KDBenchDocument.h, "Arial" 10 pt, lines of 282 pixels), looked up by the drawing item
// search and by the caret search of the viewer's document, beside the hit test of
// QTextDocument's layout on the same text and width, in the same run.
//
//   hittest_bench [--paragraphs N] [--points N]
//
// It prints microseconds per lookup for FindDrawItemAt (the drawing item under the pointer,
// run on every pointer move), FindCaretPos (the caret position, which measures the characters
// of the drawing item found; run while a selection is dragged) and
// QAbstractTextDocumentLayout::hitTest with Qt::FuzzyHit, and the ratios QTextDocument / Keldoc.
// Times are the best of several runs over all points. Build in Release for meaningful figures.
#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QGuiApplication>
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
#include "style/KDStyle.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kClientWidth = 292, kClientHeight = 315, kMargin = 5;
constexpr int kRuns = 5;

struct TPoint2 {
  int32_t X, Y;
};

// Microseconds per point: the best of kRuns passes over all points.
template <class F>
double PerPoint(const std::vector<TPoint2>& points, F&& f) {
  for (const TPoint2& p : points) f(p);  // warm up
  double best = 1e300;
  for (int r = 0; r < kRuns; ++r) {
    const Clock::time_point t0 = Clock::now();
    for (const TPoint2& p : points) f(p);
    best = std::min(best, std::chrono::duration<double, std::micro>(Clock::now() - t0).count() /
                              static_cast<double>(points.size()));
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  int32_t paragraphs = 10000, pointCount = 20000;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--paragraphs") == 0 && i + 1 < argc) {
      paragraphs = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--points") == 0 && i + 1 < argc) {
      pointCount = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: hittest_bench [--paragraphs N] [--points N]\n");
      return 2;
    }
  }
  if (paragraphs < 1 || pointCount < 1) {
    std::fprintf(stderr, "hittest_bench: --paragraphs and --points need positive numbers\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  kd::qt::Install();

  const std::vector<kd::bench::TBenchParagraph> paras = kd::bench::MakeParagraphs(paragraphs);

  kd::TKDStyle style(nullptr);
  kd::TBitmap formatTarget(1, 1, kd::pf32bit);
  kd::TQtCanvas formatCanvas(formatTarget);
  kd::TCustomKDFormattedData data;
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

  // The same relative places in both documents; about one in five lies right of a line's end
  // or in a margin, where nothing is hit.
  std::vector<TPoint2> points;
  points.reserve(static_cast<size_t>(pointCount));
  uint32_t state = 987654321u;
  const auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  for (int32_t k = 0; k < pointCount; ++k)
    points.push_back({static_cast<int32_t>(next() % kClientWidth),
                      static_cast<int32_t>(next() % std::max(1, data.DocumentHeight))});
  const double qtScale = qtHeight / std::max(1, data.DocumentHeight);

  int32_t hits = 0;
  const double items = PerPoint(points, [&](const TPoint2& p) {
    if (data.FindDrawItemAt(p.X, p.Y) >= 0) ++hits;
  });
  int32_t sink = 0;
  const double caret = PerPoint(points, [&](const TPoint2& p) {
    int32_t d = 0, o = 0;
    data.FindCaretPos(p.X, p.Y, false, d, o);
    sink += o;
  });
  QAbstractTextDocumentLayout* layout = doc.documentLayout();
  const double qt = PerPoint(points, [&](const TPoint2& p) {
    sink += layout->hitTest(QPointF(p.X - kMargin, p.Y * qtScale), Qt::FuzzyHit);
  });

  std::printf(
      "Hit testing %d points over %d paragraphs (%d drawing items, %d px; QTextDocument %.0f px "
      "high); %.0f%% of the points on a drawing item\n",
      pointCount, paragraphs, data.DrawItems.Count(), data.DocumentHeight, qtHeight,
      100.0 * hits / (kRuns + 1) / pointCount);
  std::printf("%-28s %12s %8s\n", "lookup", "us / point", "ratio");
  std::printf("%-28s %12.3f %7.1fx\n", "FindDrawItemAt", items, qt / items);
  std::printf("%-28s %12.3f %7.1fx\n", "FindCaretPos", caret, qt / caret);
  std::printf("%-28s %12.3f\n", "QTextDocument hitTest", qt);
  std::printf("ratio: QTextDocument hitTest time / Keldoc lookup time (checksum %d)\n", sink & 1);
  return 0;
}
