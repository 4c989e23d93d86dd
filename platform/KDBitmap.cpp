// TBitmap: pixel storage, formats and conversion, pixel access, transparency, canvas.
#include <algorithm>
#include <cstring>

#include "platform/KDGraphics.h"

namespace kd {

namespace {

// Holds TBitmap's pixels in a reference-counted byte buffer whose rows are padded to 4 bytes, and
// converts between indexed and RGB formats. ReadRaw and WriteRaw move one pixel, and the colour
// helpers translate between palette indices, raw RGB and TColor. Assign can let two bitmaps share
// a buffer; WritableBits separates them before a write. Code that reads or replaces pixels first
// calls FlushCanvas, and changes end with Modified, because AsBitmap32 compares revisions to
// decide whether its cached rendering still holds. After replacing the buffer, the resizing and
// converting methods call CanvasTargetChanged.
TRGBQuad Quad(uint8_t r, uint8_t g, uint8_t b) {
  TRGBQuad q;
  q.rgbRed = r;
  q.rgbGreen = g;
  q.rgbBlue = b;
  return q;
}

const std::vector<TRGBQuad>& StandardColors16() {
  // The order matters: these entries are also the first 16 of the default 8-bit table, and pixels
  // store positions in it.
  static const std::vector<TRGBQuad> c = {
      Quad(0, 0, 0),       Quad(128, 0, 0),   Quad(0, 128, 0),   Quad(128, 128, 0),
      Quad(0, 0, 128),     Quad(128, 0, 128), Quad(0, 128, 128), Quad(192, 192, 192),
      Quad(128, 128, 128), Quad(255, 0, 0),   Quad(0, 255, 0),   Quad(255, 255, 0),
      Quad(0, 0, 255),     Quad(255, 0, 255), Quad(0, 255, 255), Quad(255, 255, 255)};
  return c;
}

// Zero means that the format has no palette; IsIndexed relies on this.
int32_t PaletteCapacity(TPixelFormat pf) {
  switch (pf) {
    case pf1bit:
      return 2;
    case pf4bit:
      return 16;
    case pf8bit:
      return 256;
    default:
      return 0;
  }
}

bool IsIndexed(TPixelFormat pf) { return PaletteCapacity(pf) > 0; }

// Compares squared RGB distances and keeps the first of equal matches, so with the default 8-bit
// table pure red gives index 9, not its duplicate in the colour cube. An empty table gives 0.
int32_t NearestIndex(const std::vector<TRGBQuad>& table, TColor c) {
  int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  int32_t best = 0;
  // Above any possible distance, which is at most 3 * 255 * 255 = 195075, so the first entry is
  // taken whenever the table has one.
  int bestDist = 1 << 30;
  for (size_t i = 0; i < table.size(); ++i) {
    int dr = table[i].rgbRed - r, dg = table[i].rgbGreen - g, db = table[i].rgbBlue - b;
    int d = dr * dr + dg * dg + db * db;
    if (d < bestDist) {
      bestDist = d;
      best = static_cast<int32_t>(i);
      if (d == 0) break;
    }
  }
  return best;
}

int64_t StrideFor(int32_t w, TPixelFormat pf) {
  // Rounds the row up to whole 32-bit units. A 24-bit row of 5 pixels has 120 bits: (120 + 31) /
  // 32 = 4 units, or 16 bytes, one of them padding. The 64-bit product lets Allocate test the
  // result against its caps before narrowing it.
  return ((static_cast<int64_t>(w) * TBitmap::BitsPerPixel(pf) + 31) / 32) * 4;
}

// Raw pixel value in a row: palette index for indexed formats, 0x00RRGGBB otherwise.
uint32_t ReadRaw(const uint8_t* row, int32_t x, TPixelFormat pf) {
  switch (pf) {
    case pf1bit:
      // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 7 - 2 = 5.
      return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case pf4bit:
      return (x & 1) ? (row[x >> 1] & 0x0Fu) : (row[x >> 1] >> 4);
    case pf8bit:
      return row[x];
    case pf24bit: {
      const uint8_t* p = row + x * 3;
      return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
    }
    case pf32bit: {
      const uint8_t* p = row + x * 4;
      return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
    }
  }
  return 0;
}

// The counterpart of ReadRaw. Formats below 8 bits share a byte between pixels, so the neighbours'
// bits are masked and kept; surplus high bits of v are dropped.
void WriteRaw(uint8_t* row, int32_t x, TPixelFormat pf, uint32_t v) {
  switch (pf) {
    case pf1bit: {
      uint8_t mask = static_cast<uint8_t>(0x80u >> (x & 7));
      row[x >> 3] = static_cast<uint8_t>((row[x >> 3] & ~mask) | ((v & 1u) ? mask : 0));
      break;
    }
    case pf4bit: {
      uint8_t& b = row[x >> 1];
      b = (x & 1) ? static_cast<uint8_t>((b & 0xF0) | (v & 0x0F))
                  : static_cast<uint8_t>((b & 0x0F) | ((v & 0x0F) << 4));
      break;
    }
    case pf8bit:
      row[x] = static_cast<uint8_t>(v);
      break;
    case pf24bit: {
      uint8_t* p = row + x * 3;
      p[0] = static_cast<uint8_t>(v);
      p[1] = static_cast<uint8_t>(v >> 8);
      p[2] = static_cast<uint8_t>(v >> 16);
      break;
    }
    case pf32bit: {
      uint8_t* p = row + x * 4;
      p[0] = static_cast<uint8_t>(v);
      p[1] = static_cast<uint8_t>(v >> 8);
      p[2] = static_cast<uint8_t>(v >> 16);
      // The fourth byte is set to opaque on each write; ReadRaw leaves it out of the value it
      // returns.
      p[3] = 255;
      break;
    }
  }
}

// 0x00RRGGBB <-> TColor (0x00BBGGRR).
TColor RawRGBToColor(uint32_t v) {
  return RGB(static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v));
}
uint32_t ColorToRawRGB(TColor c) {
  return static_cast<uint32_t>(GetRValue(c)) << 16 | static_cast<uint32_t>(GetGValue(c)) << 8 |
         GetBValue(c);
}

TColor TableColor(const std::vector<TRGBQuad>& table, uint32_t index) {
  // A table may hold fewer entries than the format can address, so an index past its end reads as
  // black.
  if (index >= table.size()) return clBlack;
  const TRGBQuad& q = table[index];
  return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

}  // namespace

std::vector<TRGBQuad> TBitmap::DefaultColorTable(TPixelFormat pf) {
  switch (pf) {
    case pf1bit:
      return {Quad(0, 0, 0), Quad(255, 255, 255)};
    case pf4bit:
      return StandardColors16();
    case pf8bit: {
      std::vector<TRGBQuad> t = StandardColors16();
      static const uint8_t levels[6] = {0, 51, 102, 153, 204, 255};
      // Six levels per channel add 6 * 6 * 6 = 216 colours after the 16 standard ones, 232 in all.
      for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
          for (int b = 0; b < 6; ++b) t.push_back(Quad(levels[r], levels[g], levels[b]));
      // Greys fill the remaining 24 places, from 8 up to 8 + 23 * 10 = 238.
      for (int i = 0; t.size() < 256; ++i) {
        uint8_t v = static_cast<uint8_t>(8 + i * 10);
        t.push_back(Quad(v, v, v));
      }
      return t;
    }
    default:
      return {};
  }
}

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int32_t w, int32_t h, TPixelFormat pf) { Allocate(w, h, pf); }

void TBitmap::SetSizeAndFormat(int32_t w, int32_t h, TPixelFormat pf) {
  // The canvas is flushed while its old buffer still exists and told of the new one only after
  // Allocate has finished.
  FlushCanvas();
  Allocate(w, h, pf);
  CanvasTargetChanged();
}

TBitmap::~TBitmap() {
  // The canvas was created for this bitmap, so it goes first, while the pixels and palette are
  // still there.
  canvas_.reset();
  DeletePalette(palette_);
}

// Takes ownership of the handle: the previous one is deleted here and the last one in the
// destructor. Passing the current handle must do nothing, or the palette being kept would be
// deleted.
void TBitmap::SetPalette(HPALETTE p) {
  if (p == palette_) return;
  DeletePalette(palette_);
  palette_ = p;
}

int32_t TBitmap::BitsPerPixel(TPixelFormat pf) {
  switch (pf) {
    case pf1bit:
      return 1;
    case pf4bit:
      return 4;
    case pf8bit:
      return 8;
    case pf24bit:
      return 24;
    case pf32bit:
      return 32;
  }
  return 24;
}

// Replaces the pixels by a zeroed buffer of the given size and format; the palette is the
// format's default. Sizes outside the caps raise before anything changes. Callers flush and
// re-bind the canvas around it.
void TBitmap::Allocate(int32_t w, int32_t h, TPixelFormat pf) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  if (w > MaxDimension || h > MaxDimension || StrideFor(w, pf) * h > MaxTotalBytes)
    throw EInvalidGraphic("Bitmap size " + std::to_string(w) + " x " + std::to_string(h) +
                          " is too large");
  int64_t stride = StrideFor(w, pf);
  // A new buffer replaces the pointer instead of resizing the old vector, so whoever still holds
  // the old one, such as SetSize or a sharing bitmap, keeps its pixels.
  bits_ = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(stride * h), uint8_t{0});
  width_ = w;
  height_ = h;
  format_ = pf;
  stride_ = static_cast<int32_t>(stride);
  colors_ = DefaultColorTable(pf);
  Modified();
}

void TBitmap::SetSize(int32_t w, int32_t h) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  if (w == width_ && h == height_) return;
  FlushCanvas();
  const std::shared_ptr<const std::vector<uint8_t>> old = bits_;  // kept alive, not copied
  std::vector<TRGBQuad> oldColors = colors_;
  int32_t oldW = width_, oldH = height_, oldStride = stride_;
  Allocate(w, h, format_);
  // Allocate has reset the table to the default, but the copied indices have their meaning only
  // with the old colours.
  colors_ = oldColors;
  int32_t cw = std::min(oldW, w), ch = std::min(oldH, h);
  int32_t bpp = BitsPerPixel(format_);
  for (int32_t y = 0; y < ch; ++y) {
    const uint8_t* src = old->data() + static_cast<size_t>(y) * oldStride;
    uint8_t* dst = WritableBits() + static_cast<size_t>(y) * stride_;
    if (bpp >= 8) {
      memcpy(dst, src, static_cast<size_t>(cw) * (bpp / 8));
    } else {
      // Below 8 bits, pixels go one by one so that the unused bits of the last old byte stay
      // behind. Widening a 1-bit row from 3 to 10 pixels must leave pixels 3 to 7 zero, which a
      // byte copy would not ensure.
      for (int32_t x = 0; x < cw; ++x) WriteRaw(dst, x, format_, ReadRaw(src, x, format_));
    }
  }
  Modified();
  CanvasTargetChanged();
}

void TBitmap::SetPixelFormat(TPixelFormat pf) {
  if (pf == format_) return;
  FlushCanvas();
  const std::shared_ptr<const std::vector<uint8_t>> old = bits_;  // kept alive, not copied
  std::vector<TRGBQuad> oldColors = colors_;
  TPixelFormat oldFormat = format_;
  int32_t oldStride = stride_;
  Allocate(width_, height_, pf);
  // Indexed to a larger indexed format keeps the indices: the old palette comes first.
  bool keepIndices = IsIndexed(oldFormat) && IsIndexed(pf) &&
                     static_cast<int32_t>(oldColors.size()) <= PaletteCapacity(pf);
  if (keepIndices) {
    std::vector<TRGBQuad> table = oldColors;
    std::vector<TRGBQuad> def = DefaultColorTable(pf);
    // Only the tail comes from the default table. Going from 1 to 4 bits, entries 0 and 1 stay and
    // entries 2 to 15 are defaults, so old indices show the same colours.
    for (size_t i = table.size(); i < def.size(); ++i) table.push_back(def[i]);
    colors_ = table;
  }
  for (int32_t y = 0; y < height_; ++y) {
    const uint8_t* src = old->data() + static_cast<size_t>(y) * oldStride;
    uint8_t* dst = WritableBits() + static_cast<size_t>(y) * stride_;
    for (int32_t x = 0; x < width_; ++x) {
      uint32_t raw = ReadRaw(src, x, oldFormat);
      if (keepIndices) {
        WriteRaw(dst, x, pf, raw);
        continue;
      }
      // Otherwise each pixel passes through its real colour. Allocate has already installed the
      // new format's default table, and that is what NearestIndex searches.
      TColor c = IsIndexed(oldFormat) ? TableColor(oldColors, raw) : RawRGBToColor(raw);
      WriteRaw(dst, x, pf,
               IsIndexed(pf) ? static_cast<uint32_t>(NearestIndex(colors_, c)) : ColorToRawRGB(c));
    }
  }
  Modified();
  CanvasTargetChanged();
}

uint8_t* TBitmap::WritableBits() {
  if (!bits_) return nullptr;
  // Copy on write: a buffer with another holder is duplicated first. Fetch the pointer just before
  // writing, since one kept from earlier may point into a buffer that has since been shared or
  // replaced.
  if (bits_.use_count() > 1) bits_ = std::make_shared<std::vector<uint8_t>>(*bits_);
  return bits_->data();
}

uint8_t* TBitmap::BindPixels() {
  // From here on the caller can write through the raw pointer without passing WritableBits, so the
  // flag makes Assign copy pixels instead of sharing them.
  bitsBound_ = true;
  return Empty() ? nullptr : WritableBits();
}

uint8_t* TBitmap::ScanLine(int32_t row) {
  if (row < 0 || row >= height_) throw EInvalidGraphic("Scan line index out of range");
  FlushCanvas();
  // Marked as changed in advance, because the caller writes through the pointer after this method
  // has returned. Request the row again for a later round of writing.
  Modified();
  return WritableBits() + static_cast<size_t>(row) * stride_;
}

const uint8_t* TBitmap::ScanLine(int32_t row) const {
  if (row < 0 || row >= height_) throw EInvalidGraphic("Scan line index out of range");
  FlushCanvas();
  return Bits() + static_cast<size_t>(row) * stride_;
}

// Checks no bounds and flushes nothing, as it runs per pixel: PixelColor does both first, and
// AsBitmap32 flushes once before its loops.
uint32_t TBitmap::RawPixel(int32_t x, int32_t y) const {
  return ReadRaw(Bits() + static_cast<size_t>(y) * stride_, x, format_);
}

TColor TBitmap::PixelColor(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return clNone;
  FlushCanvas();
  uint32_t raw = RawPixel(x, y);
  return IsIndexed(format_) ? TableColor(colors_, raw) : RawRGBToColor(raw);
}

void TBitmap::SetPixelColor(int32_t x, int32_t y, TColor c) {
  // Outside coordinates and clNone are ignored, so the clNone that PixelColor returns for an
  // outside point can be passed back without effect.
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || c == clNone) return;
  FlushCanvas();
  // System colours must become plain RGB before channels are extracted or compared.
  c = ColorToRGB(c);
  uint32_t raw =
      IsIndexed(format_) ? static_cast<uint32_t>(NearestIndex(colors_, c)) : ColorToRawRGB(c);
  WriteRaw(WritableBits() + static_cast<size_t>(y) * stride_, x, format_, raw);
  Modified();
}

// Automatic transparency takes the bottom-left pixel's colour.
TColor TBitmap::TransparentColor() const {
  // clDefault selects the corner pixel even when the mode is not automatic. In a bitmap 10 rows
  // high that pixel is (0, 9).
  if (TransparentMode == tmAuto || TransparentColorValue == clDefault) {
    if (Empty()) return clNone;
    return PixelColor(0, height_ - 1);
  }
  return ColorToRGB(TransparentColorValue);
}

// Creates the canvas on first use and keeps it. A missing factory and a factory that returns null
// both raise, so the reference is valid until ReleaseCanvas or destruction.
TCanvas& TBitmap::Canvas() {
  if (!canvas_) {
    const TBitmapCanvasFactory& f = BitmapCanvasFactory();
    if (!f) throw EInvalidGraphic("No bitmap canvas is available");
    canvas_ = f(*this);
    if (!canvas_) throw EInvalidGraphic("No bitmap canvas is available");
  }
  return *canvas_;
}

void TBitmap::ReleaseCanvas() {
  if (!canvas_) return;
  // Pending drawing must reach the pixels before the canvas is destroyed.
  canvas_->FlushTarget();
  canvas_.reset();
  Modified();
}

void TBitmap::Assign(const TPersistent& source) {
  if (&source == this) return;
  if (const auto* b = dynamic_cast<const TBitmap*>(&source)) {
    // The source is flushed first so that what was drawn on it is in the buffer about to be shared
    // or copied.
    b->FlushCanvas();
    FlushCanvas();
    // Sharing needs both sides unbound, since a write through a bound pointer would show in the
    // other bitmap too.
    if (!bitsBound_ && !b->bitsBound_)
      bits_ = b->bits_;  // shared until one of the two writes
    else if (bitsBound_ && bits_ && b->bits_)
      *bits_ = *b->bits_;  // into the bound buffer, which keeps its place when the size stays
    else
      bits_ = b->bits_ ? std::make_shared<std::vector<uint8_t>>(*b->bits_) : nullptr;
    colors_ = b->colors_;
    width_ = b->width_;
    height_ = b->height_;
    format_ = b->format_;
    stride_ = b->stride_;
    // Each bitmap deletes its own palette, so the copy needs a handle of its own.
    SetPalette(CopyPalette(b->palette_));
    transparent_ = b->transparent_;
    TransparentMode = b->TransparentMode;
    TransparentColorValue = b->TransparentColorValue;
    Modified();
    CanvasTargetChanged();
    // The source's 32-bit rendering of the shared pixels serves the copy too.
    if (bits_ && bits_ == b->bits_ && b->cache32_ && b->cacheRevision_ == b->revision_) {
      auto c = std::make_unique<TBitmap>();
      // The cached rendering is 32-bit and has no cache of its own, so this nested call goes no
      // deeper.
      c->Assign(*b->cache32_);
      cache32_ = std::move(c);
      // Taken after Modified() above, so that AsBitmap32 finds the copied cache current.
      cacheRevision_ = revision_;
    }
    return;
  }
  if (const auto* g = dynamic_cast<const TGraphic*>(&source)) {
    const TBitmap* px = g->AsBitmap32();
    if (!px) {
      // A graphic without a rendering leaves an empty bitmap that keeps its pixel format.
      SetSizeAndFormat(0, 0, format_);
    } else {
      Assign(*px);
      // Keep the source's own transparency, not that of its rendering.
      transparent_ = g->Transparent();
    }
    return;
  }
  TPersistent::Assign(source);
}

// A 32-bit rendering: the bitmap itself when it is 32-bit, else a cached conversion. While a
// canvas exists its drawing cannot be tracked, so the conversion is then redone every time.
const TBitmap* TBitmap::AsBitmap32() const {
  if (Empty()) return nullptr;
  if (format_ == pf32bit) return this;
  if (!cache32_ || cacheRevision_ != revision_ || canvas_) {
    FlushCanvas();
    auto c = std::make_unique<TBitmap>(width_, height_, pf32bit);
    for (int32_t y = 0; y < height_; ++y) {
      uint8_t* dst = c->WritableBits() + static_cast<size_t>(y) * c->stride_;
      for (int32_t x = 0; x < width_; ++x) {
        uint32_t raw = RawPixel(x, y);
        WriteRaw(dst, x, pf32bit,
                 IsIndexed(format_) ? ColorToRawRGB(TableColor(colors_, raw)) : raw);
      }
    }
    cache32_ = std::move(c);
    cacheRevision_ = revision_;
  }
  // Set on every call, because a change of transparency alone need not cause a new conversion.
  cache32_->transparent_ = transparent_;
  cache32_->TransparentMode = TransparentMode;
  cache32_->TransparentColorValue = TransparentColorValue;
  // Still owned by this bitmap: a later call that converts again destroys it, so callers should
  // not keep the pointer.
  return cache32_.get();
}

std::unique_ptr<TGraphic> TBitmap::Clone() const {
  auto b = std::make_unique<TBitmap>();
  // Through Assign, the clone shares the pixels until one side writes, unless this bitmap's buffer
  // is bound.
  b->Assign(*this);
  return b;
}

}  // namespace kd
