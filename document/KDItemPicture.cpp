// Rectangle and picture items: construction, sizes, flags, painting, palette copies, copying
// and the numbered properties. RTF output and printing live in KDItemPictureRTF.cpp and
// KDItemPicturePrint.cpp.
#include "document/KDItemPicture.h"

#include <algorithm>
#include <exception>

#include "document/CKDData.h"
#include "format/KDFTokens.h"
#include "render/KDFuncs.h"
#include "style/KDStyle.h"

namespace kd {

namespace {

bool IsIcon(const TGraphic* g) { return dynamic_cast<const TIcon*>(g) != nullptr; }

// A new graphic of the class of Source, assigned from it. The class factory makes it; a class
// the factory does not know is copied through the graphic's own clone, so nothing is shared.
std::unique_ptr<TGraphic> CopyGraphic(const TGraphic& Source) {
  std::unique_ptr<TGraphic> g = CreateGraphic(Source.ClassName());
  if (!g) return Source.Clone();
  g->Assign(Source);
  return g;
}

}  // namespace

// ---------------------------------------------------------------------------
// TKDRectItemInfo.

TKDRectItemInfo::TKDRectItemInfo(TCustomKDData* Data) : TKDNonTextItemInfo(Data) { Spacing = 1; }

void TKDRectItemInfo::CopyPropertiesFrom(const TCustomKDItemInfo& Source) {
  if (auto* src = dynamic_cast<const TKDRectItemInfo*>(&Source)) {
    MinHeightOnPage = src->MinHeightOnPage;
    VAlign = src->VAlign;
    VShift = src->VShift;
    VShiftAbs = src->VShiftAbs;
    Spacing = src->Spacing;
  }
  TKDNonTextItemInfo::CopyPropertiesFrom(Source);
}

void TKDRectItemInfo::KDFHeaderTail(TCustomKDData*, std::string& Text) const {
  Text = std::to_string(VAlign);
}

bool TKDRectItemInfo::ParseKDFHeaderTail(const char*& P, TCustomKDData*) {
  if (AtKDFLineEnd(P)) {
    VAlign = kdvaOnBaseline;
    return true;
  }
  int32_t v = 0;
  if (!ReadKDFNumber(P, v)) return false;
  VAlign = static_cast<uint8_t>(v & 0xFF);
  return true;
}

bool TKDRectItemInfo::WriteIntProperty(uint8_t No, int32_t Value) {
  // Measures outside the readers' range are refused (a record with one does not read).
  if ((No == kdepVShift || No == kdepSpacing) && (Value < -KDMaxMeasure || Value > KDMaxMeasure))
    return false;
  switch (No) {
    case kdepVShift:
      VShift = Value;
      return true;
    case kdepVShiftAbs:
      VShiftAbs = Value != 0;
      return true;
    case kdepSpacing:
      Spacing = Value < 0 ? 0 : Value;
      return true;
    default:
      return TKDNonTextItemInfo::WriteIntProperty(No, Value);
  }
}

bool TKDRectItemInfo::ReadIntProperty(uint8_t No, int32_t& Value) const {
  switch (No) {
    case kdepVShift:
      Value = VShift;
      return true;
    case kdepVShiftAbs:
      Value = VShiftAbs ? 1 : 0;
      return true;
    case kdepSpacing:
      Value = Spacing;
      return true;
    default:
      return TKDNonTextItemInfo::ReadIntProperty(No, Value);
  }
}

// ---------------------------------------------------------------------------
// TKDGraphicItemInfo: construction and sizes.

TKDGraphicItemInfo::TKDGraphicItemInfo(TCustomKDData* Data) : TKDRectItemInfo(Data) {
  StyleNo = kdskPicture;
  Resizable = true;
}

TKDGraphicItemInfo::TKDGraphicItemInfo(TCustomKDData* Data, std::unique_ptr<TGraphic> AGraphic,
                                       uint8_t AVAlign)
    : TKDRectItemInfo(Data) {
  StyleNo = kdskPicture;
  Graphic = std::move(AGraphic);
  VAlign = AVAlign;
  Resizable = true;
}

TKDGraphicItemInfo::~TKDGraphicItemInfo() = default;

int32_t TKDGraphicItemInfo::PictureWidth(TKDStyle*) const {
  if (!Graphic) return 0;
  return DisplayWidth > 0 ? DisplayWidth : Graphic->Width();
}

int32_t TKDGraphicItemInfo::PictureHeight(TKDStyle*) const {
  if (!Graphic) return 0;
  return DisplayHeight > 0 ? DisplayHeight : Graphic->Height();
}

namespace {

// A box is at most 2^24 pixels across: sizes and spacings read from outside (records, streams)
// may be anything up to 2^31 - 1, and the box and the sums formatting makes of boxes on a line
// must stay inside 32 bits.
constexpr int64_t MaxBoxSize = KDMaxMeasure;

int32_t BoxSize(int32_t picture, int32_t spacing) {
  const int64_t v = int64_t{picture} + 2 * int64_t{spacing};
  return static_cast<int32_t>(std::clamp<int64_t>(v, 0, MaxBoxSize));
}

}  // namespace

// Without a graphic the box has no size either: there is nothing to place.
int32_t TKDGraphicItemInfo::BoxWidth() const {
  return Graphic ? BoxSize(PictureWidth(nullptr), Spacing) : 0;
}

int32_t TKDGraphicItemInfo::BoxHeight() const {
  return Graphic ? BoxSize(PictureHeight(nullptr), Spacing) : 0;
}

int32_t TKDGraphicItemInfo::MinimalWidth(const TKDResolution* R, TCanvas*, TCustomKDData*) {
  int32_t w = BoxWidth();
  return R ? ScaleX(w, *R) : w;
}

bool TKDGraphicItemInfo::QueryFlag(uint8_t Prop) const {
  switch (Prop) {
    case kdbpOccupiesLine:
      return false;
    case kdbpUsable:
      return Graphic != nullptr;
    case kdbpFixedBox:
      return true;
    case kdbpResizable:
      return Graphic && !IsIcon(Graphic.get()) && Resizable;
    default:
      return TKDRectItemInfo::QueryFlag(Prop);
  }
}

bool TKDGraphicItemInfo::QueryStyledFlag(uint8_t Prop, TKDStyle* Style) const {
  switch (Prop) {
    case kdbxIsImage:
      return true;
    case kdbxPrintViaBitmap:
      // Only a metafile would print directly; this platform has none.
      return true;
    default:
      return TKDRectItemInfo::QueryStyledFlag(Prop, Style);
  }
}

// ---------------------------------------------------------------------------
// Painting.

void TKDGraphicItemInfo::PaintAt(int32_t X, int32_t Y, TCanvas& Canvas, TKDPaintStates State,
                                 TKDStyle* Style, TKDDrawLineInfo*) {
  if (!Graphic) return;
  // Sizes and spacing come from records and streams: positions saturate rather than wrap.
  const int32_t w = PictureWidth(Style), h = PictureHeight(Style), s = Spacing;
  const int32_t x = SatAdd(X, s), y = SatAdd(Y, s);
  // The far corner of the box (spacing on both sides of the picture). A box cut to the largest
  // size clips its picture, which stays as large as set: layout and hit testing know the box
  // only, so nothing is drawn outside it.
  const int64_t wholeWidth = int64_t{w} + 2 * int64_t{s}, wholeHeight = int64_t{h} + 2 * int64_t{s};
  const bool cut = wholeWidth > MaxBoxSize || wholeHeight > MaxBoxSize;
  const int32_t right = cut ? SatAdd(X, BoxWidth()) : Sat32(int64_t{X} + wholeWidth);
  const int32_t bottom = cut ? SatAdd(Y, BoxHeight()) : Sat32(int64_t{Y} + wholeHeight);
  const bool sized = DisplayWidth != 0 || DisplayHeight != 0;
  const int32_t saved = cut ? Canvas.SaveState() : 0;
  if (cut) Canvas.IntersectClipRect(Rect(X, Y, right, bottom));

  if (auto* copy = dynamic_cast<TBitmap*>(PaletteCopy.get())) {
    // The palette copy is already in the screen's colours: a plain block copy.
    const int32_t cw = sized ? w : copy->Width(), ch = sized ? h : copy->Height();
    Canvas.CopyRect(Bounds(x, y, cw, ch), copy->Canvas(),
                    Rect(0, 0, copy->Width(), copy->Height()));
  } else {
    const TGraphic& g = *GraphicToDraw();
    try {
      if (sized)
        Canvas.StretchDraw(Bounds(x, y, w, h), g);
      else
        Canvas.Draw(x, y, g);
    } catch (const std::exception&) {
      // A graphic that cannot draw itself leaves its box empty; the document still paints.
    }
  }
  if (cut) Canvas.RestoreState(saved);

  if (Style && State.Contains(kdpsSelected)) {
    const TColor c = State.Contains(kdpsFocused) ? Style->SelColor : Style->InactiveSelColor;
    Canvas.Brush().Style = bsClear;
    if (c != clNone) {
      Canvas.Pen().Color = c;
      Canvas.Pen().Style = psSolid;
      Canvas.Pen().Width = 1;
      Canvas.Rectangle(X, Y, right, bottom);
    }
  }
  if (Style && State.Contains(kdpsCurrent) && Style->CurrentItemColor != clNone) {
    Canvas.Pen().Width = 1;
    Canvas.Pen().Color = Style->CurrentItemColor;
    Canvas.Pen().Style = psSolid;
    Canvas.Brush().Style = bsClear;
    Canvas.Rectangle(SatSub(X, 1), SatSub(Y, 1), SatAdd(right, 1), SatAdd(bottom, 1));
  }
}

// ---------------------------------------------------------------------------
// Palettes.

void TKDGraphicItemInfo::ApplyPaletteMode(TKDPaletteAction Action, bool ForceRecreate,
                                          HPALETTE Palette, const TLogPalette* LogPalette) {
  const bool copies = Action == kdpaCreateCopies || Action == kdpaCreateCopiesEx;
  if (!copies || ForceRecreate || Palette == 0) PaletteCopy.reset();
  if (!Graphic) return;
  if (Action == kdpaAssignPalette) {
    if (LogPalette) ApplyLogPalette(*Graphic, LogPalette);
  } else if (copies && LogPalette && !PaletteCopy) {
    std::unique_ptr<TGraphic> copy = CopyGraphic(*Graphic);
    ApplyLogPalette(*copy, LogPalette);
    PaletteCopy = std::move(copy);
  }
}

void TKDGraphicItemInfo::LeavingForUndo(int32_t ItemNo, TCustomKDData* Data) {
  PaletteCopy.reset();
  TKDRectItemInfo::LeavingForUndo(ItemNo, Data);
}

// ---------------------------------------------------------------------------
// Copying.

void TKDGraphicItemInfo::CopyPropertiesFrom(const TCustomKDItemInfo& Source) {
  if (auto* src = dynamic_cast<const TKDGraphicItemInfo*>(&Source)) {
    AltText = src->AltText;
    Resizable = src->Resizable;
    SourceFileName = src->SourceFileName;
    DisplayWidth = src->DisplayWidth;
    DisplayHeight = src->DisplayHeight;
    NoHTMLSize = src->NoHTMLSize;
    // The copies are made before the old graphics go, so copying from oneself keeps them.
    std::unique_ptr<TGraphic> g = src->Graphic ? CopyGraphic(*src->Graphic) : nullptr;
    std::unique_ptr<TGraphic> pc = src->PaletteCopy ? CopyGraphic(*src->PaletteCopy) : nullptr;
    Graphic = std::move(g);
    PaletteCopy = std::move(pc);
  }
  TKDRectItemInfo::CopyPropertiesFrom(Source);
}

// ---------------------------------------------------------------------------
// Numbered properties.

bool TKDGraphicItemInfo::WriteIntProperty(uint8_t No, int32_t Value) {
  if ((No == kdepWidth || No == kdepHeight) && (Value < -KDMaxMeasure || Value > KDMaxMeasure))
    return false;
  switch (No) {
    case kdepWidth:
      DisplayWidth = Value;
      return true;
    case kdepHeight:
      DisplayHeight = Value;
      return true;
    case kdepTransparent:
    case kdepTMode:
    case kdepTColor: {
      auto* bmp = dynamic_cast<TBitmap*>(Graphic.get());
      if (!bmp) return false;
      if (No == kdepTransparent) {
        bmp->SetTransparent(Value != 0);
      } else if (No == kdepTMode) {
        if (Value != tmAuto && Value != tmFixed) return false;
        bmp->TransparentMode = static_cast<TTransparentMode>(Value);
      } else {
        bmp->SetTransparentColor(Value);
      }
      bmp->Modified();
      return true;
    }
    case kdepMinHeightOnPage:
      MinHeightOnPage = Value;
      return true;
    case kdepResizable:
      Resizable = Value != 0;
      return true;
    case kdepNoHTMLSize:
      NoHTMLSize = Value != 0;
      return true;
    case kdepAInterval:
      AnimationInterval = Value;
      return true;
    default:
      return TKDRectItemInfo::WriteIntProperty(No, Value);
  }
}

bool TKDGraphicItemInfo::ReadIntProperty(uint8_t No, int32_t& Value) const {
  switch (No) {
    case kdepWidth:
      Value = DisplayWidth;
      return true;
    case kdepHeight:
      Value = DisplayHeight;
      return true;
    case kdepTransparent:
    case kdepTMode:
    case kdepTColor: {
      auto* bmp = dynamic_cast<const TBitmap*>(Graphic.get());
      if (!bmp) return false;
      if (No == kdepTransparent)
        Value = bmp->Transparent() ? 1 : 0;
      else if (No == kdepTMode)
        Value = bmp->TransparentMode;
      else
        Value = bmp->TransparentColor();
      return true;
    }
    case kdepMinHeightOnPage:
      Value = MinHeightOnPage;
      return true;
    case kdepResizable:
      Value = Resizable ? 1 : 0;
      return true;
    case kdepNoHTMLSize:
      Value = NoHTMLSize ? 1 : 0;
      return true;
    case kdepAInterval:
      Value = AnimationInterval;
      return true;
    default:
      return TKDRectItemInfo::ReadIntProperty(No, Value);
  }
}

bool TKDGraphicItemInfo::WriteTextProperty(uint8_t No, const std::string& Value) {
  switch (No) {
    case kdespAlt:
      AltText = Value;
      return true;
    case kdespFileName:
      SourceFileName = Value;
      return true;
    default:
      return TKDRectItemInfo::WriteTextProperty(No, Value);
  }
}

bool TKDGraphicItemInfo::ReadTextProperty(uint8_t No, std::string& Value) const {
  switch (No) {
    case kdespAlt:
      Value = AltText;
      return true;
    case kdespFileName:
      Value = SourceFileName;
      return true;
    default:
      return TKDRectItemInfo::ReadTextProperty(No, Value);
  }
}

}  // namespace kd
