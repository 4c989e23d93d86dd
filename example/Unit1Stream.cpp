// The stream classes of the example window: the platform's form, picture box and label with
// the published properties the description uses, and TForm1 itself (a class someone else has
// registered already is left as it is); the style sheet's and the viewer's come from their
// own modules.
#include <memory>

#include "control/KeldocStream.h"
#include "example/Unit1.h"
#include "platform/KDStream.h"

namespace kd {

namespace {

void RegisterForm(TKDStreamRegistry& reg) {
  static const auto borders =
      std::make_shared<const TKDIdents>(TKDIdents{{"bsNone", bsNoneForm},
                                                  {"bsSingle", bsSingleForm},
                                                  KD_IDENT(bsSizeable),
                                                  KD_IDENT(bsDialog),
                                                  KD_IDENT(bsToolWindow),
                                                  KD_IDENT(bsSizeToolWin)});
  const TForm plain(nullptr);
  TKDClassBuilder<TForm>(reg, "TForm", "TWinControl")
      .Creatable()
      .Str("Caption", &TForm::Caption)
      .Enum("BorderStyle", &TForm::BorderStyle, plain.BorderStyle, borders)
      .Int("ClientWidth", &TForm::ClientWidthValue)
      .Int("ClientHeight", &TForm::ClientHeightValue)
      // Also here in case TControl was registered without them.
      .Color("Color", &TForm::Color, plain.Color)
      .Object("Font", [](TForm& f) -> TFont& { return f.Font(); })
      // A control read inside the form's block is placed on the form.
      .InsertChild([](TComponent& container, TComponent& child) {
        auto* form = dynamic_cast<TForm*>(&container);
        auto* control = dynamic_cast<TControl*>(&child);
        if (form && control) control->SetParent(form);
      });
}

void RegisterImage(TKDStreamRegistry& reg) {
  TKDClassBuilder<TImage>(reg, "TImage", "TControl")
      .Creatable()
      .Bool("AutoSize", &TImage::AutoSize, false)
      .Picture(
          "Picture",
          [](TImage& i) -> const TPicture* {
            return i.Picture().Graphic() ? &i.Picture() : nullptr;
          },
          [](TImage& i, const TPicture* p) {
            if (p)
              i.Picture().Assign(*p);
            else
              i.Picture().SetGraphic(nullptr);
          });
}

void RegisterLabel(TKDStreamRegistry& reg) {
  TKDClassBuilder<TLabel>(reg, "TLabel", "TControl").Creatable().Str("Caption", &TLabel::Caption);
}

}  // namespace

void RegisterForm1Classes() {
  // The viewer, and through it the style sheet and the platform's TControl and TWinControl.
  RegisterKeldocStreamClasses();
  TKDStreamRegistry& reg = StreamRegistry();
  if (!reg.Find("TForm")) RegisterForm(reg);
  if (!reg.Find("TImage")) RegisterImage(reg);
  if (!reg.Find("TLabel")) RegisterLabel(reg);
  if (!reg.Find("TForm1")) TKDClassBuilder<TForm1>(reg, "TForm1", "TForm").Creatable();
}

}  // namespace kd
