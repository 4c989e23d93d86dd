// Streaming of paragraph styles and their value classes, list styles with their levels and
// marker fonts, and style templates.
#include "style/KDStyleStream.h"
#include "style/KDStyleStreamIdents.h"

namespace kd::detail {

namespace {

// The four base properties inside a template's style parts: write-only, and the setters raise
// "This property is not valid here", so they are neither written nor accepted there.
template <class T>
void BlockedBaseProperties(TKDClassBuilder<T>& b) {
  // The null getters leave only a way in: writing has nothing to read, while a description that
  // names one of these properties reaches the setter. T is the template's own part class, so that
  // call lands on the overrides in style/KDStyleTemplates.cpp, which raise the exception.
  b.IntP(
       "BaseStyleNo", nullptr, [](T& s, int64_t v) { s.SetBaseStyleNo(static_cast<int32_t>(v)); },
       std::nullopt)
      .StrP(
          "StyleName", nullptr, [](T& s, const std::string& v) { s.SetStyleName(v); }, std::nullopt)
      .BoolP(
          "Standard", nullptr, [](T& s, bool v) { s.SetStandard(v); }, std::nullopt)
      .IntP(
          "StyleTemplateId", nullptr,
          [](T& s, int64_t v) { s.SetStyleTemplateId(static_cast<int32_t>(v)); }, std::nullopt);
}

// Takes the builder by reference and adds to it, so the caller has to pass a named builder; a
// temporary would not bind.
template <class T>
void RectSides(TKDClassBuilder<T>& b) {
  // The range is symmetric, so a side may be negative. Paragraph indents and spacing are stricter:
  // apart from FirstIndent they start at 0.
  b.IntIn("Left", &T::Left, 0, -KDMaxMeasure, KDMaxMeasure)
      .IntIn("Right", &T::Right, 0, -KDMaxMeasure, KDMaxMeasure)
      .IntIn("Top", &T::Top, 0, -KDMaxMeasure, KDMaxMeasure)
      .IntIn("Bottom", &T::Bottom, 0, -KDMaxMeasure, KDMaxMeasure);
}

}  // namespace

// The 27 entries need no adjustment, because for members 0 to 26 the member's number is also its
// bit in the first set. TParaInfo and TKDStyleTemplate both use this table for their first
// paragraph set.
const std::shared_ptr<const TKDIdents>& ParaProperties1Idents() {
  // Built on the first call and kept for the life of the program, so each caller shares one table
  // and the returned reference stays valid.
  static const auto ids = MakeIdents({
      KD_IDENT(kdpiFirstIndent),          KD_IDENT(kdpiLeftIndent),
      KD_IDENT(kdpiRightIndent),          KD_IDENT(kdpiSpaceBefore),
      KD_IDENT(kdpiSpaceAfter),           KD_IDENT(kdpiAlignment),
      KD_IDENT(kdpiNextParaNo),           KD_IDENT(kdpiDefStyleNo),
      KD_IDENT(kdpiLineSpacing),          KD_IDENT(kdpiLineSpacingType),
      KD_IDENT(kdpiBackground_Color),     KD_IDENT(kdpiBackground_BO_Left),
      KD_IDENT(kdpiBackground_BO_Top),    KD_IDENT(kdpiBackground_BO_Right),
      KD_IDENT(kdpiBackground_BO_Bottom), KD_IDENT(kdpiBorder_Color),
      KD_IDENT(kdpiBorder_Style),         KD_IDENT(kdpiBorder_Width),
      KD_IDENT(kdpiBorder_InternalWidth), KD_IDENT(kdpiBorder_BO_Left),
      KD_IDENT(kdpiBorder_BO_Top),        KD_IDENT(kdpiBorder_BO_Right),
      KD_IDENT(kdpiBorder_BO_Bottom),     KD_IDENT(kdpiBorder_Vis_Left),
      KD_IDENT(kdpiBorder_Vis_Top),       KD_IDENT(kdpiBorder_Vis_Right),
      KD_IDENT(kdpiBorder_Vis_Bottom),
  });
  return ids;
}

// Holds the eight members that do not fit the first set. Their enumeration values continue from
// the first set, but the second set counts its bits from its own base, so the table cannot use the
// values as they are.
const std::shared_ptr<const TKDIdents>& ParaProperties2Idents() {
  // A lambda builds the table because the entries must be changed before they are frozen as const;
  // running it inside the static's initializer makes that happen once.
  static const auto ids = [] {
    TKDIdents list = {
        KD_IDENT(kdpiNoWrap),
        KD_IDENT(kdpiReadOnly),
        KD_IDENT(kdpiStyleProtect),
        KD_IDENT(kdpiDoNotWantReturns),
        KD_IDENT(kdpiKeepLinesTogether),
        KD_IDENT(kdpiKeepWithNext),
        KD_IDENT(kdpiTabs),
        KD_IDENT(kdpiBiDiMode),
    };
    // Turns member numbers into bits of the second set: with a base of 24, member 27 becomes bit 3
    // and member 34 becomes bit 10. Without this step the names would stand for the wrong bits
    // when a set is read or written.
    for (TKDIdent& id : list) id.Value -= TKDParaInfoProperties2::BitBase;
    return MakeIdents(std::move(list));
  }();
  return ids;
}

// Covers the small value classes first (rectangles, border, background, tab), then the paragraph
// style that holds them, and last TParaInfo, which adds the fields a style in the sheet has beyond
// the common ones.
void RegisterParaStreamClasses() {
  // A named builder, unlike the chained temporaries below, because RectSides needs an object it
  // can refer to.
  TKDClassBuilder<TKDRect> rect("TKDRect", "TPersistent");
  RectSides(rect);
  // The sides default to true, so a border that shows all four writes none of them, and one that
  // hides only its left side writes just Left.
  TKDClassBuilder<TKDBooleanRect>("TKDBooleanRect", "TPersistent")
      .Bool("Left", &TKDBooleanRect::Left, true)
      .Bool("Right", &TKDBooleanRect::Right, true)
      .Bool("Top", &TKDBooleanRect::Top, true)
      .Bool("Bottom", &TKDBooleanRect::Bottom, true);

  // Identifier tables used only in this function are locals held by shared pointer, so a
  // registration can keep its table after the function returns.
  const auto borderStyles =
      MakeIdents({KD_IDENT(kdbNone), KD_IDENT(kdbSingle), KD_IDENT(kdbDouble), KD_IDENT(kdbTriple),
                  KD_IDENT(kdbThickInside), KD_IDENT(kdbThickOutside)});
  // The nested objects are handed out by reference to the border's own members, so reading fills
  // them in place and nothing has to be created or released.
  TKDClassBuilder<TKDBorder>("TKDBorder", "TPersistent")
      .IntIn("Width", &TKDBorder::Width, TKDBorder::DefWidth, 0, KDMaxMeasure)
      .IntIn("InternalWidth", &TKDBorder::InternalWidth, TKDBorder::DefInternalWidth, 0,
             KDMaxMeasure)
      .Color("Color", &TKDBorder::Color, TKDBorder::DefColor)
      .Enum("Style", &TKDBorder::Style, kdbNone, borderStyles)
      .Object("VisibleBorders", [](TKDBorder& b) -> TKDBooleanRect& { return b.VisibleBorders; })
      .Object("BorderOffsets", [](TKDBorder& b) -> TKDRect& { return b.BorderOffsets; });
  TKDClassBuilder<TKDBackgroundRect>("TKDBackgroundRect", "TPersistent")
      .Color("Color", &TKDBackgroundRect::Color, clNone)
      .Object("BorderOffsets", [](TKDBackgroundRect& b) -> TKDRect& { return b.BorderOffsets; });

  const auto tabAligns =
      MakeIdents({KD_IDENT(kdtaLeft), KD_IDENT(kdtaRight), KD_IDENT(kdtaCenter)});
  TKDClassBuilder<TKDTabInfo>("TKDTabInfo", "TCollectionItem")
      // Always written (no default); setting it keeps the collection sorted.
      .IntP(
          "Position", [](TKDTabInfo& t) { return t.Position(); },
          [](TKDTabInfo& t, int64_t v) { t.SetPosition(static_cast<int32_t>(v)); }, std::nullopt,
          -KDMaxMeasure, KDMaxMeasure)
      .Enum("Align", &TKDTabInfo::Align, kdtaLeft, tabAligns)
      .Str("Leader", &TKDTabInfo::Leader);

  const auto alignments = MakeIdents(
      {KD_IDENT(kdaLeft), KD_IDENT(kdaRight), KD_IDENT(kdaCenter), KD_IDENT(kdaJustify)});
  const auto spacing = MakeIdents({KD_IDENT(kdlsPercent), KD_IDENT(kdlsSpaceBetween),
                                   KD_IDENT(kdlsLineHeightAtLeast), KD_IDENT(kdlsLineHeightExact)});
  const auto paraOptions = MakeIdents({
      KD_IDENT(kdpaoNoWrap),
      KD_IDENT(kdpaoReadOnly),
      KD_IDENT(kdpaoStyleProtect),
      KD_IDENT(kdpaoDoNotWantReturns),
      KD_IDENT(kdpaoKeepLinesTogether),
      KD_IDENT(kdpaoKeepWithNext),
      KD_IDENT(kdpaoWidowOrphanControl),
  });
  using P = TCustomKDParaInfo;
  TKDClassBuilder<P> para("TCustomKDParaInfo", "TCustomKDInfo");
  // StyleName goes through its setter instead of a member pointer, and is left out when it equals
  // this class's default. FirstIndent may be negative, which allows a hanging first line, while
  // LeftIndent, RightIndent and both spacings may not. The closing StoredIf qualifies the property
  // just before it, so a style without tabs writes no Tabs collection.
  para.StrP(
          "StyleName", [](P& p) { return p.StyleName; },
          [](P& p, const std::string& v) { p.SetStyleName(v); },
          std::string(P::DefStyleName))  // this class's default
      .IntIn("FirstIndent", &P::FirstIndent, 0, -KDMaxMeasure, KDMaxMeasure)
      .IntIn("LeftIndent", &P::LeftIndent, 0, 0, KDMaxMeasure)
      .IntIn("RightIndent", &P::RightIndent, 0, 0, KDMaxMeasure)
      .IntIn("SpaceBefore", &P::SpaceBefore, 0, 0, KDMaxMeasure)
      .IntIn("SpaceAfter", &P::SpaceAfter, 0, 0, KDMaxMeasure)
      .Enum("Alignment", &P::Alignment, kdaLeft, alignments)
      .Object("Border", [](P& p) -> TKDBorder& { return p.Border; })
      .Object("Background", [](P& p) -> TKDBackgroundRect& { return p.Background; })
      .IntIn("LineSpacing", &P::LineSpacing, P::DefLineSpacing, -KDMaxMeasure, KDMaxMeasure)
      .Enum("LineSpacingType", &P::LineSpacingType, kdlsPercent, spacing)
      .Set("Options", &P::Options, TKDParaOptions{}, paraOptions)
      .Enum("BiDiMode", &P::BiDiMode, kdbdUnspecified, BiDiModeIdents())
      .Collection("Tabs", [](P& p) -> TCollection& { return *p.Tabs; })
      .StoredIf([](P& p) { return p.Tabs->Count() > 0; });

  // The modified marks travel as two sets because the 35 paragraph members are split 27 and 8.
  // Each set must be paired with its own table; exchanging the tables would give the bits other
  // names. ApplyToParaStyle joins the two sets again before working with them.
  TKDClassBuilder<TParaInfo>("TParaInfo", "TCustomKDParaInfo")
      .Int("NextParaNo", &TParaInfo::NextParaNo, TParaInfo::DefNextParaNo)
      .Int("DefStyleNo", &TParaInfo::DefStyleNo, TParaInfo::DefDefStyleNo)
      .Set("ModifiedProperties1", &TParaInfo::ModifiedProperties1, TKDParaInfoProperties1{},
           ParaProperties1Idents())
      .Set("ModifiedProperties2", &TParaInfo::ModifiedProperties2, TKDParaInfoProperties2{},
           ParaProperties2Idents());
}

// Goes from the inside out: the marker font, the level that may hold one, then the list style that
// owns the levels.
void RegisterListStreamClasses() {
  using M = TKDMarkerFont;
  // These values go through accessors, with casts in the setters, and the ranges match them: Style
  // is limited to 255 because its setter narrows the value to uint8_t. Name and Height have no
  // fixed default to compare with, so StoresName and StoresHeight decide whether they are written.
  TKDClassBuilder<M>("TKDMarkerFont", "TPersistent")
      .IntP(
          "Charset", [](M& f) { return f.Charset(); },
          [](M& f, int64_t v) { f.SetCharset(static_cast<TFontCharset>(v)); }, DEFAULT_CHARSET, 0,
          255)
      .ColorP(
          "Color", [](M& f) { return f.Color(); },
          [](M& f, int64_t v) { f.SetColor(static_cast<TColor>(v)); }, clWindowText)
      .StrP(
          "Name", [](M& f) { return f.Name(); }, [](M& f, const std::string& v) { f.SetName(v); },
          std::nullopt)
      .StoredIf([](M& f) { return f.StoresName(); })
      .SetP(
          "Style", [](M& f) { return f.Style().Value(); },
          [](M& f, int64_t v) { f.SetStyle(TFontStyles::FromValue(static_cast<uint8_t>(v))); }, 0,
          FontStyleIdents(), 255)
      .IntP(
          "Height", [](M& f) { return f.Height(); },
          [](M& f, int64_t v) { f.SetHeight(static_cast<int32_t>(v)); }, std::nullopt)
      .StoredIf([](M& f) { return f.StoresHeight(); });

  const auto listTypes = MakeIdents({
      KD_IDENT(kdlstBullet),
      KD_IDENT(kdlstPicture),
      KD_IDENT(kdlstImageList),
      KD_IDENT(kdlstDecimal),
      KD_IDENT(kdlstLowerAlpha),
      KD_IDENT(kdlstUpperAlpha),
      KD_IDENT(kdlstLowerRoman),
      KD_IDENT(kdlstUpperRoman),
      KD_IDENT(kdlstImageListCounter),
  });
  const auto markerAligns =
      MakeIdents({KD_IDENT(kdmaLeft), KD_IDENT(kdmaRight), KD_IDENT(kdmaCenter)});
  const auto levelOptions = MakeIdents(
      {KD_IDENT(kdloContinuous), KD_IDENT(kdloLevelReset), KD_IDENT(kdloLegalStyleNumbering)});
  using L = TKDListLevel;
  // Picture and Font are optional. The picture getter asks HasPicture first and gives null for a
  // level without one; Font is dereferenced, so HasFont has to be true before that getter is used,
  // and the last function drops the font. FormatStringCodeW has no getter, so it can be read from
  // a description but is never written.
  TKDClassBuilder<L>("TKDListLevel", "TCollectionItem")
      .Enum("ListType", &L::ListType, kdlstBullet, listTypes)
      .Int("StartFrom", &L::StartFrom, L::DefStartFrom)
      .Component("ImageList", &L::ImageList)
      .Int("ImageIndex", &L::ImageIndex)
      .IntIn("LeftIndent", &L::LeftIndent, 0, -KDMaxMeasure, KDMaxMeasure)
      .IntIn("FirstIndent", &L::FirstIndent, L::DefFirstIndent, -KDMaxMeasure, KDMaxMeasure)
      .IntIn("MarkerIndent", &L::MarkerIndent, 0, -KDMaxMeasure, KDMaxMeasure)
      .Enum("MarkerAlignment", &L::MarkerAlignment, kdmaLeft, markerAligns)
      .Picture(
          "Picture", [](L& l) -> const TPicture* { return l.HasPicture() ? l.Picture() : nullptr; },
          [](L& l, const TPicture* p) { l.SetPicture(p); })
      .OptionalObject(
          "Font", [](L& l) { return l.HasFont(); },
          [](L& l) -> TKDMarkerFont& { return *l.Font(); }, [](L& l) { l.SetFont(nullptr); })
      .Set("Options", &L::Options, L::DefOptions, levelOptions)
      // FormatString is streamed only as the hexadecimal text of its bytes.
      .StrP(
          "FormatStringCode", [](L& l) { return l.FormatStringCode(); },
          [](L& l, const std::string& v) { l.SetFormatStringCode(v); }, std::nullopt)
      .StoredIf([](L& l) { return l.StoresFormatStringCode(); })
      .StrP(
          "FormatStringCodeW", nullptr,
          [](L& l, const std::string& v) { l.SetFormatStringCodeW(v); }, std::nullopt);

  using I = TKDListInfo;
  // A list style without levels writes no Levels collection. ListId() is called during writing, so
  // writing a style that has no id yet also changes the style.
  TKDClassBuilder<I>("TKDListInfo", "TCustomKDInfo")
      .StrP(
          "StyleName", [](I& l) { return l.StyleName; },
          [](I& l, const std::string& v) { l.SetStyleName(v); },
          std::string(I::DefStyleName))  // this class's default
      .Collection("Levels", [](I& l) -> TCollection& { return *l.Levels; })
      .StoredIf([](I& l) { return l.Levels->Count() > 0; })
      .Bool("OneLevelPreview", &I::OneLevelPreview, false)
      // Always written, generated first when still 0.
      .IntP(
          "LstID", [](I& l) { return l.ListId(); },
          [](I& l, int64_t v) { l.SetListId(static_cast<int32_t>(v)); }, std::nullopt);
}

// The part classes come first, then the template that contains them, then the collection, whose
// only property of its own is the name pattern.
void RegisterTemplateStreamClasses() {
  // Only the four refused names are added for the part classes; the properties that can be
  // streamed belong to the parent class named here.
  TKDClassBuilder<TKDSTFontInfo> font("TKDSTFontInfo", "TCustomKDFontInfo");
  BlockedBaseProperties(font);
  TKDClassBuilder<TKDSTParaInfo> para("TKDSTParaInfo", "TCustomKDParaInfo");
  BlockedBaseProperties(para);

  using T = TKDStyleTemplate;
  // Name is read through SetName, so reading a template with the Normal name also sets the
  // collection's Normal reference. ParentId comes before IDProp, and a child may come before its
  // parent; neither matters, because links are not resolved until the whole sheet is read. A
  // template at the top of its tree has the default ParentId and leaves it out.
  TKDClassBuilder<T>("TKDStyleTemplate", "TCollectionItem")
      // Always written: there is no default name to leave out.
      .StrP(
          "Name", [](T& t) { return t.Name(); }, [](T& t, const std::string& v) { t.SetName(v); },
          std::nullopt)
      // While the sheet loads the id is only stored; the sheet's Loaded links the parents.
      .IntP(
          "ParentId", [](T& t) { return t.ParentId(); },
          [](T& t, int64_t v) { t.SetParentId(static_cast<int32_t>(v)); }, T::DefParentId)
      .Object("TextStyle", [](T& t) -> TKDSTFontInfo& { return t.TextStyle(); })
      .Object("ParaStyle", [](T& t) -> TKDSTParaInfo& { return t.ParaStyle(); })
      .Set("ValidTextProperties", &T::ValidTextProperties, TKDFontInfoProperties{},
           FontInfoPropertyIdents())
      .Set("ValidParaProperties1", &T::ValidParaProperties1, TKDParaInfoProperties1{},
           ParaProperties1Idents())
      .Set("ValidParaProperties2", &T::ValidParaProperties2, TKDParaInfoProperties2{},
           ParaProperties2Idents())
      // Always written (generated first when missing); read back without the uniqueness check.
      .IntP(
          "IDProp", [](T& t) { return t.Id(); },
          [](T& t, int64_t v) { t.SetIdDirect(static_cast<int32_t>(v)); }, std::nullopt);

  // DefStyleName is the pattern from which GenerateName builds names for new templates, so a sheet
  // keeps its naming scheme when it is read back.
  TKDClassBuilder<TKDStyleTemplateCollection>("TKDStyleTemplateCollection", "TCollection")
      .Str("DefStyleName", &TKDStyleTemplateCollection::DefStyleName,
           std::string(TKDStyleTemplateCollection::DefDefStyleName));
}

}  // namespace kd::detail
