// Streaming of the style sheet component, the style base class and the text styles.
#include "style/KDStyleStream.h"

#include <sstream>

#include "style/KDStyleInternal.h"
#include "style/KDStyleStreamIdents.h"

namespace kd {

namespace detail {

// The list is built on the first call and the same object is returned from then on. It names the
// members of the ModifiedProperties set of TFontInfo.
const std::shared_ptr<const TKDIdents>& FontInfoPropertyIdents() {
  static const auto ids = MakeIdents({
      KD_IDENT(kdfiFontName),
      KD_IDENT(kdfiSize),
      KD_IDENT(kdfiCharset),
      KD_IDENT(kdfiUnicode),
      KD_IDENT(kdfiBold),
      KD_IDENT(kdfiItalic),
      KD_IDENT(kdfiUnderline),
      KD_IDENT(kdfiStrikeout),
      KD_IDENT(kdfiOverline),
      KD_IDENT(kdfiAllCaps),
      KD_IDENT(kdfiSubSuperScriptType),
      KD_IDENT(kdfiVShift),
      KD_IDENT(kdfiColor),
      KD_IDENT(kdfiBackColor),
      KD_IDENT(kdfiJump),
      KD_IDENT(kdfiHoverBackColor),
      KD_IDENT(kdfiHoverColor),
      KD_IDENT(kdfiHoverUnderline),
      KD_IDENT(kdfiJumpCursor),
      KD_IDENT(kdfiNextStyleNo),
      KD_IDENT(kdfiProtection),
      KD_IDENT(kdfiCharScale),
      KD_IDENT(kdfiBaseStyleNo),
      KD_IDENT(kdfiBiDiMode),
      KD_IDENT(kdfiCharSpacing),
      KD_IDENT(kdfiHTMLCode),
      KD_IDENT(kdfiRTFCode),
      KD_IDENT(kdfiUnderlineType),
      KD_IDENT(kdfiUnderlineColor),
      KD_IDENT(kdfiHoverUnderlineColor),
      KD_IDENT(kdfiCustom),
  });
  return ids;
}

}  // namespace detail

namespace {

using detail::MakeIdents;

// The four base properties, written through the virtual setters so that the style parts of
// templates refuse them.
template <class T>
void BaseProperties(TKDClassBuilder<T>& b, const char* defStyleName) {
  // T is the class being registered, so one template serves both TCustomKDInfo and
  // TCustomKDFontInfo. A null defStyleName registers StyleName without a default; the other three
  // properties take theirs from TCustomKDInfo in either case.
  b.IntP(
       "BaseStyleNo", [](T& s) { return s.BaseStyleNo; },
       [](T& s, int64_t v) { s.SetBaseStyleNo(static_cast<int32_t>(v)); },
       TCustomKDInfo::DefBaseStyleNo)
      .StrP(
          "StyleName", [](T& s) { return s.StyleName; },
          [](T& s, const std::string& v) { s.SetStyleName(v); },
          defStyleName ? std::optional<std::string>(defStyleName) : std::nullopt)
      .BoolP(
          "Standard", [](T& s) { return s.Standard; }, [](T& s, bool v) { s.SetStandard(v); },
          TCustomKDInfo::DefStandard)
      .IntP(
          "StyleTemplateId", [](T& s) { return s.StyleTemplateId; },
          [](T& s, int64_t v) { s.SetStyleTemplateId(static_cast<int32_t>(v)); },
          TCustomKDInfo::DefStyleTemplateId);
}

// Registers the chain TCustomKDInfo, TCustomKDFontInfo, TFontInfo from the base down. Each class
// names its parent by string, so a renamed class has to be changed in both places.
void RegisterTextStyleClasses() {
  TKDClassBuilder<TCustomKDInfo> base("TCustomKDInfo", "TCollectionItem");
  BaseProperties(base, nullptr);

  // These lists hold the identifiers for the set and enumeration properties below: styleEx, hover,
  // protection and textOptions go with Set, subSuper and underline with Enum. A value added to one
  // of those types needs an entry here as well to have a name in the stream.
  const auto styleEx = MakeIdents({KD_IDENT(kdfsOverline), KD_IDENT(kdfsAllCaps)});
  const auto hover = MakeIdents({KD_IDENT(kdheUnderline)});
  const auto subSuper =
      MakeIdents({KD_IDENT(kdsssNormal), KD_IDENT(kdsssSubscript), KD_IDENT(kdsssSuperScript)});
  const auto protection = MakeIdents({
      KD_IDENT(kdprStyleProtect),
      KD_IDENT(kdprStyleSplitProtect),
      KD_IDENT(kdprModifyProtect),
      KD_IDENT(kdprDeleteProtect),
      KD_IDENT(kdprConcateProtect),
      KD_IDENT(kdprKDFInsertProtect),
      KD_IDENT(kdprDoNotAutoSwitch),
      KD_IDENT(kdprParaStartProtect),
      KD_IDENT(kdprSticking),
      KD_IDENT(kdprSticking2),
      KD_IDENT(kdprSticking3),
      KD_IDENT(kdprStickToTop),
      KD_IDENT(kdprStickToBottom),
  });
  const auto textOptions = MakeIdents({KD_IDENT(kdteoHTMLCode), KD_IDENT(kdteoRTFCode)});
  const auto underline = MakeIdents({
      KD_IDENT(kdutNormal),
      KD_IDENT(kdutThick),
      KD_IDENT(kdutDouble),
      KD_IDENT(kdutDotted),
      KD_IDENT(kdutThickDotted),
      KD_IDENT(kdutDashed),
      KD_IDENT(kdutThickDashed),
      KD_IDENT(kdutLongDashed),
      KD_IDENT(kdutThickLongDashed),
      KD_IDENT(kdutDashDotted),
      KD_IDENT(kdutThickDashDotted),
      KD_IDENT(kdutDashDotDotted),
      KD_IDENT(kdutThickDashDotDotted),
  });

  using F = TCustomKDFontInfo;
  TKDClassBuilder<F> font("TCustomKDFontInfo", "TCustomKDInfo");
  // Registers the four base properties again for this class, because text styles have a default
  // StyleName and the base class has none.
  BaseProperties(font, F::DefStyleName);
  // IntIn takes the default, then the lowest and highest value accepted: Size starts at 1,
  // CharScale at 0, and VShift and CharSpacing run equally far either way. Charset and JumpCursor
  // go through IntP because their fields have types of their own and need a cast; the bounds given
  // there keep the value small before it is narrowed.
  font.Str("FontName", &F::FontName, std::string(F::DefFontName))
      .IntIn("Size", &F::Size, F::DefSize, 1, F::MaxSize)
      .IntP(
          "Charset", [](F& s) { return s.Charset; },
          [](F& s, int64_t v) { s.Charset = static_cast<TFontCharset>(v); }, F::DefCharset, 0, 255)
      .Set("Style", &F::Style, TFontStyles{}, detail::FontStyleIdents())
      .Set("StyleEx", &F::StyleEx, TKDFontStyles{}, styleEx)
      .IntIn("VShift", &F::VShift, 0, -F::MaxVShift, F::MaxVShift)
      .Color("Color", &F::Color, F::DefColor)
      .Color("BackColor", &F::BackColor, clNone)
      .Color("HoverColor", &F::HoverColor, clNone)
      .Color("HoverBackColor", &F::HoverBackColor, clNone)
      .Set("HoverEffects", &F::HoverEffects, TKDHoverEffects{}, hover)
      .Bool("Jump", &F::Jump, false)
      .IntP(
          "JumpCursor", [](F& s) { return s.JumpCursor; },
          [](F& s, int64_t v) { s.JumpCursor = static_cast<TCursor>(v); }, F::DefJumpCursor,
          INT16_MIN, INT16_MAX)
      .IntIn("CharScale", &F::CharScale, F::DefCharScale, 0, F::MaxCharScale)
      .IntIn("CharSpacing", &F::CharSpacing, 0, -F::MaxCharSpacing, F::MaxCharSpacing)
      .Enum("BiDiMode", &F::BiDiMode, kdbdUnspecified, detail::BiDiModeIdents())
      .Enum("SubSuperScriptType", &F::SubSuperScriptType, kdsssNormal, subSuper)
      .Set("Protection", &F::Protection, TKDProtectOptions{}, protection)
      .Set("Options", &F::Options, TKDTextOptions{}, textOptions)
      .Enum("UnderlineType", &F::UnderlineType, kdutNormal, underline)
      .Color("UnderlineColor", &F::UnderlineColor, clNone)
      .Color("HoverUnderlineColor", &F::HoverUnderlineColor, clNone)
      // Legacy, accepted when reading only.
      .BoolP(
          "SingleSymbols", nullptr, [](F& s, bool v) { s.ReadSingleSymbols(v); }, std::nullopt);

  // Adds just the two properties that styles in the sheet have beyond TCustomKDFontInfo; the rest
  // come through the named parent.
  TKDClassBuilder<TFontInfo>("TFontInfo", "TCustomKDFontInfo")
      .Int("NextStyleNo", &TFontInfo::NextStyleNo, TFontInfo::DefNextStyleNo)
      .Set("ModifiedProperties", &TFontInfo::ModifiedProperties, TKDFontInfoProperties{},
           detail::FontInfoPropertyIdents());
}

// The built-in invalid picture counts as the default: a sheet that only showed it stores none.
bool IsBuiltInInvalidPicture(const TPicture& pic) {
  const TGraphic* g = pic.Graphic();
  // Comes first because it is cheap: a picture without a graphic, or with one of another class, is
  // ruled out before anything is streamed.
  if (!g || std::string(g->ClassName()) != "TBitmap") return false;
  // The reference bytes are made once, by streaming a fresh MakeBadPictureBitmap(), and kept for
  // later calls.
  static const std::string builtIn = [] {
    std::ostringstream out;
    MakeBadPictureBitmap()->SaveToStream(out);
    return out.str();
  }();
  // Compares the streamed form byte by byte, so a match means identical saved data and not just a
  // similar look. This writes the whole picture to memory on every call.
  std::ostringstream out;
  g->SaveToStream(out);
  return out.str() == builtIn;
}

// Describes TKDStyle to the streaming code: the name, accessors, default and limits of each stored
// property. Events and the Drawing fields are not registered, so they are not streamed.
void RegisterSheetClass() {
  const auto selectionModes =
      MakeIdents({KD_IDENT(kdsmChar), KD_IDENT(kdsmWord), KD_IDENT(kdsmParagraph)});
  const auto selectionStyles = MakeIdents({KD_IDENT(kdssItems), KD_IDENT(kdssLines)});
  const auto highlight =
      MakeIdents({KD_IDENT(kdfhNever), KD_IDENT(kdfhCurrent), KD_IDENT(kdfhAlways)});
  const auto seq =
      MakeIdents({KD_IDENT(kdseqDecimal), KD_IDENT(kdseqLowerAlpha), KD_IDENT(kdseqUpperAlpha),
                  KD_IDENT(kdseqLowerRoman), KD_IDENT(kdseqUpperRoman)});
  // Builds a getter and setter pair for a cursor field from a pointer to member, so JumpCursor and
  // LineSelectCursor share one cast. The pointer is captured by value, which keeps the lambdas
  // valid after this function returns.
  auto cursor = [](TCursor TKDStyle::*m) {
    return std::make_pair([m](TKDStyle& s) { return s.*m; },
                          [m](TKDStyle& s, int64_t v) { s.*m = static_cast<TCursor>(v); });
  };
  const auto jump = cursor(&TKDStyle::JumpCursor);
  const auto lineSelect = cursor(&TKDStyle::LineSelectCursor);

  using S = TKDStyle;
  // StoredIf applies to the property just before it, so ListStyles and StyleTemplates are written
  // only when they have items, while TextStyles and ParaStyles carry no such condition. The
  // defaults repeat the field initialisers in TKDStyle and must change together with them, or a
  // value taken for the default would come back different. DefTabWidth may be 0 here; FindNextTab
  // raises it to 1 before dividing.
  TKDClassBuilder<S>("TKDStyle", "TComponent")
      .Creatable()
      .Collection("TextStyles", [](S& s) -> TCollection& { return *s.TextStyles; })
      .Collection("ParaStyles", [](S& s) -> TCollection& { return *s.ParaStyles; })
      .Collection("ListStyles", [](S& s) -> TCollection& { return *s.ListStyles; })
      .StoredIf([](S& s) { return s.ListStyles->Count() > 0; })
      .IntIn("SpacesInTab", &S::SpacesInTab, 0, 0, S::MaxSpacesInTab)
      .IntIn("DefTabWidth", &S::DefTabWidth, 48, 0, KDMaxMeasure)
      .IntP("JumpCursor", jump.first, jump.second, crJump, INT16_MIN, INT16_MAX)
      .IntP("LineSelectCursor", lineSelect.first, lineSelect.second, crFlipArrow, INT16_MIN,
            INT16_MAX)
      .Bool("FullRedraw", &S::FullRedraw, false)
      .Bool("UseSound", &S::UseSound, true)
      .Color("Color", &S::Color, clWindow)
      .Color("HoverColor", &S::HoverColor, clNone)
      .Color("CurrentItemColor", &S::CurrentItemColor, clNone)
      .Color("SelColor", &S::SelColor, clHighlight)
      .Color("SelTextColor", &S::SelTextColor, clHighlightText)
      .Color("InactiveSelColor", &S::InactiveSelColor, clHighlight)
      .Color("InactiveSelTextColor", &S::InactiveSelTextColor, clHighlightText)
      .Color("CheckpointColor", &S::CheckpointColor, clGreen)
      .Color("CheckpointEvColor", &S::CheckpointEvColor, clLime)
      .Color("PageBreakColor", &S::PageBreakColor, clBtnShadow)
      .Color("SoftPageBreakColor", &S::SoftPageBreakColor, clBtnFace)
      .Color("LiveSpellingColor", &S::LiveSpellingColor, clRed)
      .Enum("SelectionMode", &S::SelectionMode, kdsmWord, selectionModes)
      .Enum("SelectionStyle", &S::SelectionStyle, kdssItems, selectionStyles)
      .Color("FieldHighlightColor", &S::FieldHighlightColor, clBtnFace)
      .Enum("FieldHighlightType", &S::FieldHighlightType, kdfhCurrent, highlight)
      .Enum("FootnoteNumbering", &S::FootnoteNumbering, kdseqDecimal, seq)
      .Enum("EndnoteNumbering", &S::EndnoteNumbering, kdseqLowerRoman, seq)
      .Bool("FootnotePageReset", &S::FootnotePageReset, true)
      .IntP(
          "DefCodePage", [](S& s) { return s.DefCodePage; },
          [](S& s, int64_t v) { s.DefCodePage = static_cast<TKDCodePage>(v); }, 0, 0, UINT32_MAX)
      .Picture(
          "InvalidPicture",
          [](S& s) -> const TPicture* {
            // InvalidPicture() supplies the built-in picture when none was set, so
            // HasInvalidPicture() is asked first and the getter yields null for an untouched
            // sheet.
            return s.HasInvalidPicture() ? s.InvalidPicture() : nullptr;
          },
          [](S& s, const TPicture* p) { s.SetInvalidPicture(p); })
      .StoredIf([](S& s) {
        // The order matters: the first test keeps the built-in picture from being fetched just to
        // be checked, the second drops a picture with no graphic, and the comparison, which
        // streams the whole image, comes last.
        return s.HasInvalidPicture() && s.InvalidPicture()->Graphic() &&
               !IsBuiltInInvalidPicture(*s.InvalidPicture());
      })
      .Collection("StyleTemplates", [](S& s) -> TCollection& { return *s.StyleTemplates; })
      .StoredIf([](S& s) { return s.StyleTemplates->Count() > 0; });
}

}  // namespace

// Sets up all stream classes of the style sheet, and repeated calls do nothing. The helpers in the
// detail namespace cover the paragraph, list and template classes; text styles and the sheet are
// registered by the functions above.
void RegisterStyleStreamClasses() {
  static bool done = false;
  if (done) return;
  // Set before the work starts, so a call made while registration is running returns at once and
  // does not register the classes twice.
  done = true;
  RegisterStandardGraphics();
  // Registers TCustomKDInfo, the common style base, ahead of the paragraph, list and template
  // classes.
  RegisterTextStyleClasses();
  detail::RegisterParaStreamClasses();
  detail::RegisterListStreamClasses();
  detail::RegisterTemplateStreamClasses();
  // Comes last, once the classes of the items held in the sheet's collections are registered.
  RegisterSheetClass();
}

}  // namespace kd
