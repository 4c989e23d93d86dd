// Whole KDF documents: the first byte picks the reading options (tag texts, style names), the
// rest is read as a document. A document that reads is written again, and the written document
// must read and write back to the same bytes; it is then formatted within the invariants and
// painted. A document that does not read leaves the document it was read into as it was, and
// names a line inside the text.
#include <algorithm>
#include <sstream>
#include <string>

#include "example/KDBlendBitmap.h"
#include "format/KDFDocument.h"
#include "fuzz/FuzzSupport.h"
#include "layout/CKDFData.h"
#include "style/KDStyle.h"
#include "tests/support/FixedCanvas.h"

namespace {

using namespace kd;

struct TDocument {
  TKDStyle Style{nullptr};
  TFixedCanvas Canvas;
  TCustomKDFormattedData Data;
  explicit TDocument(uint8_t Mode) {
    Data.View.Style = &Style;
    Data.View.FormatCanvas = &Canvas;
    TKDOptions options = Data.GetOptions();
    options.Set(kdoTagsArePChars, (Mode & 1) != 0);
    Data.SetOptions(options);
    TKDFOptions kdf = Data.GetKDFOptions();
    kdf.Set(kdfoUseStyleNames, (Mode & 2) != 0);
    kdf.Set(kdfoSaveBinary, (Mode & 4) != 0);
    kdf.Set(kdfoSaveTextStyles, (Mode & 8) != 0);
    kdf.Set(kdfoSaveParaStyles, (Mode & 8) != 0);
    Data.SetKDFOptions(kdf);
  }
  std::string Saved() {
    std::ostringstream out;
    SaveKDF(Data, out);
    return out.str();
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitQtForFuzzing();
  RegisterBlendBitmapKinds();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Bytes, size_t Size) {
  if (Size < 1) return 0;
  const uint8_t mode = Bytes[0];
  const std::string text(reinterpret_cast<const char*>(Bytes) + 1, Size - 1);
  TDocument doc(mode);
  doc.Data.AppendTextRun("before", 0, 0);
  const std::string before = doc.Saved();
  try {
    std::istringstream in(text);
    LoadKDF(doc.Data, in, (mode & 16) != 0);
  } catch (const EKDFDocumentError& e) {
    const int64_t lines = 2 + std::count(text.begin(), text.end(), '\n');
    KD_FUZZ_CHECK(e.Line >= 0 && e.Line <= lines,
                  "an error names line " + std::to_string(e.Line) + ": " + e.what());
    KD_FUZZ_CHECK(doc.Saved() == before,
                  std::string("a failed load changed the document: ") + e.what());
    return 0;
  }
  const std::string first = doc.Saved();
  TDocument copy(mode);
  std::istringstream back(first);
  try {
    LoadKDF(copy.Data, back);
  } catch (const EKDFDocumentError& e) {
    FuzzFail(std::string("a written document does not read back (") + e.what() + "):\n" + first);
  }
  const std::string second = copy.Saved();
  KD_FUZZ_CHECK(second == first,
                "a document reads back as another:\n" + first + "\nbecame\n" + second);
  doc.Data.DoFormat(false, true, true, nullptr);
  CheckFormattedDocument(doc.Data);
  PaintWithQt(doc.Data, TRect{0, 0, 200, 150});
  return 0;
}
