// The viewer in form descriptions: a viewer with its defaults writes nothing of its own, one
// with changed settings comes back equal, and its Style refers to the sheet of the same
// description.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "control/Keldoc.h"
#include "control/KeldocStream.h"
#include "platform/KDStream.h"
#include "style/KDStyle.h"

namespace kd {
namespace {

// A window class of the tests, created by name when a description is read.
class TTestForm : public TComponent {
 public:
  using TComponent::TComponent;
  const char* ClassName() const override { return "TTestForm"; }
};

struct KeldocStream : ::testing::Test {
  static void SetUpTestSuite() {
    RegisterKeldocStreamClasses();
    TKDClassBuilder<TTestForm>("TTestForm", "TComponent").Creatable();
  }
};

// The lines of the viewer's own block (between its "object" line and the next "object").
std::string ViewerBlock(const std::string& text) {
  const size_t start = text.find("object Keldoc1: TKeldoc");
  const size_t end = text.find("object", start + 1);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

TEST_F(KeldocStream, DefaultsAreNotWritten) {
  TTestForm root(nullptr);
  root.SetName("Form1");
  auto* viewer = new TKeldoc(&root);
  viewer->SetName("Keldoc1");
  const std::string block = ViewerBlock(WriteComponent(root));
  // A new viewer's size is its declared default too: nothing of its own is written.
  EXPECT_EQ(block.find("Options"), std::string::npos) << block;
  EXPECT_EQ(block.find("Delimiters"), std::string::npos) << block;
  EXPECT_EQ(block.find("BorderStyle"), std::string::npos) << block;
  EXPECT_EQ(block.find("Color"), std::string::npos) << block;
  EXPECT_EQ(block.find("TabStop"), std::string::npos) << block;
  EXPECT_EQ(block.find("RTFReadProperties"), std::string::npos) << block;
  EXPECT_EQ(block.find("Width"), std::string::npos) << block;
  EXPECT_EQ(block.find("Height"), std::string::npos) << block;
}

TEST_F(KeldocStream, ChangedSettingsComeBack) {
  TTestForm root(nullptr);
  root.SetName("Form1");
  auto* style = new TKDStyle(&root);
  style->SetName("KDStyle1");
  auto* viewer = new TKeldoc(&root);
  viewer->SetName("Keldoc1");
  viewer->SetStyle(style);
  viewer->Options.Exclude(kdoFastFormatting).Include(kdoShowItemHints);
  viewer->KDFOptions.Include(kdfoSaveBack);
  viewer->RTFOptions = TKDRTFOptions{kdrtfPNGInsteadOfBitmap};
  viewer->Delimiters = " .;";
  viewer->LeftMargin = 12;
  viewer->VAlign = tlBottom;
  viewer->CPEventKind = cpeWhenVisible;
  viewer->Cursor = crHandPoint;
  viewer->SetFirstJumpNo(100);
  viewer->SetTabNavigation(kdtnCtrlTab);
  viewer->KDFParaStylesReadMode = kdf_sIgnore;
  viewer->SetBorderStyle(bsNone);
  viewer->WheelStep = 0;
  viewer->Color = clYellow;
  viewer->RTFReadProperties()->ParaStyleMode = kdrsUseClosest;
  TBitmap tile(4, 3, pf24bit);
  tile.SetPixelColor(1, 2, clRed);
  viewer->SetBackgroundBitmap(&tile);
  viewer->SetBackgroundStyle(bsTiled);

  const std::string text = WriteComponent(root);
  TTestForm copy(nullptr);
  copy.SetName("Form1");
  ReadComponentInto(text, copy);
  auto* v = dynamic_cast<TKeldoc*>(copy.FindComponent("Keldoc1"));
  ASSERT_NE(v, nullptr) << text;
  EXPECT_EQ(v->Style(), copy.FindComponent("KDStyle1"));
  EXPECT_EQ(v->Options, viewer->Options);
  EXPECT_EQ(v->KDFOptions, viewer->KDFOptions);
  EXPECT_EQ(v->RTFOptions, viewer->RTFOptions);
  EXPECT_EQ(v->Delimiters, " .;");
  EXPECT_EQ(v->LeftMargin, 12);
  EXPECT_EQ(v->VAlign, tlBottom);
  EXPECT_EQ(v->CPEventKind, cpeWhenVisible);
  EXPECT_EQ(v->Cursor, crHandPoint);
  EXPECT_EQ(v->FirstJumpNo(), 100);
  EXPECT_EQ(v->TabNavigation(), kdtnCtrlTab);
  EXPECT_EQ(v->KDFParaStylesReadMode, kdf_sIgnore);
  EXPECT_EQ(v->BorderStyle(), bsNone);
  EXPECT_EQ(v->WheelStep, 0);
  EXPECT_EQ(v->Color, clYellow);
  ASSERT_TRUE(v->HasRTFReadProperties());
  EXPECT_EQ(v->RTFReadProperties()->ParaStyleMode, kdrsUseClosest);
  EXPECT_EQ(v->BackgroundStyle(), bsTiled);
  ASSERT_EQ(v->BackgroundBitmap().Width(), 4);
  EXPECT_EQ(v->BackgroundBitmap().PixelColor(1, 2), clRed);
  // The background's pixels do not stay put when tiled from the client area.
  EXPECT_TRUE(v->RepaintWholeOnScroll);
}

TEST_F(KeldocStream, AnUnknownPropertyIsAnError) {
  const std::string text =
      "object Form1: TTestForm\n"
      "  object Keldoc1: TKeldoc\n"
      "    VAlign = tlMiddle\n"
      "  end\n"
      "end\n";
  TTestForm root(nullptr);
  root.SetName("Form1");
  EXPECT_THROW(ReadComponentInto(text, root), EReadError);
  EXPECT_EQ(root.FindComponent("Keldoc1"), nullptr);
}

}  // namespace
}  // namespace kd
