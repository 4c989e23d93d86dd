// Writes the seed inputs of the fuzz targets that are made with the library itself from the
// project's samples: KDF records of every non-text kind (picture data as hexadecimal text and as
// a raw block), the sample pictures encoded as PNG, JPEG and icon, and the kdformat example
// descriptions saved as KDF documents (with and without their style sheets). Not built by
// default:
//   cmake --build build --target fuzz_make_seeds && build/fuzz/fuzz_make_seeds . fuzz/corpus
// (the other seeds are the project's description files, copied as fuzz/README.md says).
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>

#include "document/CKDData.h"
#include "document/KDItem.h"
#include "example/KDBlendBitmap.h"
#include "format/KDFDocument.h"
#include "layout/CKDFData.h"
#include "platform/KDGraphics.h"
#include "platform/qt/QtCanvas.h"
#include "style/KDStyle.h"
#include "tools/kdformat/KDDescription.h"
#include "tools/kdformat/KDPaintView.h"

namespace {

using namespace kd;

void Put(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

std::string Record(TCustomKDItemInfo& item, TCustomKDData& data, const std::string& name) {
  std::ostringstream out;
  item.WriteKDFRecord(out, &data, 0, item.ParaNo, name, -1, false);
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: fuzz_make_seeds SOURCE_DIR CORPUS_DIR\n";
    return 2;
  }
  qt::InitForTests();
  RegisterBlendBitmapKinds();
  const std::filesystem::path source = argv[1], corpus = argv[2];
  TBitmap tile;
  tile.LoadFromFile((source / "tools/kdformat/examples/tile.bmp").string());

  TCustomKDData data;
  TKDFOptions binary = data.GetKDFOptions();
  for (int raw = 0; raw < 2; ++raw) {
    TKDFOptions o = binary;
    o.Set(kdfoSaveBinary, raw != 0);
    data.SetKDFOptions(o);
    const char mode = raw != 0 ? 16 : 0;
    TKDGraphicItemInfo picture(nullptr, tile.Clone(), kdvaOnBaseline);
    picture.DisplayWidth = 20;
    picture.VShift = 30;
    picture.AltText = "a tile";
    Put(corpus / "kdf_record" / ("picture" + std::to_string(raw)),
        mode + Record(picture, data, "tile"));
    TKDBlendBitmapItemInfo blend(nullptr, tile.Clone(), kdvaCentredOnBaseline);
    blend.BlendLevel = 120;
    Put(corpus / "kdf_record" / ("blend" + std::to_string(raw)),
        mode + Record(blend, data, "blend"));
  }
  data.SetKDFOptions(binary);
  TKDBreakItemInfo line(nullptr);
  line.Thickness = 3;
  line.LineStyle = 2;
  line.BreakColor = RGB(10, 200, 30);
  TKDGraphicItemInfo empty(nullptr);
  Put(corpus / "kdf_record" / "line-and-picture-request",
      std::string(1, '\x01') + Record(line, data, "") + Record(empty, data, "asked for"));

  // The small tile in every format; a larger sample picture as PNG and JPEG.
  TBitmap image1;
  image1.LoadFromFile((source / "example/pictures/Image1.bmp").string());
  for (const auto& [name, bmp, formats] :
       {std::tuple<const char*, const TBitmap&, int>{"tile", tile, 3}, {"Image1", image1, 2}}) {
    const char* const classes[] = {"TPngImage", "TJPEGImage", "TIcon"};
    for (int k = 0; k < formats; ++k) {
      TEncodedImage* image = nullptr;
      std::unique_ptr<TGraphic> g = CreateGraphic(classes[k]);
      image = dynamic_cast<TEncodedImage*>(g.get());
      image->AssignBitmap(bmp);
      Put(corpus / "image_codecs" / (std::string(name) + "." + classes[k]),
          std::string(1, char(k)) + image->Data());
    }
  }
  // The example descriptions as KDF documents (mode byte: tags as texts, style names, binary
  // pictures, style block).
  for (const auto& entry :
       std::filesystem::directory_iterator(source / "tools/kdformat/examples")) {
    if (entry.path().extension() != ".kdd") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char mode : {char(0), char(1 | 2 | 8)}) {
      TKDStyle style(nullptr);
      TCustomKDFormattedData doc;
      TKDBackgroundSettings background;
      ReadDescription(entry.path().string(), ExtractBackgroundSettings(text, background), doc,
                      style);
      TKDFOptions kdf = doc.GetKDFOptions();
      kdf.Set(kdfoUseStyleNames, (mode & 2) != 0);
      kdf.Set(kdfoSaveTextStyles, (mode & 8) != 0);
      kdf.Set(kdfoSaveParaStyles, (mode & 8) != 0);
      doc.SetKDFOptions(kdf);
      std::ostringstream out;
      SaveKDF(doc, out);
      Put(corpus / "kdf_document" / (entry.path().stem().string() + (mode != 0 ? "-styles" : "")),
          std::string(1, mode) + out.str());
    }
  }
  return 0;
}
