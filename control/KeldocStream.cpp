// The stream classes of the scroller and the viewer: their published properties with their
// declared defaults, so that a property equal to its default is not written.
#include "control/KeldocStream.h"

#include <memory>

#include "control/Keldoc.h"
#include "platform/KDStream.h"
#include "style/KDStyle.h"
#include "style/KDStyleStream.h"

namespace kd {

namespace {

// Fills the form-description registry with records for the viewer, the scroller and the platform
// controls they descend from, so that a viewer's settings can be written to a window description
// and read back. Each record names its parent class, and registration runs from ancestor to
// descendant, ending with TKeldoc. A property is given either as a field or as a getter and setter
// pair, usually with a default and sometimes with limits or a list of identifiers. A descendant
// may declare an inherited property again to give it another default. The function at the end
// guards the sequence and starts it.
template <class T>
using B = TKDClassBuilder<T>;

// The platform's controls, as far as a viewer in a window description needs them.
void RegisterControls(TKDStreamRegistry& reg) {
  // Tested separately from TWinControl below, because a program may have registered one of the two
  // and not the other.
  if (!reg.Find("TControl")) {
    // A throwaway instance, built to read the values its constructor sets, so the defaults of
    // Visible, Enabled, Color and ShowHint follow the class instead of being repeated here.
    const TControl plain(nullptr);
    // The bounds go through setters, narrowed from 64 to 32 bits. The default size is 0 rather
    // than the size of plain, so a control 80 wide has its Width written and one 0 wide does not.
    B<TControl>(reg, "TControl", "TComponent")
        .IntP(
            "Left", [](TControl& c) { return c.Left(); },
            [](TControl& c, int64_t v) { c.SetLeft(static_cast<int32_t>(v)); }, 0)
        .IntP(
            "Top", [](TControl& c) { return c.Top(); },
            [](TControl& c, int64_t v) { c.SetTop(static_cast<int32_t>(v)); }, 0)
        .IntP(
            "Width", [](TControl& c) { return c.Width(); },
            [](TControl& c, int64_t v) { c.SetWidth(static_cast<int32_t>(v)); }, 0, 0, 32767)
        .IntP(
            "Height", [](TControl& c) { return c.Height(); },
            [](TControl& c, int64_t v) { c.SetHeight(static_cast<int32_t>(v)); }, 0, 0, 32767)
        .Bool("Visible", &TControl::Visible, plain.Visible)
        .Bool("Enabled", &TControl::Enabled, plain.Enabled)
        .Color("Color", &TControl::Color, plain.Color)
        .Object("Font", [](TControl& c) -> TFont& { return c.Font(); })
        .Str("Hint", &TControl::Hint)
        .Bool("ShowHint", &TControl::ShowHint, plain.ShowHint);
  }
  if (!reg.Find("TWinControl")) {
    const TWinControl plain(nullptr);
    B<TWinControl>(reg, "TWinControl", "TControl")
        .Bool("TabStop", &TWinControl::TabStop, plain.TabStop)
        .Int("TabOrder", &TWinControl::TabOrder, plain.TabOrder)
        // A control read inside a windowed control's block is placed on it.
        .InsertChild([](TComponent& container, TComponent& child) {
          // Both casts give null for an object of another kind, so a child that is not a control
          // passes through here without being given a parent.
          auto* parent = dynamic_cast<TWinControl*>(&container);
          auto* control = dynamic_cast<TControl*>(&child);
          if (parent && control) control->SetParent(parent);
        });
  }
}

// One list can serve several properties without being copied, as readModes does below, and it
// lives as long as its last holder, beyond the function that made it. Being const, it cannot be
// changed for one property through a pointer shared with another.
std::shared_ptr<const TKDIdents> Idents(TKDIdents list) {
  return std::make_shared<const TKDIdents>(std::move(list));
}

void RegisterScroller(TKDStreamRegistry& reg) {
  using S = TKDScroller;
  // Most defaults here are literals that must agree with what the constructor sets. If WheelStep
  // started at 3 while 2 stayed declared here, a scroller set to 2 would be written without the
  // property and come back with 3.
  B<S>(reg, "TKDScroller", "TCustomControl")
      .EnumP(
          "BorderStyle", [](S& s) { return s.BorderStyle(); },
          [](S& s, int64_t v) { s.SetBorderStyle(static_cast<TBorderStyle>(v)); }, bsNone,
          Idents({KD_IDENT(bsNone), KD_IDENT(bsSingle)}))
      .Bool("Tracking", &S::Tracking, true)
      .BoolP(
          "VScrollVisible", [](S& s) { return s.VScrollVisible(); },
          [](S& s, bool v) { s.SetVScrollVisible(v); }, true)
      .BoolP(
          "HScrollVisible", [](S& s) { return s.HScrollVisible(); },
          [](S& s, bool v) { s.SetHScrollVisible(v); }, true)
      .Int("WheelStep", &S::WheelStep, 2)
      .BoolP(
          "UseXPThemes", [](S& s) { return s.UseXPThemes(); },
          [](S& s, bool v) { s.SetUseXPThemes(v); }, true)
      .EnumP(
          "DoInPaletteMode", [](S& s) { return s.DoInPaletteMode(); },
          [](S& s, int64_t v) { s.SetDoInPaletteMode(static_cast<TKDPaletteAction>(v)); },
          kdpaCreateCopies,
          Idents({KD_IDENT(kdpaDoNothing), KD_IDENT(kdpaAssignPalette), KD_IDENT(kdpaCreateCopies),
                  KD_IDENT(kdpaCreateCopiesEx)}))
      .EnumP(
          "BiDiMode", [](S& s) { return s.BiDiMode(); },
          [](S& s, int64_t v) { s.SetBiDiMode(static_cast<TKDBiDiMode>(v)); }, kdbdUnspecified,
          Idents(
              {KD_IDENT(kdbdUnspecified), KD_IDENT(kdbdLeftToRight), KD_IDENT(kdbdRightToLeft)}));
}

// Builds the identifier lists first, then three records: TCustomKeldoc with the published
// settings, TKDRTFReaderProperties for the object it may hold, and TKeldoc, which adds no property
// of its own.
void RegisterViewer(TKDStreamRegistry& reg) {
  using V = TCustomKeldoc;
  // The names are listed by hand, here and in the lists below; nothing derives them from the
  // enumerations, so a new flag needs its own entry.
  const auto options = Idents(
      {KD_IDENT(kdoAllowSelection), KD_IDENT(kdoSingleClick), KD_IDENT(kdoScrollToEnd),
       KD_IDENT(kdoClientTextWidth), KD_IDENT(kdoShowCheckpoints), KD_IDENT(kdoShowPageBreaks),
       KD_IDENT(kdoShowSpecialCharacters), KD_IDENT(kdoTagsArePChars), KD_IDENT(kdoAutoCopyText),
       KD_IDENT(kdoAutoCopyUnicodeText), KD_IDENT(kdoAutoCopyKDF), KD_IDENT(kdoAutoCopyImage),
       KD_IDENT(kdoAutoCopyRTF), KD_IDENT(kdoFormatInvalidate), KD_IDENT(kdoDblClickSelectsWord),
       KD_IDENT(kdoRClickDeselects), KD_IDENT(kdoDisallowDrag), KD_IDENT(kdoShowItemHints),
       KD_IDENT(kdoFastFormatting)});
  const auto kdfOptions =
      Idents({KD_IDENT(kdfoSavePicturesBody), KD_IDENT(kdfoSaveControlsBody),
              KD_IDENT(kdfoIgnoreUnknownPicFmt), KD_IDENT(kdfoIgnoreUnknownCtrls),
              KD_IDENT(kdfoConvUnknownStylesToZero), KD_IDENT(kdfoConvLargeImageIdxToZero),
              KD_IDENT(kdfoSaveBinary), KD_IDENT(kdfoUseStyleNames), KD_IDENT(kdfoSaveBack),
              KD_IDENT(kdfoLoadBack), KD_IDENT(kdfoSaveTextStyles), KD_IDENT(kdfoSaveParaStyles),
              KD_IDENT(kdfoSaveLayout), KD_IDENT(kdfoLoadLayout), KD_IDENT(kdfoSaveDocProperties),
              KD_IDENT(kdfoLoadDocProperties)});
  const auto rtfOptions = Idents(
      {KD_IDENT(kdrtfSavePicturesBinary), KD_IDENT(kdrtfDuplicateUnicode),
       KD_IDENT(kdrtfSaveEMFAsWMF), KD_IDENT(kdrtfSaveJpegAsJpeg), KD_IDENT(kdrtfSaveBitmapDefault),
       KD_IDENT(kdrtfSaveEMFDefault), KD_IDENT(kdrtfPNGInsteadOfBitmap)});
  const auto readModes =
      Idents({KD_IDENT(kdf_sIgnore), KD_IDENT(kdf_sInsertMap), KD_IDENT(kdf_sInsertMerge)});
  // These names share the bs prefix with the border styles, but BorderStyle has a separate list,
  // so bsNone and bsSingle are not among the names for BackgroundStyle.
  const auto backgrounds =
      Idents({KD_IDENT(bsNoBitmap), KD_IDENT(bsStretched), KD_IDENT(bsTiled),
              KD_IDENT(bsTiledAndScrolled), KD_IDENT(bsCentered), KD_IDENT(bsTopLeft),
              KD_IDENT(bsTopRight), KD_IDENT(bsBottomLeft), KD_IDENT(bsBottomRight)});

  // A new viewer is 100 x 40: a size equal to that is not written, and 0 is written.
  const TKeldoc fresh(nullptr);
  // BorderStyle shows the effect of declaring a property again: the scroller's default is bsNone
  // and the viewer's is bsSingle, so a viewer without a border has the property written, while a
  // plain scroller without one does not.
  B<V>(reg, "TCustomKeldoc", "TKDScroller")
      // Replacing the ancestors' declarations: the viewer's own defaults.
      .IntP(
          "Width", [](V& v) { return v.Width(); },
          [](V& v, int64_t w) { v.SetWidth(static_cast<int32_t>(w)); }, fresh.Width(), 0, 32767)
      .IntP(
          "Height", [](V& v) { return v.Height(); },
          [](V& v, int64_t h) { v.SetHeight(static_cast<int32_t>(h)); }, fresh.Height(), 0, 32767)
      .EnumP(
          "BorderStyle", [](V& s) { return s.BorderStyle(); },
          [](V& s, int64_t v) { s.SetBorderStyle(static_cast<TBorderStyle>(v)); }, bsSingle,
          Idents({KD_IDENT(bsNone), KD_IDENT(bsSingle)}))
      .Color("Color", &V::Color, clNone)
      .Bool("TabStop", &V::TabStop, true)
      .ComponentP<TKDStyle>(
          "Style", [](V& v) { return v.Style(); }, [](V& v, TKDStyle* s) { v.SetStyle(s); })
      .Set("Options", &V::Options, KDDefaultOptions, options)
      .Picture(
          "BackgroundBitmap", [](V& v) { return v.BackgroundPicture(); },
          [](V& v, const TPicture* p) {
            // A null picture and a picture that holds no graphic both end as a null g, so the code
            // below has one empty case to handle.
            const TGraphic* g = p != nullptr ? p->Graphic() : nullptr;
            if (g == nullptr) {
              v.SetBackgroundBitmap(nullptr);
            } else if (const auto* bmp = dynamic_cast<const TBitmap*>(g)) {
              // A bitmap is handed on as it is, without the conversion to 32 bits that the other
              // kinds go through.
              v.SetBackgroundBitmap(bmp);
            } else {
              // Other picture kinds are kept as their 32-bit rendering.
              v.SetBackgroundBitmap(g->AsBitmap32());
            }
          })
      .EnumP(
          "BackgroundStyle", [](V& v) { return v.BackgroundStyle(); },
          [](V& v, int64_t s) { v.SetBackgroundStyle(static_cast<TBackgroundStyle>(s)); },
          bsNoBitmap, backgrounds)
      .IntIn("LeftMargin", &V::LeftMargin, 5, 0, KDMaxMeasure)
      .IntIn("RightMargin", &V::RightMargin, 5, 0, KDMaxMeasure)
      .IntIn("TopMargin", &V::TopMargin, 5, 0, KDMaxMeasure)
      .IntIn("BottomMargin", &V::BottomMargin, 5, 0, KDMaxMeasure)
      .IntIn("MinTextWidth", &V::MinTextWidth, 0, 0, KDMaxMeasure)
      .IntIn("MaxTextWidth", &V::MaxTextWidth, 0, 0, KDMaxMeasure)
      .IntIn("MaxLength", &V::MaxLength, 0, 0, KDMaxMeasure)
      .Bool("WordWrap", &V::WordWrap, true)
      .Enum("VAlign", &V::VAlign, tlTop,
            Idents({KD_IDENT(tlTop), KD_IDENT(tlCenter), KD_IDENT(tlBottom)}))
      .Str("Delimiters", &V::Delimiters, std::string(KDDefaultDelimiters))
      .IntP(
          "Cursor", [](V& v) { return v.Cursor; },
          [](V& v, int64_t c) { v.Cursor = static_cast<TCursor>(c); }, crDefault, INT16_MIN,
          INT16_MAX)
      .IntP(
          "FirstJumpNo", [](V& v) { return v.FirstJumpNo(); },
          [](V& v, int64_t n) { v.SetFirstJumpNo(static_cast<int32_t>(n)); }, 0)
      .EnumP(
          "TabNavigation", [](V& v) { return v.TabNavigation(); },
          [](V& v, int64_t t) { v.SetTabNavigation(static_cast<TKDTabNavigationType>(t)); },
          kdtnTab, Idents({KD_IDENT(kdtnNone), KD_IDENT(kdtnTab), KD_IDENT(kdtnCtrlTab)}))
      .Enum("CPEventKind", &V::CPEventKind, cpeNone,
            Idents({KD_IDENT(cpeNone), KD_IDENT(cpeAsSectionStart), KD_IDENT(cpeWhenVisible)}))
      .Set("KDFOptions", &V::KDFOptions, KDDefaultKDFOptions, kdfOptions)
      .Enum("KDFTextStylesReadMode", &V::KDFTextStylesReadMode, kdf_sInsertMerge, readModes)
      .Enum("KDFParaStylesReadMode", &V::KDFParaStylesReadMode, kdf_sInsertMerge, readModes)
      .Set("RTFOptions", &V::RTFOptions, KDDefaultRTFOptions, rtfOptions)
      .OptionalObject(
          "RTFReadProperties", [](V& v) { return v.HasRTFReadProperties(); },
          [](V& v) -> TKDRTFReaderProperties& { return *v.RTFReadProperties(); },
          [](V& v) { v.SetRTFReadProperties(nullptr); })
      .Set("ReaderOptions", &V::ReaderOptions, KDDefaultReaderOptions,
           Idents({KD_IDENT(kdroSelectAllKey), KD_IDENT(kdroShiftClickFromClick),
                   KD_IDENT(kdroContextMenu), KD_IDENT(kdroPrimarySelection),
                   KD_IDENT(kdroHorizontalWheel), KD_IDENT(kdroZoomKeys)}));

  // One list serves both modes, since text and paragraph styles offer the same three choices.
  const auto styleModes =
      Idents({KD_IDENT(kdrsUseSpecified), KD_IDENT(kdrsUseClosest), KD_IDENT(kdrsAddIfNeeded)});
  // Describes the object behind the viewer's RTFReadProperties, which may be absent: the viewer's
  // record supplies a test for it, access to it and its removal by setting null. Both modes
  // default to kdrsAddIfNeeded, so an object with unchanged modes has neither of them written.
  B<TKDRTFReaderProperties>(reg, "TKDRTFReaderProperties", "TPersistent")
      .Enum("TextStyleMode", &TKDRTFReaderProperties::TextStyleMode, kdrsAddIfNeeded, styleModes)
      .Enum("ParaStyleMode", &TKDRTFReaderProperties::ParaStyleMode, kdrsAddIfNeeded, styleModes);

  // The one record here marked Creatable; the classes above it in the chain supply inherited
  // properties.
  B<TKeldoc>(reg, "TKeldoc", "TCustomKeldoc").Creatable();
}

}  // namespace

// Call this before writing or reading a description that contains a viewer.
void RegisterKeldocStreamClasses() {
  TKDStreamRegistry& reg = StreamRegistry();
  // TKeldoc is the last class the steps below register, so finding it means the sequence has been
  // completed. Testing for TControl would not show that, because a program may have registered it
  // itself.
  if (reg.Find("TKeldoc")) return;
  RegisterStyleStreamClasses();
  RegisterControls(reg);
  // Adds no properties, but the scroller names this class as its parent, so the record links it to
  // TWinControl and TControl and to their properties, such as TabOrder and Left. Constructing the
  // temporary builder is all that is needed.
  if (!reg.Find("TCustomControl")) B<TCustomControl>(reg, "TCustomControl", "TWinControl");
  RegisterScroller(reg);
  RegisterViewer(reg);
}

}  // namespace kd
