// The example window: creation from the stored description, the document and the jump handler.
#include "example/Unit1.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#include "example/KDBlendBitmap.h"
#include "platform/KDStream.h"

namespace kd {

// The stored description; Unit1Form.cpp is generated from example/Unit1.kdform by the build.
extern const char* const Form1DescriptionText;

namespace {

template <class T>
T* Required(TComponent& Form, const char* Name) {
  T* c = dynamic_cast<T*>(Form.FindComponent(Name));
  if (!c)
    throw EReadError(std::string("The window description has no component ") + Name +
                     " of the expected class");
  return c;
}

// Steps 5 and 8 of the document: a hot picture made from a copy of the source picture (the
// item owns its copy; the picture box keeps its own).
std::unique_ptr<TKDHotBlendBitmapItemInfo> HotPicture(TImage& Source, uint8_t Level,
                                                      uint8_t HotLevel) {
  auto bmp = std::make_unique<TBitmap>();
  if (TGraphic* g = Source.Picture().Graphic()) bmp->Assign(*g);
  auto item = std::make_unique<TKDHotBlendBitmapItemInfo>(std::move(bmp), 0);
  item->BlendLevel = Level;
  item->HotBlendLevel = HotLevel;
  item->ParaNo = 1;
  return item;
}

void FitLabelToCaption(TLabel& Label) {
  TBitmap scratch(1, 1, pf32bit);
  TCanvas& canvas = scratch.Canvas();
  canvas.Font().Assign(Label.Font());
  const TSize extent = canvas.TextExtent(Label.Caption);
  Label.SetBounds(Label.Left(), Label.Top(), std::max(Label.Width(), extent.cx),
                  std::max(Label.Height(), extent.cy));
}

}  // namespace

const std::string& TForm1::Form1Description() {
  static const std::string text = Form1DescriptionText;
  return text;
}

TForm1::TForm1(TComponent* Owner) : TForm(Owner) {}

TForm1::TForm1(TComponent* Owner, TExampleSettings ASettings, const std::string& Description)
    : TForm(Owner), Settings(std::move(ASettings)) {
  RegisterForm1Classes();
  ReadComponentInto(Description, *this);
  BindComponents();
  OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
  OnCreate(this);
}

TForm1::~TForm1() { Destroying(); }

void TForm1::BindComponents() {
  Image1 = Required<TImage>(*this, "Image1");
  Image2 = Required<TImage>(*this, "Image2");
  Label1 = Required<TLabel>(*this, "Label1");
  Keldoc1 = Required<TKeldoc>(*this, "Keldoc1");
  KDStyle1 = Required<TKDStyle>(*this, "KDStyle1");
  // The label was designed in its window's font (it has none of its own in the description)
  // and sizes itself to its caption, which this platform's substitute for the designed font may
  // draw wider than the stored size.
  Label1->Font().Assign(Font());
  FitLabelToCaption(*Label1);
  Keldoc1->OnJump = [this](TObject* Sender, int32_t id) { Keldoc1Jump(Sender, id); };
}

void TForm1::FormCreate(TObject*) {
  TKeldoc& v = *Keldoc1;
  const std::string filler = "some text";
  v.AppendDefaultLine();
  v.AppendTextRun("Example of Semitransparent Image", 1, 1);
  v.AppendDefaultLine();
  for (int i = 0; i < 11; ++i) v.AppendTextRun(filler, 0, 0);
  v.AppendItem("", HotPicture(*Image1, 100, 0));
  v.AppendTextRun(Settings.SiteLinkText, 4, 1);
  for (int i = 0; i < 11; ++i) v.AppendTextRun(filler, 0, 0);
  v.AppendItem("", HotPicture(*Image2, 200, 100));
  v.AppendTextRun(Settings.SiteLinkText, 4, 1);
  for (int i = 0; i < 11; ++i) v.AppendTextRun(filler, 0, 0);
  v.FormatDocument();
}

void TForm1::Keldoc1Jump(TObject*, int32_t) {
  if (!IsWebAddress(Settings.SiteUrl)) {
    Message("example: not opening \"" + Settings.SiteUrl +
            "\": SiteUrl must be an absolute http or https address");
    return;
  }
  // The shell's answer is not looked at: there is nothing the window could do about it.
  ShellOpen(Settings.SiteUrl);
}

void TForm1::Message(const std::string& Text) const {
  if (OnMessage)
    OnMessage(Text);
  else
    std::fprintf(stderr, "%s\n", Text.c_str());
}

}  // namespace kd
