// Markdown benchmark: import + full format of a large generated Markdown text (headings,
// paragraphs with emphasis, code spans and links, nested lists, code blocks, block quotes) on the
// Qt canvas, beside QTextDocument::setMarkdown (CommonMark) + its layout, at the same font
// ("Arial" 10 pt) and text width, in the same run.
//
//   markdown_bench [--mb N] [--rounds R] [--only keldoc|qt]
//
// --only runs one side (for profiling); the ratios need both.
// Prints for each side the median time of R rounds (alternating the two) and the heap the
// loaded, formatted document holds (heap growth, first round), then the ratios. Build in
// Release for meaningful figures.
#include <malloc.h>

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QGuiApplication>
#include <QTextDocument>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "format/KDMarkdown.h"
#include "layout/CKDFData.h"
#include "platform/qt/QtCanvas.h"
#include "style/KDStyle.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
size_t HeapInUse() { return mallinfo2().uordblks; }

constexpr int32_t kTextWidth = 600;

// A document of about Bytes bytes in a realistic mix of Markdown constructs.
std::string GenerateMarkdown(size_t Bytes) {
  static const char* const kWords[] = {
      "the",     "viewer",  "formats", "a",     "document",  "into",    "lines",     "of",
      "text",    "with",    "styles",  "links", "and",       "lists",   "which",     "are",
      "painted", "over",    "its",     "page",  "quickly",   "every",   "paragraph", "keeps",
      "words",   "between", "margins", "while", "scrolling", "through", "sections",  "here"};
  std::mt19937 rng(12345);
  auto word = [&] { return std::string(kWords[rng() % std::size(kWords)]); };
  auto sentence = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
      std::string w = word();
      switch (rng() % 14) {
        case 0:
          w = "*" + w + "*";
          break;
        case 1:
          w = "**" + w + "**";
          break;
        case 2:
          w = "`" + w + "()`";
          break;
        case 3:
          w = "[" + w + " " + word() + "](https://example.org/" + word() + ")";
          break;
        default:
          break;
      }
      s += (i ? " " : "") + w;
    }
    s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return s + ".";
  };
  std::string md;
  md.reserve(Bytes + 4096);
  int section = 0;
  while (md.size() < Bytes) {
    md += (section % 5 == 0 ? "# " : "## ") + sentence(4) + "\n\n";
    ++section;
    for (int p = 0; p < 3; ++p) {
      std::string para;
      for (int k = 0; k < 4; ++k) para += sentence(8 + static_cast<int>(rng() % 10)) + " ";
      md += para + "\n\n";
    }
    for (int i = 0; i < 4; ++i) {
      md += "- " + sentence(6) + "\n";
      if (i == 1) md += "  - " + sentence(5) + "\n  - " + sentence(5) + "\n";
    }
    md += "\n";
    for (int i = 1; i <= 3; ++i) md += std::to_string(i) + ". " + sentence(7) + "\n";
    md += "\n```cpp\nint main() {\n  return format(document, " + std::to_string(section) +
          ");\n}\n```\n\n";
    md += "> " + sentence(12) + "\n\n";
  }
  return md;
}

struct TKeldocRun {
  double Ms = 0, ImportMs = 0;
  size_t Heap = 0, ImportHeap = 0;
  int32_t Items = 0, DrawItems = 0, Height = 0;
};

TKeldocRun RunKeldoc(const std::string& Markdown) {
  TKeldocRun r;
  const size_t before = HeapInUse();
  auto style = std::make_unique<kd::TKDStyle>(nullptr);
  kd::MakeMarkdownStyle(*style);
  kd::TBitmap target(1, 1, kd::pf32bit);
  kd::TQtCanvas canvas(target);
  auto data = std::make_unique<kd::TCustomKDFormattedData>();
  data->View.Style = style.get();
  data->View.FormatCanvas = &canvas;
  data->View.LeftMargin = data->View.RightMargin = 0;
  data->View.ClientWidth = kTextWidth;
  const auto t0 = Clock::now();
  kd::ImportMarkdown(*data, Markdown);
  r.ImportMs = Ms(Clock::now() - t0);
  r.ImportHeap = HeapInUse() - before;
  data->DoFormat(false, true, true, nullptr);
  r.Ms = Ms(Clock::now() - t0);
  r.Heap = HeapInUse() - before;
  r.Items = data->CountItems();
  r.DrawItems = data->DrawItems.Count();
  r.Height = data->DocumentHeight;
  data.reset();
  return r;
}

struct TQtRun {
  double Ms = 0;
  size_t Heap = 0;
  int Blocks = 0;
  double Height = 0;
};

TQtRun RunQt(const std::string& Markdown) {
  TQtRun r;
  const size_t before = HeapInUse();
  const QString text = QString::fromUtf8(Markdown.data(), static_cast<qsizetype>(Markdown.size()));
  const size_t textHeap = HeapInUse() - before;  // the UTF-16 copy Qt needs as input
  auto doc = std::make_unique<QTextDocument>();
  QFont font("Arial");
  font.setPointSize(10);
  doc->setDefaultFont(font);
  doc->setDocumentMargin(0);
  doc->setTextWidth(kTextWidth);
  const auto t0 = Clock::now();
  doc->setMarkdown(text, QTextDocument::MarkdownDialectCommonMark);
  r.Height = doc->documentLayout()->documentSize().height();
  r.Ms = Ms(Clock::now() - t0);
  r.Heap = HeapInUse() - before - textHeap;
  r.Blocks = doc->blockCount();
  return r;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  size_t mb = 20;
  int rounds = 3;
  std::string only;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--mb") mb = static_cast<size_t>(std::atoi(argv[i + 1]));
    if (a == "--rounds") rounds = std::max(1, std::atoi(argv[i + 1]));
    if (a == "--only") only = argv[i + 1];
  }
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QGuiApplication app(qtArgc, qtArgv);
  kd::qt::Install();

  const std::string md = GenerateMarkdown(mb << 20);
  std::printf(
      "Markdown: %.1f MB generated (headings, paragraphs with emphasis, code spans and "
      "links, nested lists, code blocks, quotes); Arial 10 pt, text width %d px\n",
      static_cast<double>(md.size()) / (1 << 20), kTextWidth);

  if (!only.empty()) {
    for (int r = 0; r < rounds; ++r) {
      if (only == "qt") {
        const TQtRun q = RunQt(md);
        std::printf("  round %d: QTextDocument %.0f ms, heap %.1f MB\n", r + 1, q.Ms,
                    q.Heap / 1048576.0);
      } else {
        const TKeldocRun k = RunKeldoc(md);
        std::printf(
            "  round %d: Keldoc %.0f ms (import %.0f ms), heap %.1f MB (document %.1f MB)\n", r + 1,
            k.Ms, k.ImportMs, k.Heap / 1048576.0, k.ImportHeap / 1048576.0);
      }
    }
    return 0;
  }

  std::vector<double> keldocMs, importMs, qtMs;
  TKeldocRun k0;
  TQtRun q0;
  for (int r = 0; r < rounds; ++r) {
    // Alternating which side goes first, so neither always finds the warmer heap.
    if (r % 2 == 0) {
      const TKeldocRun k = RunKeldoc(md);
      const TQtRun q = RunQt(md);
      keldocMs.push_back(k.Ms), importMs.push_back(k.ImportMs), qtMs.push_back(q.Ms);
      if (r == 0) k0 = k, q0 = q;
    } else {
      const TQtRun q = RunQt(md);
      const TKeldocRun k = RunKeldoc(md);
      keldocMs.push_back(k.Ms), importMs.push_back(k.ImportMs), qtMs.push_back(q.Ms);
    }
    std::printf("  round %d: Keldoc %.0f ms (import %.0f ms), QTextDocument %.0f ms\n", r + 1,
                keldocMs.back(), importMs.back(), qtMs.back());
  }
  const double k = Median(keldocMs), q = Median(qtMs);
  std::printf("\n| | Keldoc import + format | QTextDocument setMarkdown + layout | ratio |\n");
  std::printf("|---|---|---|---|\n");
  std::printf("| time (median of %d) | %.0f ms (import %.0f ms) | %.0f ms | %.1fx faster |\n",
              rounds, k, Median(importMs), q, q / k);
  std::printf("| heap held | %.1f MB | %.1f MB | %.2f of Qt's |\n", k0.Heap / 1048576.0,
              q0.Heap / 1048576.0, static_cast<double>(k0.Heap) / static_cast<double>(q0.Heap));
  std::printf("| result | %d items, %d drawing items, %d px high | %d blocks, %.0f px high | |\n",
              k0.Items, k0.DrawItems, k0.Height, q0.Blocks, q0.Height);
  return 0;
}
