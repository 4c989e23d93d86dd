// The Qt image codecs behind the encoded graphic classes: the first byte picks the class (PNG,
// JPEG, icon), the rest is its file data. A picture that reads is drawn with the Qt canvas,
// plain and stretched, and its saved data must read back to the same size.
#include <sstream>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/KDGraphics.h"
#include "platform/qt/QtCanvas.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kd::InitQtForFuzzing();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Bytes, size_t Size) {
  using namespace kd;
  if (Size < 1) return 0;
  static const char* const classes[] = {"TPngImage", "TJPEGImage", "TIcon"};
  std::unique_ptr<TGraphic> g = CreateGraphic(classes[Bytes[0] % 3]);
  KD_FUZZ_CHECK(g != nullptr, "a standard graphic class is not registered");
  try {
    std::istringstream in(std::string(reinterpret_cast<const char*>(Bytes) + 1, Size - 1));
    g->LoadFromStream(in);
  } catch (const std::exception&) {
    return 0;
  }
  KD_FUZZ_CHECK(g->Width() >= 0 && g->Height() >= 0, "negative picture size");
  TBitmap target(24, 24, pf32bit);
  {
    std::unique_ptr<TCanvas> canvas = BitmapCanvasFactory()(target);
    canvas->Draw(-5, 3, *g);
    canvas->StretchDraw(TRect{2, 2, 20, 17}, *g);
  }
  std::ostringstream out;
  g->SaveToStream(out);
  std::unique_ptr<TGraphic> again = CreateGraphic(g->ClassName());
  std::istringstream back(out.str());
  again->LoadFromStream(back);
  KD_FUZZ_CHECK(again->Width() == g->Width() && again->Height() == g->Height(),
                "saved picture data reads back in another size");
  return 0;
}
