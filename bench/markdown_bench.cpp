// Markdown benchmark: a large generated Markdown file (headings, paragraphs with emphasis, code
// spans and links, nested lists, code blocks, block quotes) loaded and formatted the way a
// program shows it, beside QTextDocument::setMarkdown (CommonMark) + its layout, at the same
// font ("Arial" 10 pt) and text width, in the same run.
//
//   markdown_bench [--mb N] [--rounds R] [--only keldoc|qt] [--write FILE]
//
// The file is written once; then every round runs each side in a fresh process (the order
// alternating between rounds), so each load is the first one of a program, with cold caches:
//   Keldoc  reading the file, ImportMarkdown into a TKeldoc shown in its Qt window host, and its
//           FormatDocument (the path of kdview);
//   Qt      reading the file, QString::fromUtf8 (setMarkdown takes UTF-16), setMarkdown and the
//           document layout's documentSize, which lays out every block.
// Heap held: the growth of the heap in use (mallinfo2) from before reading the file to the
// formatted document, the file's bytes and Qt's UTF-16 copy of them freed by then. Printed: the
// median time of R rounds per side, the first round's heap, and the ratios. --only runs one
// side (for profiling); --write only writes the document to FILE, and
// "markdown_bench --child keldoc|qt FILE" runs one side on it once. Build in Release and pin to one
// core for meaningful figures.
#include <malloc.h>
#include <unistd.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFont>
#include <QScrollBar>
#include <QTextDocument>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "control/Keldoc.h"
#include "format/KDMarkdown.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtControls.h"
#include "style/KDStyle.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
// Heap blocks in use, the large ones malloc maps on their own (hblkhd) included: a document's
// big arrays (the item list, Qt's text buffer) are such blocks.
size_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

constexpr int32_t kTextWidth = 600, kScrollBar = 20, kClientHeight = 540;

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

// The whole file in one read into a string of its size, as kdview reads a document.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::string bytes(static_cast<size_t>(std::max<std::streamoff>(0, in.tellg())), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

// One side in this process; prints one line of "key=value" fields.
int KeldocChild(const std::string& path) {
  auto style = std::make_unique<kd::TKDStyle>(nullptr);
  kd::MakeMarkdownStyle(*style);
  auto viewer = std::make_unique<kd::TKeldoc>(nullptr);
  viewer->SetName("Keldoc1");
  viewer->LeftMargin = viewer->RightMargin = 0;
  viewer->SetBounds(0, 0, kTextWidth + kScrollBar, kClientHeight);
  auto host = std::make_unique<kd::qt::TQtWindowHost>(*viewer);
  const int frame = 2 * host->frameWidth();
  host->resize(kTextWidth + kScrollBar + frame, kClientHeight + frame);
  host->show();
  QApplication::processEvents();
  // The text width is kTextWidth once the vertical scroll bar a long document shows is taken
  // off the client area.
  const int bar = host->verticalScrollBar()->sizeHint().width();
  viewer->SetBounds(0, 0, kTextWidth + bar, kClientHeight);
  host->resize(kTextWidth + bar + frame, kClientHeight + frame);
  QApplication::processEvents();
  viewer->SetStyle(style.get());

  const size_t before = HeapInUse();
  const auto t0 = Clock::now();
  double importMs = 0;
  {
    const std::string bytes = ReadFile(path);
    kd::ImportMarkdown(viewer->KDData(), bytes);
    importMs = Ms(Clock::now() - t0);
  }
  viewer->FormatDocument();
  const double ms = Ms(Clock::now() - t0);
  const size_t heap = HeapInUse() - before;
  const kd::TKeldocKDData& data = viewer->KDData();
  std::printf("side=keldoc ms=%.3f import=%.3f heap=%zu items=%d drawitems=%d height=%d width=%d\n",
              ms, importMs, heap, data.CountItems(), data.DrawItems.Count(), data.DocumentHeight,
              viewer->ClientWidth() - viewer->LeftMargin - viewer->RightMargin);
  std::fflush(stdout);
  std::_Exit(0);  // the figures are out; tearing the document down is not measured
}

int QtChild(const std::string& path) {
  auto doc = std::make_unique<QTextDocument>();
  QFont font("Arial");
  font.setPointSize(10);
  doc->setDefaultFont(font);
  doc->setDocumentMargin(0);
  doc->setTextWidth(kTextWidth);
  const size_t before = HeapInUse();
  const auto t0 = Clock::now();
  {
    const std::string bytes = ReadFile(path);
    const QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    doc->setMarkdown(text, QTextDocument::MarkdownDialectCommonMark);
  }
  const double height = doc->documentLayout()->documentSize().height();
  const double ms = Ms(Clock::now() - t0);
  const size_t heap = HeapInUse() - before;
  std::printf("side=qt ms=%.3f heap=%zu blocks=%d height=%.0f width=%d\n", ms, heap,
              doc->blockCount(), height, kTextWidth);
  std::fflush(stdout);
  std::_Exit(0);
}

double Field(const std::string& line, const char* key) {
  const std::string k = std::string(" ") + key + "=";
  const size_t p = (" " + line).find(k);
  return p == std::string::npos ? -1 : std::atof(line.c_str() + p + k.size() - 1);
}

// Runs one side in a fresh process; the line it printed, or "" when it failed.
std::string RunChild(const char* self, const char* side, const std::string& path) {
  const std::string cmd = std::string(self) + " --child " + side + " '" + path + "'";
  FILE* pipe = popen(cmd.c_str(), "r");
  if (pipe == nullptr) return "";
  char buf[1024];
  std::string line;
  while (fgets(buf, sizeof buf, pipe) != nullptr)
    if (std::strncmp(buf, "side=", 5) == 0) line = buf;
  pclose(pipe);
  return line;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

double Mb(double bytes) { return bytes / 1048576.0; }

}  // namespace

int main(int argc, char** argv) {
  size_t mb = 20;
  int rounds = 3;
  std::string only, child, childPath, writePath;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--mb") mb = static_cast<size_t>(std::atoi(argv[i + 1]));
    if (a == "--rounds") rounds = std::max(1, std::atoi(argv[i + 1]));
    if (a == "--only") only = argv[i + 1];
    if (a == "--write") writePath = argv[i + 1];
    if (a == "--child" && i + 2 < argc) {
      child = argv[i + 1];
      childPath = argv[i + 2];
      break;
    }
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!child.empty()) {
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    kd::qt::Install();
    return child == "qt" ? QtChild(childPath) : KeldocChild(childPath);
  }

  const std::string md = GenerateMarkdown(mb << 20);
  if (!writePath.empty()) {
    std::ofstream out(writePath, std::ios::binary);
    out.write(md.data(), static_cast<std::streamsize>(md.size()));
    return out ? 0 : 1;
  }
  char path[] = "/tmp/markdown_bench_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0 || write(fd, md.data(), md.size()) != static_cast<ssize_t>(md.size())) {
    std::fprintf(stderr, "markdown_bench: cannot write the document file\n");
    return 1;
  }
  close(fd);
  std::printf(
      "Markdown: %.1f MB file (headings, paragraphs with emphasis, code spans and links, nested "
      "lists, code blocks, quotes); Arial 10 pt, text width %d px; each load in a fresh "
      "process\n",
      static_cast<double>(md.size()) / (1 << 20), kTextWidth);

  std::vector<double> keldocMs, importMs, qtMs;
  std::string k0, q0;
  for (int r = 0; r < rounds; ++r) {
    std::string k, q;
    // Alternating which side goes first.
    const bool keldocFirst = r % 2 == 0;
    for (int s = 0; s < 2; ++s) {
      const bool keldoc = (s == 0) == keldocFirst;
      if (keldoc && only != "qt") k = RunChild(argv[0], "keldoc", path);
      if (!keldoc && only != "keldoc") q = RunChild(argv[0], "qt", path);
    }
    if (!k.empty()) keldocMs.push_back(Field(k, "ms")), importMs.push_back(Field(k, "import"));
    if (!q.empty()) qtMs.push_back(Field(q, "ms"));
    if (r == 0) k0 = k, q0 = q;
    std::printf("  round %d:", r + 1);
    if (!k.empty())
      std::printf(" Keldoc %.0f ms (import %.0f ms), heap %.1f MB;", Field(k, "ms"),
                  Field(k, "import"), Mb(Field(k, "heap")));
    if (!q.empty())
      std::printf(" QTextDocument %.0f ms, heap %.1f MB", Field(q, "ms"), Mb(Field(q, "heap")));
    std::printf("\n");
    std::fflush(stdout);
  }
  unlink(path);
  if (k0.empty() || q0.empty()) return only.empty() ? 1 : 0;

  const double k = Median(keldocMs), q = Median(qtMs);
  const double kh = Field(k0, "heap"), qh = Field(q0, "heap");
  std::printf("\n| | Keldoc load + format | QTextDocument setMarkdown + layout | ratio |\n");
  std::printf("|---|---|---|---|\n");
  std::printf("| time (median of %d) | %.0f ms (import %.0f ms) | %.0f ms | %.1fx faster |\n",
              rounds, k, Median(importMs), q, q / k);
  std::printf("| heap held | %.1f MB | %.1f MB | %.2f of Qt's |\n", Mb(kh), Mb(qh), kh / qh);
  std::printf(
      "| result | %.0f items, %.0f drawing items, %.0f px high, %.0f px wide | %.0f "
      "blocks, %.0f px high, %.0f px wide | |\n",
      Field(k0, "items"), Field(k0, "drawitems"), Field(k0, "height"), Field(k0, "width"),
      Field(q0, "blocks"), Field(q0, "height"), Field(q0, "width"));
  return 0;
}
