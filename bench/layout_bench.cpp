// Layout benchmark: a full format of the generated document (bench/KDBenchDocument.h) for N =
// 1,000, 10,000, 100,000 and 1,000,000 paragraphs, "Arial" 10 pt, text width 282 pixels, on the Qt
// canvas, beside QTextDocument laying out the same text (setTextWidth, then documentSize() of its
// layout to force the whole layout), in the same run.
//
//   layout_bench [--json FILE] [--sizes N,N,...]
//
// Prints for each N: the full format time, a resize that keeps the widths (no layout), a resize
// to 400 pixels, the QTextDocument layout time, their ratio, and the memory per item and per
// drawing item (heap growth while adding the items / while formatting). Times are medians of a
// few runs, taken in alternating rounds of both layouts; QTextDocument is skipped above 100,000
// paragraphs (it does not finish 1M in ten minutes). These are warm passes of a bare formatted
// data; the user's path (a filled viewer in its window host, its first FormatDocument in a fresh
// process) is bench/viewer_bench. Build in Release for meaningful figures.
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

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t m = v.size() / 2;
  return v.empty() ? 0 : v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// Median of runs calls of f, in milliseconds.
template <class F>
double MedianOf(int runs, F&& f) {
  std::vector<double> t;
  for (int r = 0; r < runs; ++r) {
    const Clock::time_point t0 = Clock::now();
    f();
    t.push_back(Ms(Clock::now() - t0));
  }
  return Median(t);
}

constexpr int32_t kQtLimit = 100000;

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
  const int rounds = n >= 1000000 ? 1 : n >= 100000 ? 3 : 5;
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
  std::vector<double> formats, qts;
  for (int r = 0; r < rounds; ++r) {
    if (n <= kQtLimit) qts.push_back(QtLayoutMs(paras, row.QtHeight));
    for (int f = 0; f < formatsPerRound; ++f)
      formats.push_back(MedianOf(1, [&] { data.DoFormat(false, true, true, nullptr); }));
  }
  row.Format = Median(formats);
  row.QtLayout = qts.empty() ? -1 : Median(qts);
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
  row.ResizeSame = MedianOf(runs, [&] { data.DoFormat(true, false, false, nullptr); });
  // A resize to 400 pixels from 282 (each run starts again at 282, untimed).
  std::vector<double> resizes;
  for (int r = 0; r < runs; ++r) {
    data.View.ClientWidth = kTextWidth + kMargins;
    data.DoFormat(true, false, false, nullptr);
    data.View.ClientWidth = kWideText + kMargins;
    const Clock::time_point t0 = Clock::now();
    data.DoFormat(true, false, false, nullptr);
    resizes.push_back(Ms(Clock::now() - t0));
  }
  row.Resize400 = Median(resizes);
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
      << ", \"ratio\": " << (r.QtLayout >= 0 ? r.QtLayout / r.Format : 0)
      << ", \"bytesPerItem\": " << r.BytesPerItem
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
  std::vector<int32_t> sizes = {1000, 10000, 100000, 1000000};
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
    char qt[32] = "skipped", ratio[32] = "-";
    if (r.QtLayout >= 0) {
      std::snprintf(qt, sizeof qt, "%.1f", r.QtLayout);
      std::snprintf(ratio, sizeof ratio, "%.1fx", r.QtLayout / r.Format);
    }
    std::printf("%9d %8d %9d %11.2f %12.4f %11.2f %13s %7s %9.1f %9.1f\n", r.N, r.Items,
                r.DrawItems, r.Format, r.ResizeSame, r.Resize400, qt, ratio, r.BytesPerItem,
                r.BytesPerDrawItem);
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
