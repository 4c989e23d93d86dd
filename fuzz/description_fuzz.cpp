// The kdformat description reader: the bytes are read as a description (settings, a style-sheet
// block, items). A mistake must be reported at a place inside the text; a description that
// reads is formatted on the fixed-metrics canvas and its result written as JSON.
#include <algorithm>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "style/KDStyle.h"
#include "tests/support/FixedCanvas.h"
#include "tools/kdformat/KDDescription.h"
#include "tools/kdformat/KDPaintView.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kd::InitQtForFuzzing();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Bytes, size_t Size) {
  using namespace kd;
  const std::string text(reinterpret_cast<const char*>(Bytes), Size);
  if (!DescriptionStaysInItsFolder(text)) return 0;
  const std::string file = FuzzDescriptionFolder() + "fuzzed.kdd";
  TKDStyle style(nullptr);
  TFixedCanvas canvas;
  TKDViewData data;
  data.View.FormatCanvas = &canvas;
  try {
    TKDBackgroundSettings background;
    const std::string rest = ExtractBackgroundSettings(text, background);
    KD_FUZZ_CHECK(rest.size() <= text.size(), "taking out the background lines added text");
    ReadDescription(file, rest, data, style);
    ApplyBackgroundSettings(background, file, data);
  } catch (const EDescriptionError& e) {
    const int32_t lines = 1 + static_cast<int32_t>(std::count(text.begin(), text.end(), '\n'));
    KD_FUZZ_CHECK(e.Line >= 1 && e.Line <= lines && e.Column >= 1 &&
                      static_cast<size_t>(e.Column) <= text.size() + 1,
                  "a mistake reported at " + std::to_string(e.Line) + ":" +
                      std::to_string(e.Column) + ", outside the text: " + e.what());
    return 0;
  }
  data.DoFormat(false, true, true, nullptr);
  CheckFormattedDocument(data);
  const std::string json = FormatResultJson(data);
  KD_FUZZ_CHECK(!json.empty() && json.front() == '{', "the JSON result is not an object");
  return 0;
}
