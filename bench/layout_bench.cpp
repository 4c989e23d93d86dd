// Layout benchmark: a full format of the generated document (bench/KDBenchDocument.h) for N =
// 1,000, 10,000 and 100,000 paragraphs, "Arial" 10 pt, text width 282 pixels, on the Qt canvas,
// beside QTextDocument laying out the same text (setTextWidth, then documentSize() of its
// layout to force the whole layout), in the same run.
//
//   layout_bench [--json FILE] [--sizes N,N,...]
//
// Prints for each N: the full format time, a resize that keeps the widths (no layout), a resize
// to 400 pixels, the QTextDocument layout time, their ratio, and the memory per item and per
// drawing item (heap growth while adding the items / while formatting). Times are the best of
// a few runs, taken in alternating rounds of both layouts. Build in Release for meaningful figures.
#include <malloc.h>

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QGuiApplication>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/KDBenchDocument.h"
#include "bench/KDBenchQtDocument.h"
#include "layout/CKDFData.h"
#include "platform/qt/QtCanvas.h"
#include "style/KDStyle.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

size_t HeapInUse() { return mallinfo2().uordblks; }

// The viewer geometry: a client 292 pixels wide with margins of 5 gives lines of 282.
constexpr int32_t kTextWidth = 282, kWideText = 400, kMargins = 10;

struct TRow {
  int32_t N = 0;
  int32_t Items = 0, DrawItems = 0, Lines = 0;
  double Format = 0, ResizeSame = 0, Resize400 = 0, QtLayout = 0;
  double BytesPerItem = 0, BytesPerDrawItem = 0;
  int32_t DocumentHeight = 0;
  double QtHeight = 0;
};

// Best of runs calls of f, in milliseconds.
template <class F>
double Best(int runs, F&& f) {
  double best = 1e300;
  for (int r = 0; r < runs; ++r) {
    const Clock::time_point t0 = Clock::now();
    f();
    best = std::min(best, Ms(Clock::now() - t0));
  }
  return best;
}

// One QTextDocument layout of the text, in milliseconds (building the document is not timed).
double QtLayoutMs(const std::vector<kd::bench::TBenchParagraph>& paras, double& height) {
  QTextDocument doc;
  kd::bench::BuildQtDocument(doc, paras);
  const Clock::time_point t0 = Clock::now();
  doc.setTextWidth(kTextWidth);
  const QSizeF size = doc.documentLayout()->documentSize();
  const double ms = Ms(Clock::now() - t0);
  height = size.height();
  return ms;
}

TRow Measure(int32_t n, kd::TCanvas& canvas) {
  TRow row;
  row.N = n;
  const std::vector<kd::bench::TBenchParagraph> paras = kd::bench::MakeParagraphs(n);
  // Rounds of one QTextDocument layout and a few full formats, so that both bests come from
  // the same stretch of time on a machine that may be busy.
  const int rounds = n >= 100000 ? 3 : 5;
  const int formatsPerRound = n >= 100000 ? 3 : n >= 10000 ? 5 : 20;

  kd::TKDStyle style(nullptr);
  kd::TCustomKDFormattedData data;
  data.View.Style = &style;
  data.View.FormatCanvas = &canvas;
  data.View.ClientWidth = kTextWidth + kMargins;
  data.View.ClientHeight = 315;

  const size_t heap0 = HeapInUse();
  kd::bench::AppendParagraphs(data, paras);
  const size_t heap1 = HeapInUse();
  row.Items = data.CountItems();
  row.BytesPerItem = static_cast<double>(heap1 - heap0) / row.Items;

  data.DoFormat(false, true, true, nullptr);  // warm the font caches
  row.Format = row.QtLayout = 1e300;
  for (int r = 0; r < rounds; ++r) {
    row.QtLayout = std::min(row.QtLayout, QtLayoutMs(paras, row.QtHeight));
    row.Format = std::min(
        row.Format, Best(formatsPerRound, [&] { data.DoFormat(false, true, true, nullptr); }));
  }
  row.DrawItems = data.DrawItems.Count();
  for (int32_t i = 0; i < row.DrawItems; ++i) row.Lines += data.DrawItems[i]->BeginsLine;
  row.DocumentHeight = data.DocumentHeight;
  // Heap held by the formatting result: drop it, format once more.
  data.ClearDrawLines();
  const size_t heap2 = HeapInUse();
  data.DoFormat(false, true, true, nullptr);
  const size_t heap3 = HeapInUse();
  row.BytesPerDrawItem = static_cast<double>(heap3 - heap2) / row.DrawItems;

  const int runs = rounds * formatsPerRound;
  row.ResizeSame = Best(runs, [&] { data.DoFormat(true, false, false, nullptr); });
  // A resize to 400 pixels from 282 (each run starts again at 282, untimed).
  double best = 1e300;
  for (int r = 0; r < runs; ++r) {
    data.View.ClientWidth = kTextWidth + kMargins;
    data.DoFormat(true, false, false, nullptr);
    data.View.ClientWidth = kWideText + kMargins;
    const Clock::time_point t0 = Clock::now();
    data.DoFormat(true, false, false, nullptr);
    best = std::min(best, Ms(Clock::now() - t0));
  }
  row.Resize400 = best;
  return row;
}

std::string Json(const std::vector<TRow>& rows) {
  std::ostringstream o;
  o << "{\n  \"benchmark\": \"layout\",\n  \"textWidth\": " << kTextWidth
    << ",\n  \"font\": \"Arial 10pt\",\n  \"rows\": [\n";
  for (size_t k = 0; k < rows.size(); ++k) {
    const TRow& r = rows[k];
    o << "    {\"paragraphs\": " << r.N << ", \"items\": " << r.Items
      << ", \"drawItems\": " << r.DrawItems << ", \"lines\": " << r.Lines
      << ", \"formatMs\": " << r.Format << ", \"resizeSameWidthMs\": " << r.ResizeSame
      << ", \"resize400Ms\": " << r.Resize400 << ", \"qtextdocumentMs\": " << r.QtLayout
      << ", \"ratio\": " << r.QtLayout / r.Format << ", \"bytesPerItem\": " << r.BytesPerItem
      << ", \"bytesPerDrawItem\": " << r.BytesPerDrawItem
      << ", \"documentHeight\": " << r.DocumentHeight << ", \"qtextdocumentHeight\": " << r.QtHeight
      << "}" << (k + 1 < rows.size() ? "," : "") << "\n";
  }
  o << "  ]\n}\n";
  return o.str();
}

}  // namespace

int main(int argc, char** argv) {
  std::string jsonFile;
  std::vector<int32_t> sizes = {1000, 10000, 100000};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--json" && i + 1 < argc) {
      jsonFile = argv[++i];
    } else if (a == "--sizes" && i + 1 < argc) {
      sizes.clear();
      std::stringstream list(argv[++i]);
      for (std::string s; std::getline(list, s, ',');) sizes.push_back(std::atoi(s.c_str()));
    } else {
      std::fprintf(stderr, "usage: layout_bench [--json FILE] [--sizes N,N,...]\n");
      return 2;
    }
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QGuiApplication app(qtArgc, qtArgv);
  kd::qt::Install();
  kd::TBitmap target(1, 1, kd::pf32bit);
  kd::TQtCanvas canvas(target);

  std::vector<TRow> rows;
  std::printf("%9s %8s %9s %11s %12s %11s %13s %7s %9s %9s\n", "N", "items", "drawitems",
              "format ms", "resize= ms", "resize400", "QTextDoc ms", "ratio", "B/item",
              "B/drawitem");
  for (int32_t n : sizes) {
    const TRow r = Measure(n, canvas);
    rows.push_back(r);
    std::printf("%9d %8d %9d %11.2f %12.4f %11.2f %13.1f %6.1fx %9.1f %9.1f\n", r.N, r.Items,
                r.DrawItems, r.Format, r.ResizeSame, r.Resize400, r.QtLayout, r.QtLayout / r.Format,
                r.BytesPerItem, r.BytesPerDrawItem);
    std::fflush(stdout);
  }
  if (!jsonFile.empty()) {
    std::ofstream out(jsonFile);
    out << Json(rows);
    if (!out) {
      std::fprintf(stderr, "layout_bench: cannot write %s\n", jsonFile.c_str());
      return 1;
    }
  }
  return 0;
}
