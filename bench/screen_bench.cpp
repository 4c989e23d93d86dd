// Screens of large documents on the user's path: a TKeldoc in its Qt window host, filled with
// AppendTextRun and formatted with FormatDocument, then painted through the host's paint event
// (viewport repaint: background, drawing items, the copy of the back buffer), and the key,
// find and copy paths a reader takes through it. Each figure is printed beside the same
// screen of a small document (what painting a screen costs when the document holds nothing
// more) or beside QTextDocument doing the same job in the same run.
//
//   screen_bench [--paragraphs N] [--chars N] [--runs K] [--unit TEXT] [--spacing PX] [--rtl]
//                [--center] [--only NAME,...]
//
// --only doc runs the screens and keys of the large document; find, copy and resize add those
// paths to it (all of them without --only).
//
// Views: the benchmark document (bench/KDBenchDocument.h) of N paragraphs (default 1M) with
// MaxTextWidth set; one paragraph of --chars bytes without spaces (default 10 M of "a" to "z",
// or of --unit repeated; --spacing, --rtl and --center give its text style a character spacing
// and the right-to-left reading order and its paragraph the centred alignment), wrapped,
// not wrapped, and not wrapped with a dotted underline; not wrapped again with "abc", a Hebrew
// word and "def" repeated (characters of mixed bidirectional levels: mixed); both again in a
// bordered paragraph style with a background (backed). Times are medians of --runs paints; "first"
// is the first paint after the format (for one paragraph, the event loop after FormatDocument
// paints first: its figure is printed, and "first screen" is the next paint). Build in Release for
// meaningful figures.
#include <unistd.h>

#include <QApplication>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench/KDBenchDocument.h"
#include "bench/KDBenchView.h"
#include "control/Keldoc.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtControls.h"
#include "style/KDStyle.h"
#include "tests/support/WindowInput.h"

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

constexpr int32_t kTextWidth = 282, kMargins = 10, kClientHeight = 315;
int gRuns = 9;

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// The peak resident memory since the last ResetPeak (Linux: VmHWM after clear_refs 5).
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }
size_t PeakResidentBytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
  return 0;
}
size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// The viewer and its window host, as a program shows it.
struct TView : kd::bench::TBenchView {
  TView() : TBenchView(kTextWidth + kMargins, kClientHeight) {}
  void Format() {
    Viewer->FormatDocument();
    QApplication::processEvents();
  }
  // One paint of the whole client through the host's paint event.
  double Paint() {
    const Clock::time_point t0 = Clock::now();
    Host->viewport()->repaint();
    return Ms(Clock::now() - t0);
  }
  // The first paint and the median of the next ones.
  std::pair<double, double> Screens() {
    const double first = Paint();
    std::vector<double> v;
    for (int r = 0; r < gRuns; ++r) v.push_back(Paint());
    return {first, Median(v)};
  }
  void ScrollVert(double at) {
    Viewer->ScrollVertTo(static_cast<int32_t>(at * Viewer->VertRangeMax));
    QApplication::processEvents();
  }
  void ScrollHorz(double at) {
    kd::Window(*Viewer).WMScroll(kd::sbHorizontal, kd::SB_THUMBPOSITION,
                                 static_cast<int32_t>(at * Viewer->HorzRangeMax));
    QApplication::processEvents();
  }
  double Key(uint16_t key, kd::TShiftState shift = {}) {
    const Clock::time_point t0 = Clock::now();
    kd::Window(*Viewer).WMKeyDown(key, shift);
    QApplication::processEvents();
    return Ms(Clock::now() - t0);
  }
};

void Row(const char* what, double ms, const char* beside, double besideMs) {
  std::printf("  %-44s %10.3f ms   %-30s %10.3f ms\n", what, ms, beside, besideMs);
  std::fflush(stdout);
}

// The same screen of a 1,000-paragraph benchmark document: the cost of one screen of text.
double SmallScreen(int32_t maxTextWidth) {
  TView v;
  v.Viewer->MaxTextWidth = maxTextWidth;
  kd::bench::AppendParagraphs(v.Viewer->KDData(), kd::bench::MakeParagraphs(1000));
  v.Format();
  return v.Screens().second;
}

void BigDocument(int32_t n, const std::function<bool(const char*)>& wanted) {
  std::printf("Benchmark document of %d paragraphs, MaxTextWidth %d:\n", n, kTextWidth);
  const double small = SmallScreen(kTextWidth);
  const std::vector<kd::bench::TBenchParagraph> paras = kd::bench::MakeParagraphs(n);
  TView v;
  v.Viewer->MaxTextWidth = kTextWidth;
  kd::bench::AppendParagraphs(v.Viewer->KDData(), paras);
  v.Format();
  auto [first, screen] = v.Screens();
  Row("first screen (first paint)", first, "1,000-paragraph screen", small);
  Row("first screen (median)", screen, "1,000-paragraph screen", small);
  v.ScrollVert(0.5);
  Row("middle screen (median)", v.Screens().second, "1,000-paragraph screen", small);

  // Keys from the top: Tab through the links, Page Down, End, Home.
  v.ScrollVert(0);
  std::vector<double> tab, pgdn;
  for (int k = 0; k < gRuns; ++k) tab.push_back(v.Key(kd::VK_TAB));
  std::printf("  (after %d Tabs the view is at document pixel %d, focused item %d)\n", gRuns,
              v.Viewer->KDData().GetVertOffset(), v.Viewer->KDData().FocusedItemNo);
  for (int k = 0; k < gRuns; ++k) pgdn.push_back(v.Key(kd::VK_NEXT));
  Row("Tab to the next link (median)", Median(tab), "1,000-paragraph screen", small);
  Row("Page Down (median)", Median(pgdn), "1,000-paragraph screen", small);
  std::printf("  (after the Tabs and Page Downs the view is at document pixel %d)\n",
              v.Viewer->KDData().GetVertOffset());
  Row("End", v.Key(kd::VK_END, {kd::ssCtrl}), "1,000-paragraph screen", small);
  Row("Home", v.Key(kd::VK_HOME, {kd::ssCtrl}), "1,000-paragraph screen", small);

  if (!wanted("find") && !wanted("copy") && !wanted("resize")) return;
  // Find: a word of the first screen, then one that is not there (the whole document).
  std::string all;
  for (const auto& p : paras) all += p.Text() + '\n';
  all.pop_back();
  QTextDocument qt;
  qt.setPlainText(QString::fromStdString(all));
  Clock::time_point t0 = Clock::now();
  if (wanted("find")) {
    v.Viewer->Find("dolor");
    const double findNear = Ms(Clock::now() - t0);
    t0 = Clock::now();
    const bool found = v.Viewer->Find("zzzz");
    const double findNone = Ms(Clock::now() - t0);
    t0 = Clock::now();
    const bool qtFound = !qt.find("zzzz").isNull();
    const double qtFind = Ms(Clock::now() - t0);
    Row("Find a near word", findNear, "QTextDocument find, absent", qtFind);
    Row(found ? "Find an absent word (found?!)" : "Find an absent word", findNone,
        qtFound ? "QTextDocument (found?!)" : "QTextDocument find, absent", qtFind);
  }

  // Select all and copy, beside QTextDocument's plain text of the same text.
  std::vector<double> select, copy, qtPlain;
  qsizetype plainSize = 0;
  for (int k = 0; k < 3 && wanted("copy"); ++k) {
    v.Viewer->ClearSelection();
    t0 = Clock::now();
    v.Viewer->SelectAll();
    select.push_back(Ms(Clock::now() - t0));
    t0 = Clock::now();
    v.Viewer->CopySelection();
    copy.push_back(Ms(Clock::now() - t0));
    t0 = Clock::now();
    plainSize = qt.toPlainText().size();
    qtPlain.push_back(Ms(Clock::now() - t0));
  }
  if (wanted("copy")) {
    Row("SelectAll (median of 3)", Median(select), "QTextDocument toPlainText", Median(qtPlain));
    Row("CopySelection (median of 3)", Median(copy), "QTextDocument toPlainText", Median(qtPlain));
    if (plainSize < 1) std::printf("  (QTextDocument gave no text)\n");
    v.Viewer->ClearSelection();
  }
  if (!wanted("resize")) return;

  // A resize (a narrower client formats again) beside the warm format of the same width.
  std::vector<double> warm;
  for (int k = 0; k < 3; ++k) {
    t0 = Clock::now();
    v.Viewer->FormatDocument();
    warm.push_back(Ms(Clock::now() - t0));
  }
  t0 = Clock::now();
  v.Host->resize(v.Host->width() - 40, v.Host->height());
  QApplication::processEvents();
  v.Paint();
  Row("resize narrower + paint", Ms(Clock::now() - t0), "FormatDocument again", Median(warm));
}

// The characters of the long paragraph, repeated ("a" to "z" unless --unit says otherwise).
std::string gUnit = "abcdefghijklmnopqrstuvwxyz";
std::string Repeated(size_t bytes) {
  std::string text;
  text.reserve(bytes + gUnit.size());
  while (text.size() < bytes) text += gUnit;
  return text;
}

// The look of the long paragraph's text (and of the short one beside it): --spacing, --rtl,
// --center.
int32_t gSpacing = 0;
bool gRtl = false, gCenter = false;
void ApplyLook(kd::TKDStyle& style, int32_t textStyle) {
  kd::TFontInfo& f = *style.TextStyles->Items(textStyle);
  f.CharSpacing = gSpacing;
  if (gRtl) f.BiDiMode = kd::kdbdRightToLeft;
  if (gCenter) style.ParaStyles->Items(0)->Alignment = kd::kdaCenter;
}

// Paragraph style 0 with a border and a background colour: every paragraph gets a band.
void BackParagraphs(kd::TKDStyle& style) {
  kd::TParaInfo& para = *style.ParaStyles->Items(0);
  para.Border.Style = kd::kdbSingle;
  para.Background.Color = kd::clYellow;
}

// Formats v and prints its first paint, its first screen and the screen in the middle of the
// document beside the screen of a small document.
void FirstAndMiddleRows(TView& v, const char* what, double small) {
  v.Format();
  auto [first, screen] = v.Screens();
  Row(what, first, "1,000-paragraph screen", small);
  Row("  first screen (median)", screen, "1,000-paragraph screen", small);
  v.ScrollVert(0.5);
  Row("  middle screen (median)", v.Screens().second, "1,000-paragraph screen", small);
}

// The benchmark document and one long paragraph, each in a bordered paragraph style with a
// background: the band of a paragraph crossing the view reaches far beyond it.
void BackedScreens(int32_t n, int32_t chars) {
  std::printf("Bordered, backed paragraph style:\n");
  TView s;
  BackParagraphs(s.Style);
  s.Viewer->MaxTextWidth = kTextWidth;
  kd::bench::AppendParagraphs(s.Viewer->KDData(), kd::bench::MakeParagraphs(1000));
  s.Format();
  const double small = s.Screens().second;
  {
    TView v;
    BackParagraphs(v.Style);
    v.Viewer->MaxTextWidth = kTextWidth;
    kd::bench::AppendParagraphs(v.Viewer->KDData(), kd::bench::MakeParagraphs(n));
    char what[80];
    std::snprintf(what, sizeof what, "%d paragraphs, first screen (first paint)", n);
    FirstAndMiddleRows(v, what, small);
  }
  TView v;
  BackParagraphs(v.Style);
  v.Viewer->AppendTextRun(Repeated(static_cast<size_t>(chars)), 0, 0);
  char what[80];
  std::snprintf(what, sizeof what, "one paragraph of %d bytes, first screen (first paint)", chars);
  FirstAndMiddleRows(v, what, small);
}

// One paragraph of n bytes of characters without a space.
void OneParagraph(int32_t n, const char* name, bool wrap, bool dotted) {
  std::printf("One paragraph of %d bytes of \"%s\" repeated, %s:\n", n, gUnit.c_str(), name);
  TView v;
  v.Viewer->WordWrap = wrap;
  int32_t style = 0;
  if (dotted) {
    kd::TFontInfo* f = v.Style.TextStyles->Add();
    f->Style = kd::TFontStyles{kd::fsUnderline};
    f->UnderlineType = kd::kdutDotted;
    f->UnderlineColor = kd::clRed;
    style = v.Style.TextStyles->Count() - 1;
  }
  ApplyLook(v.Style, style);
  std::string text = Repeated(static_cast<size_t>(n));
  v.Viewer->AppendTextRun(text, style, 0);
  text.clear();
  text.shrink_to_fit();
  // The format, then the event loop after it, which paints the view for the first time.
  const size_t rssFilled = ResidentBytes();
  Clock::time_point t0 = Clock::now();
  v.Viewer->FormatDocument();
  const double format = Ms(Clock::now() - t0);
  const size_t rssFormatted = ResidentBytes();
  t0 = Clock::now();
  QApplication::processEvents();
  const double loop = Ms(Clock::now() - t0);
  const size_t rssPainted = ResidentBytes();

  // The same text cut to what one screen shows: the cost of the visible characters.
  TView s;
  s.Viewer->WordWrap = wrap;
  if (dotted) {
    kd::TFontInfo* f = s.Style.TextStyles->Add();
    f->Style = kd::TFontStyles{kd::fsUnderline};
    f->UnderlineType = kd::kdutDotted;
    f->UnderlineColor = kd::clRed;
  }
  ApplyLook(s.Style, style);
  const std::string shortText = Repeated(wrap ? 2000 : 120);
  s.Viewer->AppendTextRun(shortText, style, 0);
  s.Format();
  const double small = s.Screens().second;

  const size_t rss0 = ResidentBytes();
  ResetPeak();
  auto [first, screen] = v.Screens();
  const size_t peak = PeakResidentBytes();
  std::printf(
      "  (format %.0f ms; resident memory peaks %+.1f MB above the formatted viewer "
      "during the paints)\n",
      format, (static_cast<double>(peak) - static_cast<double>(rss0)) / 1e6);
  std::printf("  (the format and its first paint keep %+.1f MB resident over the filled viewer)\n",
              (static_cast<double>(rssPainted) - static_cast<double>(rssFilled)) / 1e6);
  std::printf("  (of which the first paint keeps %+.1f MB)\n",
              (static_cast<double>(rssPainted) - static_cast<double>(rssFormatted)) / 1e6);
  Row("event loop after the format (first paint)", loop, "screen of a short paragraph", small);
  Row("first screen (next paint)", first, "screen of a short paragraph", small);
  Row("first screen (median)", screen, "screen of a short paragraph", small);
  if (wrap) {
    v.ScrollVert(0.5);
    Row("middle screen (median)", v.Screens().second, "screen of a short paragraph", small);
    // A selection by paragraphs pressed at the top and extended to points in the middle of
    // the paragraph, as a drag reaches them: each step looks for the paragraph ends around
    // the selection. The steps are the document's own (a scroll would end the drag).
    v.Style.SelectionMode = kd::kdsmParagraph;
    v.ScrollVert(0);
    kd::TWinControl& w = kd::Window(*v.Viewer);
    w.WMMouseDown(kd::mbLeft, {kd::ssLeft}, 20, 20);
    kd::TKeldocKDData& data = v.Viewer->KDData();
    const int32_t middle = data.DocumentHeight / 2;
    std::vector<double> moves;
    for (int r = 0; r < gRuns; ++r) {
      const Clock::time_point m0 = Clock::now();
      data.ExtendByWords(30 + (r % 2) * 40, middle + (r % 2) * 80);
      moves.push_back(Ms(Clock::now() - m0));
    }
    const bool dragging = data.DocState.Contains(kd::dsSelecting);
    w.WMMouseUp(kd::mbLeft, {}, 70, 180);
    QApplication::processEvents();
    Row(dragging ? "paragraph selection, step of a drag (median)"
                 : "paragraph selection (the drag ended?!)",
        Median(moves), "screen of a short paragraph", small);
  } else {
    v.ScrollHorz(0.5);
    Row("scrolled to the middle (median)", v.Screens().second, "screen of a short paragraph",
        small);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int32_t paragraphs = 1000000, chars = 10000000;
  std::set<std::string> only;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--paragraphs" && i + 1 < argc) {
      paragraphs = std::atoi(argv[++i]);
    } else if (a == "--chars" && i + 1 < argc) {
      chars = std::atoi(argv[++i]);
    } else if (a == "--runs" && i + 1 < argc) {
      gRuns = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--spacing" && i + 1 < argc) {
      gSpacing = std::atoi(argv[++i]);
    } else if (a == "--rtl") {
      gRtl = true;
    } else if (a == "--center") {
      gCenter = true;
    } else if (a == "--unit" && i + 1 < argc && argv[i + 1][0] != '\0') {
      gUnit = argv[++i];
    } else if (a == "--only" && i + 1 < argc) {
      std::stringstream list(argv[++i]);
      for (std::string v; std::getline(list, v, ',');) only.insert(v);
    } else {
      std::fprintf(stderr,
                   "usage: screen_bench [--paragraphs N] [--chars N] [--runs K] [--unit TEXT] "
                   "[--spacing PX] [--rtl] [--center] "
                   "[--only doc,find,copy,resize,wrap,nowrap,dotted,mixed,backed]\n");
      return 2;
    }
  }
  if (paragraphs < 1 || chars < 1) {
    std::fprintf(stderr, "screen_bench: sizes must be positive\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QApplication app(qtArgc, qtArgv);
  kd::qt::Install();
  const std::function<bool(const char*)> wanted = [&only](const char* name) {
    return only.empty() || only.count(name) > 0;
  };
  std::printf("screen_bench: %d paints per median\n", gRuns);
  if (wanted("doc") || wanted("find") || wanted("copy") || wanted("resize"))
    BigDocument(paragraphs, wanted);
  if (wanted("wrap")) OneParagraph(chars, "wrapped", true, false);
  if (wanted("nowrap")) OneParagraph(chars, "WordWrap off", false, false);
  if (wanted("dotted")) OneParagraph(chars, "WordWrap off, dotted underline", false, true);
  if (wanted("mixed")) {
    // Latin and Hebrew without spaces: characters of mixed bidirectional levels in one run.
    const std::string unit = gUnit;
    gUnit = "abc\u05E9\u05DC\u05D5\u05DDdef";
    OneParagraph(chars, "WordWrap off", false, false);
    gUnit = unit;
  }
  if (wanted("backed")) BackedScreens(paragraphs, chars);
  return 0;
}
