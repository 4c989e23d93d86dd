// Shaped-script benchmark: a full format of 10,000 paragraphs of Arabic (joined letters, right
// to left, shaped) and of Japanese (no spaces: every line breaks by the Unicode rules, glyphs
// from a fallback face), "Arial" 10 pt, text width 282 pixels, on the Qt canvas, beside
// QTextDocument laying out the same text with the same font and width, in the same run.
//
//   script_bench [--paragraphs N] [--procs K] [--warm-only | --first-only] [--joined KB]...
//                [--font FAMILY]
//
// Prints for each script and path the paragraphs, drawing items and lines, the format time, the
// QTextDocument layout time and their ratio. Two paths: "warm" re-formats a formatted data whose
// shaping caches are filled (medians of alternating rounds in one process); "first" is the
// user's path, a TKeldoc filled with AppendTextRun in its Qt window host and its first
// FormatDocument in a fresh process, beside QTextDocument's first layout in another fresh
// process (medians over K processes each, 5 by default, run in alternation). With --joined
// (repeatable) it formats instead one
// paragraph of KB kilobytes of joined Arabic letters without a space, each line a cut inside
// the one word, beside QTextDocument laying out the same paragraph. Times are medians of several
// runs taken in alternating rounds of both layouts. Build in Release, and pin it to one core
// (taskset), for meaningful figures.
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/KDBenchQtDocument.h"
#include "control/Keldoc.h"
#include "layout/CKDFData.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtControls.h"
#include "style/KDStyle.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

constexpr int32_t kTextWidth = 282, kMargins = 10;

// About 250 characters a paragraph from the words, joined by sep, sentences ended by stop.
std::vector<std::string> MakeParagraphs(int32_t n, const std::vector<std::string>& words,
                                        const std::string& sep, const std::string& stop,
                                        uint32_t seed) {
  uint32_t state = seed;
  const auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  std::vector<std::string> out;
  for (int32_t p = 0; p < n; ++p) {
    std::string text;
    int32_t chars = 0, inSentence = 0;
    while (chars < 250) {
      const std::string& w = words[next() % words.size()];
      if (!text.empty() && inSentence > 0) text += sep;
      text += w;
      chars += static_cast<int32_t>(w.size()) / 2 + 1;  // about two bytes a character
      if (++inSentence >= 6 + static_cast<int32_t>(next() % 6)) {
        text += stop;
        inSentence = 0;
      }
    }
    out.push_back(text + stop);
  }
  return out;
}

struct TRow {
  const char* Script;
  int32_t Paragraphs = 0, DrawItems = 0, Lines = 0;
  double Format = 0, QtLayout = 0;  // medians
};

double QtLayoutMs(const std::vector<std::string>& paras) {
  QTextDocument doc;
  kd::bench::SetUpQtDocument(doc);
  QTextCursor cursor(&doc);
  cursor.beginEditBlock();
  for (size_t k = 0; k < paras.size(); ++k) {
    if (k > 0) cursor.insertBlock();
    cursor.insertText(QString::fromStdString(paras[k]));
  }
  cursor.endEditBlock();
  const Clock::time_point t0 = Clock::now();
  doc.setTextWidth(kTextWidth);
  (void)doc.documentLayout()->documentSize();
  return Ms(Clock::now() - t0);
}

TRow Measure(const char* script, const std::vector<std::string>& paras, kd::TCanvas& canvas) {
  TRow row;
  row.Script = script;
  row.Paragraphs = static_cast<int32_t>(paras.size());
  kd::TKDStyle style(nullptr);
  kd::TCustomKDFormattedData data;
  data.View.Style = &style;
  data.View.FormatCanvas = &canvas;
  data.View.ClientWidth = kTextWidth + kMargins;
  data.View.ClientHeight = 315;
  for (const std::string& p : paras) data.AppendTextRun(p, 0, 0);
  data.DoFormat(false, true, true, nullptr);  // warm the font caches and fallback faces
  std::vector<double> formats, layouts;
  for (int r = 0; r < 5; ++r) {
    layouts.push_back(QtLayoutMs(paras));
    for (int k = 0; k < 3; ++k) {
      const Clock::time_point t0 = Clock::now();
      data.DoFormat(false, true, true, nullptr);
      formats.push_back(Ms(Clock::now() - t0));
    }
  }
  row.Format = Median(formats);
  row.QtLayout = Median(layouts);
  row.DrawItems = data.DrawItems.Count();
  for (int32_t i = 0; i < row.DrawItems; ++i) row.Lines += data.DrawItems[i]->BeginsLine;
  return row;
}

// One paragraph of about kb kilobytes of an Arabic word repeated with no space: letters joined
// to either side or to the right only, as in running text, none of them a break.
std::string JoinedArabic(int32_t kb) {
  const std::string word = "مرحبا";
  std::string text;
  const size_t bytes = static_cast<size_t>(kb) * 1024;
  while (text.size() < bytes) text += word;
  return text;
}

// The first format of the paragraph in a fresh formatted data (the font caches already warm),
// and QTextDocument's layout of it; medians of a few runs where a run is short.
TRow MeasureJoined(int32_t kb, const std::string& font, kd::TCanvas& canvas) {
  TRow row;
  row.Script = "joined";
  row.Paragraphs = 1;
  const std::vector<std::string> paras = {JoinedArabic(kb)};
  kd::TKDStyle style(nullptr);
  if (!font.empty()) style.TextStyles->Items(0)->FontName = font;
  std::vector<double> formats, layouts;
  for (int r = 0; r < (kb >= 1000 ? 1 : 3); ++r) {
    kd::TCustomKDFormattedData data;
    data.View.Style = &style;
    data.View.FormatCanvas = &canvas;
    data.View.ClientWidth = kTextWidth + kMargins;
    data.View.ClientHeight = 315;
    data.AppendTextRun(paras[0], 0, 0);
    const Clock::time_point t0 = Clock::now();
    data.DoFormat(false, true, true, nullptr);
    formats.push_back(Ms(Clock::now() - t0));
    layouts.push_back(QtLayoutMs(paras));
    row.DrawItems = data.DrawItems.Count();
    row.Lines = 0;
    for (int32_t i = 0; i < row.DrawItems; ++i) row.Lines += data.DrawItems[i]->BeginsLine;
  }
  row.Format = Median(formats);
  row.QtLayout = Median(layouts);
  return row;
}

const std::vector<std::string>& Words(bool japanese) {
  static const std::vector<std::string> arabic = {
      "مرحبا", "بالعالم", "هذا",   "نص",    "عربي", "للاختبار", "في",    "الكتابة", "من", "اليمين",
      "إلى",   "اليسار",  "كلمات", "كثيرة", "جدا",  "والحروف",  "متصلة", "ببعضها",  "لا", "السلام"};
  static const std::vector<std::string> japaneseWords = {
      "日本語",         "の", "テキスト", "は",   "単語", "の間",    "に",
      "空白",           "が", "ない",     "ので", "行",   "文字",    "で",
      "折り返されます", "、", "ちょっと", "東京", "から", "きました"};
  return japanese ? japaneseWords : arabic;
}

std::vector<std::string> ScriptParagraphs(bool japanese, int32_t n) {
  return japanese ? MakeParagraphs(n, Words(true), "", "。", 11)
                  : MakeParagraphs(n, Words(false), " ", ".", 7);
}

// One fresh process of the first path: the viewer in its window host, filled, formatted once;
// or (qt) QTextDocument's first layout. Prints "ms=... drawitems=... lines=...".
int FirstChild(bool japanese, int32_t n, bool qt) {
  const std::vector<std::string> paras = ScriptParagraphs(japanese, n);
  if (qt) {
    std::printf("ms=%.3f drawitems=0 lines=0\n", QtLayoutMs(paras));
    return 0;
  }
  kd::TKDStyle style(nullptr);
  auto viewer = std::make_unique<kd::TKeldoc>(nullptr);
  viewer->SetBounds(0, 0, kTextWidth + kMargins + 20, 315);
  auto host = std::make_unique<kd::qt::TQtWindowHost>(*viewer);
  // The text as wide as QTextDocument's beside the vertical scroll bar a long document shows.
  const int frame = 2 * host->frameWidth();
  host->resize(kTextWidth + kMargins + frame + host->verticalScrollBar()->sizeHint().width(),
               315 + frame);
  host->show();
  QApplication::processEvents();
  viewer->SetStyle(&style);
  for (const std::string& p : paras) viewer->AppendTextRun(p, 0, 0);
  const Clock::time_point t0 = Clock::now();
  viewer->FormatDocument();
  const double ms = Ms(Clock::now() - t0);
  const kd::TKeldocKDData& data = viewer->KDData();
  int32_t lines = 0;
  for (int32_t i = 0; i < data.DrawItems.Count(); ++i) lines += data.DrawItems[i]->BeginsLine;
  std::printf("ms=%.3f drawitems=%d lines=%d client=%d\n", ms, data.DrawItems.Count(), lines,
              viewer->ClientWidth());
  return 0;
}

double Field(const std::string& line, const char* key) {
  const std::string k = std::string(" ") + key + "=";
  const size_t p = (" " + line).find(k);
  return p == std::string::npos ? -1 : std::atof(line.c_str() + p + k.size() - 1);
}

// Runs self as a child and answers its line of figures (empty if it failed).
std::string RunChild(const char* self, bool japanese, int32_t n, bool qt) {
  const std::string cmd = std::string(self) + " --child " + (japanese ? "ja " : "ar ") +
                          std::to_string(n) + (qt ? " --qt" : "");
  FILE* pipe = popen(cmd.c_str(), "r");
  if (pipe == nullptr) return {};
  char buf[256];
  std::string line;
  while (fgets(buf, sizeof buf, pipe) != nullptr)
    if (std::strncmp(buf, "ms=", 3) == 0) line = buf;
  return pclose(pipe) == 0 ? line : std::string();
}

TRow MeasureFirst(const char* self, bool japanese, int32_t n, int procs) {
  TRow row;
  row.Script = japanese ? "Japanese" : "Arabic";
  row.Paragraphs = n;
  std::vector<double> formats, layouts;
  for (int k = 0; k < procs; ++k) {
    const std::string ours = RunChild(self, japanese, n, false);
    const std::string theirs = RunChild(self, japanese, n, true);
    if (!ours.empty()) {
      formats.push_back(Field(ours, "ms"));
      row.DrawItems = static_cast<int32_t>(Field(ours, "drawitems"));
      row.Lines = static_cast<int32_t>(Field(ours, "lines"));
    }
    if (!theirs.empty()) layouts.push_back(Field(theirs, "ms"));
  }
  row.Format = Median(formats);
  row.QtLayout = Median(layouts);
  return row;
}

void PrintRow(const char* path, const TRow& r) {
  std::printf("%-9s %-6s %10d %10d %8d %11.1f %13.1f %7.1fx\n", r.Script, path, r.Paragraphs,
              r.DrawItems, r.Lines, r.Format, r.QtLayout, r.Format > 0 ? r.QtLayout / r.Format : 0);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  int32_t n = 10000;
  std::vector<int32_t> joinedKb;
  std::string joinedFont, childScript;
  int procs = 5;
  bool warm = true, first = true, qtChild = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--child" && i + 2 < argc) {
      childScript = argv[++i];
      n = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--qt") {
      qtChild = true;
    } else if (a == "--procs" && i + 1 < argc) {
      procs = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--warm-only") {
      first = false;
    } else if (a == "--first-only") {
      warm = false;
    } else if (a == "--paragraphs" && i + 1 < argc) {
      n = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--font" && i + 1 < argc) {
      joinedFont = argv[++i];
    } else if (a == "--joined" && i + 1 < argc) {
      joinedKb.push_back(std::max(1, std::atoi(argv[++i])));
    } else {
      std::fprintf(stderr,
                   "usage: script_bench [--paragraphs N] [--procs K] [--warm-only | --first-only] "
                   "[--joined KB]... [--font FAMILY]\n");
      return 2;
    }
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QApplication app(qtArgc, qtArgv);
  kd::qt::Install();
  if (!childScript.empty()) return FirstChild(childScript == "ja", n, qtChild);
  kd::TBitmap target(1, 1, kd::pf32bit);
  kd::TQtCanvas canvas(target);

  if (!joinedKb.empty()) {
    std::printf("%-9s %8s %10s %8s %11s %13s %8s\n", "script", "KB", "drawitems", "lines",
                "format ms", "QTextDoc ms", "ratio");
    for (int32_t kb : joinedKb) {
      const TRow r = MeasureJoined(kb, joinedFont, canvas);
      std::printf("%-9s %8d %10d %8d %11.1f %13.1f %7.1fx\n", r.Script, kb, r.DrawItems, r.Lines,
                  r.Format, r.QtLayout, r.QtLayout / r.Format);
      std::fflush(stdout);
    }
    return 0;
  }
  std::printf("%-9s %-6s %10s %10s %8s %11s %13s %8s\n", "script", "path", "paragraphs",
              "drawitems", "lines", "format ms", "QTextDoc ms", "ratio");
  for (const bool japanese : {false, true}) {
    if (warm)
      PrintRow("warm",
               Measure(japanese ? "Japanese" : "Arabic", ScriptParagraphs(japanese, n), canvas));
    if (first) PrintRow("first", MeasureFirst(argv[0], japanese, n, procs));
  }
  return 0;
}
