// The user's path: a real TKeldoc in its Qt window host, filled with AppendTextRun from the
// benchmark document (bench/KDBenchDocument.h, "Arial" 10 pt, text width 282) and formatted with
// FormatDocument. Every N runs in fresh processes, so the first format meets cold caches as a
// program's first format does; the figures are medians over the processes (and over the runs
// inside each process for the warm figures).
//
//   viewer_bench [--sizes N,N,...] [--procs K] [--threads T,T,...] [--qt-limit N] [--memory]
//
// Per N it prints: the viewer's first FormatDocument, FormatDocument again (warm), the processor
// time of all threads over each of the two (first cpu, warm cpu), the first touch of as much fresh
// memory as the first format keeps, by itself (touch: what first - warm cannot go below while the
// layout keeps that much memory; on as many threads as the layout), the fill, the refill (the same
// document into a second viewer once the first is destroyed), the whole path from creating the
// viewer to its first format (create, fill, format), the greedy floor (a line breaker over a float
// advance table of the font, no drawing items), the QTextDocument layout of the same text and width
// (skipped above --qt-limit paragraphs, as it does not finish at 1M), a pointer move over the
// middle of the view (WMMouseMove), destroying the viewer (the call, and until the freeing thread
// has freed what it was left), the resident memory per character of text, and the peak memory the
// second format adds over the filled viewer against the first format's (peak 2/1); in parentheses
// the shape of the layout and the minor page faults of the first and of a warm format (the first
// touch of fresh memory, which the warm pass does not pay). With --threads, the first and the warm
// format are also run with that many formatting threads (FormatThreads of the viewer) for the
// scaling curve; the machine's cores used are whatever taskset gives the program. With
// --memory, the first process of each row also prints where the memory of the formatted viewer
// goes. Destroying is timed as the call, until the freeing thread is done, and as the processor
// time of both. Build in Release for meaningful figures.
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QRawFont>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/KDBenchDocument.h"
#include "bench/KDBenchQtDocument.h"
#include "control/Keldoc.h"
#include "document/KDItemStorage.h"
#include "platform/KDFreeLater.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtControls.h"
#include "style/KDStyle.h"
#include "tests/support/WindowInput.h"

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

constexpr int32_t kTextWidth = 282, kMargins = 10, kClientHeight = 315;

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// The peak resident size of the process (VmHWM); ResetPeak starts it again from the resident
// size now.
size_t PeakBytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::strtoull(line.c_str() + 6, nullptr, 10) * 1024;
  return 0;
}
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Processor time of all threads of the process so far.
double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Page faults of the process so far that needed no reading (the first touch of fresh memory).
long MinorFaults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt;
}

// The first touch of bytes of fresh anonymous memory, one write per page, shared by threads:
// what a first format pays for the memory it keeps beyond what the warm pass reuses, with no
// layout work at all. Medians of three.
double FreshTouchMs(size_t bytes, int32_t threads) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  bytes = (bytes + page - 1) / page * page;
  if (bytes == 0) return 0;
  threads = std::max(1, threads);
  std::vector<double> runs;
  for (int r = 0; r < 3; ++r) {
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return -1;
    char* p = static_cast<char*>(block);
    const size_t pages = bytes / page;
    const Clock::time_point t0 = Clock::now();
    std::vector<std::thread> workers;
    for (int32_t t = 0; t < threads; ++t)
      workers.emplace_back([=] {
        for (size_t k = pages * t / threads; k < pages * (t + 1) / threads; ++k) p[k * page] = 1;
      });
    for (std::thread& w : workers) w.join();
    runs.push_back(Ms(Clock::now() - t0));
    munmap(block, bytes);
  }
  return Median(runs);
}

// Greedy line breaking at spaces over a table of float advances: the least work any layout of
// this text at this width has to do (no drawing items, no fonts beyond the table).
int64_t GreedyLines(const std::vector<kd::bench::TBenchParagraph>& paras,
                    const std::array<float, 128>& adv, float width) {
  int64_t lines = 0;
  std::string text;
  for (const kd::bench::TBenchParagraph& p : paras) {
    text.assign(p.Before).append(p.Jump).append(p.After);
    float x = 0, word = 0;
    ++lines;
    for (unsigned char c : text) {
      const float a = adv[c & 127];
      if (c == ' ') {
        if (x + word > width && x > 0) {
          ++lines;
          x = word;
        } else {
          x += word;
        }
        x += a;
        word = 0;
      } else {
        word += a;
      }
    }
    if (x + word > width && x > 0) ++lines;
  }
  return lines;
}

double QtLayoutMs(const std::vector<kd::bench::TBenchParagraph>& paras) {
  QTextDocument doc;
  kd::bench::BuildQtDocument(doc, paras);
  const Clock::time_point t0 = Clock::now();
  doc.setTextWidth(kTextWidth);
  const QSizeF size = doc.documentLayout()->documentSize();
  const double ms = Ms(Clock::now() - t0);
  return size.height() > 0 ? ms : -1;
}

// Where the memory of the formatted viewer goes: each part's bytes and per character of text,
// beside the growth of the resident size since before filling. Heap blocks are counted with the
// allocator's own size of each (malloc_usable_size) plus its 8-byte header.
void PrintMemory(const kd::TKeldoc& viewer, size_t chars, size_t growth) {
  const kd::TCustomKDFormattedData& data = viewer.KDData();
  size_t textBytes = 0, textCapacity = 0, textBlocks = 0, textHeap = 0, objects = 0;
  for (const kd::TCustomKDItemInfo* item : data.ItemList) {
    const std::string& t = item->TextOrName;
    textBytes += t.size();
    if (t.data() != reinterpret_cast<const char*>(&t) + 2 * sizeof(void*)) {  // not in place
      ++textBlocks;
      textCapacity += t.capacity() + 1;
      textHeap += malloc_usable_size(const_cast<char*>(t.data())) + sizeof(size_t);
    }
    objects += typeid(*item) == typeid(kd::TKDTextItemInfo) ? sizeof(kd::TKDTextItemInfo) : 0;
  }
  const size_t items = static_cast<size_t>(data.ItemList.Count());
  const size_t slabs = kd::ItemStorageSlabBytes();
  const size_t listBytes = items * sizeof(void*);
  const size_t listSlack = (data.ItemList.Capacity() - items) * sizeof(void*);
  const size_t drawCount = static_cast<size_t>(data.DrawItems.Count());
  const size_t drawBytes = drawCount * sizeof(kd::TKDDrawLineInfo);
  const size_t drawBlocks =
      static_cast<size_t>(data.DrawItems.BlockRecords()) * sizeof(kd::TKDDrawLineInfo);
  const size_t jumps = static_cast<size_t>(data.JumpList.Count());
  const size_t jumpBytes =
      static_cast<size_t>(data.JumpList.BlockRecords()) * sizeof(kd::TKDJumpInfo);
  const struct mallinfo2 mi = mallinfo2();
  struct TRow {
    const char* Name;
    double Bytes;
  };
  const double chunkOverhead = static_cast<double>(textHeap) - static_cast<double>(textCapacity);
  const TRow rows[] = {
      {"text bytes (TextOrName sizes)", static_cast<double>(textBytes)},
      {"text blocks: capacity beyond size", static_cast<double>(textCapacity) - textBytes},
      {"text blocks: malloc header and rounding", chunkOverhead},
      {"item objects (80 B text items)", static_cast<double>(objects)},
      {"item slabs beyond the objects", static_cast<double>(slabs) - static_cast<double>(objects)},
      {"item list (pointer per item)", static_cast<double>(listBytes)},
      {"item list capacity beyond (if touched)", static_cast<double>(listSlack)},
      {"drawing items (48 B records)", static_cast<double>(drawBytes)},
      {"drawing-item blocks beyond the records", static_cast<double>(drawBlocks - drawBytes)},
      {"jump areas (blocks)", static_cast<double>(jumpBytes)},
  };
  double known = 0;
  std::printf(
      "memory of the formatted viewer: %zu items (%zu text blocks on the heap), %zu drawing "
      "items, %zu jump areas, %zu characters\n",
      items, textBlocks, drawCount, jumps, chars);
  for (const TRow& r : rows) {
    std::printf("  %-42s %12.0f B %6.3f B/char\n", r.Name, r.Bytes, r.Bytes / chars);
    known += r.Bytes;
  }
  std::printf("  %-42s %12.0f B %6.3f B/char\n", "sum of the above", known, known / chars);
  std::printf("  %-42s %12zu B %6.3f B/char\n", "resident growth since before filling", growth,
              static_cast<double>(growth) / chars);
  std::printf("  %-42s %12.0f B %6.3f B/char\n", "rest (fonts, caches, indexes, heap slack)",
              growth - known, (growth - known) / chars);
  std::printf("  malloc: in use %zu B, free inside the heap %zu B, mapped blocks %zu B\n",
              mi.uordblks, mi.fordblks, mi.hblkhd);
}

// One process: all figures of one N. Prints one line of "key=value" fields.
int Child(int32_t n, int32_t threads, bool qt, bool memory) {
  const std::vector<kd::bench::TBenchParagraph> paras = kd::bench::MakeParagraphs(n);
  size_t chars = 0;
  for (const auto& p : paras) chars += p.Before.size() + p.Jump.size() + p.After.size();

  const Clock::time_point created0 = Clock::now();
  kd::TKDStyle style(nullptr);
  auto viewer = std::make_unique<kd::TKeldoc>(nullptr);
  viewer->SetName("Keldoc1");
  viewer->SetBounds(0, 0, kTextWidth + kMargins + 20, kClientHeight);
  if (threads > 0) viewer->SetFormatThreads(threads);
  auto host = std::make_unique<kd::qt::TQtWindowHost>(*viewer);
  const int frame = 2 * host->frameWidth();
  host->resize(kTextWidth + kMargins + frame, kClientHeight + frame);
  host->show();
  QApplication::processEvents();
  viewer->SetStyle(&style);
  const double create = Ms(Clock::now() - created0);
  const size_t rss0 = ResidentBytes();
  const Clock::time_point fill0 = Clock::now();
  kd::bench::AppendParagraphs(viewer->KDData(), paras);
  const double fill = Ms(Clock::now() - fill0);
  // Peaks of the first and of the second format over the resident size before formatting.
  const size_t rssFilled = ResidentBytes();
  ResetPeak();

  const long faults0 = MinorFaults();
  double cpu0 = CpuMs();
  Clock::time_point t0 = Clock::now();
  viewer->FormatDocument();
  const double first = Ms(Clock::now() - t0);
  const double firstCpu = CpuMs() - cpu0;
  const long faultsFirst = MinorFaults() - faults0;
  const size_t rss1 = ResidentBytes();
  if (memory) PrintMemory(*viewer, chars, rss1 - rss0);
  const size_t peak1 = PeakBytes() - rssFilled;
  ResetPeak();
  size_t peak2 = 0;
  const int32_t clientW = viewer->ClientWidth();
  QApplication::processEvents();

  std::vector<double> warm, warmCpu;
  const int warmRuns = n >= 1000000 ? 3 : n >= 100000 ? 5 : 9;
  const long faults1 = MinorFaults();
  for (int r = 0; r < warmRuns; ++r) {
    cpu0 = CpuMs();
    t0 = Clock::now();
    viewer->FormatDocument();
    warm.push_back(Ms(Clock::now() - t0));
    warmCpu.push_back(CpuMs() - cpu0);
    if (r == 0) peak2 = PeakBytes() - rssFilled;
  }
  const long faultsWarm = (MinorFaults() - faults1) / warmRuns;
  QApplication::processEvents();

  // Pointer moves over the view in the middle of the document.
  viewer->ScrollVertTo(viewer->VertRangeMax / 2);
  QApplication::processEvents();
  std::vector<double> moves;
  uint32_t state = 987654321u;
  const auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  for (int r = 0; r < 7; ++r) {
    constexpr int kMoves = 200;
    t0 = Clock::now();
    for (int k = 0; k < kMoves; ++k)
      Window(*viewer).WMMouseMove({}, static_cast<int32_t>(next() % static_cast<uint32_t>(clientW)),
                                  static_cast<int32_t>(next() % kClientHeight));
    moves.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / kMoves);
    QApplication::processEvents();
  }

  // The floor: the advances of the viewer's font as floats.
  QFont font("Arial");
  font.setPointSize(10);
  font.setKerning(false);
  const QFontMetricsF fm(font);
  std::array<float, 128> adv{};
  for (int c = 32; c < 127; ++c) adv[static_cast<size_t>(c)] = fm.horizontalAdvance(QChar(c));
  std::vector<double> floor;
  int64_t floorLines = 0;
  for (int r = 0; r < warmRuns; ++r) {
    t0 = Clock::now();
    floorLines = GreedyLines(paras, adv, kTextWidth);
    floor.push_back(Ms(Clock::now() - t0));
  }

  const int32_t drawItems = viewer->KDData().DrawItems.Count();
  const int32_t runs = viewer->KDData().LastLayoutRuns;
  const int32_t layoutThreads = runs > 1 ? viewer->KDData().LayoutThreads() : 1;
  const double touch = FreshTouchMs(rss1 > rssFilled ? rss1 - rssFilled : 0, layoutThreads);
  const int32_t height = viewer->KDData().DocumentHeight;
  host.reset();
  cpu0 = CpuMs();
  t0 = Clock::now();
  viewer.reset();
  const double destroy = Ms(Clock::now() - t0);
  // Until the freeing thread has given back what the viewer left to it; the processor time of
  // all threads over both (the freeing work, wherever it ran).
  kd::WaitFreedLater();
  const double freed = Ms(Clock::now() - t0), freeCpu = CpuMs() - cpu0;

  // A second viewer filled with the same document once the first one's items are freed: its
  // items take the slots the first one left.
  auto second = std::make_unique<kd::TKeldoc>(nullptr);
  second->SetStyle(&style);
  t0 = Clock::now();
  kd::bench::AppendParagraphs(second->KDData(), paras);
  const double refill = Ms(Clock::now() - t0);
  second.reset();
  kd::WaitFreedLater();

  const double qtMs = qt ? QtLayoutMs(paras) : -1;

  std::printf(
      "n=%d threads=%d create=%.3f fill=%.3f refill=%.3f first=%.3f warm=%.3f firstcpu=%.3f "
      "warmcpu=%.3f floor=%.3f qt=%.3f "
      "move=%.4f "
      "destroy=%.3f freed=%.3f freecpu=%.3f "
      "rss=%zu rssgrowth=%zu peak1=%zu peak2=%zu chars=%zu drawitems=%d height=%d floorlines=%lld "
      "runs=%d faults1=%ld faultsw=%ld touch=%.3f touchthreads=%d kept=%zu\n",
      n, threads, create, fill, refill, first, Median(warm), firstCpu, Median(warmCpu),
      Median(floor), qtMs, Median(moves), destroy, freed, freeCpu, rss1, rss1 - rss0, peak1, peak2,
      chars, drawItems, height, static_cast<long long>(floorLines), runs, faultsFirst, faultsWarm,
      touch, layoutThreads, rss1 > rssFilled ? rss1 - rssFilled : size_t{0});
  return 0;
}

struct TResult {
  std::vector<double> Fill, Refill, Path, First, Warm, FirstCpu, WarmCpu, Floor, Qt, Move, Destroy,
      Freed, FreeCpu, RssPerChar, GrowthPerChar, PeakRatio, Touch;
  std::string Shape;
};

double Field(const std::string& line, const char* key) {
  const std::string k = std::string(" ") + key + "=";
  const size_t p = (" " + line).find(k);
  return p == std::string::npos ? -1 : std::atof(line.c_str() + p + k.size() - 1);
}

TResult Run(const char* self, int32_t n, int32_t threads, int procs, bool qt, bool memory) {
  TResult res;
  for (int k = 0; k < procs; ++k) {
    const std::string cmd = std::string(self) + " --child " + std::to_string(n) + " --threads " +
                            std::to_string(threads) + (qt && k == 0 ? " --qt" : "") +
                            (memory && k == 0 ? " --memory" : "");
    FILE* pipe = popen(cmd.c_str(), "r");
    if (pipe == nullptr) continue;
    char buf[1024];
    std::string line;
    while (fgets(buf, sizeof buf, pipe) != nullptr)
      if (std::strncmp(buf, "n=", 2) == 0)
        line = buf;
      else if (memory && k == 0)
        std::fputs(buf, stdout);
    pclose(pipe);
    if (line.empty()) continue;
    res.Fill.push_back(Field(line, "fill"));
    res.Refill.push_back(Field(line, "refill"));
    res.Path.push_back(Field(line, "create") + Field(line, "fill") + Field(line, "first"));
    res.First.push_back(Field(line, "first"));
    res.Warm.push_back(Field(line, "warm"));
    res.FirstCpu.push_back(Field(line, "firstcpu"));
    res.WarmCpu.push_back(Field(line, "warmcpu"));
    res.Floor.push_back(Field(line, "floor"));
    res.Touch.push_back(Field(line, "touch"));
    if (Field(line, "qt") >= 0) res.Qt.push_back(Field(line, "qt"));
    res.Move.push_back(Field(line, "move"));
    res.Destroy.push_back(Field(line, "destroy"));
    res.Freed.push_back(Field(line, "freed"));
    res.FreeCpu.push_back(Field(line, "freecpu"));
    const double chars = Field(line, "chars");
    res.RssPerChar.push_back(Field(line, "rss") / chars);
    res.GrowthPerChar.push_back(Field(line, "rssgrowth") / chars);
    if (Field(line, "peak1") > 0)
      res.PeakRatio.push_back(Field(line, "peak2") / Field(line, "peak1"));
    std::ostringstream shape;
    shape << static_cast<long long>(Field(line, "drawitems")) << " drawing items, "
          << static_cast<long long>(Field(line, "height")) << " px, floor "
          << static_cast<long long>(Field(line, "floorlines")) << " lines, page faults first "
          << static_cast<long long>(Field(line, "faults1")) << " / warm "
          << static_cast<long long>(Field(line, "faultsw")) << "; the first format keeps "
          << static_cast<long long>((Field(line, "kept") + (1 << 19)) / (1 << 20))
          << " MB of fresh memory, whose first touch alone takes the 'touch' ms on "
          << static_cast<long long>(Field(line, "touchthreads")) << " thread(s)";
    res.Shape = shape.str();
  }
  return res;
}

std::vector<int32_t> List(const char* s) {
  std::vector<int32_t> out;
  std::stringstream list(s);
  for (std::string v; std::getline(list, v, ',');) out.push_back(std::atoi(v.c_str()));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int32_t> sizes = {10000, 100000, 1000000}, threadList;
  int procs = 5;
  int32_t child = -1, threads = 0, qtLimit = 100000;
  bool qt = false, memory = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--sizes" && i + 1 < argc) {
      sizes = List(argv[++i]);
    } else if (a == "--procs" && i + 1 < argc) {
      procs = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--threads" && i + 1 < argc) {
      threadList = List(argv[++i]);
      threads = threadList.empty() ? 0 : threadList.front();
    } else if (a == "--qt-limit" && i + 1 < argc) {
      qtLimit = std::atoi(argv[++i]);
    } else if (a == "--child" && i + 1 < argc) {
      child = std::atoi(argv[++i]);
    } else if (a == "--qt") {
      qt = true;
    } else if (a == "--memory") {
      memory = true;
    } else {
      std::fprintf(stderr,
                   "usage: viewer_bench [--sizes N,...] [--procs K] [--threads T,...] "
                   "[--qt-limit N] [--memory]\n");
      return 2;
    }
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (child >= 0) {
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    kd::qt::Install();
    return Child(child, threads, qt, memory);
  }

  if (threadList.empty()) threadList = {0};
  std::printf("viewer_bench: %d processes per row, medians; times in ms, moves in us\n", procs);
  std::printf("%9s %7s %9s %9s %6s %9s %9s %9s %9s %9s %9s %9s %11s %9s %9s %9s %9s %8s %8s %8s\n",
              "N", "threads", "first", "warm", "f/w", "first cpu", "warm cpu", "touch", "fill",
              "refill", "path", "floor", "QTextDoc", "move us", "destroy", "freed", "free cpu",
              "RSS B/ch", "grown B/ch", "peak 2/1");
  for (int32_t n : sizes) {
    for (int32_t t : threadList) {
      const bool withQt = n <= qtLimit && t == threadList.front();
      const TResult r = Run(argv[0], n, t, procs, withQt, memory);
      const double first = Median(r.First), warm = Median(r.Warm);
      char qtText[32];
      if (r.Qt.empty())
        std::snprintf(qtText, sizeof qtText, "%s", withQt ? "failed" : "skipped");
      else
        std::snprintf(qtText, sizeof qtText, "%.1f", Median(r.Qt));
      std::printf(
          "%9d %7d %9.2f %9.2f %6.2f %9.2f %9.2f %9.2f %9.2f %9.2f %9.2f %9.2f %11s %9.3f %9.2f "
          "%9.2f %9.2f "
          "%8.2f "
          "%8.2f "
          "%8.2f   (%s)\n",
          n, t, first, warm, warm > 0 ? first / warm : 0, Median(r.FirstCpu), Median(r.WarmCpu),
          Median(r.Touch), Median(r.Fill), Median(r.Refill), Median(r.Path), Median(r.Floor),
          qtText, Median(r.Move), Median(r.Destroy), Median(r.Freed), Median(r.FreeCpu),
          Median(r.RssPerChar), Median(r.GrowthPerChar), Median(r.PeakRatio), r.Shape.c_str());
      std::fflush(stdout);
    }
  }
  std::printf(
      "first: the viewer's first FormatDocument in a fresh process; warm: FormatDocument again; "
      "first cpu, warm cpu: the processor time of all threads over those formats; "
      "touch: writing one byte per page of as much fresh memory as the first format keeps, on "
      "as many threads as it laid out on (the first touch the warm pass does not pay); "
      "fill: AppendTextRun of the whole document; refill: the same into a second viewer after the "
      "first was destroyed and its items freed; path: creating the viewer in its shown host and "
      "setting its style, the fill and the first format; "
      "floor: greedy breaking over a float advance table; QTextDocument skipped above %d "
      "paragraphs (it does not finish at 1M)\n",
      qtLimit);
  return 0;
}
