// For tests that format one document two ways and ask for the same result: a text form of
// everything a layout leaves (drawing items, hypertext areas, heights, the items' first drawing
// items and jump numbers), and random documents that use what the formatter knows (text styles
// of several sizes and shifts, jumps, joined runs, forced lines, empty runs, long words,
// multi-byte characters, boxes of every vertical alignment, horizontal lines, paragraph styles
// with every alignment, indent, spacing and line spacing kind, no-wrap paragraphs).
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "layout/CKDFData.h"
#include "style/KDStyle.h"
#include "tests/layout/FormatFixture.h"

namespace kd {

inline std::string LayoutSnapshot(const TCustomKDFormattedData& data) {
  std::ostringstream o;
  o << "width " << data.DocumentWidth << " text " << data.TextWidth << " height "
    << data.DocumentHeight << " jumps " << data.NextJumpIndex << "\n";
  for (int32_t d = 0; d < data.DrawItems.Count(); ++d) {
    const TKDDrawLineInfo& di = *data.DrawItems[d];
    o << d << ": " << (di.BeginsLine ? "|" : " ") << di.Left << "," << di.Top << " " << di.Width
      << "x" << di.Height << " " << di.ItemNo << ":" << di.Offset << "+" << di.Length << " a"
      << di.SpaceAbove << " b" << di.SpaceBelow << "\n";
  }
  for (int32_t k = 0; k < data.JumpList.Count(); ++k) {
    const TKDJumpInfo& a = *data.JumpList[k];
    o << "jump " << a.JumpIndex << " d" << a.DrawItemIndex << " " << a.Left << "," << a.Top << " "
      << a.Width << "x" << a.Height << " c" << a.Cursor << "\n";
  }
  for (int32_t i = 0; i < data.CountItems(); ++i)
    o << "item " << i << " first " << data.ItemAt(i)->FirstDrawItemNo << " jump "
      << data.ItemAt(i)->JumpIndex << "\n";
  return o.str();
}

struct TFuzzOptions {
  bool Boxes = true;  // boxes and horizontal lines among the items
  // At-least and exact line heights of 0 and below (they keep an earlier paragraph's height).
  bool NonPositiveHeights = true;
};

// Styles first (they are part of the document's look), then Paragraphs paragraphs.
inline void MakeFuzzDocument(TCustomKDFormattedData& data, TKDStyle& style, uint32_t seed,
                             int32_t paragraphs, TFuzzOptions options = {}) {
  std::mt19937 rng(seed);
  const auto pick = [&rng](uint32_t n) { return static_cast<int32_t>(rng() % n); };
  for (int32_t s = 0; s < style.TextStyles->Count(); ++s) {
    TFontInfo& fi = *style.TextStyles->Items(s);
    fi.Size = 8 + pick(10);
    fi.VShift = pick(4) == 0 ? pick(40) - 20 : 0;
  }
  while (style.ParaStyles->Count() < 8) style.ParaStyles->Add();
  for (int32_t p = 1; p < style.ParaStyles->Count(); ++p) {
    TParaInfo& pi = *style.ParaStyles->Items(p);
    pi.Alignment = static_cast<TKDAlignment>(pick(4));
    pi.LeftIndent = pick(3) == 0 ? pick(40) : 0;
    pi.RightIndent = pick(3) == 0 ? pick(40) : 0;
    pi.FirstIndent = pick(3) == 0 ? pick(60) - 20 : 0;
    pi.SpaceBefore = pick(10);
    pi.SpaceAfter = pick(10);
    pi.LineSpacingType = static_cast<TKDLineSpacingType>(pick(4));
    pi.LineSpacing = pi.LineSpacingType == kdlsPercent ? 40 + pick(140) : pick(30) - 2;
    if (!options.NonPositiveHeights && pi.LineSpacingType >= kdlsLineHeightAtLeast)
      pi.LineSpacing = std::max(pi.LineSpacing, 1);
    if (pick(8) == 0) pi.Options.Include(kdpaoNoWrap);
  }
  static const char* const words[] = {"a",  "lorem", "ipsum",        "dolor",  "sit", "amet,",
                                      "x.", "éé",    "\xE4\xB8\xAD", "tempor", "in",  "ut"};
  const auto text = [&] {
    std::string t;
    const int32_t n = pick(4) == 0 ? 0 : pick(30);
    for (int32_t w = 0; w < n; ++w) {
      if (pick(25) == 0) {
        t += std::string(static_cast<size_t>(20 + pick(80)), 'm');  // longer than a line
      } else {
        t += words[pick(sizeof(words) / sizeof(words[0]))];
      }
      t += pick(12) == 0 ? "  " : " ";
    }
    if (pick(3) == 0 && !t.empty()) t.pop_back();
    return t;
  };
  for (int32_t p = 0; p < paragraphs; ++p) {
    const int32_t paraNo = pick(style.ParaStyles->Count());
    const int32_t items = 1 + pick(4);
    for (int32_t k = 0; k < items; ++k) {
      const int32_t kind = options.Boxes ? pick(12) : pick(9);
      const int32_t para = k == 0 ? paraNo : -1;
      if (kind < 9 || (k > 0 && kind == 11)) {
        data.AppendTextRun(text(), pick(style.TextStyles->Count()), para);
        if (k > 0 && pick(6) == 0) data.ItemAt(data.CountItems() - 1)->SetNewLine(true);
      } else if (kind == 9) {
        auto box =
            std::make_unique<TTestBox>(1 + pick(80), 1 + pick(40), static_cast<uint8_t>(pick(5)));
        box->ParaNo = para;
        data.AppendItem("", std::move(box));
      } else {
        data.AppendDefaultLine();
      }
    }
  }
}

}  // namespace kd
