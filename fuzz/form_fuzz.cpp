// Form descriptions and style-sheet streaming: the bytes are read as a window description
// holding viewers and style sheets. A description that reads is written again, and the written
// text must read back to the same text. Every viewer then formats and paints a document on the
// fake window host, and every style sheet formats and paints one without a viewer, painted with
// the Qt canvas.
#include <memory>
#include <string>

#include "control/Keldoc.h"
#include "control/KeldocStream.h"
#include "fuzz/FuzzSupport.h"
#include "layout/CKDFData.h"
#include "platform/KDStream.h"
#include "style/KDStyle.h"
#include "tests/support/FakeWindowHost.h"
#include "tests/support/FixedCanvas.h"
#include "tests/support/WindowInput.h"

namespace {

using namespace kd;

class TFuzzForm : public TComponent {
 public:
  using TComponent::TComponent;
  const char* ClassName() const override { return "TFuzzForm"; }
};

void Exercise(TComponent& c) {
  if (auto* sheet = dynamic_cast<TKDStyle*>(&c)) {
    TFixedCanvas canvas;
    TCustomKDFormattedData data;
    data.View.Style = sheet;
    data.View.FormatCanvas = &canvas;
    AppendSampleDocument(data, *sheet);
    data.DoFormat(false, true, true, nullptr);
    CheckFormattedDocument(data);
    PaintWithQt(data, TRect{0, 0, 200, 120});
  } else if (auto* viewer = dynamic_cast<TKeldoc*>(&c)) {
    TKDStyle fallback(nullptr);
    if (viewer->Style() == nullptr) viewer->SetStyle(&fallback);
    AppendSampleDocument(viewer->KDData(), *viewer->Style());
    {
      TFakeWindowHost host(*viewer, TSize{180, 120});
      viewer->FormatDocument();
      CheckFormattedDocument(viewer->KDData());
      TBitmap target(180, 120, pf32bit);
      TFixedCanvas canvas(target);
      Window(*viewer).WMPaint(canvas, TRect{0, 0, 180, 120});
    }
    if (viewer->Style() == &fallback) viewer->SetStyle(nullptr);
  }
  for (int32_t i = 0; i < c.ComponentCount(); ++i) Exercise(*c.Components(i));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitQtForFuzzing();
  RegisterKeldocStreamClasses();
  TKDClassBuilder<TFuzzForm>("TFuzzForm", "TComponent").Creatable();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Bytes, size_t Size) {
  const std::string text(reinterpret_cast<const char*>(Bytes), Size);
  std::unique_ptr<TComponent> root;
  try {
    root = ReadComponent(text);
  } catch (const std::exception&) {
    return 0;
  }
  if (!root) return 0;
  const std::string written = WriteComponent(*root);
  std::unique_ptr<TComponent> copy;
  try {
    copy = ReadComponent(written);
  } catch (const std::exception& e) {
    FuzzFail(std::string("a written description does not read back (") + e.what() + "):\n" +
             written);
  }
  const std::string again = WriteComponent(*copy);
  KD_FUZZ_CHECK(again == written,
                "a description reads back as another:\n" + written + "\nbecame\n" + again);
  Exercise(*root);
  return 0;
}
