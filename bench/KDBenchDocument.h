// The generated document of the layout and paint benchmarks: paragraphs of about 250
// characters of lorem-like words in 1 to 4 sentences, every 7th with a jump run in its middle.
// The same seed gives the same text, so Keldoc and QTextDocument get identical content.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/CKDData.h"

namespace kd::bench {

struct TBenchParagraph {
  std::string Before, Jump, After;  // Jump empty for paragraphs without a jump run
  std::string Text() const { return Before + Jump + After; }
};

inline std::vector<TBenchParagraph> MakeParagraphs(int32_t n, uint32_t seed = 12345) {
  static const char* const words[] = {"lorem",      "ipsum",        "dolor",
                                      "sit",        "amet",         "consectetur",
                                      "adipiscing", "elit",         "sed",
                                      "do",         "eiusmod",      "tempor",
                                      "incididunt", "ut",           "labore",
                                      "et",         "dolore",       "magna",
                                      "aliqua",     "enim",         "ad",
                                      "minim",      "veniam",       "quis",
                                      "nostrud",    "exercitation", "ullamco",
                                      "laboris",    "nisi",         "aliquip",
                                      "ex",         "ea",           "commodo",
                                      "consequat",  "duis",         "aute",
                                      "irure",      "in",           "reprehenderit",
                                      "voluptate",  "velit",        "esse",
                                      "cillum",     "fugiat",       "nulla",
                                      "pariatur",   "excepteur",    "sint",
                                      "occaecat",   "cupidatat",    "non",
                                      "proident",   "sunt",         "culpa",
                                      "qui",        "officia",      "deserunt",
                                      "mollit",     "anim",         "id",
                                      "est",        "laborum"};
  constexpr uint32_t wordCount = sizeof(words) / sizeof(words[0]);
  uint32_t state = seed;
  const auto next = [&state] {  // a small linear congruential generator
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  std::vector<TBenchParagraph> out;
  out.reserve(static_cast<size_t>(n));
  for (int32_t p = 0; p < n; ++p) {
    const uint32_t sentences = 1 + next() % 4;
    const size_t perSentence = 250 / sentences;
    std::vector<std::string> tokens;  // words with their punctuation
    for (uint32_t s = 0; s < sentences; ++s) {
      size_t len = 0;
      bool first = true;
      while (len + 8 < perSentence) {
        std::string w = words[next() % wordCount];
        if (first) w[0] = static_cast<char>(w[0] - 'a' + 'A');
        first = false;
        len += w.size() + 1;
        tokens.push_back(std::move(w));
      }
      tokens.back() += '.';
    }
    TBenchParagraph para;
    const size_t jumpAt = (p % 7 == 0 && tokens.size() > 6) ? tokens.size() / 2 : tokens.size();
    for (size_t k = 0; k < tokens.size(); ++k) {
      std::string& part = k < jumpAt ? para.Before : k < jumpAt + 3 ? para.Jump : para.After;
      part += tokens[k];
      if (k + 1 < tokens.size()) part += ' ';
    }
    out.push_back(std::move(para));
  }
  return out;
}

// Adds the paragraphs to a document: text style 0, the jump runs in style 4 ("Jump 1"),
// paragraph style 0.
inline void AppendParagraphs(TCustomKDData& data, const std::vector<TBenchParagraph>& paras) {
  for (const TBenchParagraph& p : paras) {
    data.AppendTextRun(p.Before, 0, 0);
    if (!p.Jump.empty()) {
      data.AppendTextRun(p.Jump, 4, -1);
      if (!p.After.empty()) data.AppendTextRun(p.After, 0, -1);
    }
  }
}

}  // namespace kd::bench
