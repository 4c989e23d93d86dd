// BMP stream reading and writing for TBitmap.
//
// Read: file header + an info header of 40 bytes or more, bottom-up or top-down rows, 1/4/8/24/32
// bits per pixel uncompressed, and 32 bits with bit-field masks. Every size is checked against
// the caps before memory is taken, and pixel data is read in chunks, so a short stream that
// claims a huge image allocates only what it holds. A bad stream raises EInvalidGraphic and
// leaves the bitmap as it was.
// Write: bottom-up, uncompressed, 40-byte info header, palette for indexed formats.
#include <algorithm>
#include <cstring>
#include <istream>
#include <ostream>

#include "platform/KDGraphics.h"

namespace kd {

namespace {

constexpr uint32_t kBI_RGB = 0, kBI_BITFIELDS = 3;
constexpr int32_t kFileHeaderSize = 14, kInfoHeaderSize = 40;

[[noreturn]] void Invalid(const std::string& why) {
  throw EInvalidGraphic("Bitmap image is not valid: " + why);
}

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
int32_t I32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }

void Put16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Reads exactly n bytes or raises "truncated data".
void ReadExact(std::istream& in, uint8_t* dst, int64_t n) {
  if (n <= 0) return;
  in.read(reinterpret_cast<char*>(dst), static_cast<std::streamsize>(n));
  if (in.gcount() != static_cast<std::streamsize>(n)) Invalid("truncated data");
}

// Reads n bytes in chunks so that memory grows only with the data actually present.
std::vector<uint8_t> ReadChunked(std::istream& in, int64_t n) {
  std::vector<uint8_t> out;
  constexpr int64_t kChunk = int64_t{1} << 20;
  while (static_cast<int64_t>(out.size()) < n) {
    size_t have = out.size();
    int64_t part = std::min(kChunk, n - static_cast<int64_t>(have));
    out.resize(have + static_cast<size_t>(part));
    ReadExact(in, out.data() + have, part);
  }
  return out;
}

void Skip(std::istream& in, int64_t n) {
  uint8_t buf[4096];
  while (n > 0) {
    int64_t part = std::min<int64_t>(n, sizeof buf);
    ReadExact(in, buf, part);
    n -= part;
  }
}

// A channel mask as shift and bit count, to scale the field to 8 bits.
struct Channel {
  uint32_t mask = 0;
  int shift = 0, bits = 0;
  explicit Channel(uint32_t m) : mask(m) {
    if (!m) return;
    while (!((m >> shift) & 1u)) ++shift;
    while (bits + shift < 32 && ((m >> (shift + bits)) & 1u)) ++bits;
  }
  uint8_t Extract(uint32_t v) const {
    if (!bits) return 0;
    uint32_t f = (v & mask) >> shift;
    uint32_t maxv = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1);
    return static_cast<uint8_t>((static_cast<uint64_t>(f) * 255 + maxv / 2) / maxv);
  }
};

}  // namespace

void TBitmap::LoadFromStream(std::istream& in) {
  uint8_t fh[kFileHeaderSize];
  ReadExact(in, fh, kFileHeaderSize);
  if (fh[0] != 'B' || fh[1] != 'M') Invalid("not a BMP file");
  uint32_t offBits = U32(fh + 10);

  uint8_t sizeField[4];
  ReadExact(in, sizeField, 4);
  uint32_t infoSize = U32(sizeField);
  if (infoSize < static_cast<uint32_t>(kInfoHeaderSize) || infoSize > 1024)
    Invalid("unsupported header size " + std::to_string(infoSize));
  std::vector<uint8_t> ih(infoSize);
  memcpy(ih.data(), sizeField, 4);
  ReadExact(in, ih.data() + 4, infoSize - 4);
  int64_t consumed = kFileHeaderSize + infoSize;

  int64_t w = I32(&ih[4]);
  int64_t hRaw = I32(&ih[8]);
  uint16_t planes = U16(&ih[12]);
  uint16_t bpp = U16(&ih[14]);
  uint32_t compression = U32(&ih[16]);
  uint32_t clrUsed = U32(&ih[32]);
  bool topDown = hRaw < 0;
  int64_t h = topDown ? -hRaw : hRaw;

  TPixelFormat pf;
  switch (bpp) {
    case 1:
      pf = pf1bit;
      break;
    case 4:
      pf = pf4bit;
      break;
    case 8:
      pf = pf8bit;
      break;
    case 24:
      pf = pf24bit;
      break;
    case 32:
      pf = pf32bit;
      break;
    default:
      Invalid("unsupported bit depth " + std::to_string(bpp));
  }
  if (planes != 1) Invalid("plane count " + std::to_string(planes));
  if (!(compression == kBI_RGB || (compression == kBI_BITFIELDS && bpp == 32)))
    Invalid("unsupported compression " + std::to_string(compression));
  if (w < 0) Invalid("negative width");
  if (w > MaxDimension || h > MaxDimension)
    Invalid("size " + std::to_string(w) + " x " + std::to_string(h) + " is too large");
  int64_t stride = ((w * bpp + 31) / 32) * 4;
  if (stride * h > MaxTotalBytes) Invalid("pixel data too large");

  // Bit-field masks follow a 40-byte header, or sit inside a longer one.
  uint32_t masks[3] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu};
  if (compression == kBI_BITFIELDS) {
    uint8_t m[12];
    if (infoSize >= 52) {
      memcpy(m, &ih[40], 12);
    } else {
      ReadExact(in, m, 12);
      consumed += 12;
    }
    for (int i = 0; i < 3; ++i) masks[i] = U32(m + 4 * i);
  }

  // Colour table: indexed formats need one (default size 2^bpp); others may carry one.
  int64_t capacity = bpp <= 8 ? (int64_t{1} << bpp) : 0;
  int64_t tableCount = clrUsed;
  if (bpp <= 8) {
    if (tableCount == 0) tableCount = capacity;
    if (tableCount > capacity) Invalid("colour table of " + std::to_string(clrUsed));
  } else if (tableCount > 256) {
    Invalid("colour table of " + std::to_string(clrUsed));
  }
  // A file whose pixel offset leaves less room than the table holds only that much.
  if (offBits >= consumed && tableCount * 4 > offBits - consumed && bpp > 8)
    tableCount = (offBits - consumed) / 4;
  std::vector<uint8_t> table(static_cast<size_t>(tableCount * 4));
  ReadExact(in, table.data(), tableCount * 4);
  consumed += tableCount * 4;
  if (offBits > consumed) Skip(in, offBits - consumed);

  std::vector<uint8_t> data = ReadChunked(in, stride * h);

  // Everything read: build the new bitmap, then take it over in one step.
  TBitmap tmp;
  tmp.Allocate(static_cast<int32_t>(w), static_cast<int32_t>(h), pf);
  if (bpp <= 8) {
    tmp.colors_.assign(static_cast<size_t>(tableCount), TRGBQuad{});
    for (int64_t i = 0; i < tableCount; ++i) {
      TRGBQuad& q = tmp.colors_[static_cast<size_t>(i)];
      q.rgbBlue = table[static_cast<size_t>(i * 4)];
      q.rgbGreen = table[static_cast<size_t>(i * 4 + 1)];
      q.rgbRed = table[static_cast<size_t>(i * 4 + 2)];
    }
  }
  Channel r(masks[0]), g(masks[1]), b(masks[2]);
  for (int64_t y = 0; y < h; ++y) {
    const uint8_t* src = data.data() + static_cast<size_t>((topDown ? y : h - 1 - y) * stride);
    uint8_t* dst = tmp.WritableBits() + static_cast<size_t>(y * stride);
    if (compression == kBI_BITFIELDS) {
      for (int64_t x = 0; x < w; ++x) {
        uint32_t v = U32(src + 4 * x);
        dst[4 * x] = b.Extract(v);
        dst[4 * x + 1] = g.Extract(v);
        dst[4 * x + 2] = r.Extract(v);
        dst[4 * x + 3] = 255;
      }
    } else if (stride > 0) {  // an image 0 pixels wide has no row bytes (and no buffer)
      memcpy(dst, src, static_cast<size_t>(stride));
    }
  }

  FlushCanvas();
  bits_.swap(tmp.bits_);
  colors_.swap(tmp.colors_);
  width_ = tmp.width_;
  height_ = tmp.height_;
  format_ = tmp.format_;
  stride_ = tmp.stride_;
  Modified();
  CanvasTargetChanged();
}

void TBitmap::SaveToStream(std::ostream& out) const {
  FlushCanvas();
  int32_t bpp = BitsPerPixel(format_);
  uint32_t tableCount = bpp <= 8 ? static_cast<uint32_t>(colors_.size()) : 0;
  uint32_t imageSize = static_cast<uint32_t>(stride_) * static_cast<uint32_t>(height_);
  uint32_t offBits = kFileHeaderSize + kInfoHeaderSize + tableCount * 4;

  std::string head;
  head.reserve(offBits);
  head += "BM";
  Put32(head, offBits + imageSize);
  Put32(head, 0);
  Put32(head, offBits);
  Put32(head, kInfoHeaderSize);
  Put32(head, static_cast<uint32_t>(width_));
  Put32(head, static_cast<uint32_t>(height_));  // positive: bottom-up rows
  Put16(head, 1);
  Put16(head, static_cast<uint16_t>(bpp));
  Put32(head, kBI_RGB);
  Put32(head, imageSize);
  Put32(head, 3780);  // 96 pixels per inch in pixels per metre
  Put32(head, 3780);
  Put32(head, tableCount);
  Put32(head, 0);
  for (uint32_t i = 0; i < tableCount; ++i) {
    head.push_back(static_cast<char>(colors_[i].rgbBlue));
    head.push_back(static_cast<char>(colors_[i].rgbGreen));
    head.push_back(static_cast<char>(colors_[i].rgbRed));
    head.push_back(0);
  }
  out.write(head.data(), static_cast<std::streamsize>(head.size()));
  for (int32_t y = height_ - 1; y >= 0; --y)
    out.write(reinterpret_cast<const char*>(Bits()) + static_cast<size_t>(y) * stride_, stride_);
  if (!out) throw EStreamError("Stream write error");
}

}  // namespace kd
