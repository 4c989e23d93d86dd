// Layout, painting and hit testing on documents built from the bytes: the bytes are read as a
// kdformat description (viewer settings, a style sheet, items). The document is formatted at its
// own client width and at three more; each result must keep the invariants of a formatted
// document and come out the same when formatted again. Then caret positions and words are asked
// for at points in and around the document, and clip rectangles of the view are painted on the
// recording canvas and with the Qt canvas.
#include <string>

#include "fuzz/FuzzSupport.h"
#include "style/KDStyle.h"
#include "tests/support/FixedCanvas.h"
#include "tools/kdformat/KDDescription.h"
#include "tools/kdformat/KDPaintView.h"

namespace {

using namespace kd;

uint32_t Hash(const std::string& s) {
  uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

void Probe(TKDViewData& data, uint32_t seed) {
  const int32_t w = data.GetLeftMargin() + data.DocumentWidth + data.GetRightMargin();
  const int32_t h = data.DocumentHeight;
  for (int k = 0; k < 6; ++k) {
    seed = seed * 1103515245u + 12345u;
    const int32_t x = static_cast<int32_t>(seed % uint32_t(w + 41)) - 20;
    seed = seed * 1103515245u + 12345u;
    const int32_t y = static_cast<int32_t>(seed % uint32_t(h + 41)) - 20;
    int32_t drawItem = -1, offset = 0;
    data.FindCaretPos(x, y, (k & 1) != 0, drawItem, offset);
    KD_FUZZ_CHECK(drawItem >= -1 && drawItem < data.DrawItems.Count(),
                  "a caret position on a drawing item that does not exist");
    if (drawItem >= 0) {
      KD_FUZZ_CHECK(offset >= data.DrawItemFirstOffset(drawItem) &&
                        offset <= data.DrawItemLastOffset(drawItem),
                    "a caret offset outside its drawing item");
      int32_t itemNo = -1, itemOffset = 0;
      data.DrawItemToItemPos(drawItem, offset, itemNo, itemOffset);
      int32_t d2 = -1, o2 = 0;
      data.ItemToDrawItemPos(itemNo, itemOffset, d2, o2);
      KD_FUZZ_CHECK(d2 >= 0, "an item position of a caret has no drawing item");
    }
    TKDViewData::TKDWordAtPoint word;
    data.WordAtPoint(x, y, false, word);
    data.UpdateLastHit(x, y, 0, 0);
  }
  TFixedCanvas canvas;
  for (int k = 0; k < 3; ++k) {
    seed = seed * 1103515245u + 12345u;
    const int32_t top = static_cast<int32_t>(seed % uint32_t(h + 1));
    const int32_t left = static_cast<int32_t>((seed >> 8) % uint32_t(w + 1));
    data.VertOffset = top;
    data.HorzOffset = left;
    data.PaintDrawItems(canvas, TRect{0, 0, 150 + k * 40, 60 + k * 70}, 0, 0, false, false, k == 1,
                        k == 2);
    canvas.ClearLog();
  }
  data.VertOffset = 0;
  data.HorzOffset = 0;
  PaintWithQt(data, TRect{0, 0, 220, 160});
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitQtForFuzzing();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Bytes, size_t Size) {
  const std::string text(reinterpret_cast<const char*>(Bytes), Size);
  if (!DescriptionStaysInItsFolder(text)) return 0;
  TKDStyle style(nullptr);
  TFixedCanvas canvas;
  TKDViewData data;
  data.View.FormatCanvas = &canvas;
  try {
    TKDBackgroundSettings background;
    const std::string rest = ExtractBackgroundSettings(text, background);
    ReadDescription(FuzzDescriptionFolder() + "fuzzed.kdd", rest, data, style);
  } catch (const EDescriptionError&) {
    return 0;
  }
  const uint32_t seed = Hash(text);
  const int32_t widths[] = {data.View.ClientWidth, 1 + int32_t(seed % 40),
                            40 + int32_t((seed >> 6) % 400), 2000};
  for (int32_t width : widths) {
    data.View.ClientWidth = width;
    data.DoFormat(false, true, true, nullptr);
    CheckFormattedDocument(data);
    const std::string first = DrawItemsDump(data);
    data.DoFormat(false, true, true, nullptr);
    KD_FUZZ_CHECK(DrawItemsDump(data) == first, "formatting again gives another result:\n" + first +
                                                    "\nbecame\n" + DrawItemsDump(data));
    data.DoFormat(true, false, true, nullptr);
    KD_FUZZ_CHECK(DrawItemsDump(data) == first, "a resize to the same size changes the result");
    Probe(data, seed);
  }
  return 0;
}
