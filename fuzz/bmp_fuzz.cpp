// The BMP reader: the bytes are read as a BMP file. A file that reads is written again and must
// read back to the same pixels, and is drawn onto a canvas, stretched and plain.
#include <sstream>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/KDGraphics.h"
#include "tests/support/FixedCanvas.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kd::InstallFixedBitmapCanvasFactory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Bytes, size_t Size) {
  using namespace kd;
  TBitmap bmp;
  try {
    std::istringstream in(std::string(reinterpret_cast<const char*>(Bytes), Size));
    bmp.LoadFromStream(in);
  } catch (const std::exception&) {
    return 0;
  }
  std::ostringstream out;
  bmp.SaveToStream(out);
  TBitmap again;
  std::istringstream back(out.str());
  again.LoadFromStream(back);
  KD_FUZZ_CHECK(again.Width() == bmp.Width() && again.Height() == bmp.Height(),
                "a written bitmap reads back in another size");
  for (int32_t y = 0; y < bmp.Height(); ++y)
    for (int32_t x = 0; x < bmp.Width(); ++x)
      KD_FUZZ_CHECK(again.PixelColor(x, y) == bmp.PixelColor(x, y),
                    "a written bitmap reads back with other pixels at " + std::to_string(x) + "," +
                        std::to_string(y));
  TBitmap target(16, 16, pf24bit);
  TFixedCanvas canvas(target);
  canvas.Draw(-3, 2, bmp);
  canvas.StretchDraw(TRect{1, 1, 15, 12}, bmp);
  return 0;
}
