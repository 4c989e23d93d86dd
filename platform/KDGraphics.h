// Graphics interfaces of the platform layer: fonts, pens, brushes, the abstract canvas,
// graphics with a class factory, bitmaps, pictures, icons and PNG images.
// Nothing here includes Qt; platform/qt realises the canvas and the image codecs.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "platform/KDPersist.h"
#include "platform/KDSet.h"
#include "platform/KDTypes.h"

namespace kd {

// ---------------------------------------------------------------------------
// Fonts, pens, brushes.

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle, uint8_t>;
enum TFontPitch { fpDefault, fpVariable, fpFixed };
using TFontCharset = uint8_t;
constexpr TFontCharset DEFAULT_CHARSET = 1;
constexpr TFontCharset ANSI_CHARSET = 0;
constexpr TFontCharset SYMBOL_CHARSET = 2;

// The platform's logical font record.
struct TLogFont {
  int32_t lfHeight = 0, lfWidth = 0, lfEscapement = 0, lfOrientation = 0, lfWeight = 0;
  uint8_t lfItalic = 0, lfUnderline = 0, lfStrikeOut = 0, lfCharSet = 0, lfOutPrecision = 0,
          lfClipPrecision = 0, lfQuality = 0, lfPitchAndFamily = 0;
  char lfFaceName[32] = {};
  bool operator==(const TLogFont&) const;
};

// A font description. Size is in points, Height in pixels (negative: character height without
// internal leading, as the platform's fonts); setting one sets the other through PixelsPerInch.
// A font may instead carry a logical font record (HasLogFont), which then wins; setting any
// property drops it. Revision changes on every change, so canvases can cache realised fonts.
class TFont : public TPersistent {
 public:
  TFont();
  const char* ClassName() const override { return "TFont"; }
  void Assign(const TPersistent& source) override;
  // The same for a font known to be one, without the type check (fonts are assigned on every
  // change of text style while formatting).
  void Assign(const TFont& source);

  const std::string& Name() const { return name_; }
  void SetName(const std::string& n);
  int32_t Size() const;
  void SetSize(int32_t points);
  int32_t Height() const { return height_; }
  void SetHeight(int32_t h);
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles s);
  TFontCharset Charset() const { return charset_; }
  void SetCharset(TFontCharset c);
  TColor Color() const { return color_; }
  void SetColor(TColor c);  // colour changes do not change Revision's font identity
  TFontPitch Pitch() const { return pitch_; }
  void SetPitch(TFontPitch p);
  int32_t PixelsPerInch() const { return ppi_; }
  // Changes only how Size and Height convert: Height (what canvases realise) stays, so Size
  // reads differently afterwards; set the Size again to get that size at the new resolution.
  void SetPixelsPerInch(int32_t ppi);

  bool HasLogFont() const { return hasLogFont_; }
  const TLogFont& LogFont() const { return logFont_; }
  // Makes the font the one described by lf (the "raw handle" path).
  void SetLogFont(const TLogFont& lf);

  uint64_t Revision() const { return revision_; }
  bool SameFace(const TFont& o) const;  // all but colour equal

 private:
  void Touch() {
    ++revision_;
    hasLogFont_ = false;
  }
  std::string name_ = "Arial";
  int32_t height_ = -13;  // 10 points at 96 pixels per inch
  TFontStyles style_;
  TFontCharset charset_ = DEFAULT_CHARSET;
  TColor color_ = clWindowText;
  TFontPitch pitch_ = fpDefault;
  int32_t ppi_ = 96;
  bool hasLogFont_ = false;
  TLogFont logFont_;
  uint64_t revision_ = 1;
};

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TPenMode { pmCopy, pmXor, pmNot };
class TPen : public TPersistent {
 public:
  const char* ClassName() const override { return "TPen"; }
  void Assign(const TPersistent& source) override;
  TColor Color = clBlack;
  int32_t Width = 1;
  TPenStyle Style = psSolid;
  TPenMode Mode = pmCopy;
};

enum TBrushStyle {
  bsSolid,
  bsClear,
  bsHorizontal,
  bsVertical,
  bsFDiagonal,
  bsBDiagonal,
  bsCross,
  bsDiagCross
};
class TBrush : public TPersistent {
 public:
  const char* ClassName() const override { return "TBrush"; }
  void Assign(const TPersistent& source) override;
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;
};

// ---------------------------------------------------------------------------
// Text metrics.

struct TTextMetric {
  int32_t tmHeight = 0, tmAscent = 0, tmDescent = 0, tmInternalLeading = 0, tmExternalLeading = 0,
          tmAveCharWidth = 0, tmMaxCharWidth = 0, tmWeight = 0, tmOverhang = 0,
          tmDigitizedAspectX = 96, tmDigitizedAspectY = 96;
  uint8_t tmFirstChar = 32, tmLastChar = 255, tmDefaultChar = 31, tmBreakChar = 32;
  uint8_t tmItalic = 0, tmUnderlined = 0, tmStruckOut = 0, tmPitchAndFamily = 0, tmCharSet = 1;
};

// Outline metrics of a scalable font, in pixels of the canvas (only the fields the Parts use).
struct TOutlineTextMetric {
  TTextMetric otmTextMetrics;
  int32_t otmAscent = 0, otmDescent = 0, otmLineGap = 0;
  uint32_t otmEMSquare = 0;
  TSize otmptSubscriptSize, otmptSubscriptOffset;  // cy is the vertical size / offset
  TSize otmptSuperscriptSize, otmptSuperscriptOffset;
  int32_t otmsStrikeoutSize = 0, otmsStrikeoutPosition = 0;
  int32_t otmsUnderscoreSize = 0,
          otmsUnderscorePosition = 0;  // position: above the baseline, usually negative
};

// Text alignment flags of the canvas (reading order).
enum : uint32_t {
  TA_LEFT = 0,
  TA_RIGHT = 2,
  TA_CENTER = 6,
  TA_TOP = 0,
  TA_BASELINE = 24,
  TA_RTLREADING = 256
};

// Options of TextOutAdvances.
enum : uint32_t { ETO_OPAQUE = 2, ETO_CLIPPED = 4, ETO_GLYPH_INDEX = 16 };

// Result of the character placement query for complex scripts.
struct TCharacterPlacement {
  std::vector<int32_t> Order;    // visual slot -> logical character index
  std::vector<int32_t> Dx;       // advance per visual slot (pixels)
  std::vector<uint8_t> Classes;  // direction class per logical character: 0 LTR, 1 RTL, 2 neutral
  std::vector<uint32_t> Glyphs;  // glyph per visual slot
  int32_t GlyphCount = 0;
  TSize Extent;  // total width and height
};
enum : uint32_t {
  GCP_REORDER = 2,
  GCP_USEKERNING = 8,
  GCP_GLYPHSHAPE = 16,
  GCP_LIGATE = 32,
  GCP_DIACRITIC = 256
};

class TGraphic;
class TBitmap;

// ---------------------------------------------------------------------------
// The abstract canvas: exactly the drawing and text operations the viewer needs.
// Text is 8-bit (UTF-8 for the default code page); counts and offsets are byte counts, and a
// realisation never splits a multi-byte character: a partial character measures as nothing.
// Pixels per inch of a device whose pixels are scaled by percent: a device pixel ratio of 2 is
// 200, a zoom to 150% is 150. Scalings compose by applying this in turn (their product).
inline int32_t ScaledPpi(int32_t ppi, int32_t percent) { return MulDiv(ppi, percent, 100); }

class TCanvas {
 public:
  TCanvas();
  virtual ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TFont& Font() { return font_; }
  TPen& Pen() { return pen_; }
  TBrush& Brush() { return brush_; }
  const TFont& Font() const { return font_; }

  // --- text
  // Plain output at (x, y) (top of the character cell) in the font colour; the background is
  // filled with the brush unless the brush is clear.
  virtual void TextOut(int32_t x, int32_t y, const std::string& s) = 0;
  // Output with an explicit advance per byte (advances.size() == s.size(); continuation bytes of
  // a multi-byte character have advance 0 and their lead byte carries the character's advance).
  // ETO_OPAQUE fills clip with the brush colour, ETO_CLIPPED clips to clip.
  virtual void TextOutAdvances(int32_t x, int32_t y, uint32_t options, const TRect* clip,
                               const std::string& s, const std::vector<int32_t>& advances) = 0;
  // Extent of the first n bytes of s as one run.
  virtual TSize TextExtent(const std::string& s, int32_t n) = 0;
  TSize TextExtent(const std::string& s) { return TextExtent(s, static_cast<int32_t>(s.size())); }
  int32_t TextWidth(const std::string& s) { return TextExtent(s).cx; }
  // How many leading bytes fit maxWidth (whole characters only) and, when extents is given, the
  // extent after each byte of s (of the first n bytes). Returns the extent of all n bytes.
  virtual TSize TextExtentFit(const std::string& s, int32_t n, int32_t maxWidth, int32_t* fit,
                              std::vector<int32_t>* extents) = 0;
  // True when the extent of every run is the sum of the extents of its characters (no kerning
  // or shaping across characters), so callers may measure a run from per-character widths.
  virtual bool MeasuresBySummedAdvances() const { return false; }
  // Whether the canvas shapes the first n bytes of s as a whole (letters joined, marks placed
  // on their bases, ligatures, fallback faces): a part of them then measures by itself, not as
  // the difference of the run's extents.
  virtual bool ShapesText(const std::string& /*s*/, int32_t /*n*/) { return false; }
  // For text the canvas shapes (ShapesText): shapes the first n bytes once and sets
  // extents[b - 1] to the width of bytes [0, b) for every b where the shaping may be cut
  // without changing the glyphs on either side, -1 elsewhere (inside a joined word, a
  // ligature, a cluster, a character cut off at the end). The width of bytes [a, b) measured
  // by themselves is then extents[b - 1] - extents[a - 1] whenever both are known (0 for a = 0).
  // False, and extents untouched, when the canvas does not shape the text.
  virtual bool ShapedExtents(const std::string& /*s*/, int32_t /*n*/,
                             std::vector<int32_t>& /*extents*/) {
    return false;
  }
  // For text the canvas shapes: sets boundary[b] (0 <= b <= n) to 1 where byte offset b begins
  // or ends a cluster of the shaping and to 0 inside one (within a ligature of several
  // characters such as lam-alef, between a base and its marks), where no caret or selection end
  // may stand. False, and boundary untouched, when the canvas does not shape the text.
  virtual bool ShapedClusterBoundaries(const std::string& /*s*/, int32_t /*n*/,
                                       std::vector<uint8_t>& /*boundary*/) {
    return false;
  }
  // A new canvas on a surface of its own that measures text exactly as this one does, to be
  // used on another thread (formatting measures paragraphs in parallel on such canvases);
  // nullptr where the platform offers none.
  virtual std::unique_ptr<TCanvas> CreateMeasuringCanvas() const { return nullptr; }
  virtual bool GetTextMetrics(TTextMetric& tm) = 0;
  // False when the current font has no outline metrics (not scalable).
  virtual bool GetOutlineTextMetrics(TOutlineTextMetric& otm) = 0;
  // Character placement for complex scripts; false ("not accepted") when unavailable.
  virtual bool GetCharacterPlacement(const std::string& s, int32_t maxExtent, uint32_t flags,
                                     TCharacterPlacement& result);
  // Extra space added after every character (pixels).
  int32_t TextCharacterExtra() const { return charExtra_; }
  virtual void SetTextCharacterExtra(int32_t extra) { charExtra_ = extra; }
  uint32_t TextAlign() const { return textAlign_; }
  virtual void SetTextAlign(uint32_t align) { textAlign_ = align; }

  // --- shapes (pen outlines, brush fills; clNone or clear styles draw nothing)
  virtual void FillRect(const TRect& r) = 0;  // brush only
  virtual void Rectangle(int32_t l, int32_t t, int32_t r, int32_t b) = 0;
  virtual void Ellipse(int32_t l, int32_t t, int32_t r, int32_t b) = 0;
  virtual void Polygon(const std::vector<TPoint>& pts) = 0;
  virtual void Polyline(const std::vector<TPoint>& pts) = 0;
  virtual void MoveTo(int32_t x, int32_t y) { penPos_ = {x, y}; }
  virtual void LineTo(int32_t x, int32_t y) = 0;
  TPoint PenPos() const { return penPos_; }
  virtual void FrameRect(const TRect& r) = 0;      // one-pixel frame in the brush colour
  virtual void DrawFocusRect(const TRect& r) = 0;  // dotted XOR frame
  // Pixel access (slow; tests and rare single pixels only).
  virtual TColor Pixel(int32_t x, int32_t y) = 0;
  virtual void SetPixel(int32_t x, int32_t y, TColor c) = 0;

  // --- clipping, state, origin
  virtual void IntersectClipRect(const TRect& r) = 0;
  virtual void ExcludeClipRect(const TRect& r) = 0;
  virtual TRect ClipBox() = 0;  // in logical coordinates
  // Saved states cover the device state (clip, origin, text alignment, character extra), not
  // the Font/Pen/Brush objects, which stay as last set.
  virtual int32_t SaveState() = 0;            // returns a state id
  virtual void RestoreState(int32_t id) = 0;  // negative: the most recent one
  // Logical (0,0) maps to device Origin(); drawing coordinates are logical.
  virtual TPoint Origin() const = 0;
  virtual void SetOrigin(TPoint p) = 0;
  void MoveOrigin(int32_t dx, int32_t dy) {
    TPoint o = Origin();
    SetOrigin({SatAdd(o.X, dx), SatAdd(o.Y, dy)});
  }

  // --- images
  // Copies src's srcRect into destRect of this canvas (stretching when the sizes differ).
  virtual void CopyRect(const TRect& destRect, TCanvas& src, const TRect& srcRect) = 0;
  // Draws the graphic at its own size at (x, y) / stretched into r.
  virtual void Draw(int32_t x, int32_t y, const TGraphic& g) = 0;
  virtual void StretchDraw(const TRect& r, const TGraphic& g) = 0;

  // --- bitmap canvases
  // A canvas made by the bitmap canvas factory draws into its bitmap's pixels. The bitmap calls
  // FlushTarget before anyone reads or replaces its pixels (a canvas that draws into a separate
  // buffer, e.g. for indexed formats, writes it back there) and TargetChanged after it has
  // reallocated them (new size, format or loaded data): the canvas re-binds to the new pixels.
  virtual void FlushTarget() {}
  virtual void TargetChanged() {}

  // --- device
  // Pixels per inch of the device (96 for a screen at a device pixel ratio of 1).
  virtual int32_t DevicePpiX() const { return 96; }
  virtual int32_t DevicePpiY() const { return 96; }
  virtual bool IsPaletteDevice() const { return false; }
  // The bitmap this canvas draws into, if any (memory canvases).
  virtual TBitmap* TargetBitmap() const { return nullptr; }

 protected:
  TFont font_;
  TPen pen_;
  TBrush brush_;
  TPoint penPos_;
  int32_t charExtra_ = 0;
  uint32_t textAlign_ = TA_LEFT;
};

// Creates the canvas of a bitmap (set by the realisation in use; the Qt one in platform/qt, a
// fixed-metrics one in tests). Null until a realisation is installed.
using TBitmapCanvasFactory = std::function<std::unique_ptr<TCanvas>(TBitmap&)>;
void SetBitmapCanvasFactory(TBitmapCanvasFactory f);
const TBitmapCanvasFactory& BitmapCanvasFactory();

// ---------------------------------------------------------------------------
// Graphics.

// A platform palette handle: 0 is none. No palette-based screen exists here; the code paths
// that take palettes keep working with any non-zero handle (tests use a fake one).
using HPALETTE = uintptr_t;
struct TPaletteEntry {
  uint8_t peRed = 0, peGreen = 0, peBlue = 0, peFlags = 0;
};
struct TLogPalette {
  uint16_t palVersion = 0x300;
  std::vector<TPaletteEntry> palPalEntry;
};
// Palette objects: a handle stands for a copy of a logical palette until it is deleted.
HPALETTE CreatePalette(const TLogPalette& lp);
void DeletePalette(HPALETTE p);    // 0 or an unknown handle: nothing
HPALETTE CopyPalette(HPALETTE p);  // 0 for 0 or an unknown handle
// The entries of a live palette; nullptr for 0 or an unknown handle.
const TLogPalette* PaletteEntries(HPALETTE p);
int32_t LivePaletteCount();  // palettes created and not yet deleted (leak checks)

// Base of every picture kind. Width/Height in pixels; Draw paints it into a rectangle.
class TGraphic : public TPersistent {
 public:
  const char* ClassName() const override { return "TGraphic"; }
  virtual int32_t Width() const = 0;
  virtual int32_t Height() const = 0;
  virtual void SetWidth(int32_t w) = 0;
  virtual void SetHeight(int32_t h) = 0;
  virtual bool Empty() const { return Width() == 0 || Height() == 0; }
  virtual bool Transparent() const { return transparent_; }
  virtual void SetTransparent(bool t) { transparent_ = t; }
  virtual HPALETTE Palette() const { return 0; }
  virtual void SetPalette(HPALETTE) {}
  // Stream form of the graphic's own file format.
  virtual void LoadFromStream(std::istream& in) = 0;
  virtual void SaveToStream(std::ostream& out) const = 0;
  void LoadFromFile(const std::string& path);
  void SaveToFile(const std::string& path) const;
  // A 32-bit-per-pixel rendering used by canvases to draw the graphic; nullptr when empty.
  virtual const TBitmap* AsBitmap32() const = 0;
  virtual std::unique_ptr<TGraphic> Clone() const = 0;

 protected:
  bool transparent_ = false;
};

// Class factory by class name ("TBitmap", "TIcon", "TPngImage", "TJPEGImage").
using TGraphicFactory = std::function<std::unique_ptr<TGraphic>()>;
void RegisterGraphicClass(const std::string& className, TGraphicFactory factory,
                          const std::string& fileExtension = "");
std::unique_ptr<TGraphic> CreateGraphic(const std::string& className);  // nullptr when unknown
std::unique_ptr<TGraphic> CreateGraphicForExtension(const std::string& ext);
bool IsGraphicClassRegistered(const std::string& className);

enum TPixelFormat { pf1bit, pf4bit, pf8bit, pf24bit, pf32bit };
enum TTransparentMode { tmAuto, tmFixed };
struct TRGBQuad {
  uint8_t rgbBlue = 0, rgbGreen = 0, rgbRed = 0, rgbReserved = 0;
};

// A device-independent memory bitmap. Rows are stored top-down, each padded to 4 bytes.
// 32 bits per pixel: 4 bytes per pixel, the first three blue, green, red; the fourth is not an
// alpha channel (drawing treats every pixel as opaque; transparency comes from the transparent
// colour), conversions into 32 bits set it to 255. 24 bits: blue, green, red. 8/4/1 bits:
// palette indices, most significant bits first; a new indexed bitmap gets a default palette
// (1 bit black/white, 4 bits the 16 standard colours, 8 bits those, a 6x6x6 cube and greys).
class TBitmap : public TGraphic {
 public:
  TBitmap();
  TBitmap(int32_t w, int32_t h, TPixelFormat pf = pf24bit);
  ~TBitmap() override;
  const char* ClassName() const override { return "TBitmap"; }
  void Assign(const TPersistent& source) override;

  int32_t Width() const override { return width_; }
  int32_t Height() const override { return height_; }
  void SetWidth(int32_t w) override { SetSize(w, height_); }
  void SetHeight(int32_t h) override { SetSize(width_, h); }
  // Resizes, keeping the pixels that remain inside; new pixels are zero (black, or palette
  // index 0 for indexed formats).
  void SetSize(int32_t w, int32_t h);
  // Replaces the pixels by zeroed ones of the given size and format (default palette).
  void SetSizeAndFormat(int32_t w, int32_t h, TPixelFormat pf);
  TPixelFormat PixelFormat() const { return format_; }
  // Converts the pixels to the new format (indexed formats map to the nearest palette entry).
  void SetPixelFormat(TPixelFormat pf);
  static int32_t BitsPerPixel(TPixelFormat pf);
  int32_t BytesPerRow() const { return stride_; }
  // Writing rows (the non-const ScanLine, SetPixelColor) first gives the bitmap pixels of its
  // own when they are shared with copies.
  uint8_t* ScanLine(int32_t row);
  const uint8_t* ScanLine(int32_t row) const;
  // The first row of pixels a canvas draws into directly: made the bitmap's own, and never
  // shared with a copy afterwards (copies from then on copy the pixels). Nullptr when empty.
  uint8_t* BindPixels();
  // Whether this bitmap's pixels are the same memory as Other's (copies share them until one
  // writes).
  bool SharesPixelsWith(const TBitmap& Other) const { return bits_ && bits_ == Other.bits_; }

  // Palette of indexed formats (2, 16 or 256 entries).
  std::vector<TRGBQuad>& ColorTable() { return colors_; }
  const std::vector<TRGBQuad>& ColorTable() const { return colors_; }
  // The bitmap owns its palette: a new one replaces (and deletes) the old one, the destructor
  // deletes it, and Assign gives the copy its own palette.
  HPALETTE Palette() const override { return palette_; }
  void SetPalette(HPALETTE p) override;

  // Transparency settings: automatic uses the bottom-left pixel's colour.
  TTransparentMode TransparentMode = tmAuto;
  TColor TransparentColorValue = clDefault;
  TColor TransparentColor() const;
  void SetTransparentColor(TColor c) {
    TransparentColorValue = c;
    TransparentMode = tmFixed;
  }

  TColor PixelColor(int32_t x, int32_t y) const;  // RGB of any format
  void SetPixelColor(int32_t x, int32_t y, TColor c);

  // The canvas drawing into this bitmap's pixels (created on first use by the installed
  // factory; raises EInvalidGraphic when no realisation is installed).
  TCanvas& Canvas();
  bool HasCanvas() const { return canvas_ != nullptr; }
  // Drops the canvas (flushing what it drew for formats it cannot draw into directly).
  void ReleaseCanvas();

  // BMP file format. Truncated data, negative or absurd sizes and unknown depths raise
  // EInvalidGraphic and leave the bitmap unchanged.
  void LoadFromStream(std::istream& in) override;
  void SaveToStream(std::ostream& out) const override;
  const TBitmap* AsBitmap32() const override;
  std::unique_ptr<TGraphic> Clone() const override;

  // Largest width or height, and largest pixel buffer, accepted when loading or resizing
  // (guards against absurd allocations); larger sizes raise EInvalidGraphic.
  static constexpr int32_t MaxDimension = 32768;
  static constexpr int64_t MaxTotalBytes = int64_t{256} << 20;
  // The default palette of an indexed format (empty for 24/32 bits).
  static std::vector<TRGBQuad> DefaultColorTable(TPixelFormat pf);

 private:
  void Allocate(int32_t w, int32_t h, TPixelFormat pf);
  void FlushCanvas() const {
    if (canvas_) canvas_->FlushTarget();
  }
  void CanvasTargetChanged() {
    if (canvas_) canvas_->TargetChanged();
  }
  uint32_t RawPixel(int32_t x, int32_t y) const;  // index, or 0x00RRGGBB for 24/32 bits
  int32_t width_ = 0, height_ = 0;
  TPixelFormat format_ = pf24bit;
  int32_t stride_ = 0;
  // The pixel rows, shared by copies (Assign, Clone) until one of them writes: a picture shown
  // by many items is held once. Pixels a canvas was bound to are never shared, since the canvas
  // writes through its own pointer.
  std::shared_ptr<std::vector<uint8_t>> bits_;
  bool bitsBound_ = false;
  const uint8_t* Bits() const { return bits_ ? bits_->data() : nullptr; }
  uint8_t* WritableBits();
  std::vector<TRGBQuad> colors_;
  HPALETTE palette_ = 0;
  std::unique_ptr<TCanvas> canvas_;
  mutable std::unique_ptr<TBitmap> cache32_;
  mutable uint64_t cacheRevision_ = 0;
  uint64_t revision_ = 1;
  friend class TBitmapRevisionTouch;

 public:
  // Marks the pixels changed (ScanLine writers call this so cached renderings are dropped).
  void Modified() { ++revision_; }
};

// Decoders/encoders for compressed image formats, installed by the realisation (Qt codecs).
struct TImageCodec {
  // Decodes file data into a 32-bit bitmap; false when the data is not readable.
  std::function<bool(const std::string& data, TBitmap& out)> Decode;
  // Encodes a bitmap as the format's file data.
  std::function<bool(const TBitmap& in, std::string& data)> Encode;
};
void SetImageCodec(const std::string& format, TImageCodec codec);  // "PNG", "JPEG", "ICO"
const TImageCodec* ImageCodec(const std::string& format);

// A graphic kept in a compressed file format and drawn through its decoded 32-bit pixels.
class TEncodedImage : public TGraphic {
 public:
  explicit TEncodedImage(std::string format) : format_(std::move(format)) {}
  int32_t Width() const override;
  int32_t Height() const override;
  void SetWidth(int32_t) override {}
  void SetHeight(int32_t) override {}
  void Assign(const TPersistent& source) override;
  void LoadFromStream(std::istream& in) override;
  void SaveToStream(std::ostream& out) const override;
  const TBitmap* AsBitmap32() const override { return decoded_.get(); }
  // Sets the image from a bitmap (encoded through the codec).
  void AssignBitmap(const TBitmap& bmp);
  const std::string& Data() const;

 protected:
  std::string format_;
  // The file data and its decoding. Neither changes once made (loading and assigning replace
  // them), so copies of the image share them: memory is per distinct picture.
  std::shared_ptr<const std::string> data_;
  std::shared_ptr<const TBitmap> decoded_;
};

class TPngImage : public TEncodedImage {
 public:
  TPngImage() : TEncodedImage("PNG") {}
  const char* ClassName() const override { return "TPngImage"; }
  std::unique_ptr<TGraphic> Clone() const override;
};
class TJPEGImage : public TEncodedImage {
 public:
  TJPEGImage() : TEncodedImage("JPEG") {}
  const char* ClassName() const override { return "TJPEGImage"; }
  std::unique_ptr<TGraphic> Clone() const override;
};
// An icon: never resizable, drawn at its own size.
class TIcon : public TEncodedImage {
 public:
  TIcon() : TEncodedImage("ICO") {}
  const char* ClassName() const override { return "TIcon"; }
  std::unique_ptr<TGraphic> Clone() const override;
};

// A holder of one graphic of any kind (owned). Setting Graphic stores a copy.
class TPicture : public TPersistent {
 public:
  TPicture();
  ~TPicture() override;
  const char* ClassName() const override { return "TPicture"; }
  void Assign(const TPersistent& source) override;
  TGraphic* Graphic() const { return graphic_.get(); }
  void SetGraphic(const TGraphic* g);  // copies g (nullptr clears)
  void TakeGraphic(std::unique_ptr<TGraphic> g) {
    graphic_ = std::move(g);
    Changed();
  }
  TBitmap& Bitmap();  // the graphic as a bitmap, replacing another kind by an empty bitmap
  int32_t Width() const { return graphic_ ? graphic_->Width() : 0; }
  int32_t Height() const { return graphic_ ? graphic_->Height() : 0; }
  void LoadFromFile(const std::string& path);  // by file extension
  std::function<void()> OnChange;

 private:
  void Changed() {
    if (OnChange) OnChange();
  }
  std::unique_ptr<TGraphic> graphic_;
};

// Registers the built-in graphic classes (TBitmap, TPngImage, TJPEGImage, TIcon); idempotent.
void RegisterStandardGraphics();

}  // namespace kd
