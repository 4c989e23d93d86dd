// Paragraph styles: defaults, copying, copying of selected properties, equality, likeness and
// the fallback style.
#include "style/KDParaStyle.h"

#include <algorithm>
#include <limits>

#include "style/KDStyle.h"
#include "style/KDStyleInternal.h"

namespace kd {

// Copies, compares and scores paragraph styles, either whole or property by property. The
// property-wise paths, AssignSelected and IsSameStyleExcept, loop over TKDParaInfoProperty and
// rely on IntField, BoolField and OptionOf to turn a property into the field or option it stands
// for. Whole-style copying and comparing name the fields themselves, so a new field has to be
// added in both places. TParaInfo adds references to other styles by number, which
// IsSameStyleMapped checks through a mapping. TParaInfos answers an invalid index with a shared
// fallback style instead of failing.
TKDParaInfoProperties JoinParaProperties(TKDParaInfoProperties1 p1, TKDParaInfoProperties2 p2) {
  TKDParaInfoProperties r =
      TKDParaInfoProperties::FromValue(p1.Value() & KDAllParaInfoProperties1.Value());
  for (int m = TKDParaInfoProperties2::First; m <= TKDParaInfoProperties2::Last; ++m)
    if (p2.Contains(static_cast<TKDParaInfoProperty>(m)))
      r.Include(static_cast<TKDParaInfoProperty>(m));
  return r;
}

TKDParaInfoProperties1 ParaProperties1Of(TKDParaInfoProperties p) {
  return TKDParaInfoProperties1::FromValue(static_cast<uint32_t>(p.Value()) &
                                           KDAllParaInfoProperties1.Value());
}

TKDParaInfoProperties2 ParaProperties2Of(TKDParaInfoProperties p) {
  TKDParaInfoProperties2 r;
  for (int m = TKDParaInfoProperties2::First; m <= TKDParaInfoProperties2::Last; ++m)
    if (p.Contains(static_cast<TKDParaInfoProperty>(m)))
      r.Include(static_cast<TKDParaInfoProperty>(m));
  return r;
}

namespace {

const TCustomKDParaInfo* AsParaInfo(const TPersistent& p) {
  return dynamic_cast<const TCustomKDParaInfo*>(&p);
}

// Call only when IsOptionProperty holds: the default branch serves kdpiKeepWithNext, but any other
// property would also come out as kdpaoKeepWithNext.
TKDParaOption OptionOf(TKDParaInfoProperty p) {
  switch (p) {
    case kdpiNoWrap:
      return kdpaoNoWrap;
    case kdpiReadOnly:
      return kdpaoReadOnly;
    case kdpiStyleProtect:
      return kdpaoStyleProtect;
    case kdpiDoNotWantReturns:
      return kdpaoDoNotWantReturns;
    case kdpiKeepLinesTogether:
      return kdpaoKeepLinesTogether;
    default:
      return kdpaoKeepWithNext;
  }
}

// The integer or Boolean field that a scalar property stands for (nullptr for the others).
template <typename Info>
auto* IntField(Info& s, TKDParaInfoProperty p) {
  using Int = std::conditional_t<std::is_const_v<Info>, const int32_t, int32_t>;
  // The pointer is const when Info is const, so one switch serves both reading and writing.
  // Colours are handled as plain 32-bit integers like the rest.
  Int* f = nullptr;
  switch (p) {
    case kdpiFirstIndent:
      f = &s.FirstIndent;
      break;
    case kdpiLeftIndent:
      f = &s.LeftIndent;
      break;
    case kdpiRightIndent:
      f = &s.RightIndent;
      break;
    case kdpiSpaceBefore:
      f = &s.SpaceBefore;
      break;
    case kdpiSpaceAfter:
      f = &s.SpaceAfter;
      break;
    case kdpiLineSpacing:
      f = &s.LineSpacing;
      break;
    case kdpiBackground_BO_Left:
      f = &s.Background.BorderOffsets.Left;
      break;
    case kdpiBackground_BO_Top:
      f = &s.Background.BorderOffsets.Top;
      break;
    case kdpiBackground_BO_Right:
      f = &s.Background.BorderOffsets.Right;
      break;
    case kdpiBackground_BO_Bottom:
      f = &s.Background.BorderOffsets.Bottom;
      break;
    case kdpiBorder_Width:
      f = &s.Border.Width;
      break;
    case kdpiBorder_InternalWidth:
      f = &s.Border.InternalWidth;
      break;
    case kdpiBorder_BO_Left:
      f = &s.Border.BorderOffsets.Left;
      break;
    case kdpiBorder_BO_Top:
      f = &s.Border.BorderOffsets.Top;
      break;
    case kdpiBorder_BO_Right:
      f = &s.Border.BorderOffsets.Right;
      break;
    case kdpiBorder_BO_Bottom:
      f = &s.Border.BorderOffsets.Bottom;
      break;
    case kdpiBackground_Color:
      f = &s.Background.Color;
      break;
    case kdpiBorder_Color:
      f = &s.Border.Color;
      break;
    default:
      break;
  }
  return f;
}

template <typename Info>
auto* BoolField(Info& s, TKDParaInfoProperty p) {
  using Bool = std::conditional_t<std::is_const_v<Info>, const bool, bool>;
  Bool* f = nullptr;
  switch (p) {
    case kdpiBorder_Vis_Left:
      f = &s.Border.VisibleBorders.Left;
      break;
    case kdpiBorder_Vis_Top:
      f = &s.Border.VisibleBorders.Top;
      break;
    case kdpiBorder_Vis_Right:
      f = &s.Border.VisibleBorders.Right;
      break;
    case kdpiBorder_Vis_Bottom:
      f = &s.Border.VisibleBorders.Bottom;
      break;
    default:
      break;
  }
  return f;
}

// Relies on the six option properties being consecutive in TKDParaInfoProperty. One inserted
// between them would be treated as an option and needs its own case in OptionOf.
bool IsOptionProperty(TKDParaInfoProperty p) { return p >= kdpiNoWrap && p <= kdpiKeepWithNext; }

// Equality of the field that p stands for; kdpiNextParaNo, kdpiDefStyleNo and kdpiCustom
// stand for no field of a TCustomKDParaInfo and compare equal here.
bool FieldEqual(const TCustomKDParaInfo& a, const TCustomKDParaInfo& b, TKDParaInfoProperty p) {
  // The second lookup needs no null test: which field is picked depends on p alone, so b gives the
  // matching one.
  if (const int32_t* fa = IntField(a, p)) return *fa == *IntField(b, p);
  if (const bool* fa = BoolField(a, p)) return *fa == *BoolField(b, p);
  if (IsOptionProperty(p))
    return a.Options.Contains(OptionOf(p)) == b.Options.Contains(OptionOf(p));
  switch (p) {
    case kdpiAlignment:
      return a.Alignment == b.Alignment;
    case kdpiLineSpacingType:
      return a.LineSpacingType == b.LineSpacingType;
    case kdpiBorder_Style:
      return a.Border.Style == b.Border.Style;
    case kdpiTabs:
      return a.Tabs->IsEqual(*b.Tabs);
    case kdpiBiDiMode:
      return a.BiDiMode == b.BiDiMode;
    default:
      return true;
  }
}

void CopyField(TCustomKDParaInfo& d, const TCustomKDParaInfo& s, TKDParaInfoProperty p) {
  if (int32_t* fd = IntField(d, p)) {
    *fd = *IntField(s, p);
    return;
  }
  if (bool* fd = BoolField(d, p)) {
    *fd = *BoolField(s, p);
    return;
  }
  if (IsOptionProperty(p)) {
    // Both states are copied: an option that s lacks is removed from d.
    d.Options.Set(OptionOf(p), s.Options.Contains(OptionOf(p)));
    return;
  }
  switch (p) {
    case kdpiAlignment:
      d.Alignment = s.Alignment;
      break;
    case kdpiLineSpacingType:
      d.LineSpacingType = s.LineSpacingType;
      break;
    case kdpiBorder_Style:
      d.Border.Style = s.Border.Style;
      break;
    case kdpiTabs:
      d.Tabs->Assign(*s.Tabs);
      break;
    case kdpiBiDiMode:
      d.BiDiMode = s.BiDiMode;
      break;
    default:
      break;  // kdpiNextParaNo, kdpiDefStyleNo, kdpiCustom copy nothing
  }
}

// The first term is widened to 64 bits, so the whole sum is computed in 64 bits and four large
// scores cannot overflow it.
int64_t RectLikeness(const TKDRect& a, const TKDRect& b, int32_t W) {
  return int64_t{ValueLikeness(a.Left, b.Left, W)} + ValueLikeness(a.Top, b.Top, W) +
         ValueLikeness(a.Right, b.Right, W) + ValueLikeness(a.Bottom, b.Bottom, W);
}

int64_t TabLikeness(const TKDTabInfos& a, const TKDTabInfos& b) {
  const int32_t n = std::min(a.Count(), b.Count());
  int64_t r = 0;
  for (int32_t i = 0; i < n; ++i) {
    const TKDTabInfo& x = *a.Items(i);
    const TKDTabInfo& y = *b.Items(i);
    r += ValueLikeness(x.Position(), y.Position(), 200);
    if (x.Align == y.Align) r += 100;
    if (x.Leader == y.Leader) r += 50;
  }
  // With n the smaller count, the last three terms come to -400 for each tab without a partner:
  // counts 3 and 1 give 800 - 1200 - 400 = -800. Tabs are paired by index, so a tab inserted at
  // the front shifts every later pair.
  return r + 800LL * n - 400LL * a.Count() - 400LL * b.Count();
}

int32_t SideOffset(const TKDRect& r, int side) {
  switch (side) {
    case 0:
      return r.Left;
    case 1:
      return r.Top;
    case 2:
      return r.Right;
    default:
      return r.Bottom;
  }
}

// Offsets are compared only on sides that both borders show; a side hidden in both earns 20000 and
// one shown in just one costs 20000. Two borders without visible sides therefore score 80000,
// whatever their colour, width and style.
int64_t BorderLikeness(const TKDBorder& a, const TKDBorder& b) {
  int k = 0;
  int64_t sides = 0;
  for (int side = 0; side < 4; ++side) {
    const bool va = a.SideVisible(side), vb = b.SideVisible(side);
    if (va && vb) {
      ++k;
      sides +=
          ValueLikeness(SideOffset(a.BorderOffsets, side), SideOffset(b.BorderOffsets, side), 100);
    } else if (!va && !vb) {
      sides += 20000;
    } else {
      sides -= 20000;
    }
  }
  // Colour, widths and style matter only if some side is visible in both, and count once for each
  // such side. With k = 2, an equal Style alone adds 2 * 1000 = 2000.
  int64_t r = 0;
  if (k > 0)
    r = k *
        (int64_t{ColorLikeness(a.Color, b.Color, 3333, 3000)} +
         ValueLikeness(a.Width, b.Width, 1000) +
         ValueLikeness(a.InternalWidth, b.InternalWidth, 1000) + (a.Style == b.Style ? 1000 : 0));
  return r + sides;
}

}  // namespace

// ---------------------------------------------------------------------------
// TCustomKDParaInfo

TCustomKDParaInfo::TCustomKDParaInfo(TCollection* collection)
    : TCustomKDInfo(collection), Tabs(std::make_unique<TKDTabInfos>(this)) {
  StyleName = DefStyleName;
}

TCustomKDParaInfo::~TCustomKDParaInfo() = default;

void TCustomKDParaInfo::Assign(const TPersistent& source) {
  if (const TCustomKDParaInfo* s = AsParaInfo(source)) {
    FirstIndent = s->FirstIndent;
    LeftIndent = s->LeftIndent;
    RightIndent = s->RightIndent;
    SpaceBefore = s->SpaceBefore;
    SpaceAfter = s->SpaceAfter;
    Alignment = s->Alignment;
    Border.Assign(s->Border);
    Background.Assign(s->Background);
    LineSpacing = s->LineSpacing;
    LineSpacingType = s->LineSpacingType;
    Options = s->Options;
    BiDiMode = s->BiDiMode;
    // An assignment to itself must not reach the tab collection, which would then be filled from
    // itself.
    if (s != this) Tabs->Assign(*s->Tabs);
    TCustomKDInfo::Assign(source);
    return;
  }
  TPersistent::Assign(source);
}

// Properties not in the set keep their values. Naming kdpiNextParaNo or kdpiDefStyleNo has no
// effect, since CopyField has no field for them; TParaInfo::Assign copies those.
void TCustomKDParaInfo::AssignSelected(const TCustomKDParaInfo& Source,
                                       TKDParaInfoProperties Properties) {
  if (&Source == this) return;
  for (int p = kdpiFirstIndent; p <= kdpiCustom; ++p) {
    auto prop = static_cast<TKDParaInfoProperty>(p);
    if (Properties.Contains(prop)) CopyField(*this, Source, prop);
  }
}

// With percent spacing any value but 100 is extra, including a tighter one such as 80; for the
// other types only a positive value is.
bool TCustomKDParaInfo::HasExtraLineSpacing() const {
  if (LineSpacingType == kdlsPercent) return LineSpacing != 100;
  return LineSpacing > 0;
}

bool TCustomKDParaInfo::IsSameStyle(const TCustomKDInfo& Value, bool IgnoreReferences,
                                    bool /*IgnoreId*/) const {
  const TCustomKDParaInfo* v = AsParaInfo(Value);
  if (!v) return false;
  if (Alignment != v->Alignment || FirstIndent != v->FirstIndent || LeftIndent != v->LeftIndent ||
      RightIndent != v->RightIndent || SpaceBefore != v->SpaceBefore ||
      SpaceAfter != v->SpaceAfter || LineSpacing != v->LineSpacing ||
      LineSpacingType != v->LineSpacingType || Options != v->Options || BiDiMode != v->BiDiMode)
    return false;
  if (!Background.IsEqual(v->Background) || !Tabs->IsEqual(*v->Tabs) || !Border.IsEqual(v->Border))
    return false;
  // The references, modified properties and template id are compared only when both sides are
  // TParaInfo. A pair with just one TParaInfo, or none, is decided by the fields above.
  const auto* self = dynamic_cast<const TParaInfo*>(this);
  const auto* other = dynamic_cast<const TParaInfo*>(v);
  if (self && other) {
    if (self->ModifiedProperties1 != other->ModifiedProperties1 ||
        self->ModifiedProperties2 != other->ModifiedProperties2 ||
        StyleTemplateId != v->StyleTemplateId)
      return false;
    if (!IgnoreReferences &&
        (self->NextParaNo != other->NextParaNo || self->DefStyleNo != other->DefStyleNo))
      return false;
  }
  return true;
}

bool TCustomKDParaInfo::IsSameStyleExcept(const TCustomKDParaInfo& Value,
                                          TKDParaInfoProperties IgnoreList) const {
  for (int p = kdpiFirstIndent; p <= kdpiBiDiMode; ++p) {
    auto prop = static_cast<TKDParaInfoProperty>(p);
    if (!IgnoreList.Contains(prop) && !FieldEqual(*this, Value, prop)) return false;
  }
  const auto* self = dynamic_cast<const TParaInfo*>(this);
  const auto* other = dynamic_cast<const TParaInfo*>(&Value);
  // If this style is not a TParaInfo, it is compared as if it held the default references and
  // empty modified property sets. IgnoreList can excuse the references, but not the template id or
  // the modified sets.
  if (other) {
    const int32_t next = self ? self->NextParaNo : TParaInfo::DefNextParaNo;
    const int32_t def = self ? self->DefStyleNo : TParaInfo::DefDefStyleNo;
    if (!IgnoreList.Contains(kdpiNextParaNo) && next != other->NextParaNo) return false;
    if (!IgnoreList.Contains(kdpiDefStyleNo) && def != other->DefStyleNo) return false;
    if (StyleTemplateId != Value.StyleTemplateId) return false;
    if ((self ? self->ModifiedProperties1 : TKDParaInfoProperties1()) !=
            other->ModifiedProperties1 ||
        (self ? self->ModifiedProperties2 : TKDParaInfoProperties2()) != other->ModifiedProperties2)
      return false;
  }
  return true;
}

// A higher result means a closer style, and a Value that is no paragraph style gives 0. Penalties
// can push the sum below zero, so 0 is not the lowest score.
int32_t TCustomKDParaInfo::Likeness(const TCustomKDInfo& Value) const {
  const TCustomKDParaInfo* v = AsParaInfo(Value);
  if (!v) return 0;
  int64_t r = 0;
  r += ValueLikeness(FirstIndent, v->FirstIndent, 1000);
  r += ValueLikeness(LeftIndent, v->LeftIndent, 1000);
  r += ValueLikeness(RightIndent, v->RightIndent, 1000);
  r += ValueLikeness(SpaceBefore, v->SpaceBefore, 1000);
  r += ValueLikeness(SpaceAfter, v->SpaceAfter, 1000);
  r += ColorLikeness(Background.Color, v->Background.Color, 10000, 50000) +
       RectLikeness(Background.BorderOffsets, v->Background.BorderOffsets, 100);
  r += TabLikeness(*Tabs, *v->Tabs);
  r += BorderLikeness(Border, v->Border);
  if (Alignment == v->Alignment) r += 50000;
  if (BiDiMode == v->BiDiMode) r += 10000;
  // An option earns its points when both styles have it or both lack it. All six agreeing gives
  // 113000, of which kdpaoReadOnly alone makes 100000, more than equal alignment and reading order
  // together (60000).
  static constexpr struct {
    TKDParaOption Option;
    int32_t Points;
  } options[] = {{kdpaoNoWrap, 1000},           {kdpaoReadOnly, 100000},
                 {kdpaoStyleProtect, 1000},     {kdpaoDoNotWantReturns, 10000},
                 {kdpaoKeepLinesTogether, 500}, {kdpaoKeepWithNext, 500}};
  for (const auto& o : options)
    if (Options.Contains(o.Option) == v->Options.Contains(o.Option)) r += o.Points;
  // The amounts are compared only within the same type. With different types the score drops by
  // 20000 if just one style has extra spacing: 150 percent against another type with 0 loses it,
  // 100 percent against 0 does not.
  if (LineSpacingType == v->LineSpacingType)
    r += ValueLikeness(LineSpacing, v->LineSpacing, 5000);
  else if (HasExtraLineSpacing() != v->HasExtraLineSpacing())
    r -= 20000;
  return Clamp32(r);
}

// ---------------------------------------------------------------------------
// TParaInfo

TParaInfo::TParaInfo(TCollection* collection) : TCustomKDParaInfo(collection) {}

// A source that is a TCustomKDParaInfo but not a TParaInfo leaves the four fields below as they
// were.
void TParaInfo::Assign(const TPersistent& source) {
  TCustomKDParaInfo::Assign(source);
  if (const auto* s = dynamic_cast<const TParaInfo*>(&source)) {
    NextParaNo = s->NextParaNo;
    DefStyleNo = s->DefStyleNo;
    ModifiedProperties1 = s->ModifiedProperties1;
    ModifiedProperties2 = s->ModifiedProperties2;
  }
}

// IsSameStyle runs with references ignored, because Value's NextParaNo has to go through Mapping
// before it can be compared. With Mapping {4, 7}, a NextParaNo of 1 in Value matches only if this
// style's is 7. A number past the end, such as 5, is set to -1 in Value itself and accepted, so
// the call can change its argument.
bool TParaInfo::IsSameStyleMapped(TCustomKDInfo& Value, const TKDIntegerList& Mapping) const {
  if (!IsSameStyle(Value, true, false)) return false;
  auto* v = dynamic_cast<TParaInfo*>(&Value);
  if (!v || v->NextParaNo < 0) return true;
  if (v->NextParaNo < Mapping.Count()) return Mapping[v->NextParaNo] == NextParaNo;
  v->NextParaNo = -1;
  return true;
}

// ---------------------------------------------------------------------------
// TParaInfos

TParaInfos::TParaInfos(TKDStyle* owner, ItemFactory factory)
    : TCustomKDInfos(owner, std::move(factory)) {}

// Removes the items while this class is still whole, before its members and base class are
// destroyed.
TParaInfos::~TParaInfos() { Clear(); }

TParaInfo* TParaInfos::Add() { return AddItemOf<TParaInfo>(*this); }

// A bad index gives the fallback, which is not part of the collection. Callers need no range
// check, but must not take a result as proof that the style exists.
TParaInfo* TParaInfos::Items(int32_t Index) const {
  if (Index < 0 || Index >= Count()) return FallbackStyle();
  return static_cast<TParaInfo*>(TCollection::Items(Index));
}

// Creates the style on first use, although the method is const, and keeps it. Every bad index
// yields the same object, so a change made through the returned pointer shows up wherever the
// fallback is used.
TParaInfo* TParaInfos::FallbackStyle() const {
  if (!fallback_) {
    fallback_ = NewFallbackStyle<TParaInfo>(
        style_ ? style_->ParaStyleClass() : TCollection::ItemFactory(), *this);
    // These values make a paragraph that uses the fallback easy to recognise, by its red border of
    // width 2.
    fallback_->SpaceBefore = fallback_->SpaceAfter = 1;
    fallback_->LeftIndent = fallback_->RightIndent = 1;
    fallback_->Border.Style = kdbSingle;
    fallback_->Border.Color = clRed;
    fallback_->Border.Width = 2;
    fallback_->Border.BorderOffsets.SetAll(1);
  }
  return fallback_.get();
}

}  // namespace kd
