// Per-line cost of measuring text on the Qt canvas: the extent of a run, the interpolating fit
// of formatting, and the platform's own per-character fit for comparison, for short and long
// runs of Latin and of mixed UTF-8 text.
//
// Run: QT_QPA_PLATFORM=offscreen build/bench/measure_bench  (Release build for real figures).
#if __has_include(<benchmark/benchmark.h>)
#include <benchmark/benchmark.h>
#define KD_HAVE_BENCHMARK 1
#endif

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "layout/KDFontCache.h"
#include "layout/KDMeasure.h"
#include "platform/qt/QtCanvas.h"
#include "style/KDStyle.h"

#ifdef KD_HAVE_BENCHMARK
namespace {

using namespace kd;

// Latin filler text and a mixed one (Cyrillic, Greek, accented Latin: 2-byte characters).
const char* const kLatin =
    "The viewer formats each paragraph into lines by measuring runs of text in their styles "
    "and fitting as many characters as the width allows. ";
const char* const kMixed =
    "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xCE\xBA\xCF\x8C\xCF\x83\xCE\xBC\xCE\xB5 "
    "na\xC3\xAFve caf\xC3\xA9 \xC3\xA5ngstr\xC3\xB6m \xC5\xBC\xC3\xB3\xC5\x82w ";

std::string Repeat(const char* unit, size_t bytes) {
  std::string s;
  while (s.size() < bytes) s += unit;
  s.resize(bytes);
  // Never end inside a character.
  while (!s.empty() && (static_cast<unsigned char>(s.back()) & 0xC0) == 0x80) s.pop_back();
  if (!s.empty() && static_cast<unsigned char>(s.back()) >= 0xC0) s.pop_back();
  return s;
}

struct TBench {
  TBench() {
    qt::InitForTests();
    bitmap = std::make_unique<TBitmap>(16, 16, pf32bit);
    TCanvas& c = bitmap->Canvas();
    c.Font().SetName("Arial");
    c.Font().SetHeight(-13);
    c.TextExtent("warm up the advance cache");
  }
  TCanvas& Canvas() { return bitmap->Canvas(); }
  std::unique_ptr<TBitmap> bitmap;
};

TBench& Bench() {
  static TBench b;
  return b;
}

const char* TextOf(int64_t kind) { return kind == 0 ? kLatin : kMixed; }

// Arguments: run length in bytes, text kind (0 Latin, 1 mixed UTF-8).
void BM_TextExtent(benchmark::State& state) {
  TCanvas& canvas = Bench().Canvas();
  const std::string s = Repeat(TextOf(state.range(1)), static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(canvas.TextExtent(s));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(s.size()));
}

// A 500-pixel line (about 90 characters at 13 pixels): short runs fit whole (one measurement),
// long runs go through the interpolating search.
void BM_FitChars(benchmark::State& state) {
  TCanvas& canvas = Bench().Canvas();
  const std::string s = Repeat(TextOf(state.range(1)), static_cast<size_t>(state.range(0)));
  int32_t fit = 0;
  for (auto _ : state) {
    fit = FitChars(canvas, s, 500, TKDFitState{});
    benchmark::DoNotOptimize(fit);
  }
  state.counters["fit_bytes"] = fit;
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(s.size()));
}

// The platform's own fit with extents after every byte, which formatting avoids.
void BM_TextExtentFit(benchmark::State& state) {
  TCanvas& canvas = Bench().Canvas();
  const std::string s = Repeat(TextOf(state.range(1)), static_cast<size_t>(state.range(0)));
  std::vector<int32_t> extents;
  int32_t fit = 0;
  for (auto _ : state) {
    canvas.TextExtentFit(s, static_cast<int32_t>(s.size()), 500, &fit, &extents);
    benchmark::DoNotOptimize(fit);
  }
  state.counters["fit_bytes"] = fit;
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(s.size()));
}

// Switching between two text styles through a font cache, as formatting does at every style
// change: then one measurement of a short run in the style. Argument: 1 fast cache, 0 low
// resource.
void BM_FontCacheSwitch(benchmark::State& state) {
  TCanvas& canvas = Bench().Canvas();
  TKDStyle sheet(nullptr);
  while (sheet.TextStyles->Count() < 2) sheet.TextStyles->Add();
  sheet.TextStyles->Items(1)->FontName = "Times New Roman";
  sheet.TextStyles->Items(1)->Style = TFontStyles{fsBold};
  std::unique_ptr<TKDFontInfoCache> cache =
      CreateFontInfoCache(state.range(0) != 0, nullptr, &canvas, &canvas, &sheet);
  const std::string word = "measure";
  int32_t style = 0;
  for (auto _ : state) {
    cache->LastStyleNo = style;
    style = 1 - style;
    TKDFontInfoCacheItem* e = cache->GetEntry(style);
    benchmark::DoNotOptimize(e->Canvas->TextExtent(word));
  }
}

void Runs(benchmark::internal::Benchmark* b) {
  for (int64_t kind : {0, 1})
    for (int64_t bytes : {16, 80, 400, 4000}) b->Args({bytes, kind});
  b->ArgNames({"bytes", "utf8"});
}

}  // namespace

BENCHMARK(BM_TextExtent)->Apply(Runs);
BENCHMARK(BM_FitChars)->Apply(Runs);
BENCHMARK(BM_TextExtentFit)->Apply(Runs);
BENCHMARK(BM_FontCacheSwitch)->Arg(1)->Arg(0)->ArgName("fast");

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
#else
int main() {
  std::fprintf(stderr, "measure_bench: built without Google Benchmark (libbenchmark-dev)\n");
  return 1;
}
#endif
