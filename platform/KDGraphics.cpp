// Fonts, pens, brushes, the canvas base, the graphic class factory, pictures.
#include "platform/KDGraphics.h"

#include <strings.h>
#include <cstring>
#include <fstream>
#include <map>

namespace kd {

// ---------------------------------------------------------------------------
// TLogFont, TFont

bool TLogFont::operator==(const TLogFont& o) const {
  // The bounded strncmp copes with a face name that fills its array without a terminator, and
  // ignores bytes after a terminator.
  return lfHeight == o.lfHeight && lfWidth == o.lfWidth && lfEscapement == o.lfEscapement &&
         lfOrientation == o.lfOrientation && lfWeight == o.lfWeight && lfItalic == o.lfItalic &&
         lfUnderline == o.lfUnderline && lfStrikeOut == o.lfStrikeOut && lfCharSet == o.lfCharSet &&
         lfOutPrecision == o.lfOutPrecision && lfClipPrecision == o.lfClipPrecision &&
         lfQuality == o.lfQuality && lfPitchAndFamily == o.lfPitchAndFamily &&
         strncmp(lfFaceName, o.lfFaceName, sizeof(lfFaceName)) == 0;
}

TFont::TFont() = default;

void TFont::Assign(const TPersistent& source) {
  if (const auto* f = dynamic_cast<const TFont*>(&source))
    Assign(*f);
  else
    TPersistent::Assign(source);
}

void TFont::Assign(const TFont& f) {
  if (&f == this) return;
  // Compared before the copy, since afterwards both fonts would match and revision_ would never
  // move.
  const bool sameFace = SameFace(f);
  name_ = f.name_;
  height_ = f.height_;
  style_ = f.style_;
  charset_ = f.charset_;
  color_ = f.color_;
  pitch_ = f.pitch_;
  ppi_ = f.ppi_;
  hasLogFont_ = f.hasLogFont_;
  logFont_ = f.logFont_;
  // SameFace leaves out colour and ppi_, so taking over only those keeps the revision.
  if (!sameFace) ++revision_;
}

void TFont::SetName(const std::string& n) {
  // The shortcut holds only without a log font; with one set, even an equal value goes on to
  // Touch. The other setters follow the same rule.
  if (n == name_ && !hasLogFont_) return;
  name_ = n;
  Touch();
}

// Size in points from the pixel height: negative heights are character heights, so the size
// of the usual negative height is positive.
int32_t TFont::Size() const { return -MulDiv(height_, 72, ppi_); }

// 12 points at 96 pixels per inch give MulDiv(12, 96, 72) = 16, so the height becomes -16 and Size
// reads back 12.
void TFont::SetSize(int32_t points) { SetHeight(-MulDiv(points, ppi_, 72)); }

void TFont::SetHeight(int32_t h) {
  if (h == height_ && !hasLogFont_) return;
  height_ = h;
  Touch();
}

void TFont::SetStyle(TFontStyles s) {
  if (s == style_ && !hasLogFont_) return;
  style_ = s;
  Touch();
}

void TFont::SetCharset(TFontCharset c) {
  if (c == charset_ && !hasLogFont_) return;
  charset_ = c;
  Touch();
}

// Colour is no part of SameFace, so no Touch is needed.
void TFont::SetColor(TColor c) { color_ = c; }

void TFont::SetPitch(TFontPitch p) {
  if (p == pitch_ && !hasLogFont_) return;
  pitch_ = p;
  Touch();
}

void TFont::SetPixelsPerInch(int32_t ppi) {
  // ppi_ divides in Size, so zero and negative values are ignored. The pixel height stays: -16
  // reads as 12 points at 96 but as 6 at 192.
  if (ppi > 0) ppi_ = ppi;
}

// The properties follow the record, so Name/Height/Style read back what the record says.
void TFont::SetLogFont(const TLogFont& lf) {
  // One zeroed byte more than the field, so a name filling all of it still ends in a terminator.
  char face[sizeof(lf.lfFaceName) + 1] = {};
  memcpy(face, lf.lfFaceName, sizeof(lf.lfFaceName));
  name_ = face;
  height_ = lf.lfHeight;
  TFontStyles st;
  // Weight 700 reads back as bold and 500 as not; the exact weight survives only in logFont_.
  st.Set(fsBold, lf.lfWeight >= 600);
  st.Set(fsItalic, lf.lfItalic != 0);
  st.Set(fsUnderline, lf.lfUnderline != 0);
  st.Set(fsStrikeOut, lf.lfStrikeOut != 0);
  style_ = st;
  charset_ = lf.lfCharSet;
  // The low two bits carry the pitch and the rest is masked off: 0x31 & 3 = 1 gives fpFixed.
  switch (lf.lfPitchAndFamily & 3) {
    case 1:
      pitch_ = fpFixed;
      break;
    case 2:
      pitch_ = fpVariable;
      break;
    default:
      pitch_ = fpDefault;
      break;
  }
  // The whole record is kept because width, escapement, orientation and quality have no property
  // here to hold them.
  logFont_ = lf;
  hasLogFont_ = true;
  ++revision_;
}

bool TFont::SameFace(const TFont& o) const {
  // A font set from a record never equals one set through properties, even if name, height and
  // style agree.
  if (hasLogFont_ != o.hasLogFont_) return false;
  if (hasLogFont_) return logFont_ == o.logFont_;
  return name_ == o.name_ && height_ == o.height_ && style_ == o.style_ && charset_ == o.charset_ &&
         pitch_ == o.pitch_;
}

// ---------------------------------------------------------------------------
// TPen, TBrush

void TPen::Assign(const TPersistent& source) {
  if (const auto* p = dynamic_cast<const TPen*>(&source)) {
    Color = p->Color;
    Width = p->Width;
    Style = p->Style;
    Mode = p->Mode;
    return;
  }
  TPersistent::Assign(source);
}

void TBrush::Assign(const TPersistent& source) {
  if (const auto* b = dynamic_cast<const TBrush*>(&source)) {
    Color = b->Color;
    Style = b->Style;
    return;
  }
  TPersistent::Assign(source);
}

// ---------------------------------------------------------------------------
// TCanvas

TCanvas::TCanvas() = default;
TCanvas::~TCanvas() = default;

bool TCanvas::GetCharacterPlacement(const std::string&, int32_t, uint32_t, TCharacterPlacement&) {
  return false;
}

namespace {
// Built on first use, so a factory can be installed before main starts.
TBitmapCanvasFactory& CanvasFactoryStorage() {
  static TBitmapCanvasFactory factory;
  return factory;
}
}  // namespace

void SetBitmapCanvasFactory(TBitmapCanvasFactory f) { CanvasFactoryStorage() = std::move(f); }

const TBitmapCanvasFactory& BitmapCanvasFactory() { return CanvasFactoryStorage(); }

// ---------------------------------------------------------------------------
// Graphic class factory

namespace {

// Both registry maps use this order, so names differing only in case share one entry.
struct CaseLess {
  bool operator()(const std::string& a, const std::string& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
  }
};

struct GraphicRegistry {
  std::map<std::string, TGraphicFactory, CaseLess> byClass;
  // Extensions lead to a class name, not a factory, so replacing a class's factory also serves its
  // extensions.
  std::map<std::string, std::string, CaseLess> classByExtension;
};

GraphicRegistry& Registry() {
  static GraphicRegistry r;
  return r;
}

std::string NormalizeExtension(const std::string& ext) {
  // Drops one leading dot: ".bmp" and "bmp" become the same key.
  return (!ext.empty() && ext[0] == '.') ? ext.substr(1) : ext;
}

}  // namespace

void RegisterGraphicClass(const std::string& className, TGraphicFactory factory,
                          const std::string& fileExtension) {
  GraphicRegistry& r = Registry();
  r.byClass[className] = std::move(factory);
  std::string ext = NormalizeExtension(fileExtension);
  // Without an extension the class can be created by name only; an extension already taken passes
  // to the newer class.
  if (!ext.empty()) r.classByExtension[ext] = className;
}

std::unique_ptr<TGraphic> CreateGraphic(const std::string& className) {
  GraphicRegistry& r = Registry();
  auto it = r.byClass.find(className);
  // An entry with an empty factory counts as unknown instead of being called.
  if (it == r.byClass.end() || !it->second) return nullptr;
  return it->second();
}

std::unique_ptr<TGraphic> CreateGraphicForExtension(const std::string& ext) {
  GraphicRegistry& r = Registry();
  auto it = r.classByExtension.find(NormalizeExtension(ext));
  if (it == r.classByExtension.end()) return nullptr;
  return CreateGraphic(it->second);
}

bool IsGraphicClassRegistered(const std::string& className) {
  return Registry().byClass.count(className) != 0;
}

// ---------------------------------------------------------------------------
// Palettes

namespace {
struct PaletteStore {
  std::map<HPALETTE, TLogPalette> live;
  HPALETTE next = 0x5A000;
};
PaletteStore& Palettes() {
  static PaletteStore store;
  return store;
}
}  // namespace

HPALETTE CreatePalette(const TLogPalette& lp) {
  PaletteStore& s = Palettes();
  // Handles count upwards and are not reused after DeletePalette, so a stale one finds nothing
  // rather than another palette.
  HPALETTE h = ++s.next;
  s.live[h] = lp;
  return h;
}

void DeletePalette(HPALETTE p) { Palettes().live.erase(p); }

HPALETTE CopyPalette(HPALETTE p) {
  const TLogPalette* lp = PaletteEntries(p);
  // lp points into the map CreatePalette inserts into; std::map insertion leaves existing elements
  // in place, so it stays valid.
  return lp ? CreatePalette(*lp) : 0;
}

const TLogPalette* PaletteEntries(HPALETTE p) {
  PaletteStore& s = Palettes();
  auto it = s.live.find(p);
  // The pointer is good until DeletePalette is called for this handle.
  return it == s.live.end() ? nullptr : &it->second;
}

int32_t LivePaletteCount() { return static_cast<int32_t>(Palettes().live.size()); }

// ---------------------------------------------------------------------------
// TGraphic files

void TGraphic::LoadFromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EStreamError("Cannot open file \"" + path + "\"");
  LoadFromStream(in);
}

void TGraphic::SaveToFile(const std::string& path) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw EStreamError("Cannot create file \"" + path + "\"");
  SaveToStream(out);
  // Pushes buffered bytes out so that a late failure, such as a full disk, shows in the check
  // below; the stream's destructor would not report it.
  out.flush();
  if (!out) throw EStreamError("Cannot write file \"" + path + "\"");
}

}  // namespace kd
