// Semitransparent picture items: construction, the blend, painting, hypertext behaviour,
// copying and the KDF header tail.
#include "example/KDBlendBitmap.h"

#include <algorithm>

#include "document/CKDData.h"
#include "format/KDFTokens.h"
#include "layout/CKDFData.h"
#include "style/KDStyle.h"

namespace kd {

namespace {

// The constructor's check, made before the picture item is built from the graphic.
std::unique_ptr<TGraphic> RequireBitmap(std::unique_ptr<TGraphic> Graphic) {
  // The cast also yields null for a null pointer, so a missing graphic throws as well. Graphic is
  // owned by the parameter, so the exception frees it.
  if (!dynamic_cast<TBitmap*>(Graphic.get())) throw EInvalidCast();
  return Graphic;
}

// The unit's start: both kinds are known before any document is read or built.
[[maybe_unused]] const bool KindsRegistered = (RegisterBlendBitmapKinds(), true);

}  // namespace

void RegisterBlendBitmapKinds() {
  RegisterItemKind<TKDBlendBitmapItemInfo>(kdskBlendPicture);
  RegisterItemKind<TKDHotBlendBitmapItemInfo>(kdskHotBlendPicture);
}

// ---------------------------------------------------------------------------
// The blend.

void MixBlendPixels(TBitmap& Buffer, const TBitmap& Source, uint8_t Level) {
  // When no 32-bit form is available, Buffer keeps the copied background and BlendBitmap draws
  // that back unchanged. The depth check on Buffer protects the loop below, which steps four bytes
  // per pixel.
  const TBitmap* src = Source.AsBitmap32();
  if (!src || Buffer.PixelFormat() != pf32bit) return;
  // A graphic replaced after the buffer was made may differ in size: mix only the common part
  // rather than read past either bitmap's rows.
  const int32_t w = std::min(Buffer.Width(), src->Width());
  const int32_t h = std::min(Buffer.Height(), src->Height());
  // The weights add up to 255, so the quotient stays within a byte. With Level 100, a background
  // byte of 200 and a picture byte of 50 give (200 * 100 + 50 * 155) / 255 = 108, rounded down.
  const uint32_t keep = Level, take = 255u - Level;
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* b = Buffer.ScanLine(y);
    const uint8_t* s = src->ScanLine(y);
    for (int32_t x = 0; x < w; ++x, b += 4, s += 4) {
      // Purely a shortcut: for equal bytes the formula returns the same value, because the weights
      // sum to the divisor.
      if (b[0] == s[0] && b[1] == s[1] && b[2] == s[2]) continue;
      for (int i = 0; i < 3; ++i) b[i] = static_cast<uint8_t>((b[i] * keep + s[i] * take) / 255u);
    }
  }
}

void BlendBitmap(TCanvas& Canvas, int32_t X, int32_t Y, const TBitmap& Source, TBitmap& Buffer,
                 uint8_t Level) {
  const int32_t w = Buffer.Width(), h = Buffer.Height();
  if (w <= 0 || h <= 0) return;
  // The background is fetched again on each call because the mix overwrites Buffer in place;
  // reusing the old contents would blend the picture into its own earlier result.
  Buffer.Canvas().CopyRect(Rect(0, 0, w, h), Canvas, Bounds(X, Y, w, h));
  MixBlendPixels(Buffer, Source, Level);
  Canvas.Draw(X, Y, Buffer);
}

// ---------------------------------------------------------------------------
// TKDBlendBitmapItemInfo.

TKDBlendBitmapItemInfo::TKDBlendBitmapItemInfo(TCustomKDData* Data) : TKDGraphicItemInfo(Data) {
  // BlendBuffer stays null here until AfterCreateOrLoad runs, and PaintAt skips the blend while it
  // is null.
  StyleNo = kdskBlendPicture;
}

TKDBlendBitmapItemInfo::TKDBlendBitmapItemInfo(TCustomKDData* Data,
                                               std::unique_ptr<TGraphic> AGraphic, uint8_t AVAlign)
    : TKDGraphicItemInfo(Data, RequireBitmap(std::move(AGraphic)), AVAlign) {
  BlendLevel = 0;
  StyleNo = kdskBlendPicture;
  // Called during construction, this runs the version of this class even when a hot item is being
  // built. It has to come after the base has stored the graphic, whose size the buffer takes.
  AfterCreateOrLoad(kdlfKDF);
}

// The buffer goes first, then the picture and its palette copy (the base).
TKDBlendBitmapItemInfo::~TKDBlendBitmapItemInfo() { BlendBuffer.reset(); }

uint8_t TKDBlendBitmapItemInfo::LevelForState(TKDPaintStates) const { return BlendLevel; }

void TKDBlendBitmapItemInfo::AfterCreateOrLoad(TKDLoadFormat Format) {
  TKDGraphicItemInfo::AfterCreateOrLoad(Format);
  // The new buffer is built in a local and moved into place last, so an exception on the way
  // leaves the previous BlendBuffer untouched.
  auto buffer = std::make_unique<TBitmap>();
  buffer->SetPixelFormat(pf32bit);
  if (Graphic) {
    auto* bmp = dynamic_cast<TBitmap*>(Graphic.get());
    if (!bmp) throw EInvalidCast();
    bmp->SetPixelFormat(pf32bit);
    buffer->SetWidth(bmp->Width());
    buffer->SetHeight(bmp->Height());
  }
  BlendBuffer = std::move(buffer);
}

void TKDBlendBitmapItemInfo::PaintAt(int32_t X, int32_t Y, TCanvas& Canvas, TKDPaintStates State,
                                     TKDStyle* Style, TKDDrawLineInfo* DrawItem) {
  if (PaletteCopy) {
    TKDGraphicItemInfo::PaintAt(X, Y, Canvas, State, Style, DrawItem);
    return;
  }
  const auto* source = dynamic_cast<const TBitmap*>(Graphic.get());
  if (!source) return;
  // LevelForState is virtual, which is how a hot item changes its level on hover without a paint
  // method of its own. The offset of one pixel leaves room for the selection frame.
  if (BlendBuffer) BlendBitmap(Canvas, X + 1, Y + 1, *source, *BlendBuffer, LevelForState(State));

  if (!Style) return;
  const int32_t w = source->Width(), h = source->Height();
  // With a clear brush Rectangle draws only its outline; a filled one would cover the picture just
  // blended.
  Canvas.Brush().Style = bsClear;
  if (State.Contains(kdpsCurrent) && Style->HoverColor != clNone) {
    Canvas.Pen().Color = Style->HoverColor;
    Canvas.Pen().Style = psSolid;
    // For X = 20 and w = 10 the picture runs from 21 up to 31, the selection rectangle is given 20
    // to 32 and this one 19 to 33, so the two frames nest instead of covering each other.
    Canvas.Rectangle(X - 1, Y - 1, X + w + 3, Y + h + 3);
  }
  if (State.Contains(kdpsSelected)) {
    // SelColor whether or not the viewer has the focus; a pen of clNone draws nothing.
    Canvas.Pen().Color = Style->SelColor;
    Canvas.Pen().Style = psSolid;
    Canvas.Rectangle(X, Y, X + w + 2, Y + h + 2);
  }
}

void TKDBlendBitmapItemInfo::CopyPropertiesFrom(const TCustomKDItemInfo& Source) {
  // The cast also succeeds for a hot item, so its normal level carries over; a source of another
  // kind leaves BlendLevel as it is.
  if (auto* src = dynamic_cast<const TKDBlendBitmapItemInfo*>(&Source))
    BlendLevel = src->BlendLevel;
  TKDGraphicItemInfo::CopyPropertiesFrom(Source);
}

void TKDBlendBitmapItemInfo::KDFHeaderTail(TCustomKDData* Data, std::string& Text) const {
  std::string pictureTail;
  TKDGraphicItemInfo::KDFHeaderTail(Data, pictureTail);
  // Text is replaced, not appended to. to_string promotes the byte to int, so the level is written
  // as decimal digits and not as a character.
  Text = pictureTail + " " + std::to_string(BlendLevel);
}

bool TKDBlendBitmapItemInfo::ParseKDFHeaderTail(const char*& P, TCustomKDData* Data) {
  // A tail that fails leaves the item and P as they were, also when VAlign was already read.
  const char* p = P;
  // The base parser may store VAlign directly in the item, so working on a copy of P is not enough
  // to undo a tail whose level is missing.
  const uint8_t vAlign = VAlign;
  int32_t level = 0;
  if (!TKDGraphicItemInfo::ParseKDFHeaderTail(p, Data) || AtKDFLineEnd(p) ||
      !ReadKDFNumber(p, level)) {
    VAlign = vAlign;
    return false;
  }
  // Out-of-range numbers wrap instead of failing: 300 is stored as 44 and -1 as 255.
  BlendLevel = static_cast<uint8_t>(level & 0xFF);
  P = p;
  return true;
}

// ---------------------------------------------------------------------------
// TKDHotBlendBitmapItemInfo.

TKDHotBlendBitmapItemInfo::TKDHotBlendBitmapItemInfo(TCustomKDData* Data)
    : TKDBlendBitmapItemInfo(Data) {
  StyleNo = kdskHotBlendPicture;
}

TKDHotBlendBitmapItemInfo::TKDHotBlendBitmapItemInfo(TCustomKDData* Data,
                                                     std::unique_ptr<TGraphic> AGraphic,
                                                     uint8_t AVAlign)
    : TKDBlendBitmapItemInfo(Data, std::move(AGraphic), AVAlign) {
  // The base constructor has already set StyleNo to the plain blend kind, so this assignment must
  // follow it.
  StyleNo = kdskHotBlendPicture;
}

uint8_t TKDHotBlendBitmapItemInfo::LevelForState(TKDPaintStates State) const {
  return State.Contains(kdpsHover) ? HotBlendLevel : BlendLevel;
}

bool TKDHotBlendBitmapItemInfo::QueryStyledFlag(uint8_t Prop, TKDStyle* Style) const {
  switch (Prop) {
    case kdbxHypertext:
    case kdbxFocusable:
    case kdbxHoverRepaint:
    case kdbxHotForControl:
      // These answers do not depend on Style, so they hold for a null sheet too; Style is only
      // handed on to the base for other questions.
      return true;
    default:
      return TKDBlendBitmapItemInfo::QueryStyledFlag(Prop, Style);
  }
}

void TKDHotBlendBitmapItemInfo::ActivateHypertext(TCustomKDData* Data) {
  // The jump number is computed at activation from the document's current FirstJumpNo: 3 with a
  // JumpIndex of 2 raises jump 5. Data of another class, or null, makes the call do nothing.
  if (auto* formatted = dynamic_cast<TCustomKDFormattedData*>(Data))
    formatted->DoJump(SatAdd(formatted->FirstJumpNo, JumpIndex));
}

void TKDHotBlendBitmapItemInfo::CopyPropertiesFrom(const TCustomKDItemInfo& Source) {
  // Copying from a plain blend item keeps this item's HotBlendLevel, while the base call below
  // still takes over BlendLevel.
  if (auto* src = dynamic_cast<const TKDHotBlendBitmapItemInfo*>(&Source))
    HotBlendLevel = src->HotBlendLevel;
  TKDBlendBitmapItemInfo::CopyPropertiesFrom(Source);
}

}  // namespace kd
