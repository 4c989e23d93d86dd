// RTF output of picture items: a {\pict ...} group with the picture's scaling, its kind and
// its data in hexadecimal or binary form.
//
// This platform has no metafile class, so every graphic that is neither a bitmap nor of the
// registered PNG class is written through a bitmap conversion.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <sstream>

#include "document/CKDData.h"
#include "document/KDItemPicture.h"
#include "render/KDFuncs.h"

namespace kd {

namespace {

constexpr const char* kPngClass = "TPngImage";
// A saved BMP stream starts with the 14-byte file header; RTF wants the bits from the info
// header on.
constexpr size_t kBitmapFileHeaderSize = 14;

std::string Format(const char* fmt, int32_t a, int32_t b) {
  char buf[96];
  std::snprintf(buf, sizeof buf, fmt, a, b);
  return buf;
}

void WriteData(std::ostream& Stream, const std::string& Bytes, bool Binary) {
  if (Binary) {
    Stream << "{\\bin" << Bytes.size() << ' ';
    Stream.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
    Stream << '}';
    return;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(Bytes.size() * 2);
  for (unsigned char c : Bytes) {
    hex.push_back(kHex[c >> 4]);
    hex.push_back(kHex[c & 15]);
  }
  Stream << hex;
}

std::string SavedStream(const TGraphic& g) {
  std::ostringstream out;
  g.SaveToStream(out);
  return out.str();
}

// A bitmap with the pixels of g: its decoded rendering, or, when it has none, a white bitmap
// of its size with g drawn on it (when a bitmap canvas is available).
std::unique_ptr<TBitmap> ToBitmap(const TGraphic& g) {
  auto bmp = std::make_unique<TBitmap>();
  if (const TBitmap* b32 = g.AsBitmap32()) {
    bmp->Assign(*b32);
    return bmp;
  }
  bmp->SetSize(g.Width(), g.Height());
  for (int32_t y = 0; y < bmp->Height(); ++y) {
    uint8_t* row = bmp->ScanLine(y);
    std::memset(row, 0xFF, static_cast<size_t>(bmp->BytesPerRow()));
  }
  bmp->Modified();
  if (BitmapCanvasFactory() && !bmp->Empty()) {
    bmp->Canvas().Draw(0, 0, g);
    bmp->ReleaseCanvas();
  }
  return bmp;
}

void WritePng(std::ostream& Stream, const TGraphic& png, bool Binary) {
  Stream << Format("\\pngblip\\picw%d\\pich%d ", png.Width(), png.Height());
  WriteData(Stream, SavedStream(png), Binary);
}

void WriteBitmap(std::ostream& Stream, const TBitmap& bmp, TKDRTFOptions Options) {
  const bool binary = Options.Contains(kdrtfSavePicturesBinary);
  if (Options.Contains(kdrtfPNGInsteadOfBitmap) && IsGraphicClassRegistered(kPngClass)) {
    std::unique_ptr<TGraphic> g = CreateGraphic(kPngClass);
    if (auto* png = dynamic_cast<TEncodedImage*>(g.get())) {
      png->AssignBitmap(bmp);
      WritePng(Stream, *png, binary);
      return;
    }
  }
  // The row size is the distance between two rows as stored, for one-row bitmaps as well.
  Stream << "\\dibitmap0\\wbmwidthbytes" << bmp.BytesPerRow()
         << Format("\\picw%d\\pich%d", bmp.Width(), bmp.Height())
         << Format("\\picwgoal%d\\pichgoal%d ", bmp.Width() * 15, bmp.Height() * 15);
  std::string data = SavedStream(bmp);
  data.erase(0, std::min(data.size(), kBitmapFileHeaderSize));
  WriteData(Stream, data, binary);
}

}  // namespace

void TKDGraphicItemInfo::WriteRTF(std::ostream& Stream, const std::string&, TCustomKDData* Data,
                                  int32_t, const TKDIntegerList&, int32_t, double) {
  if (!Graphic) return;
  const TKDRTFOptions options = Data ? Data->GetRTFOptions() : KDDefaultRTFOptions;
  const TGraphic& g = *Graphic;

  Stream << "{\\pict";
  if (DisplayWidth > 0 && g.Width() > 0)
    Stream << "\\picscalex" << RoundHalfEven(DisplayWidth * 100.0 / g.Width());
  if (DisplayHeight > 0 && g.Height() > 0)
    Stream << "\\picscaley" << RoundHalfEven(DisplayHeight * 100.0 / g.Height());

  if (auto* bmp = dynamic_cast<const TBitmap*>(&g)) {
    WriteBitmap(Stream, *bmp, options);
  } else if (std::strcmp(g.ClassName(), kPngClass) == 0) {
    WritePng(Stream, g, options.Contains(kdrtfSavePicturesBinary));
  } else {
    WriteBitmap(Stream, *ToBitmap(g), options);
  }
  Stream << '}';
}

}  // namespace kd
