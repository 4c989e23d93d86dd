// Markdown import: the bytes are read as Markdown into a document with the default Markdown
// style sheet, which is then formatted within the invariants, painted, and written as KDF and
// read back.
#include <sstream>
#include <string>

#include "format/KDFDocument.h"
#include "format/KDMarkdown.h"
#include "fuzz/FuzzSupport.h"
#include "layout/CKDFData.h"
#include "style/KDStyle.h"
#include "tests/support/FixedCanvas.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kd::InitQtForFuzzing();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Bytes, size_t Size) {
  using namespace kd;
  const std::string text(reinterpret_cast<const char*>(Bytes), Size);
  // Images are read relative to the examples folder; none from anywhere else.
  if (text.find("..") != std::string::npos) return 0;
  TKDStyle style(nullptr);
  MakeMarkdownStyle(style);
  TFixedCanvas canvas;
  TCustomKDFormattedData data;
  data.View.Style = &style;
  data.View.FormatCanvas = &canvas;
  TKDMarkdownOptions options;
  options.BaseFolder = FuzzDescriptionFolder();
  options.MaxImageBytes = 1 << 20;
  ImportMarkdown(data, text, options);
  data.DoFormat(false, true, true, nullptr);
  CheckFormattedDocument(data);
  PaintWithQt(data, TRect{0, 0, 200, 150});
  std::ostringstream out;
  SaveKDF(data, out);
  TCustomKDFormattedData back;
  back.View.Style = &style;
  back.SetOptions(data.GetOptions());
  std::istringstream in(out.str());
  try {
    LoadKDF(back, in);
  } catch (const EKDFDocumentError& e) {
    FuzzFail(std::string("imported Markdown written as KDF does not read back: ") + e.what());
  }
  KD_FUZZ_CHECK(back.CountItems() == data.CountItems(),
                "imported Markdown written as KDF reads back with another number of items");
  return 0;
}
