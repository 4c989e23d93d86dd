// Background painting: the colour rule and the nine picture placements.
#include "render/KDBack.h"

#include <utility>

#include "render/KDFuncs.h"

namespace kd {

namespace {

// Division rounding toward minus infinity. Tile rows and columns must be found this way: a
// rectangle that starts above or left of the area (an item box scrolled out of view) would
// otherwise lose its first row or column of tiles.
int32_t FloorDiv(int32_t a, int32_t b) {
  int32_t q = a / b;
  if (a % b != 0 && ((a < 0) != (b < 0))) --q;
  return q;
}

// Restores a saved canvas state when the painting ends, also on errors.
class TSavedState {
 public:
  explicit TSavedState(TCanvas* canvas) : canvas_(canvas) {
    if (canvas_) id_ = canvas_->SaveState();
  }
  ~TSavedState() {
    if (canvas_) canvas_->RestoreState(id_);
  }
  TSavedState(const TSavedState&) = delete;
  TSavedState& operator=(const TSavedState&) = delete;

 private:
  TCanvas* canvas_;
  int32_t id_ = -1;
};

// Draws the picture once with its top-left corner at (x, y), by the way Draw's placement rule
// asks for: a direct bit copy of a bitmap, a graphic drawn at its natural size, or (generic)
// the bitmap version through device-independent bits.
class TPlacer {
 public:
  TPlacer(TCanvas& canvas, TGraphic& picture, bool generic)
      : canvas_(canvas), picture_(picture), generic_(generic) {
    bitmap_ = dynamic_cast<TBitmap*>(&picture);
  }

  void At(int32_t x, int32_t y) {
    const int32_t bw = picture_.Width(), bh = picture_.Height();
    if (generic_) {
      DrawGraphicScaled(canvas_, x, y, bw, bh, nullptr, GenericBitmap(), false);
    } else if (bitmap_) {
      canvas_.CopyRect(Bounds(x, y, bw, bh), bitmap_->Canvas(), Rect(0, 0, bw, bh));
    } else {
      canvas_.Draw(x, y, picture_);
    }
  }

  void Stretched(const TRect& r) {
    if (generic_)
      DrawGraphicScaled(canvas_, r.Left, r.Top, r.Width(), r.Height(), nullptr, GenericBitmap(),
                        true);
    else
      canvas_.StretchDraw(r, picture_);
  }

 private:
  // The graphic itself when it is a bitmap, else a bitmap assigned from it (made once).
  TBitmap& GenericBitmap() {
    if (bitmap_) return *bitmap_;
    if (!converted_) {
      converted_ = std::make_unique<TBitmap>();
      if (const TBitmap* pixels = picture_.AsBitmap32()) converted_->Assign(*pixels);
    }
    return *converted_;
  }

  TCanvas& canvas_;
  TGraphic& picture_;
  bool generic_;
  TBitmap* bitmap_ = nullptr;
  std::unique_ptr<TBitmap> converted_;
};

}  // namespace

TKDBackground::TKDBackground(bool createImage) {
  if (createImage) Image = std::make_unique<TBitmap>();
}

TKDBackground::~TKDBackground() = default;

bool TKDBackground::IsFixed() const {
  return Image && !Image->Empty() && Style != bsNoBitmap && Style != bsTiledAndScrolled;
}

const TGraphic* TKDBackground::PaintedImage() const {
  if (ImageCopy) return ImageCopy.get();
  return Image.get();
}

void TKDBackground::UpdatePalette(TKDPaletteAction mode, const TLogPalette* palette) {
  ImageCopy.reset();
  if (!Image) return;
  switch (mode) {
    case kdpaAssignPalette:
      if (palette && !Image->Empty()) ApplyLogPalette(*Image, palette);
      break;
    case kdpaCreateCopies:
    case kdpaCreateCopiesEx:
      if (palette && !Image->Empty()) {
        std::unique_ptr<TGraphic> copy = CreateGraphic(Image->ClassName());
        if (!copy) break;
        copy->Assign(*Image);
        ApplyLogPalette(*copy, palette);
        // The platform bitmap has no palette-change notifications to switch off here.
        ImageCopy = std::move(copy);
      }
      break;
    case kdpaDoNothing:
      break;
  }
}

void TKDBackground::Draw(TCanvas& canvas, const TRect& rect, bool generic, bool clip, TColor color,
                         int32_t height, int32_t width, int32_t yOffset, int32_t xOffset,
                         int32_t vs, int32_t hs) const {
  TGraphic* p = ImageCopy ? ImageCopy.get() : static_cast<TGraphic*>(Image.get());
  const bool hasPicture = p && !p->Empty();

  TSavedState saved(clip ? &canvas : nullptr);
  if (clip) {
    canvas.IntersectClipRect(rect);
    canvas.MoveOrigin(rect.Left, rect.Top);
  }

  // The offsets (scroll positions) may lie anywhere in 32 bits: the rectangle saturates, and
  // placements are computed in 64 bits and saturated.
  TRect r = rect;
  r.Offset(-xOffset, -yOffset);
  const int32_t L = r.Left, T = r.Top, R = r.Right, B = r.Bottom;
  const auto at = [&](int64_t x, int64_t y) { return std::pair{Sat32(x - L), Sat32(y - T)}; };

  if (color != clNone) {
    const bool singlePlacement = Style >= bsCentered && Style <= bsBottomRight;
    if (!hasPicture || IsGraphicTransparent(*p) || Style == bsNoBitmap || singlePlacement) {
      canvas.Brush().Color = color;
      canvas.Brush().Style = bsSolid;
      canvas.FillRect(Rect(0, 0, r.Width(), r.Height()));
    }
  }
  if (!hasPicture) return;

  const int32_t bw = p->Width(), bh = p->Height();
  TPlacer place(canvas, *p, generic);
  const auto placeAt = [&](int64_t x, int64_t y) {
    const auto [px, py] = at(x, y);
    place.At(px, py);
  };
  switch (Style) {
    case bsNoBitmap:
      break;
    case bsStretched: {
      const auto [px, py] = at(0, 0);
      place.Stretched(Bounds(px, py, width, height));
      break;
    }
    case bsTiled:
      for (int32_t j = FloorDiv(T, bh); j <= FloorDiv(B, bh); ++j)
        for (int32_t i = FloorDiv(L, bw); i <= FloorDiv(R, bw); ++i)
          placeAt(int64_t{i} * bw, int64_t{j} * bh);
      break;
    case bsTiledAndScrolled: {
      const int32_t l = SatAdd(L, hs), t = SatAdd(T, vs), rr = SatAdd(R, hs), b = SatAdd(B, vs);
      for (int32_t j = FloorDiv(t, bh); j <= FloorDiv(b, bh); ++j)
        for (int32_t i = FloorDiv(l, bw); i <= FloorDiv(rr, bw); ++i)
          placeAt(int64_t{i} * bw - hs, int64_t{j} * bh - vs);
      break;
    }
    case bsCentered:
      placeAt((int64_t{width} - bw) / 2, (int64_t{height} - bh) / 2);
      break;
    case bsTopLeft:
      placeAt(0, 0);
      break;
    case bsTopRight:
      placeAt(int64_t{width} - bw, 0);
      break;
    case bsBottomLeft:
      placeAt(0, int64_t{height} - bh);
      break;
    case bsBottomRight:
      placeAt(int64_t{width} - bw, int64_t{height} - bh);
      break;
  }
}

}  // namespace kd
