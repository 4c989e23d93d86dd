// KDF item records: the first byte picks the reading options, the rest is read as a sequence of
// records until one does not read. Every record read is written again and must read back to the
// same record (up to the pixel format its picture is kept in); the items read are then formatted
// and painted.
#include <memory>
#include <sstream>
#include <string>

#include "example/KDBlendBitmap.h"
#include "format/KDFMisc.h"
#include "fuzz/FuzzSupport.h"
#include "layout/CKDFData.h"
#include "style/KDStyle.h"
#include "tests/support/FixedCanvas.h"

namespace {

using namespace kd;

// A formatted document without a viewer whose pictures are asked for by name: a request is
// answered with a small bitmap, so records without picture data still paint one.
class TRecordData : public TCustomKDFormattedData {
 public:
  std::unique_ptr<TGraphic> KDFPictureNeeded(const std::string&, int32_t Tag) override {
    if ((Tag & 1) == 0) return nullptr;
    return std::make_unique<TBitmap>(3, 2, pf24bit);
  }
};

// An item read only for comparison goes, with the tag text it owns when tags are texts (the
// document frees those of its own items).
struct TReadBack {
  TCustomKDData& Data;
  std::unique_ptr<TCustomKDItemInfo> Item;
  ~TReadBack() {
    if (Item && Data.GetOptions().Contains(kdoTagsArePChars)) FreeTagText(Item->Tag);
  }
};

std::string Written(TCustomKDItemInfo& Item, TCustomKDData& Data, const std::string& Name) {
  std::ostringstream out;
  Item.WriteKDFRecord(out, &Data, 0, Item.ParaNo, Name, -1, Item.JoinsPrevious());
  return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitQtForFuzzing();
  RegisterBlendBitmapKinds();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Bytes, size_t Size) {
  TFuzzBytes in(Bytes, Size);
  const uint8_t mode = in.Byte();
  TKDStyle style(nullptr);
  TFixedCanvas canvas;
  TRecordData data;
  data.View.Style = &style;
  data.View.FormatCanvas = &canvas;
  TKDOptions options = data.GetOptions();
  options.Set(kdoTagsArePChars, (mode & 1) != 0);
  data.SetOptions(options);
  TKDFOptions kdf = data.GetKDFOptions();
  kdf.Set(kdfoUseStyleNames, (mode & 2) != 0);
  kdf.Set(kdfoConvUnknownStylesToZero, (mode & 4) != 0);
  kdf.Set(kdfoSaveBinary, (mode & 16) != 0);
  data.SetKDFOptions(kdf);
  const bool wide = (mode & 8) != 0;

  std::istringstream stream(in.Rest());
  for (int records = 0; records < 64; ++records) {
    std::string name;
    std::unique_ptr<TCustomKDItemInfo> item = ReadKDFRecord(stream, &data, name, wide);
    if (!item) break;
    const std::string first = Written(*item, data, name);
    std::istringstream again(first);
    std::string name2;
    TReadBack copyHolder{data, ReadKDFRecord(again, &data, name2, false)};
    TCustomKDItemInfo* copy = copyHolder.Item.get();
    KD_FUZZ_CHECK(copy != nullptr, "a written record does not read back:\n" + first);
    KD_FUZZ_CHECK(name2 == name, "the name does not read back:\n" + first);
    const std::string second = Written(*copy, data, name2);
    if (second != first) {
      // A kind may store its picture in another pixel format once read (the semitransparent
      // pictures keep 32 bits): the header and property lines stay, and the record is stable
      // from then on.
      const auto header = [](const std::string& r) { return r.substr(0, r.find('\n')); };
      KD_FUZZ_CHECK(header(second) == header(first),
                    "a record reads back as another:\n" + first + "\nbecame\n" + second);
      std::istringstream third(second);
      std::string name3;
      TReadBack againHolder{data, ReadKDFRecord(third, &data, name3, false)};
      KD_FUZZ_CHECK(againHolder.Item && Written(*againHolder.Item, data, name3) == second,
                    "a record does not settle when read back:\n" + second);
    }
    data.AppendItem(name, std::move(item));
  }
  if (data.CountItems() == 0) return 0;
  data.DoFormat(false, true, true, nullptr);
  CheckFormattedDocument(data);
  TBitmap target(64, 48, pf24bit);
  TFixedCanvas paint(target);
  data.PaintDrawItems(paint, TRect{0, 0, 64, 48}, 0, 0, false, false, false, false);
  return 0;
}
