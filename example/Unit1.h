// The example window: a fixed-size dialog captioned "Example" with a viewer, its style sheet,
// the two source pictures and a label, created from the stored form description that ships
// inside the program (example/Unit1.kdform with the pictures of example/pictures).
//
// Creating the window reads the description into the form and its components, then runs
// FormCreate, which fills the viewer: a heading between two lines, filler paragraphs, and twice a
// semitransparent hot picture made from a source picture followed by a link line. Every link and
// hot picture opens SiteUrl through the platform's shell service.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "control/Keldoc.h"
#include "example/ExampleSettings.h"
#include "platform/KDControls.h"
#include "style/KDStyle.h"

namespace kd {

class TForm1 : public TForm {
 public:
  // A bare form (the stream's factory; nothing is read).
  explicit TForm1(TComponent* Owner);
  // Creates the window from Description (by default the stored one) and runs FormCreate.
  // A description that cannot be read, or lacks one of the components below, raises EReadError
  // (EKDReadError with its place for reading errors); nothing is left half-built.
  TForm1(TComponent* Owner, TExampleSettings Settings,
         const std::string& Description = Form1Description());
  ~TForm1() override;
  const char* ClassName() const override { return "TForm1"; }

  // The components of the description (owned by the form).
  TImage* Image1 = nullptr;
  TImage* Image2 = nullptr;
  TLabel* Label1 = nullptr;
  TKeldoc* Keldoc1 = nullptr;
  TKDStyle* KDStyle1 = nullptr;

  TExampleSettings Settings;
  // Where the form reports what it refuses to do (open a SiteUrl that is no web address);
  // standard error by default. What the shell answers is not reported.
  std::function<void(const std::string&)> OnMessage;

  // Builds the document and formats it.
  void FormCreate(TObject* Sender);
  // Asks the shell to open SiteUrl, whatever the jump; an address that is not an absolute http
  // or https address is refused with a message instead.
  void Keldoc1Jump(TObject* Sender, int32_t id);

  // The stored description.
  static const std::string& Form1Description();

 private:
  void BindComponents();
  void Message(const std::string& Text) const;
};

// Registers the stream classes the description uses that are not registered yet: the viewer's
// (with the style sheet and TControl), TForm, TImage, TLabel and TForm1. Idempotent; the form's
// constructor calls it.
void RegisterForm1Classes();

}  // namespace kd
