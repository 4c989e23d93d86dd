// Layout on several threads gives the single-threaded layout to the byte: the benchmark-like
// document of long wrapped paragraphs with jumps and random documents of every paragraph
// style; documents with items the parallel layout does not take are laid out on one thread
// with the same result.
#include <gtest/gtest.h>

#include <string>

#include "layout/CKDFData.h"
#include "style/KDStyle.h"
#include "tests/layout/FormatSnapshot.h"
#include "tests/support/FixedCanvas.h"

namespace kd {
namespace {

struct TLayouts {
  std::string Single, Parallel;
  int32_t Runs = 0;  // of the parallel layout
};

template <class Fill>
TLayouts FormatBothWays(int32_t threads, int32_t minItems, Fill&& fill) {
  TLayouts out;
  for (const bool parallel : {false, true}) {
    TFixedCanvas canvas;
    TKDStyle style(nullptr);
    TCustomKDFormattedData data;
    data.View.Style = &style;
    data.View.FormatCanvas = &canvas;
    data.View.ClientWidth = 292;
    data.View.ClientHeight = 315;
    data.View.FormatThreads = parallel ? threads : 1;
    data.View.ParallelMinItems = minItems;
    fill(data, style);
    data.DoFormat(false, true, true, nullptr);
    // Formatted again over the drawing items of the first layout, which are reused.
    data.View.ClientWidth = 250;
    data.DoFormat(true, false, false, nullptr);
    (parallel ? out.Parallel : out.Single) = LayoutSnapshot(data);
    if (parallel) out.Runs = data.LastLayoutRuns;
  }
  return out;
}

TEST(FormatParallel, BenchmarkLikeDocumentIsLaidOutAsOnOneThread) {
  const TLayouts l = FormatBothWays(4, 8192, [](TCustomKDFormattedData& data, TKDStyle&) {
    static const char* const words[] = {"lorem", "ipsum", "dolor", "sit", "amet", "consectetur"};
    uint32_t state = 1;
    for (int p = 0; p < 12000; ++p) {
      std::string before, jump, after;
      for (int w = 0; w < 30; ++w) {
        state = state * 1664525u + 1013904223u;
        (w < 12 ? before : w < 15 ? jump : after) += std::string(words[(state >> 8) % 6]) + " ";
      }
      data.AppendTextRun(before, 0, 0);
      if (p % 7 == 0) {
        data.AppendTextRun(jump, 4, -1);
        data.AppendTextRun(after, 0, -1);
      }
    }
  });
  ASSERT_EQ(l.Parallel, l.Single);
  EXPECT_GT(l.Runs, 4);
  EXPECT_NE(l.Single.find("jump 1713 "), std::string::npos);  // jumps numbered across runs
}

TEST(FormatParallel, RandomDocumentsAreLaidOutAsOnOneThread) {
  struct TCase {
    const char* Name;
    TFuzzOptions Options;
    int Runs;  // 1: laid out at once, 2: in runs, 0: either
  };
  const TCase cases[] = {
      {"text", {false, false}, 2},
      {"boxes and lines", {true, false}, 1},
      {"line heights of 0 maybe", {false, true}, 0},
  };
  for (const TCase& c : cases) {
    for (uint32_t seed = 1; seed <= 20; ++seed) {
      const TLayouts l = FormatBothWays(static_cast<int32_t>(2 + seed % 5), 64,
                                        [&](TCustomKDFormattedData& data, TKDStyle& style) {
                                          MakeFuzzDocument(data, style, seed, 300, c.Options);
                                          if (seed % 4 == 0) data.View.WordWrap = false;
                                          if (seed % 6 == 0) data.View.MaxLength = 7;
                                        });
      ASSERT_EQ(l.Parallel, l.Single) << c.Name << " seed " << seed;
      // Documents with items or styles that need more than their own paragraphs stay on one
      // thread.
      if (c.Runs == 1) {
        EXPECT_EQ(l.Runs, 1) << c.Name << " seed " << seed;
      } else if (c.Runs == 2) {
        EXPECT_GT(l.Runs, 1) << c.Name << " seed " << seed;
      }
    }
  }
}

}  // namespace
}  // namespace kd
