// Bitmaps: BMP round trips, foreign BMP layouts, bad streams, formats, transparency, palettes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "platform/KDGraphics.h"
#include "tests/support/FixedCanvas.h"

namespace kd {
namespace {

// Goes through a string so that tests can check, cut or patch the saved bytes before loading them
// again.
std::string Save(const TBitmap& b) {
  std::ostringstream out;
  b.SaveToStream(out);
  return out.str();
}

// Nothing is caught here: an exception from LoadFromStream reaches the caller, which the
// bad-stream cases depend on.
void Load(TBitmap& b, const std::string& data) {
  std::istringstream in(data);
  b.LoadFromStream(in);
}

// Writes v little-endian, byte i taking bits 8i to 8i + 7, so 0x00400F80 is stored as 80 0F 40 00.
// It overwrites bytes that already exist; the string doesn't grow, so at + 4 must not pass
// s.size().
void Put32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put16(std::string& s, size_t at, uint16_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8);
}

// A 5 x 3 picture with a different colour in every pixel (indexed formats: palette entries).
std::unique_ptr<TBitmap> Pattern(TPixelFormat pf) {
  auto p = std::make_unique<TBitmap>(5, 3, pf);
  TBitmap& b = *p;
  int n = static_cast<int>(b.ColorTable().size());
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      // k runs from 0 to 14, so red reaches 238, green falls to 129 and blue reaches 71. No
      // channel wraps in its uint8_t, and red alone already tells the pixels apart.
      int k = y * 5 + x;
      TColor c = RGB(static_cast<uint8_t>(k * 17), static_cast<uint8_t>(255 - k * 9),
                     static_cast<uint8_t>(k * 5 + 1));
      // n is 0 for formats without a colour table. With one, k % n cycles through the entries, so
      // a two-entry table alternates 0, 1, 0, 1, and each colour asked for has an exact match in
      // the table.
      if (n) {
        const TRGBQuad& q = b.ColorTable()[static_cast<size_t>(k % n)];
        c = RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
      }
      b.SetPixelColor(x, y, c);
    }
  return p;
}

TEST(BitmapTest, BmpRoundTripKeepsEveryPixel) {
  struct Case {
    TPixelFormat pf;
    int bpp;
    // Four bytes per palette entry: 2, 16 and 256 entries give 8, 64 and 1024 bytes.
    size_t tableBytes;
  } cases[] = {
      {pf1bit, 1, 8}, {pf4bit, 4, 64}, {pf8bit, 8, 1024}, {pf24bit, 24, 0}, {pf32bit, 32, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.bpp);
    std::unique_ptr<TBitmap> owner = Pattern(k.pf);
    const TBitmap& src = *owner;
    std::string data = Save(src);
    // Rows are padded to whole 32-bit words. Five pixels at 24 bits are 120 bits: (120 + 31) / 32
    // = 4 words, or 16 bytes; at 1 bit they still take a full word, 4 bytes.
    int32_t stride = ((5 * k.bpp + 31) / 32) * 4;
    // 54 is the 14-byte file header plus the 40-byte info header. The 8-bit case comes to 54 +
    // 1024 + 3 * 8 = 1102 bytes. A wrong size has to end the test here, because the substr calls
    // below count on these offsets.
    ASSERT_EQ(data.size(), 54 + k.tableBytes + 3 * static_cast<size_t>(stride));
    EXPECT_EQ(data.substr(0, 2), "BM");
    // Rows are written bottom-up: the file's first row is the bitmap's last.
    EXPECT_EQ(data.substr(54 + k.tableBytes, static_cast<size_t>(stride)),
              std::string(reinterpret_cast<const char*>(src.ScanLine(2)), stride));

    // Starts at another size, so the checks for 5 x 3 can pass only if the load replaced it.
    TBitmap dst(1, 1, pf24bit);
    Load(dst, data);
    EXPECT_EQ(dst.PixelFormat(), k.pf);
    ASSERT_EQ(dst.Width(), 5);
    ASSERT_EQ(dst.Height(), 3);
    EXPECT_EQ(dst.ColorTable().size(), src.ColorTable().size());
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x)
        EXPECT_EQ(dst.PixelColor(x, y), src.PixelColor(x, y)) << x << "," << y;
  }
}

// A 2 x 2 24-bit file written by hand; height negative means rows top-down.
std::string Handmade24(int32_t height) {
  // Two rows of 8 bytes follow the headers: two pixels take 6 bytes, padded to 8. Header fields
  // not set below stay 0, among them the compression field at offset 30, which means uncompressed.
  std::string d(54 + 16, '\0');
  d[0] = 'B';
  d[1] = 'M';
  // Offsets used from here on: 2 file size, 10 start of the pixels, 14 info header size, 18 width,
  // 22 height, 26 planes, 28 bits per pixel.
  Put32(d, 2, static_cast<uint32_t>(d.size()));
  Put32(d, 10, 54);
  Put32(d, 14, 40);
  Put32(d, 18, 2);
  // The cast keeps the two's complement bits, so -2 is stored as FE FF FF FF and reads back as a
  // negative height.
  Put32(d, 22, static_cast<uint32_t>(height));
  Put16(d, 26, 1);
  Put16(d, 28, 24);
  // first file row: blue, green; second: red, white (each row padded to 8 bytes)
  const unsigned char rows[16] = {255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0};
  for (int i = 0; i < 16; ++i) d[54 + i] = static_cast<char>(rows[i]);
  return d;
}

TEST(BitmapTest, ReadsTopDownAndBitFieldFiles) {
  TBitmap b;
  Load(b, Handmade24(-2));
  EXPECT_EQ(b.PixelColor(0, 0), clBlue);
  EXPECT_EQ(b.PixelColor(1, 1), clWhite);
  // Only the sign of the height differs from the load above; the pixel bytes are the same.
  Load(b, Handmade24(2));
  EXPECT_EQ(b.PixelColor(0, 0), clRed) << "bottom-up: the first file row is the last";

  // 1 x 1, 32 bits, bit fields with red in the low byte and a 4-bit green.
  std::string d(54 + 12 + 4, '\0');
  d[0] = 'B';
  d[1] = 'M';
  // The pixel starts at 66 because three 4-byte masks, for red, green and blue, stand between the
  // 54 header bytes and it.
  Put32(d, 10, 66);
  Put32(d, 14, 40);
  Put32(d, 18, 1);
  Put32(d, 22, 1);
  Put16(d, 26, 1);
  Put16(d, 28, 32);
  Put32(d, 30, 3);  // BI_BITFIELDS
  Put32(d, 54, 0x000000FF);
  Put32(d, 58, 0x00000F00);
  Put32(d, 62, 0x00FF0000);
  // Green has only 4 bits, so its full value 0xF must be scaled to 0xFF; merely shifting it up
  // would give 0xF0. Red and blue have 8-bit masks and come through unchanged.
  Put32(d, 66, 0x00400F80);  // red 0x80, green 0xF (full), blue 0x40
  Load(b, d);
  EXPECT_EQ(b.PixelFormat(), pf32bit);
  EXPECT_EQ(b.PixelColor(0, 0), RGB(0x80, 0xFF, 0x40));

  // 0 pixels wide: rows without bytes.
  std::string narrow = Handmade24(3);
  // At width 2, three rows would need 24 bytes and the file holds 16. With width 0 the rows take
  // no bytes, so nothing is missing and the load must succeed.
  Put32(narrow, 18, 0);
  Load(b, narrow);
  EXPECT_EQ(b.Width(), 0);
  EXPECT_EQ(b.Height(), 3);
}

TEST(BitmapTest, BadStreamsRaiseAndChangeNothing) {
  const std::string good = Save(*Pattern(pf8bit));
  // A copy of s with the 32- or 16-bit field at byte `at` replaced.
  const auto With32 = [](std::string s, size_t at, uint32_t v) {
    Put32(s, at, v);
    return s;
  };
  const auto With16 = [](std::string s, size_t at, uint16_t v) {
    Put16(s, at, v);
    return s;
  };
  // Each case spoils one aspect of a valid 1102-byte, 8-bit file. 30000 x 30000 keeps each side
  // below the 40000 refused on its own, yet asks for 900 million bytes; 8000 x 8000 asks for 64
  // million that the stream doesn't hold. The height 0x80000000 has no positive counterpart in 32
  // bits, so it can't simply be negated. Offset 46 is the count of colours used.
  struct Case {
    const char* name;
    std::string data;
  } cases[] = {
      {"empty", ""},
      {"not a BMP", "XM" + good.substr(2)},
      {"header cut", good.substr(0, 30)},
      {"palette cut", good.substr(0, 54 + 500)},
      {"pixels cut", good.substr(0, good.size() - 1)},
      {"negative width", With32(good, 18, static_cast<uint32_t>(-5))},
      {"width too large", With32(good, 18, 40000)},
      {"height too large", With32(good, 22, static_cast<uint32_t>(-40000))},
      {"smallest negative height", With32(good, 22, 0x80000000u)},
      {"too many bytes", With32(With32(good, 18, 30000), 22, 30000)},
      {"claims a big image, holds little", With32(With32(good, 18, 8000), 22, 8000)},
      {"16 bits", With16(good, 28, 16)},
      {"7 bits", With16(good, 28, 7)},
      {"run-length compressed", With32(good, 30, 1)},
      {"two planes", With16(good, 26, 2)},
      {"colour table past 256", With32(good, 46, 300)},
      {"core header", With32(good, 14, 12)},
      {"pixel offset past the end", With32(good, 10, 0xFFFFFFF0u)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The target is 24-bit while the data describes an 8-bit image of the same 5 x 3 size, so the
    // format check is the one that shows a load which changed the bitmap before it failed.
    std::unique_ptr<TBitmap> owner = Pattern(pf24bit);
    TBitmap& b = *owner;
    EXPECT_THROW(Load(b, k.data), EInvalidGraphic);
    EXPECT_EQ(b.Width(), 5);
    EXPECT_EQ(b.Height(), 3);
    EXPECT_EQ(b.PixelFormat(), pf24bit);
    EXPECT_EQ(b.PixelColor(4, 2), Pattern(pf24bit)->PixelColor(4, 2));
  }
}

TEST(BitmapTest, FormatConversionAndResize) {
  TBitmap b(3, 2, pf24bit);
  b.SetPixelColor(0, 0, clRed);
  b.SetPixelColor(1, 0, RGB(250, 5, 5));
  b.SetPixelColor(2, 1, clWindow);  // system colours resolve
  EXPECT_EQ(b.PixelColor(2, 1), clWhite);
  b.SetPixelFormat(pf8bit);
  EXPECT_EQ(b.PixelColor(0, 0), clRed);
  EXPECT_EQ(b.PixelColor(1, 0), clRed) << "the nearest palette entry";
  b.SetPixelFormat(pf32bit);
  // Three pixels of four bytes; 32-bit rows never need padding.
  EXPECT_EQ(b.BytesPerRow(), 12);
  EXPECT_EQ(b.ScanLine(0)[2], 255) << "third byte is red";
  EXPECT_EQ(b.ScanLine(0)[3], 255) << "conversion sets the fourth byte";
  // The height is 2, so row 2 is the first one past the end.
  EXPECT_THROW(b.ScanLine(2), EInvalidGraphic);

  // Indexed to a larger indexed format keeps the indices, and so the colours.
  TBitmap mono(9, 1, pf1bit);
  // The quad is ordered blue, green, red, reserved, which is why this entry reads back below as
  // RGB(30, 20, 10).
  mono.ColorTable()[1] = TRGBQuad{10, 20, 30, 0};
  // In a 1-bit row the highest bit is the leftmost pixel, so bit 7 of byte 1 is pixel 8. This
  // stores index 1 directly, without a colour match.
  mono.ScanLine(0)[1] = 0x80;  // pixel 8
  mono.SetPixelFormat(pf8bit);
  EXPECT_EQ(mono.ScanLine(0)[8], 1);
  EXPECT_EQ(mono.PixelColor(8, 0), RGB(30, 20, 10));

  // From 3 x 2 to 2 x 3: column 2 is dropped and row 2 is added.
  b.SetSize(2, 3);
  EXPECT_EQ(b.PixelColor(0, 0), clRed) << "pixels inside stay";
  EXPECT_EQ(b.PixelColor(1, 2), clBlack) << "new pixels are zero";
  // Reading a pixel outside gives clNone, whereas ScanLine throws for a row outside.
  EXPECT_EQ(b.PixelColor(5, 5), clNone);
  // The refused size must leave the bitmap as it was, hence the width check after it.
  EXPECT_THROW(b.SetSize(TBitmap::MaxDimension + 1, 1), EInvalidGraphic);
  EXPECT_EQ(b.Width(), 2);
}

// A canvas that draws straight into its bitmap's rows, as a realisation that wraps them does:
// it keeps the row address until the bitmap says its pixels were reallocated.
class TRowsCanvas : public TFixedCanvas {
 public:
  // Takes the row address at once, so the canvas can paint before any notice arrives.
  explicit TRowsCanvas(TBitmap& b) : TFixedCanvas(b), bmp_(b) { Bind(); }
  // The old row address is dead once the pixels are reallocated, so it is fetched again on each
  // notice; the count lets the test see duplicate notices as well as missed ones.
  void TargetChanged() override {
    ++Rebinds;
    Bind();
  }
  // Writes blue-green-red bytes of white at (0, 0) of the rows it holds.
  void PaintCorner() {
    // Three bytes are one whole 24-bit pixel, or the colour part of a 32-bit one, so the same
    // write suits both formats. rows_ is null while the bitmap is empty.
    if (rows_) std::fill(rows_, rows_ + 3, 0xFF);
  }
  int Rebinds = 0;

 private:
  void Bind() { rows_ = bmp_.Empty() ? nullptr : bmp_.ScanLine(0); }
  TBitmap& bmp_;
  uint8_t* rows_ = nullptr;
};

TEST(BitmapTest, EveryPixelReplacementRebindsTheCanvas) {
  // The factory is shared by all bitmaps, so the previous one is kept and put back at the end;
  // otherwise later tests would be given a TRowsCanvas.
  TBitmapCanvasFactory before = BitmapCanvasFactory();
  SetBitmapCanvasFactory([](TBitmap& b) { return std::make_unique<TRowsCanvas>(b); });
  const std::string bmpData = Save(*Pattern(pf24bit));
  struct Case {
    const char* name;
    std::function<void(TBitmap&)> replace;
  } cases[] = {
      {"SetSize", [](TBitmap& b) { b.SetSize(40, 30); }},
      {"SetSizeAndFormat", [](TBitmap& b) { b.SetSizeAndFormat(40, 30, pf24bit); }},
      {"SetPixelFormat", [](TBitmap& b) { b.SetPixelFormat(pf32bit); }},
      {"LoadFromStream", [&](TBitmap& b) { Load(b, bmpData); }},
      {"Assign a bitmap", [](TBitmap& b) { b.Assign(TBitmap(40, 30, pf24bit)); }},
      {"Assign an empty graphic", [](TBitmap& b) { b.Assign(TPngImage()); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TBitmap b(4, 4, pf24bit);
    // The cast holds because the factory set above makes this canvas. The reference is used again
    // after the replacement, so the bitmap must keep the same canvas object throughout.
    auto& canvas = static_cast<TRowsCanvas&>(b.Canvas());
    k.replace(b);
    // Exactly one notice per replacement, even where size and format change together.
    EXPECT_EQ(canvas.Rebinds, 1);
    canvas.PaintCorner();  // into freed rows if the canvas was not told
    if (!b.Empty()) {
      EXPECT_EQ(b.PixelColor(0, 0), clWhite);
    }
  }
  SetBitmapCanvasFactory(before);
}

TEST(BitmapTest, AutomaticTransparentColourIsTheBottomLeftPixel) {
  TBitmap b(2, 2, pf24bit);
  // y grows downwards, so (0, 1) is the bottom-left pixel of a 2 x 2 bitmap.
  b.SetPixelColor(0, 1, clLime);
  EXPECT_EQ(b.TransparentColor(), clLime);
  // Setting a colour also switches the mode to tmFixed, and the system colour comes back resolved.
  b.SetTransparentColor(clWindow);
  EXPECT_EQ(b.TransparentMode, tmFixed);
  EXPECT_EQ(b.TransparentColor(), clWhite);
  EXPECT_EQ(TBitmap().TransparentColor(), clNone);
}

TEST(BitmapTest, BitmapOwnsItsPalette) {
  // The count covers all live palettes, so the checks are relative to its value at the start.
  int32_t before = LivePaletteCount();
  TLogPalette lp;
  lp.palPalEntry.resize(2);
  {
    TBitmap a(1, 1, pf8bit);
    // The bitmap takes the palette over: the test never deletes it, yet the count is back at its
    // start after the block.
    a.SetPalette(CreatePalette(lp));
    TBitmap b;
    b.Assign(a);
    EXPECT_NE(b.Palette(), 0u);
    EXPECT_NE(b.Palette(), a.Palette()) << "the copy has a palette of its own";
    a.SetPalette(CreatePalette(lp));  // replaces and deletes the first
    // Two remain: the new palette of a and the copy held by b.
    EXPECT_EQ(LivePaletteCount(), before + 2);
  }
  EXPECT_EQ(LivePaletteCount(), before);
}

TEST(BitmapTest, GraphicFactoryAndPicture) {
  RegisterStandardGraphics();
  for (const char* name : {"TBitmap", "TPngImage", "TJPEGImage", "TIcon"}) {
    std::unique_ptr<TGraphic> g = CreateGraphic(name);
    ASSERT_NE(g, nullptr) << name;
    EXPECT_STREQ(g->ClassName(), name);
  }
  // An unknown class name gives null, not an exception.
  EXPECT_EQ(CreateGraphic("TMetafile"), nullptr);
  // The extension is given with its dot, and its case doesn't matter.
  EXPECT_STREQ(CreateGraphicForExtension(".BMP")->ClassName(), "TBitmap");

  TPicture pic;
  int changes = 0;
  pic.OnChange = [&] { ++changes; };
  std::unique_ptr<TBitmap> owner = Pattern(pf24bit);
  TBitmap& b = *owner;
  pic.SetGraphic(&b);
  EXPECT_NE(pic.Graphic(), &b) << "the picture keeps a copy";
  EXPECT_EQ(pic.Width(), 5);
  EXPECT_EQ(pic.Bitmap().PixelColor(1, 1), b.PixelColor(1, 1));
  pic.SetGraphic(nullptr);
  EXPECT_EQ(pic.Graphic(), nullptr);
  // One change for setting the graphic and one for clearing it; the reads in between raise none.
  EXPECT_EQ(changes, 2);
}

// A stand-in codec: the "file" is "IMG" followed by width and height digits.
TEST(BitmapTest, EncodedImagesGoThroughTheCodec) {
  TImageCodec codec;
  codec.Decode = [](const std::string& data, TBitmap& out) {
    // Exactly five bytes, so each dimension is a single digit: "IMG32" decodes to 3 x 2. Returning
    // false is how a codec reports bad data, and the image turns that into EInvalidGraphic.
    if (data.size() != 5 || data.compare(0, 3, "IMG") != 0) return false;
    out.SetSizeAndFormat(data[3] - '0', data[4] - '0', pf32bit);
    return true;
  };
  codec.Encode = [](const TBitmap& in, std::string& data) {
    data = "IMG" + std::to_string(in.Width()) + std::to_string(in.Height());
    return true;
  };
  // Installed for PNG only, which is why the JPEG image at the end can't load data in the same
  // form.
  SetImageCodec("PNG", codec);

  TPngImage png;
  std::istringstream good("IMG32");
  png.LoadFromStream(good);
  EXPECT_EQ(png.Width(), 3);
  EXPECT_EQ(png.Height(), 2);
  // Five bytes long, so it passes the length test and is refused for its prefix.
  std::istringstream bad("JUNK!");
  EXPECT_THROW(png.LoadFromStream(bad), EInvalidGraphic);
  EXPECT_EQ(png.Width(), 3) << "unchanged after bad data";
  std::ostringstream out;
  png.SaveToStream(out);
  EXPECT_EQ(out.str(), "IMG32") << "the file is written back as read";

  TBitmap bmp(4, 1, pf24bit);
  png.Assign(bmp);  // encoded through the codec
  EXPECT_EQ(png.Data(), "IMG41");
  std::unique_ptr<TGraphic> copy = png.Clone();
  EXPECT_EQ(copy->Width(), 4);
  TJPEGImage jpeg;  // no JPEG codec installed
  std::istringstream any("IMG11");
  EXPECT_THROW(jpeg.LoadFromStream(any), EInvalidGraphic);
}

TEST(BitmapTest, FontSizeHeightAndLogicalFont) {
  TFont f;
  // A negative height is the character height in pixels. At 96 pixels per inch 10 points are 10 *
  // 96 / 72 = 13.3, stored as -13; read back, 13 * 72 / 96 = 9.75 rounds to 10.
  EXPECT_EQ(f.Height(), -13);
  EXPECT_EQ(f.Size(), 10);
  f.SetSize(12);
  EXPECT_EQ(f.Height(), -16);
  f.SetPixelsPerInch(192);
  EXPECT_EQ(f.Height(), -16) << "the height is what the font holds";
  // The size is derived from the height held: 16 * 72 / 192 = 6.
  EXPECT_EQ(f.Size(), 6);
  // The revision moves when the face changes, so it stays put for a colour and must differ after
  // SetLogFont.
  uint64_t rev = f.Revision();
  f.SetColor(clRed);
  EXPECT_EQ(f.Revision(), rev) << "colour is not part of the face";

  TLogFont lf;
  lf.lfHeight = -20;
  lf.lfWeight = 700;
  lf.lfItalic = 1;
  snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "Courier New");
  f.SetLogFont(lf);
  EXPECT_TRUE(f.HasLogFont());
  EXPECT_EQ(f.Name(), "Courier New");
  EXPECT_EQ(f.Height(), -20);
  EXPECT_EQ(f.Style(), (TFontStyles{fsBold, fsItalic}));
  EXPECT_NE(f.Revision(), rev);
  // The height is already -20; setting it drops the record even though the value doesn't change.
  f.SetHeight(-20);
  EXPECT_FALSE(f.HasLogFont()) << "setting a property drops the record";
}

}  // namespace
}  // namespace kd
