// Style template chains: N templates, each the parent of the next, linked with SetParentId in
// the order they were made and in the reverse order (ids drawn beforehand, then timed apart).
//
//   templates_bench [--sizes N,N,...]
//
// Prints milliseconds per chain for drawing the ids and for each linking order. Build in
// Release for meaningful figures.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "style/KDStyle.h"

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes = {1000, 10000, 30000};
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--sizes" && i + 1 < argc) {
      sizes.clear();
      std::stringstream list(argv[++i]);
      for (std::string v; std::getline(list, v, ',');) sizes.push_back(std::atoi(v.c_str()));
    } else {
      std::fprintf(stderr, "usage: templates_bench [--sizes N,N,...]\n");
      return 2;
    }
  }
  std::printf("%8s %10s %14s %14s\n", "N", "ids ms", "link fwd ms", "link back ms");
  for (const int n : sizes) {
    double ids = 0, forward = 0, backward = 0;
    for (const bool reverse : {false, true}) {
      kd::TKDStyle style(nullptr);
      kd::TKDStyleTemplateCollection& t = *style.StyleTemplates;
      const int32_t base = t.Count();
      for (int k = 0; k < n; ++k) t.Add();
      Clock::time_point t0 = Clock::now();
      for (int k = 0; k < n; ++k) t.Items(base + k)->Id();
      ids = Ms(t0);
      t0 = Clock::now();
      for (int j = 1; j < n; ++j) {
        const int k = reverse ? n - j : j;
        t.Items(base + k)->SetParentId(t.Items(base + k - 1)->Id());
      }
      (reverse ? backward : forward) = Ms(t0);
    }
    std::printf("%8d %10.2f %14.2f %14.2f\n", n, ids, forward, backward);
    std::fflush(stdout);
  }
  return 0;
}
