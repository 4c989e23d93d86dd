// The style sheet component: construction with its defaults and default styles, the invalid
// picture, hover queries, copying, and the component notifications.
#include "style/KDStyle.h"

#include "style/KDStyleInternal.h"

namespace kd {

TKDStyle::TKDStyle(TComponent* Owner)
    : TComponent(Owner),
      // The factories ask the (virtual) class functions each time, so a derived sheet's
      // classes take effect for every style added after construction.
      TextStyles(std::make_unique<TFontInfos>(
          this, [this](TCollection* c) { return TextStyleClass()(c); })),
      ParaStyles(std::make_unique<TParaInfos>(
          this, [this](TCollection* c) { return ParaStyleClass()(c); })),
      ListStyles(std::make_unique<TKDListInfos>(
          this, [this](TCollection* c) { return ListStyleClass()(c); })),
      StyleTemplates(std::make_unique<TKDStyleTemplateCollection>(this)) {
  RegisterStyleCursors();
  // During construction virtual calls resolve to TKDStyle's own versions, so these default styles
  // are plain TParaInfo and TFontInfo items even when a derived sheet is being built.
  CreateDefaultParaStyles();
  CreateDefaultTextStyles();
}

// Members are destroyed only after this body has run, so the style collections still exist while
// the templates are cleared.
TKDStyle::~TKDStyle() {
  // Templates first: they read the sheet's state while they unlink.
  StyleTemplates->Clear();
}

// Returns a factory, not a style. An override must supply one that creates TFontInfo or a
// descendant, since new items are used as TFontInfo.
TCollection::ItemFactory TKDStyle::TextStyleClass() const {
  return [](TCollection* c) -> TCollectionItem* { return new TFontInfo(c); };
}

TCollection::ItemFactory TKDStyle::ParaStyleClass() const {
  return [](TCollection* c) -> TCollectionItem* { return new TParaInfo(c); };
}

TCollection::ItemFactory TKDStyle::ListStyleClass() const {
  return [](TCollection* c) -> TCollectionItem* { return new TKDListInfo(c); };
}

void TKDStyle::CreateDefaultTextStyles() {
  TextStyles->BeginUpdate();
  // Clearing first makes the call repeatable: the sheet ends up with the same six styles at
  // indices 0 to 5 instead of a second set behind the first.
  TextStyles->Clear();
  struct Default {
    const char* Name;
    TFontStyle Style;
    // When false, Style is ignored, so the fsBold in the "Normal text" row has no effect.
    bool HasStyle;
    TColor Color;
    bool Jump;
  };
  static constexpr Default defaults[] = {
      {"Normal text", fsBold, false, clWindowText, false},
      {"Heading", fsBold, true, clBlue, false},
      {"Subheading", fsBold, true, clNavy, false},
      {"Keywords", fsItalic, true, clMaroon, false},
      {"Jump 1", fsUnderline, true, clGreen, true},
      {"Jump 2", fsUnderline, true, clGreen, true},
  };
  for (const Default& d : defaults) {
    TFontInfo* fi = TextStyles->Add();
    fi->StyleName = d.Name;
    if (d.HasStyle) fi->Style.Include(d.Style);
    fi->Color = d.Color;
    if (d.Jump) {
      fi->Jump = true;
      // Takes the sheet's JumpCursor as it is at this moment; the style holds its own value from
      // then on.
      fi->JumpCursor = JumpCursor;
    }
  }
  TextStyles->EndUpdate();
}

void TKDStyle::CreateDefaultParaStyles() {
  ParaStyles->BeginUpdate();
  ParaStyles->Clear();
  // Style 0 keeps the TParaInfo defaults, such as left alignment, zero indents and 100 percent
  // line spacing.
  ParaStyles->Add();
  TParaInfo* centered = ParaStyles->Add();
  centered->StyleName = "Centered";
  centered->Alignment = kdaCenter;
  ParaStyles->EndUpdate();
}

void TKDStyle::Assign(const TPersistent& source) {
  const auto* s = dynamic_cast<const TKDStyle*>(&source);
  if (!s) {
    TComponent::Assign(source);
    return;
  }
  // Stops self-assignment before any collection is told to copy from itself.
  if (s == this) return;
  TextStyles->Assign(*s->TextStyles);
  ParaStyles->Assign(*s->ParaStyles);
  ListStyles->Assign(*s->ListStyles);
  SpacesInTab = s->SpacesInTab;
  DefTabWidth = s->DefTabWidth;
  JumpCursor = s->JumpCursor;
  LineSelectCursor = s->LineSelectCursor;
  FullRedraw = s->FullRedraw;
  UseSound = s->UseSound;
  Color = s->Color;
  HoverColor = s->HoverColor;
  CurrentItemColor = s->CurrentItemColor;
  SelColor = s->SelColor;
  SelTextColor = s->SelTextColor;
  InactiveSelColor = s->InactiveSelColor;
  InactiveSelTextColor = s->InactiveSelTextColor;
  CheckpointColor = s->CheckpointColor;
  CheckpointEvColor = s->CheckpointEvColor;
  PageBreakColor = s->PageBreakColor;
  SoftPageBreakColor = s->SoftPageBreakColor;
  LiveSpellingColor = s->LiveSpellingColor;
  SelectionMode = s->SelectionMode;
  SelectionStyle = s->SelectionStyle;
  FieldHighlightColor = s->FieldHighlightColor;
  FieldHighlightType = s->FieldHighlightType;
  FootnoteNumbering = s->FootnoteNumbering;
  EndnoteNumbering = s->EndnoteNumbering;
  FootnotePageReset = s->FootnotePageReset;
  DefCodePage = s->DefCodePage;
  // Reads the field, not InvalidPicture(), which would create the default picture in the source. A
  // null here means the source has no picture of its own yet, and this sheet's picture is then
  // dropped as well.
  SetInvalidPicture(s->invalidPicture_.get());
  StyleTemplates->DefStyleName = s->StyleTemplates->DefStyleName;
  StyleTemplates->AssignTemplates(*s->StyleTemplates, true);
}

// The default picture is built on first request. The sheet owns the result, and the pointer stops
// being valid once SetInvalidPicture(nullptr) is called or the sheet is destroyed.
TPicture* TKDStyle::InvalidPicture() {
  if (!invalidPicture_) {
    invalidPicture_ = std::make_unique<TPicture>();
    invalidPicture_->TakeGraphic(MakeBadPictureBitmap());
  }
  return invalidPicture_.get();
}

void TKDStyle::SetInvalidPicture(const TPicture* Value) {
  if (!Value) {
    // The next call of InvalidPicture() builds the default picture again.
    invalidPicture_.reset();
    return;
  }
  // Covers a caller that passes back the pointer it got from InvalidPicture(). For other pictures
  // the sheet assigns into its own object and doesn't keep the Value pointer.
  if (Value == invalidPicture_.get()) return;
  if (!invalidPicture_) invalidPicture_ = std::make_unique<TPicture>();
  invalidPicture_->Assign(*Value);
}

TColor TKDStyle::HoverColorOf(int32_t StyleNo) const {
  return EffectiveHoverColor(TextStyles->Items(StyleNo)->HoverColor);
}

bool TKDStyle::IsHoverSensitive(int32_t StyleNo) {
  const TFontInfo* fi = TextStyles->Items(StyleNo);
  // A style reacts to hovering if at least one hover attribute would change its look. The
  // background is compared with BackColor, so equal values count as no change, while the text and
  // underline colors are tested against clNone.
  bool sensitive = HoverColorOf(StyleNo) != clNone || fi->HoverBackColor != fi->BackColor ||
                   fi->HoverUnderlineColor != clNone || !fi->HoverEffects.Empty();
  // The event runs last, with the computed result, and also for styles found not to be sensitive.
  if (OnStyleHoverSensitive) OnStyleHoverSensitive(this, StyleNo, sensitive);
  return sensitive;
}

void TKDStyle::Loaded() {
  TComponent::Loaded();
  // Loaded is called when streaming has finished, so UpdateParents works on the complete set of
  // templates, in whatever order they were read.
  StyleTemplates->UpdateParents();
}

void TKDStyle::Notification(TComponent* Component, TOperation Operation) {
  TComponent::Notification(Component, Operation);
  // Any component being removed is passed on, not just image lists, so that no list style keeps a
  // reference to an image list that is going away.
  if (Operation == opRemove && Component) ListStyles->RemoveImageList(Component);
}

}  // namespace kd
