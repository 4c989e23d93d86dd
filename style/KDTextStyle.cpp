// Text styles: defaults, copying between styles and platform fonts, copying of selected
// properties, equality, likeness, the legacy "SingleSymbols" property and the fallback style.
#include "style/KDTextStyle.h"

#include <algorithm>
#include <limits>

#include "style/KDStyle.h"
#include "style/KDStyleInternal.h"

namespace kd {

namespace {

// The cast is made on a pointer, so an object of another type gives null instead of raising an
// exception. Every caller tests for null to pick another route.
const TCustomKDFontInfo* AsFontInfo(const TPersistent& p) {
  return dynamic_cast<const TCustomKDFontInfo*>(&p);
}

// Whether the field that property p stands for is equal in a and b. Properties that stand for
// no field of a TCustomKDFontInfo (kdfiUnicode, kdfiCustom, kdfiNextStyleNo) compare equal here.
bool FieldEqual(const TCustomKDFontInfo& a, const TCustomKDFontInfo& b, TKDFontInfoProperty p) {
  // Properties held as members of a set are tested one bit at a time, so two styles that differ
  // only in italic are still equal for kdfiBold. There is no default label: a property added to
  // the enumeration without a case here falls through to the final return and compares equal.
  switch (p) {
    case kdfiFontName:
      return SameFontName(a.FontName, b.FontName);
    case kdfiSize:
      return a.Size == b.Size;
    case kdfiCharset:
      return a.Charset == b.Charset;
    case kdfiBold:
      return a.Style.Contains(fsBold) == b.Style.Contains(fsBold);
    case kdfiItalic:
      return a.Style.Contains(fsItalic) == b.Style.Contains(fsItalic);
    case kdfiUnderline:
      return a.Style.Contains(fsUnderline) == b.Style.Contains(fsUnderline);
    case kdfiStrikeout:
      return a.Style.Contains(fsStrikeOut) == b.Style.Contains(fsStrikeOut);
    case kdfiOverline:
      return a.StyleEx.Contains(kdfsOverline) == b.StyleEx.Contains(kdfsOverline);
    case kdfiAllCaps:
      return a.StyleEx.Contains(kdfsAllCaps) == b.StyleEx.Contains(kdfsAllCaps);
    case kdfiSubSuperScriptType:
      return a.SubSuperScriptType == b.SubSuperScriptType;
    case kdfiVShift:
      return a.VShift == b.VShift;
    case kdfiColor:
      return a.Color == b.Color;
    case kdfiBackColor:
      return a.BackColor == b.BackColor;
    case kdfiJump:
      return a.Jump == b.Jump;
    case kdfiHoverBackColor:
      return a.HoverBackColor == b.HoverBackColor;
    case kdfiHoverColor:
      return a.HoverColor == b.HoverColor;
    case kdfiHoverUnderline:
      return a.HoverEffects.Contains(kdheUnderline) == b.HoverEffects.Contains(kdheUnderline);
    case kdfiJumpCursor:
      return a.JumpCursor == b.JumpCursor;
    case kdfiProtection:
      return a.Protection == b.Protection;
    case kdfiCharScale:
      return a.CharScale == b.CharScale;
    case kdfiBaseStyleNo:
      return a.BaseStyleNo == b.BaseStyleNo;
    case kdfiBiDiMode:
      return a.BiDiMode == b.BiDiMode;
    case kdfiCharSpacing:
      return a.CharSpacing == b.CharSpacing;
    case kdfiHTMLCode:
      return a.Options.Contains(kdteoHTMLCode) == b.Options.Contains(kdteoHTMLCode);
    case kdfiRTFCode:
      return a.Options.Contains(kdteoRTFCode) == b.Options.Contains(kdteoRTFCode);
    case kdfiUnderlineType:
      return a.UnderlineType == b.UnderlineType;
    case kdfiUnderlineColor:
      return a.UnderlineColor == b.UnderlineColor;
    case kdfiHoverUnderlineColor:
      return a.HoverUnderlineColor == b.HoverUnderlineColor;
    case kdfiUnicode:
    case kdfiNextStyleNo:
    case kdfiCustom:
      return true;
  }
  return true;
}

// Copies the field that property p stands for; a set member is copied alone.
void CopyField(TCustomKDFontInfo& d, const TCustomKDFontInfo& s, TKDFontInfoProperty p) {
  // Only the single bit is written for set members, so copying kdfiBold from a bold italic style
  // leaves the target's own italic as it was. No record is kept here of what was copied;
  // ModifiedProperties is left to the caller.
  switch (p) {
    case kdfiFontName:
      d.FontName = s.FontName;
      break;
    case kdfiSize:
      d.Size = s.Size;
      break;
    case kdfiCharset:
      d.Charset = s.Charset;
      break;
    case kdfiBold:
      d.Style.Set(fsBold, s.Style.Contains(fsBold));
      break;
    case kdfiItalic:
      d.Style.Set(fsItalic, s.Style.Contains(fsItalic));
      break;
    case kdfiUnderline:
      d.Style.Set(fsUnderline, s.Style.Contains(fsUnderline));
      break;
    case kdfiStrikeout:
      d.Style.Set(fsStrikeOut, s.Style.Contains(fsStrikeOut));
      break;
    case kdfiOverline:
      d.StyleEx.Set(kdfsOverline, s.StyleEx.Contains(kdfsOverline));
      break;
    case kdfiAllCaps:
      d.StyleEx.Set(kdfsAllCaps, s.StyleEx.Contains(kdfsAllCaps));
      break;
    case kdfiSubSuperScriptType:
      d.SubSuperScriptType = s.SubSuperScriptType;
      break;
    case kdfiVShift:
      d.VShift = s.VShift;
      break;
    case kdfiColor:
      d.Color = s.Color;
      break;
    case kdfiBackColor:
      d.BackColor = s.BackColor;
      break;
    case kdfiJump:
      d.Jump = s.Jump;
      break;
    case kdfiHoverBackColor:
      d.HoverBackColor = s.HoverBackColor;
      break;
    case kdfiHoverColor:
      d.HoverColor = s.HoverColor;
      break;
    case kdfiHoverUnderline:
      d.HoverEffects.Set(kdheUnderline, s.HoverEffects.Contains(kdheUnderline));
      break;
    case kdfiJumpCursor:
      d.JumpCursor = s.JumpCursor;
      break;
    case kdfiProtection:
      d.Protection = s.Protection;
      break;
    case kdfiCharScale:
      d.CharScale = s.CharScale;
      break;
    case kdfiBiDiMode:
      d.BiDiMode = s.BiDiMode;
      break;
    case kdfiCharSpacing:
      d.CharSpacing = s.CharSpacing;
      break;
    case kdfiHTMLCode:
      d.Options.Set(kdteoHTMLCode, s.Options.Contains(kdteoHTMLCode));
      break;
    case kdfiRTFCode:
      d.Options.Set(kdteoRTFCode, s.Options.Contains(kdteoRTFCode));
      break;
    case kdfiUnderlineType:
      d.UnderlineType = s.UnderlineType;
      break;
    case kdfiUnderlineColor:
      d.UnderlineColor = s.UnderlineColor;
      break;
    case kdfiHoverUnderlineColor:
      d.HoverUnderlineColor = s.HoverUnderlineColor;
      break;
    case kdfiUnicode:
    case kdfiNextStyleNo:
    // BaseStyleNo is compared by FieldEqual but not copied here, so after AssignSelected with all
    // properties the two styles can still differ in it.
    case kdfiBaseStyleNo:
    case kdfiCustom:
      break;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// TCustomKDFontInfo

TCustomKDFontInfo::TCustomKDFontInfo(TCollection* collection) : TCustomKDInfo(collection) {
  // The base class leaves StyleName empty, so the default name has to be set here. The other
  // fields get their defaults from their initializers.
  StyleName = DefStyleName;
}

// The source decides the route: a text style copies everything, a font only what a font has, and
// anything else goes to TPersistent. A new field has to be added here by hand, or copies will
// silently keep the target's old value.
void TCustomKDFontInfo::Assign(const TPersistent& source) {
  if (const TCustomKDFontInfo* s = AsFontInfo(source)) {
    FontName = s->FontName;
    Size = s->Size;
    Charset = s->Charset;
    Style = s->Style;
    StyleEx = s->StyleEx;
    VShift = s->VShift;
    Color = s->Color;
    BackColor = s->BackColor;
    HoverColor = s->HoverColor;
    HoverBackColor = s->HoverBackColor;
    HoverEffects = s->HoverEffects;
    Jump = s->Jump;
    JumpCursor = s->JumpCursor;
    CharScale = s->CharScale;
    CharSpacing = s->CharSpacing;
    BiDiMode = s->BiDiMode;
    SubSuperScriptType = s->SubSuperScriptType;
    Protection = s->Protection;
    Options = s->Options;
    UnderlineType = s->UnderlineType;
    UnderlineColor = s->UnderlineColor;
    HoverUnderlineColor = s->HoverUnderlineColor;
    // The inherited call comes last and brings over the base fields, such as StyleName and
    // StyleTemplateId.
    TCustomKDInfo::Assign(source);
    return;
  }
  // A font knows nothing of the remaining fields, so StyleEx, BackColor, VShift, the hover
  // settings and the rest keep the values they had before the call.
  if (const auto* f = dynamic_cast<const TFont*>(&source)) {
    FontName = f->Name();
    Size = f->Size();
    Color = f->Color();
    Style = f->Style();
    Charset = f->Charset();
    return;
  }
  // Neither a text style nor a font: the source may know how (a style template does).
  TPersistent::Assign(source);
}

// The reverse of the font branch of Assign, with the same five values. Properties that a font has
// no place for, such as overline or CharScale, are lost on the way, so a round trip through a font
// does not rebuild the style.
void TCustomKDFontInfo::AssignTo(TPersistent& dest) const {
  if (auto* f = dynamic_cast<TFont*>(&dest)) {
    f->SetName(FontName);
    f->SetSize(Size);
    f->SetColor(Color);
    f->SetStyle(Style);
    f->SetCharset(Charset);
    return;
  }
  TCustomKDInfo::AssignTo(dest);
}

void TCustomKDFontInfo::AssignSelected(const TCustomKDFontInfo& Source,
                                       TKDFontInfoProperties Properties) {
  // The loop relies on the enumeration having no gaps, with kdfiFontName first and kdfiCustom
  // last. A property added after kdfiCustom would be skipped here and in IsSameStyleExcept, and
  // would also lie outside KDAllFontInfoProperties, which covers bits 0 to 30.
  for (int p = kdfiFontName; p <= kdfiCustom; ++p) {
    auto prop = static_cast<TKDFontInfoProperty>(p);
    if (Properties.Contains(prop)) CopyField(*this, Source, prop);
  }
}

// StyleName, BaseStyleNo and Standard take no part, so two styles that differ only in name count
// as the same. IgnoreId has no effect for text styles.
bool TCustomKDFontInfo::IsSameStyle(const TCustomKDInfo& Value, bool IgnoreReferences,
                                    bool /*IgnoreId*/) const {
  const TCustomKDFontInfo* v = AsFontInfo(Value);
  if (!v) return false;
  if (Size != v->Size || Charset != v->Charset || Style != v->Style || StyleEx != v->StyleEx ||
      !SameFontName(FontName, v->FontName))
    return false;
  if (VShift != v->VShift || Color != v->Color || BackColor != v->BackColor || Jump != v->Jump)
    return false;
  // Jump is already known to be equal on both sides, so testing this one is enough. Without Jump
  // the hover settings and the cursor are left out, and styles that differ only there are the
  // same.
  if (Jump && (HoverColor != v->HoverColor || HoverEffects != v->HoverEffects ||
               HoverBackColor != v->HoverBackColor ||
               HoverUnderlineColor != v->HoverUnderlineColor || JumpCursor != v->JumpCursor))
    return false;
  if (Protection != v->Protection || Options != v->Options || CharScale != v->CharScale ||
      CharSpacing != v->CharSpacing)
    return false;
  if (BiDiMode != v->BiDiMode || SubSuperScriptType != v->SubSuperScriptType ||
      UnderlineType != v->UnderlineType || UnderlineColor != v->UnderlineColor)
    return false;
  // These checks need both sides to be TFontInfo. When a template's text part is compared with a
  // text style, StyleTemplateId is ignored and the fields above decide alone.
  const auto* self = dynamic_cast<const TFontInfo*>(this);
  const auto* other = dynamic_cast<const TFontInfo*>(v);
  if (self && other) {
    if (self->ModifiedProperties != other->ModifiedProperties ||
        StyleTemplateId != v->StyleTemplateId)
      return false;
    if (!IgnoreReferences && self->NextStyleNo != other->NextStyleNo) return false;
  }
  return true;
}

// Walks the properties one by one, so a caller can leave out single bits of a set, such as bold,
// which IsSameStyle compares as part of the whole Style.
bool TCustomKDFontInfo::IsSameStyleExcept(const TCustomKDFontInfo& Value,
                                          TKDFontInfoProperties IgnoreList) const {
  const auto* self = dynamic_cast<const TFontInfo*>(this);
  const auto* other = dynamic_cast<const TFontInfo*>(&Value);
  for (int p = kdfiFontName; p <= kdfiCustom; ++p) {
    auto prop = static_cast<TKDFontInfoProperty>(p);
    if (IgnoreList.Contains(prop)) continue;
    switch (prop) {
      case kdfiHoverColor:
      case kdfiHoverBackColor:
      case kdfiHoverUnderline:
      case kdfiJumpCursor:
        if (Jump && !FieldEqual(*this, Value, prop)) return false;
        break;
      case kdfiNextStyleNo:
        // A style that is not a TFontInfo stands in with the default -1, so it matches only a
        // Value without a next style. If Value is not a TFontInfo, the check is skipped, which
        // makes the result depend on which side is asked.
        if (other && (self ? self->NextStyleNo : TFontInfo::DefNextStyleNo) != other->NextStyleNo)
          return false;
        break;
      default:
        if (!FieldEqual(*this, Value, prop)) return false;
    }
  }
  // The template link and the set of modified properties are compared whatever IgnoreList holds,
  // as neither has a property of its own. A side that is not a TFontInfo counts as having nothing
  // modified.
  if (other) {
    TKDFontInfoProperties mine = self ? self->ModifiedProperties : TKDFontInfoProperties();
    if (StyleTemplateId != Value.StyleTemplateId || mine != other->ModifiedProperties) return false;
  }
  return true;
}

int32_t TCustomKDFontInfo::Likeness(const TCustomKDInfo& Value) const {
  const TCustomKDFontInfo* v = AsFontInfo(Value);
  if (!v) return 0;
  // The sum is kept in 64 bits and clamped only on return, so partial sums cannot overflow.
  int64_t r = 0;
  // Value is passed first and so serves as the reference. As ValueLikeness is not symmetric,
  // swapping the two styles can give another score.
  r += ValueLikeness(v->Size, Size, 10000);
  r += ValueLikeness(v->VShift, VShift, 1000);
  r += ValueLikeness(v->CharScale, CharScale, 300);
  r += ValueLikeness(v->CharSpacing, CharSpacing, 1000);
  r += ColorLikeness(v->Color, Color, 3333, 3000);
  r += ColorLikeness(v->BackColor, BackColor, 10000, 50000);
  if (BiDiMode == v->BiDiMode) r += 10000;
  if (SubSuperScriptType == v->SubSuperScriptType) r += 50000;
  if (SameFontName(FontName, v->FontName)) r += 10000;
  for (TFontStyle fs : {fsBold, fsItalic, fsUnderline, fsStrikeOut})
    if (Style.Contains(fs) == v->Style.Contains(fs)) r += 50000;
  for (TKDFontStyle fs : {kdfsOverline, kdfsAllCaps})
    if (StyleEx.Contains(fs) == v->StyleEx.Contains(fs)) r += 50000;
  // Rewards two plain styles or two decorated ones. Two plain styles collect 6 x 50000 for the
  // equal bits and 50000 here, 350000 in all; if one of them is bold, it loses both the bold bit
  // and this bonus and the pair gets 250000.
  if ((Style.Empty() && StyleEx.Empty()) == (v->Style.Empty() && v->StyleEx.Empty())) r += 50000;
  // Hover settings are scored only if both styles have Jump set. Otherwise they neither add nor
  // subtract.
  if (Jump && v->Jump) {
    if (HoverEffects.Contains(kdheUnderline) == v->HoverEffects.Contains(kdheUnderline)) r += 10000;
    if (JumpCursor == v->JumpCursor) r += 5000;
    r += ColorLikeness(v->HoverColor, HoverColor, 3333, 3000) / 2 +
         ColorLikeness(v->HoverBackColor, HoverBackColor, 10000, 50000) / 2;
  }
  // The one direct deduction in this sum: any difference in Protection costs as much as two
  // matching font style bits bring in.
  if (Protection != v->Protection) r -= 100000;
  if (Options.Contains(kdteoHTMLCode) == v->Options.Contains(kdteoHTMLCode)) r += 50000;
  if (Options.Contains(kdteoRTFCode) == v->Options.Contains(kdteoRTFCode)) r += 50000;
  // Equal character sets score in full, and a default one on either side a quarter of that, 12500.
  // Two different specific sets get nothing.
  if (Charset == v->Charset)
    r += 50000;
  else if (Charset == DEFAULT_CHARSET || v->Charset == DEFAULT_CHARSET)
    r += 12500;
  return Clamp32(r);
}

void TCustomKDFontInfo::ReadSingleSymbols(bool Value) {
  // Adding to the set keeps the protection options that are already there.
  if (Value) Protection += TKDProtectOptions{kdprStyleProtect, kdprDoNotAutoSwitch};
}

// ---------------------------------------------------------------------------
// TFontInfo

TFontInfo::TFontInfo(TCollection* collection) : TCustomKDFontInfo(collection) {}

// The base call comes first and deals with all kinds of source. Only another TFontInfo has the two
// extra fields; after a font, a template or a template's text part they stay as the base call left
// them.
void TFontInfo::Assign(const TPersistent& source) {
  TCustomKDFontInfo::Assign(source);
  if (const auto* s = dynamic_cast<const TFontInfo*>(&source)) {
    NextStyleNo = s->NextStyleNo;
    ModifiedProperties = s->ModifiedProperties;
  }
}

bool TFontInfo::IsSameStyleMapped(TCustomKDInfo& Value, const TKDIntegerList& Mapping) const {
  // References are ignored at this point because the two NextStyleNo values belong to different
  // numberings and can be compared only through Mapping.
  if (!IsSameStyle(Value, true, false)) return false;
  auto* v = dynamic_cast<TFontInfo*>(&Value);
  if (!v || v->NextStyleNo < 0) return true;
  // With a mapping of {4, 7}, a Value whose NextStyleNo is 1 matches only if this style's
  // NextStyleNo is 7.
  if (v->NextStyleNo < Mapping.Count()) return Mapping[v->NextStyleNo] == NextStyleNo;
  // With that same mapping, a NextStyleNo of 2 has no entry. It is cleared in Value itself, which
  // is why Value is not const, and the styles count as equal.
  v->NextStyleNo = -1;
  return true;
}

// ---------------------------------------------------------------------------
// TFontInfos

TFontInfos::TFontInfos(TKDStyle* owner, ItemFactory factory)
    : TCustomKDInfos(owner, std::move(factory)) {}

// Clear runs while the object is still a TFontInfos and before fallback_ is destroyed; the base
// destructor would come after both.
TFontInfos::~TFontInfos() { Clear(); }

TFontInfo* TFontInfos::Add() { return AddItemOf<TFontInfo>(*this); }

// A bad index never gives null, so callers can use the result without a test. They all share one
// fallback object, though, and a change made through it shows up for every other bad index.
TFontInfo* TFontInfos::Items(int32_t Index) const {
  if (Index < 0 || Index >= Count()) return FallbackStyle();
  // The cast is unchecked, so the factory given to the constructor has to create TFontInfo or a
  // class derived from it.
  return static_cast<TFontInfo*>(TCollection::Items(Index));
}

TFontInfo* TFontInfos::FallbackStyle() const {
  // Built once and then kept, so later changes to style 0 do not reach it. The collection owns the
  // object; callers must not delete it.
  if (!fallback_) {
    // The sheet may be null, in which case an empty factory is passed on in place of the sheet's
    // text style class.
    fallback_ = NewFallbackStyle<TFontInfo>(
        style_ ? style_->TextStyleClass() : TCollection::ItemFactory(), *this);
    // The colours are set after creation because the copy of style 0 would otherwise replace them.
    fallback_->BackColor = clRed;
    fallback_->Color = clWhite;
  }
  return fallback_.get();
}

}  // namespace kd
