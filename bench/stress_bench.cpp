// Growth of the user-facing operations over documents of unusual shapes. For each shape the
// document is built at sizes N, 4N and 16N, each in a fresh viewer in its Qt window host (real
// fonts, offscreen), and every operation is timed on it: the fill, the first FormatDocument, a
// screen paint, a pointer move, a click on a jump, Tab and Shift+Tab, select all + copy, a step
// of a drag selection, Find of an absent word, a resize (a format at a new width), KDF save and
// load, ClearDocument and destroying the viewer; beside them the floor of a find (the items'
// texts joined and searched with std::string::find). Markdown imports of pathological inputs are
// timed the same way (the import, then its format). Each row prints the three times and the
// growth exponent log(t16N / tN) / log(16): 1 is linear, 2 quadratic; rows above 1.3 are marked
// "SUPERLINEAR". Times under 0.05 ms at 16N are too small for an exponent and print "-".
//
//   stress_bench [--only NAME,...] [--scale F] [--runs K]
//
// --only picks shapes by name (see the list printed at the start); --scale multiplies every
// shape's N; --runs is the number of runs whose median each figure is (default 3; paints, moves,
// keys and drag steps take the median of more inside each run). The size of a shape is printed
// beside its name. Build in Release and pin to one core (taskset -c 5) for meaningful figures.
#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench/KDBenchView.h"
#include "control/Keldoc.h"
#include "document/KDItemBreak.h"
#include "document/KDItemPicture.h"
#include "document/KDItemTab.h"
#include "format/KDMarkdown.h"
#include "platform/KDFreeLater.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtControls.h"
#include "style/KDStyle.h"
#include "tests/support/WindowInput.h"

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

constexpr int32_t kTextWidth = 282, kMargins = 10, kClientHeight = 315;
int gRuns = 3;

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// The median time of k calls of f, each timed by itself.
double MedianOf(int k, const std::function<void()>& f) {
  std::vector<double> v;
  for (int r = 0; r < k; ++r) {
    const Clock::time_point t0 = Clock::now();
    f();
    v.push_back(Ms(t0));
  }
  return Median(v);
}

// The viewer and its window host, as a program shows it.
struct TView : kd::bench::TBenchView {
  int32_t Jumps = 0;

  explicit TView(bool markdownStyle = false)
      : TBenchView(kTextWidth + kMargins, kClientHeight, [markdownStyle](kd::TKDStyle& style) {
          if (markdownStyle) kd::MakeMarkdownStyle(style);
        }) {
    Viewer->OnJump = [this](kd::TObject*, int32_t) { ++Jumps; };
  }
  ~TView() {
    Host.reset();
    Viewer.reset();
    kd::WaitFreedLater();
  }
  kd::TKeldocKDData& Data() const { return Viewer->KDData(); }
  kd::TWinControl& Window() const { return kd::Window(*Viewer); }
  void Paint() const { Host->viewport()->repaint(); }
};

// --- Shapes -------------------------------------------------------------------------------------

struct TShape {
  const char* Name;
  const char* Description;  // with %d for the size
  int32_t N;
  bool Wrap;
  std::function<void(kd::TKeldoc&, int32_t)> Fill;
};

std::unique_ptr<kd::TBitmap> SmallBitmap() {
  auto bmp = std::make_unique<kd::TBitmap>(12, 10, kd::pf24bit);
  for (int32_t y = 0; y < 10; ++y)
    for (int32_t x = 0; x < 12; ++x) bmp->SetPixelColor(x, y, (x + y) % 2 ? kd::clRed : kd::clBlue);
  return bmp;
}

// Style 4 is "Jump 1" in the default sheet.
std::vector<TShape> Shapes() {
  return {
      {"items", "one paragraph of %d one-word items, wrapped", 10000, true,
       [](kd::TKeldoc& v, int32_t n) {
         for (int32_t k = 0; k < n; ++k) v.AppendTextRun("word ", k % 50 == 7 ? 4 : 0, k ? -1 : 0);
       }},
      {"items-nowrap", "one paragraph of %d one-word items, WordWrap off", 10000, false,
       [](kd::TKeldoc& v, int32_t n) {
         for (int32_t k = 0; k < n; ++k) v.AppendTextRun("word ", k % 50 == 7 ? 4 : 0, k ? -1 : 0);
       }},
      {"paragraphs", "%d paragraphs of one word", 20000, true,
       [](kd::TKeldoc& v, int32_t n) {
         for (int32_t k = 0; k < n; ++k) v.AppendTextRun(k % 7 ? "word" : "link", k % 7 ? 0 : 4, 0);
       }},
      {"jumps-line", "%d jumps in one line (WordWrap off)", 5000, false,
       [](kd::TKeldoc& v, int32_t n) {
         for (int32_t k = 0; k < n; ++k) v.AppendTextRun("jump ", 4, k ? -1 : 0);
       }},
      {"jumps-para", "%d jumps in one wrapped paragraph", 5000, true,
       [](kd::TKeldoc& v, int32_t n) {
         for (int32_t k = 0; k < n; ++k) v.AppendTextRun("jump ", 4, k ? -1 : 0);
       }},
      {"tabs", "one paragraph of %d tab characters between words", 5000, true,
       [](kd::TKeldoc& v, int32_t n) {
         for (int32_t k = 0; k < n; ++k)
           v.AppendTextRun(k % 10 == 3 ? "link\t" : "w\t", k % 10 == 3 ? 4 : 0, k ? -1 : 0);
       }},
      {"tab-items", "one paragraph of %d tab items between words", 5000, true,
       [](kd::TKeldoc& v, int32_t n) {
         v.AppendTextRun("start", 0, 0);
         for (int32_t k = 0; k < n; ++k) {
           v.AppendItem("", std::make_unique<kd::TKDTabItemInfo>(nullptr));
           v.AppendTextRun(k % 10 == 3 ? "link" : "w", k % 10 == 3 ? 4 : 0, -1);
         }
       }},
      {"pictures", "one paragraph of %d small pictures", 5000, true,
       [](kd::TKeldoc& v, int32_t n) {
         v.AppendTextRun("start", 0, 0);
         for (int32_t k = 0; k < n; ++k)
           v.AppendItem("", std::make_unique<kd::TKDGraphicItemInfo>(nullptr, SmallBitmap(),
                                                                     kd::kdvaOnBaseline));
       }},
      {"breaks", "%d breaks between one-word paragraphs", 5000, true,
       [](kd::TKeldoc& v, int32_t n) {
         for (int32_t k = 0; k < n; ++k) {
           v.AppendTextRun(k % 5 ? "word" : "link", k % 5 ? 0 : 4, 0);
           v.AppendDefaultLine();
         }
       }},
      {"long-word", "one word of %d bytes in one paragraph", 200000, true,
       [](kd::TKeldoc& v, int32_t n) {
         std::string w;
         w.reserve(static_cast<size_t>(n));
         for (int32_t k = 0; k < n; ++k) w += static_cast<char>('a' + k % 26);
         v.AppendTextRun(w, 0, 0);
       }},
      {"long-words", "%d words of 2,000 bytes, each its own paragraph", 50, true,
       [](kd::TKeldoc& v, int32_t n) {
         std::string w;
         for (int32_t k = 0; k < 2000; ++k) w += static_cast<char>('a' + k % 26);
         for (int32_t k = 0; k < n; ++k) v.AppendTextRun(w, 0, 0);
       }},
      {"checkpoints", "%d paragraphs each with a checkpoint", 10000, true,
       [](kd::TKeldoc& v, int32_t n) {
         for (int32_t k = 0; k < n; ++k) {
           v.KDData().SetPendingCheckpoint("cp" + std::to_string(k), false, 0);
           v.AppendTextRun(k % 7 ? "word" : "link", k % 7 ? 0 : 4, 0);
         }
       }},
  };
}

// --- Operations ---------------------------------------------------------------------------------

constexpr int kOps = 17;
const char* const kOpNames[kOps] = {"fill",          "first FormatDocument", "screen paint",
                                    "pointer move",  "click a jump",         "Tab",
                                    "Shift+Tab",     "select all + copy",    "drag step",
                                    "find (absent)", "resize + paint",       "KDF save",
                                    "KDF load",      "format after load",    "ClearDocument",
                                    "destroy",       "floor: string find"};

// The client point of the first jump area in view, or the middle of the view.
kd::TPoint JumpPoint(const TView& v) {
  const kd::TKeldocKDData& d = v.Data();
  for (int32_t k = 0; k < d.JumpList.Count(); ++k) {
    const kd::TKDJumpInfo& j = *d.JumpList[k];
    const int32_t x = j.Left - d.GetHorzOffset() + j.Width / 2;
    const int32_t y = j.Top - d.GetVertOffset() + j.Height / 2;
    if (x >= 0 && x < v.Viewer->ClientWidth() && y >= 0 && y < kClientHeight) return {x, y};
  }
  return {v.Viewer->ClientWidth() / 2, kClientHeight / 2};
}

// One run of every operation on the shape at size n; times in ms (moves and keys per event).
std::vector<double> RunShape(const TShape& s, int32_t n, std::string& notes) {
  std::vector<double> t(kOps, 0);
  auto view = std::make_unique<TView>();
  TView& v = *view;
  v.Viewer->WordWrap = s.Wrap;
  Clock::time_point t0 = Clock::now();
  s.Fill(*v.Viewer, n);
  t[0] = Ms(t0);
  t0 = Clock::now();
  v.Viewer->FormatDocument();
  t[1] = Ms(t0);
  QApplication::processEvents();
  t[2] = MedianOf(5, [&] { v.Paint(); });

  uint32_t state = 12345u;
  const auto next = [&state](uint32_t m) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int32_t>((state >> 8) % m);
  };
  const uint32_t cw = static_cast<uint32_t>(std::max(1, v.Viewer->ClientWidth()));
  t[3] = MedianOf(5,
                  [&] {
                    for (int k = 0; k < 100; ++k)
                      v.Window().WMMouseMove({}, next(cw), next(kClientHeight));
                  }) /
         100;

  const kd::TPoint p = JumpPoint(v);
  v.Jumps = 0;
  t[4] = MedianOf(5, [&] {
    v.Window().WMMouseDown(kd::mbLeft, {kd::ssLeft}, p.X, p.Y);
    v.Window().WMMouseUp(kd::mbLeft, {}, p.X, p.Y);
  });
  if (v.Jumps == 0 && notes.find("no jump") == notes.npos) notes += " (no jump clicked)";
  QApplication::processEvents();

  t[5] = MedianOf(7, [&] {
    uint16_t key = kd::VK_TAB;
    v.Window().WMKeyDown(key, {});
  });
  t[6] = MedianOf(7, [&] {
    uint16_t key = kd::VK_TAB;
    v.Window().WMKeyDown(key, {kd::ssShift});
  });
  QApplication::processEvents();

  t0 = Clock::now();
  v.Viewer->SelectAll();
  const bool copied = v.Viewer->CopySelection();
  t[7] = Ms(t0);
  if (!copied && notes.find("copy failed") == notes.npos) notes += " (copy failed)";
  v.Viewer->ClearSelection();
  QApplication::processEvents();

  v.Viewer->ScrollVertTo(0);
  QApplication::processEvents();
  v.Window().WMMouseDown(kd::mbLeft, {kd::ssLeft}, 5, 5);
  int step = 0;
  t[8] = MedianOf(7, [&] {
    ++step;
    v.Window().WMMouseMove({kd::ssLeft}, 20 + (step % 2) * 150,
                           kClientHeight / 2 + (step % 3) * 30);
  });
  v.Window().WMMouseUp(kd::mbLeft, {}, 100, kClientHeight / 2);
  v.Viewer->ClearSelection();
  QApplication::processEvents();

  t0 = Clock::now();
  const bool found = v.Viewer->Find("zqzqz");
  t[9] = Ms(t0);
  if (found && notes.find("absent word") == notes.npos) notes += " (absent word found)";
  {
    // The floor of a find: the items' texts joined, searched by the standard library.
    std::string all;
    for (int32_t k = 0; k < v.Data().CountItems(); ++k) all += v.Data().TextOf(k);
    t0 = Clock::now();
    const size_t at = all.find("zqzqz");
    t[16] = Ms(t0);
    if (at != std::string::npos) notes += " (floor found the absent word)";
  }

  t0 = Clock::now();
  v.Host->resize(v.Host->width() - 40, v.Host->height());
  QApplication::processEvents();
  v.Paint();
  t[10] = Ms(t0);

  std::ostringstream out;
  t0 = Clock::now();
  v.Viewer->SaveKDF(out);
  t[11] = Ms(t0);
  {
    TView w;
    w.Viewer->WordWrap = s.Wrap;
    std::istringstream in(out.str());
    t0 = Clock::now();
    try {
      w.Viewer->LoadKDF(in);
    } catch (const std::exception& e) {
      if (notes.find("KDF load failed") == std::string::npos)
        notes += std::string(" (KDF load failed: ") + e.what() + ")";
    }
    t[12] = Ms(t0);
    t0 = Clock::now();
    w.Viewer->FormatDocument();
    t[13] = Ms(t0);
    if (w.Data().CountItems() != v.Data().CountItems() && notes.find("items differ") == notes.npos)
      notes += " (KDF load: items differ)";
  }

  t0 = Clock::now();
  v.Viewer->ClearDocument();
  t[14] = Ms(t0);
  s.Fill(*v.Viewer, n);
  v.Viewer->FormatDocument();
  QApplication::processEvents();
  view->Host.reset();
  t0 = Clock::now();
  view->Viewer.reset();
  t[15] = Ms(t0);
  view.reset();
  return t;
}

// --- Markdown -----------------------------------------------------------------------------------

struct TMarkdownCase {
  const char* Name;
  const char* Description;
  int32_t N;
  std::function<std::string(int32_t)> Text;
};

std::string Repeat(const std::string& unit, int32_t n) {
  std::string s;
  s.reserve(unit.size() * static_cast<size_t>(n));
  for (int32_t k = 0; k < n; ++k) s += unit;
  return s;
}

std::vector<TMarkdownCase> MarkdownCases() {
  return {
      {"md-quotes", "quotes nested %d deep on one line", 2000,
       [](int32_t n) { return Repeat("> ", n) + "text\n"; }},
      {"md-quote-lines", "%d lines whose quote depth rises from 1 to 64 and starts again", 2000,
       [](int32_t n) {
         std::string s;
         for (int32_t k = 0; k < n; ++k) s += Repeat(">", 1 + k % 64) + " line\n";
         return s;
       }},
      {"md-lists", "lists nested %d deep on one line", 2000,
       [](int32_t n) { return Repeat("- ", n) + "item\n"; }},
      {"md-list-items", "%d list items", 10000, [](int32_t n) { return Repeat("- item\n", n); }},
      {"md-emphasis", "%d closed emphasis spans in one paragraph", 10000,
       [](int32_t n) { return Repeat("*a* ", n) + "\n"; }},
      {"md-openers", "%d unclosed emphasis openers", 10000,
       [](int32_t n) { return Repeat("*a ", n) + "\n"; }},
      {"md-nested-emphasis", "emphasis nested %d deep", 2000,
       [](int32_t n) { return Repeat("*_", n) + "a" + Repeat("_*", n) + "\n"; }},
      {"md-links", "%d links in one paragraph", 5000,
       [](int32_t n) { return Repeat("[a](http://x.org/) ", n) + "\n"; }},
      {"md-brackets", "%d unclosed link openers", 10000,
       [](int32_t n) { return Repeat("[a ", n) + "\n"; }},
      {"md-long-line", "one line of %d words", 20000,
       [](int32_t n) { return Repeat("word ", n) + "\n"; }},
      {"md-code", "%d backtick spans of mixed length", 10000,
       [](int32_t n) {
         std::string s;
         for (int32_t k = 0; k < n; ++k) s += Repeat("`", 1 + k % 5) + "c ";
         return s + "\n";
       }},
  };
}

// The import of the text into a fresh viewer, then its format.
std::vector<double> RunMarkdown(const TMarkdownCase& c, int32_t n, std::string& notes) {
  const std::string text = c.Text(n);
  TView v(true);
  Clock::time_point t0 = Clock::now();
  v.Viewer->LoadMarkdown(text, "", true);  // appending: no format inside the import
  const double import = Ms(t0);
  t0 = Clock::now();
  v.Viewer->FormatDocument();
  const double format = Ms(t0);
  if (v.Data().CountItems() == 0 && notes.find("no items") == notes.npos) notes += " (no items)";
  return {import, format};
}

// --- Table --------------------------------------------------------------------------------------

void PrintRows(const char* name, const std::string& description, int32_t n,
               const std::vector<std::vector<double>>& bySize, const char* const* ops, int nOps,
               const std::string& notes, std::vector<std::string>& flagged) {
  std::printf("%s: %s%s\n", name, description.c_str(), notes.c_str());
  std::printf("  %-22s %11s %11s %11s %7s\n", "operation", ("N=" + std::to_string(n)).c_str(), "4N",
              "16N", "exp");
  for (int op = 0; op < nOps; ++op) {
    const double a = bySize[0][static_cast<size_t>(op)], b = bySize[1][static_cast<size_t>(op)],
                 c = bySize[2][static_cast<size_t>(op)];
    char e[16] = "-";
    bool super = false;
    if (c >= 0.05 && a > 0) {
      const double x = std::log(c / a) / std::log(16.0);
      std::snprintf(e, sizeof e, "%.2f", x);
      super = x > 1.3;
    }
    std::printf("  %-22s %9.3f ms %9.3f ms %9.3f ms %7s%s\n", ops[op], a, b, c, e,
                super ? "  SUPERLINEAR" : "");
    if (super) flagged.push_back(std::string(name) + ": " + ops[op] + " (" + e + ")");
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::set<std::string> only;
  double scale = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--only" && i + 1 < argc) {
      std::stringstream list(argv[++i]);
      for (std::string v; std::getline(list, v, ',');) only.insert(v);
    } else if (a == "--scale" && i + 1 < argc) {
      scale = std::atof(argv[++i]);
    } else if (a == "--runs" && i + 1 < argc) {
      gRuns = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: stress_bench [--only NAME,...] [--scale F] [--runs K]\n");
      return 2;
    }
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QApplication app(qtArgc, qtArgv);
  kd::qt::Install();
  const auto wanted = [&only](const char* name) { return only.empty() || only.count(name) > 0; };
  const auto sized = [scale](int32_t n) { return std::max(1, static_cast<int32_t>(n * scale)); };

  std::printf("stress_bench: medians of %d runs; shapes:", gRuns);
  for (const TShape& s : Shapes()) std::printf(" %s", s.Name);
  for (const TMarkdownCase& c : MarkdownCases()) std::printf(" %s", c.Name);
  std::printf("\n");
  std::vector<std::string> flagged;
  char description[160];

  for (const TShape& s : Shapes()) {
    if (!wanted(s.Name)) continue;
    const int32_t n = sized(s.N);
    std::string notes, warm;
    RunShape(s, std::max(1, n / 16), warm);  // fonts and caches warm before the first size
    std::vector<std::vector<double>> bySize;
    for (int32_t m : {n, 4 * n, 16 * n}) {
      std::vector<std::vector<double>> runs;
      for (int r = 0; r < gRuns; ++r) runs.push_back(RunShape(s, m, r == 0 ? notes : warm));
      std::vector<double> med(kOps);
      for (int op = 0; op < kOps; ++op) {
        std::vector<double> v;
        for (const auto& run : runs) v.push_back(run[static_cast<size_t>(op)]);
        med[static_cast<size_t>(op)] = Median(v);
      }
      bySize.push_back(med);
    }
    std::snprintf(description, sizeof description, s.Description, n);
    PrintRows(s.Name, description, n, bySize, kOpNames, kOps, notes, flagged);
  }

  const char* const mdOps[] = {"LoadMarkdown", "FormatDocument"};
  for (const TMarkdownCase& c : MarkdownCases()) {
    if (!wanted(c.Name)) continue;
    const int32_t n = sized(c.N);
    std::string notes, warm;
    RunMarkdown(c, std::max(1, n / 16), warm);
    std::vector<std::vector<double>> bySize;
    for (int32_t m : {n, 4 * n, 16 * n}) {
      std::vector<std::vector<double>> runs;
      for (int r = 0; r < gRuns; ++r) runs.push_back(RunMarkdown(c, m, r == 0 ? notes : warm));
      std::vector<double> med(2);
      for (size_t op = 0; op < 2; ++op) {
        std::vector<double> v;
        for (const auto& run : runs) v.push_back(run[op]);
        med[op] = Median(v);
      }
      bySize.push_back(med);
    }
    std::snprintf(description, sizeof description, c.Description, n);
    PrintRows(c.Name, description, n, bySize, mdOps, 2, notes, flagged);
  }

  std::printf("\n%zu operations grow faster than N^1.3:\n", flagged.size());
  for (const std::string& f : flagged) std::printf("  %s\n", f.c_str());
  return 0;
}
