// Style sheets in form descriptions: what a default sheet writes, a round trip of a sheet that
// uses every kind of property (compared style by style), reading into an existing sheet, and
// the legacy and special properties: SingleSymbols, FormatStringCode(W), LstID, IDProp,
// templates read while loading, blocked base properties inside templates.
#include "style/KDStyleStream.h"

#include <gtest/gtest.h>

#include "platform/KDStream.h"
#include "platform/qt/QtCanvas.h"
#include "style/KDStyle.h"

namespace kd {
namespace {

// A component a list level can refer to as its image list.
class TTestImageList : public TComponent {
 public:
  using TComponent::TComponent;
  // Has to be the same text as the name registered in SetUpTestSuite, so that an object written
  // under this name can be created again on reading.
  const char* ClassName() const override { return "TTestImageList"; }
};

// Helpers for going from text to sheet and back. The tests write with WriteComponent, and read
// either into a new sheet or, through ReadComponentInto, into an existing one.
class StyleStream : public testing::Test {
 protected:
  // Runs once before the first test of this suite. The classes must be registered before anything
  // is read or written, and the codec before the PNG picture of the round trip.
  static void SetUpTestSuite() {
    qt::InitForTests();  // the PNG codec
    RegisterStyleStreamClasses();
    TKDClassBuilder<TTestImageList>("TTestImageList", "TComponent").Creatable();
  }
  static std::unique_ptr<TKDStyle> Read(const std::string& text) {
    return ReadComponentAs<TKDStyle>(text);
  }
  // A description of a sheet with the given body.
  static std::string Sheet(const std::string& body) {
    // The body is put in as it stands, so it must end with a line break or the closing "end" would
    // join its last word.
    return "object KDStyle1: TKDStyle\n" + body + "end\n";
  }
  // Turns a failed read into "path: problem", so that a test can compare the whole message with
  // one string. Only EKDReadError is caught; another exception fails the test, and a successful
  // read gives "no error", which matches no expected message.
  static std::string Problem(const std::string& text) {
    try {
      Read(text);
    } catch (const EKDReadError& e) {
      return e.Path + ": " + e.Problem;
    }
    return "no error";
  }
};

TEST_F(StyleStream, ADefaultSheetWritesOnlyItsStyles) {
  TKDStyle sheet(nullptr);
  sheet.SetName("KDStyle1");
  sheet.InvalidPicture();  // the built-in picture, once shown, is still the default
  // Only differences from a new item are written: no font name or size appears, since these are
  // still Arial and 10. The first paragraph style is an empty item because "Paragraph Style" is
  // itself the default name.
  EXPECT_EQ(WriteComponent(sheet),
            "object KDStyle1: TKDStyle\n"
            "  TextStyles = <\n"
            "    item\n      StyleName = \"Normal text\"\n    end\n"
            "    item\n      StyleName = \"Heading\"\n      Style = [fsBold]\n"
            "      Color = clBlue\n    end\n"
            "    item\n      StyleName = \"Subheading\"\n      Style = [fsBold]\n"
            "      Color = clNavy\n    end\n"
            "    item\n      StyleName = \"Keywords\"\n      Style = [fsItalic]\n"
            "      Color = clMaroon\n    end\n"
            "    item\n      StyleName = \"Jump 1\"\n      Style = [fsUnderline]\n"
            "      Color = clGreen\n      Jump = True\n    end\n"
            "    item\n      StyleName = \"Jump 2\"\n      Style = [fsUnderline]\n"
            "      Color = clGreen\n      Jump = True\n    end>\n"
            "  ParaStyles = <\n"
            "    item\n    end\n"
            "    item\n      StyleName = \"Centered\"\n      Alignment = kdaCenter\n    end>\n"
            "end\n");
  // Empty style collections are written too, so reading does not bring the defaults back.
  sheet.TextStyles->Clear();
  // The cleared text styles must come back as 0 and not as the six defaults of the new sheet that
  // the reader starts from. The paragraph styles, which were not cleared, are still 2.
  std::unique_ptr<TKDStyle> r = Read(WriteComponent(sheet));
  EXPECT_EQ(r->TextStyles->Count(), 0);
  EXPECT_EQ(r->ParaStyles->Count(), 2);
}

// A sheet in which every published property differs from its default.
void FillEverything(TKDStyle& s) {
  s.SetName("KDStyle1");
  // Owned by the sheet, which frees it and writes it as a child component. The name is needed
  // because a list level's reference to it is written as a name.
  auto* images = new TTestImageList(&s);
  images->SetName("Images1");
  s.SpacesInTab = 4;
  s.DefTabWidth = 0;
  s.JumpCursor = crHandPoint;
  s.LineSelectCursor = 200;
  s.FullRedraw = true;
  s.UseSound = false;
  // Not one of the named colours, so it takes the numeric form in the text, unlike the constants
  // around it.
  s.Color = 0x00123456;
  s.HoverColor = clRed;
  s.CurrentItemColor = clYellow;
  s.SelColor = clNavy;
  s.SelTextColor = clWhite;
  s.InactiveSelColor = clGray;
  s.InactiveSelTextColor = clBlack;
  s.CheckpointColor = clTeal;
  s.CheckpointEvColor = clAqua;
  s.PageBreakColor = clMaroon;
  s.SoftPageBreakColor = clSilver;
  s.LiveSpellingColor = clFuchsia;
  s.SelectionMode = kdsmParagraph;
  s.SelectionStyle = kdssLines;
  s.FieldHighlightColor = clInfoBk;
  s.FieldHighlightType = kdfhAlways;
  s.FootnoteNumbering = kdseqUpperRoman;
  s.EndnoteNumbering = kdseqLowerAlpha;
  s.FootnotePageReset = false;
  s.DefCodePage = 1251;
  TPicture bad;
  TBitmap& bb = bad.Bitmap();
  bb.SetSizeAndFormat(4, 3, pf4bit);
  bb.SetPixelColor(1, 1, clRed);
  s.SetInvalidPicture(&bad);

  TFontInfo* t = s.TextStyles->Add();
  // Quotation marks and a two-byte UTF-8 character, so the writer has to escape the name and the
  // reader has to undo it without loss.
  t->StyleName = "Quoted \"name\" \xC3\xA9";
  t->BaseStyleNo = 2;
  t->Standard = false;
  t->StyleTemplateId = 77;
  t->FontName = "Courier New";
  t->Size = 13;
  t->Charset = 204;
  t->Style = {fsBold, fsStrikeOut};
  t->StyleEx = {kdfsOverline, kdfsAllCaps};
  t->VShift = -30;
  t->Color = clHighlight;
  t->BackColor = 0x00010203;
  t->HoverColor = clLime;
  t->HoverBackColor = clOlive;
  t->HoverEffects = {kdheUnderline};
  t->Jump = true;
  // A negative number, to show that the sign of a cursor survives; the sheet's own cursor above is
  // set through a named constant.
  t->JumpCursor = -5;
  t->CharScale = 150;
  t->CharSpacing = 3;
  t->BiDiMode = kdbdRightToLeft;
  t->SubSuperScriptType = kdsssSuperScript;
  t->Protection = {kdprModifyProtect, kdprStickToBottom};
  t->Options = {kdteoRTFCode};
  t->UnderlineType = kdutThickDashDotDotted;
  t->UnderlineColor = clPurple;
  t->HoverUnderlineColor = clNavy;
  t->NextStyleNo = 3;
  t->ModifiedProperties = {kdfiColor, kdfiCustom};

  TParaInfo* p = s.ParaStyles->Add();
  p->StyleName = "Everything";
  p->FirstIndent = -10;
  p->LeftIndent = 20;
  p->RightIndent = 5;
  p->SpaceBefore = 6;
  p->SpaceAfter = 7;
  p->Alignment = kdaJustify;
  p->Border.Width = 2;
  p->Border.InternalWidth = 3;
  p->Border.Color = clRed;
  p->Border.Style = kdbThickOutside;
  p->Border.VisibleBorders.Top = false;
  // Sets all four sides, so the single side must follow it: in the other order the 9 would be
  // overwritten by 4.
  p->Border.BorderOffsets.SetAll(4);
  p->Border.BorderOffsets.Bottom = 9;
  p->Background.Color = clYellow;
  p->Background.BorderOffsets.Left = 1;
  p->LineSpacing = 12;
  p->LineSpacingType = kdlsLineHeightExact;
  p->Options = {kdpaoNoWrap, kdpaoWidowOrphanControl};
  p->BiDiMode = kdbdLeftToRight;
  // Added in falling order on purpose. The collection sorts by position, so the round trip test
  // finds 48 at index 0.
  p->Tabs->Add(96, kdtaRight, ".");
  p->Tabs->Add(48, kdtaCenter);
  p->NextParaNo = 0;
  p->DefStyleNo = 4;
  p->ModifiedProperties1 = {kdpiLeftIndent, kdpiBorder_Vis_Bottom};
  p->ModifiedProperties2 = {kdpiTabs, kdpiBiDiMode};

  TKDListInfo* l = s.ListStyles->Add();
  l->StyleName = "Numbers";
  l->OneLevelPreview = true;
  // A fixed id, since a list that still has 0 gets a generated one on writing and the test could
  // not name the number it expects.
  l->SetListId(123456);
  TKDListLevel* l0 = l->Levels->Add();
  l0->ListType = kdlstDecimal;
  l0->StartFrom = 3;
  // The length is given explicitly because the string starts with a control character; it counts
  // that character and the dot.
  l0->FormatString = std::string("\x01.", 2);
  l0->LeftIndent = 24;
  l0->FirstIndent = -12;
  l0->MarkerIndent = 2;
  l0->MarkerAlignment = kdmaRight;
  l0->Options = {kdloLegalStyleNumbering};
  l0->Font()->SetName("Courier New");
  l0->Font()->SetSize(12);
  l0->Font()->SetColor(clRed);
  l0->Font()->SetStyle({fsItalic});
  l0->Font()->SetCharset(0);
  TKDListLevel* l1 = l->Levels->Add();
  l1->ListType = kdlstImageList;
  l1->ImageList = images;
  l1->ImageIndex = 5;
  TPicture pic;
  TBitmap& pb = pic.Bitmap();
  pb.SetSizeAndFormat(2, 2, pf24bit);
  pb.SetPixelColor(0, 1, clBlue);
  // This level holds an image list and also a picture, although its type uses the image list. Both
  // are stored, so both must survive.
  l1->SetPicture(&pic);
  TKDListLevel* l2 = l->Levels->Add();
  l2->ListType = kdlstPicture;
  TPicture png;
  // The PNG is made from the same pixels as the bitmap above, so the two levels differ in the
  // class of their graphic, which the text must name for the reader to create the right one.
  // TakeGraphic then becomes the owner.
  auto image = std::make_unique<TPngImage>();
  image->AssignBitmap(pb);
  png.TakeGraphic(std::move(image));
  l2->SetPicture(&png);

  TKDStyleTemplateCollection& tc = *s.StyleTemplates;
  tc.DefStyleName = "T%d";
  TKDStyleTemplate* normal = tc.Add();
  normal->SetName("Normal");
  normal->ValidTextProperties = {kdfiColor, kdfiSize};
  normal->TextStyle().Color = clGreen;
  normal->TextStyle().Size = 11;
  TKDStyleTemplate* heading = tc.Add();
  heading->SetName("Heading T");
  // A parent is given by id, so "Normal" has to be in the collection and have its id before this
  // line.
  heading->SetParentId(normal->Id());
  heading->ValidTextProperties = {kdfiBold};
  heading->TextStyle().Style = {fsBold};
  // The three sets cover text, first paragraph and second paragraph properties. They are stored
  // apart from the values, so a template can hold a value without declaring it valid.
  heading->ValidParaProperties1 = {kdpiAlignment, kdpiBorder_Style};
  heading->ValidParaProperties2 = {kdpiKeepWithNext};
  heading->ParaStyle().Alignment = kdaCenter;
  heading->ParaStyle().Border.Style = kdbDouble;
  heading->ParaStyle().Tabs->Add(30);
  heading->ParaStyle().Options = {kdpaoKeepWithNext};
  TKDStyleTemplate* orphan = tc.Add();
  orphan->SetName("Orphan");
  orphan->SetParentId(999);  // names no template
}

// Compares the fields directly, because equal text is not enough: a property that is neither
// written nor read would leave both texts the same. A property added to the sheet needs a line
// here and a value in FillEverything.
void ExpectSameSettings(TKDStyle& a, TKDStyle& b) {
#define KD_SAME(f) EXPECT_EQ(a.f, b.f) << #f
  KD_SAME(SpacesInTab);
  KD_SAME(DefTabWidth);
  KD_SAME(JumpCursor);
  KD_SAME(LineSelectCursor);
  KD_SAME(FullRedraw);
  KD_SAME(UseSound);
  KD_SAME(Color);
  KD_SAME(HoverColor);
  KD_SAME(CurrentItemColor);
  KD_SAME(SelColor);
  KD_SAME(SelTextColor);
  KD_SAME(InactiveSelColor);
  KD_SAME(InactiveSelTextColor);
  KD_SAME(CheckpointColor);
  KD_SAME(CheckpointEvColor);
  KD_SAME(PageBreakColor);
  KD_SAME(SoftPageBreakColor);
  KD_SAME(LiveSpellingColor);
  KD_SAME(SelectionMode);
  KD_SAME(SelectionStyle);
  KD_SAME(FieldHighlightColor);
  KD_SAME(FieldHighlightType);
  KD_SAME(FootnoteNumbering);
  KD_SAME(EndnoteNumbering);
  KD_SAME(FootnotePageReset);
  KD_SAME(DefCodePage);
  KD_SAME(StyleTemplates->DefStyleName);
#undef KD_SAME
}

// IsSameStyle leaves out the name, the base style and the Standard flag; they are compared
// here as well.
void ExpectSameBase(const TCustomKDInfo& a, const TCustomKDInfo& b) {
  EXPECT_EQ(a.StyleName, b.StyleName);
  EXPECT_EQ(a.BaseStyleNo, b.BaseStyleNo);
  EXPECT_EQ(a.Standard, b.Standard);
  EXPECT_EQ(a.StyleTemplateId, b.StyleTemplateId);
}

void ExpectSamePicture(const TPicture* a, const TPicture* b) {
  // A failed ASSERT leaves only this helper, not the test that called it, so it protects the
  // dereferences below and the caller goes on with its other checks.
  ASSERT_TRUE(a && b && a->Graphic() && b->Graphic());
  EXPECT_STREQ(a->Graphic()->ClassName(), b->Graphic()->ClassName());
  // Both graphics are viewed as bitmaps, so one pixel loop serves for the PNG as well. The class
  // names are compared beforehand, since a picture that came back as another class could have the
  // same pixels.
  const TBitmap* pa = a->Graphic()->AsBitmap32();
  const TBitmap* pb = b->Graphic()->AsBitmap32();
  ASSERT_TRUE(pa && pb);
  ASSERT_EQ(pa->Width(), pb->Width());
  ASSERT_EQ(pa->Height(), pb->Height());
  for (int y = 0; y < pa->Height(); ++y)
    for (int x = 0; x < pa->Width(); ++x)
      EXPECT_EQ(pa->PixelColor(x, y), pb->PixelColor(x, y)) << x << "," << y;
}

TEST_F(StyleStream, ASheetWithEveryKindOfPropertyRoundTrips) {
  TKDStyle s(nullptr);
  FillEverything(s);
  const std::string text = WriteComponent(s);
  std::unique_ptr<TKDStyle> r = Read(text);
  // Writing the copy must give the same text again. This catches what the comparisons below leave
  // out, such as the hover fields of styles that are no jumps.
  EXPECT_EQ(WriteComponent(*r), text);

  ExpectSameSettings(s, *r);
  ExpectSamePicture(s.InvalidPicture(), r->InvalidPicture());
  // Equal counts are a precondition of the loop, which uses one index for both sheets.
  ASSERT_EQ(r->TextStyles->Count(), s.TextStyles->Count());
  for (int i = 0; i < s.TextStyles->Count(); ++i) {
    SCOPED_TRACE("text style " + std::to_string(i));
    EXPECT_TRUE(s.TextStyles->Items(i)->IsSameStyle(*r->TextStyles->Items(i), false, false));
    // Equality ignores the hover fields of a non-jump; the written text does not.
    ExpectSameBase(*s.TextStyles->Items(i), *r->TextStyles->Items(i));
  }
  ASSERT_EQ(r->ParaStyles->Count(), s.ParaStyles->Count());
  for (int i = 0; i < s.ParaStyles->Count(); ++i) {
    SCOPED_TRACE("paragraph style " + std::to_string(i));
    EXPECT_TRUE(s.ParaStyles->Items(i)->IsSameStyle(*r->ParaStyles->Items(i), false, false));
    ExpectSameBase(*s.ParaStyles->Items(i), *r->ParaStyles->Items(i));
  }
  EXPECT_EQ(r->ParaStyles->Items(2)->Tabs->Items(0)->Position(), 48);

  ASSERT_EQ(r->ListStyles->Count(), 1);
  TKDListInfo& rl = *r->ListStyles->Items(0);
  TKDListInfo& sl = *s.ListStyles->Items(0);
  EXPECT_EQ(rl.ListId(), 123456);
  // The image list is the copy's own component of that name.
  ASSERT_NE(r->FindComponent("Images1"), nullptr);
  // The reference was text in between, so it must lead to the component created for the copy, not
  // to the image list of the original sheet.
  EXPECT_EQ(rl.Levels->Items(1)->ImageList, r->FindComponent("Images1"));
  EXPECT_EQ(rl.Levels->Items(0)->Font()->Size(), 12);
  EXPECT_EQ(rl.Levels->Items(0)->FormatString, std::string("\x01.", 2));
  ExpectSamePicture(sl.Levels->Items(1)->Picture(), rl.Levels->Items(1)->Picture());
  ExpectSamePicture(sl.Levels->Items(2)->Picture(), rl.Levels->Items(2)->Picture());
  // The two lists are different objects and equality compares the pointer. The borrowed list
  // belongs to s, which was declared before r and so outlives it.
  rl.Levels->Items(1)->ImageList = sl.Levels->Items(1)->ImageList;  // so equality can hold
  EXPECT_TRUE(sl.IsSameStyle(rl, false, false));
  ExpectSameBase(sl, rl);

  ASSERT_EQ(r->StyleTemplates->Count(), 3);
  for (int i = 0; i < 3; ++i) {
    TKDStyleTemplate& a = *s.StyleTemplates->Items(i);
    TKDStyleTemplate& b = *r->StyleTemplates->Items(i);
    SCOPED_TRACE(a.Name());
    EXPECT_EQ(b.Name(), a.Name());
    EXPECT_EQ(b.Id(), a.Id());
    EXPECT_EQ(b.ParentId(), a.ParentId());
    EXPECT_EQ(b.ValidTextProperties, a.ValidTextProperties);
    EXPECT_EQ(b.ValidParaProperties1, a.ValidParaProperties1);
    EXPECT_EQ(b.ValidParaProperties2, a.ValidParaProperties2);
    EXPECT_TRUE(a.TextStyle().IsSameStyle(b.TextStyle(), false, false));
    EXPECT_TRUE(a.ParaStyle().IsSameStyle(b.ParaStyle(), false, false));
  }
  // These pointers are not in the text. They are worked out again from names and ids, and must
  // lead into the copy's own collection.
  EXPECT_EQ(r->StyleTemplates->NormalStyleTemplate(), r->StyleTemplates->Items(0));
  EXPECT_EQ(r->StyleTemplates->Items(1)->Parent(), r->StyleTemplates->Items(0));
  // An id that names no template gives no parent but is kept as a number, so writing the sheet
  // again does not lose it.
  EXPECT_EQ(r->StyleTemplates->Items(2)->Parent(), nullptr);
  EXPECT_EQ(r->StyleTemplates->Items(2)->ParentId(), 999);
}

// A read goes into a temporary copy first, and the target takes it over only when all of it has
// succeeded. The failing read comes first, so the second one also shows that the target is still
// usable.
TEST_F(StyleStream, ReadingIntoASheetReplacesItOnlyOnSuccess) {
  TKDStyle source(nullptr);
  FillEverything(source);
  const std::string text = WriteComponent(source);

  TKDStyle target(nullptr);
  target.SetName("KDStyle1");
  // Values that the source text does not have, so that even a partly replaced target would be
  // written differently from before.
  target.SpacesInTab = 9;
  target.StyleTemplates->Add()->SetName("Mine");
  const std::string before = WriteComponent(target);
  // The error is in the last property: everything before it was read, but only into a copy.
  std::string bad = text;
  // The last "end" closes the sheet itself, so the new line becomes the sheet's final property,
  // after the style collections.
  bad.insert(bad.rfind("end"), "  SelectionMode = kdsmLine\n");
  EXPECT_THROW(ReadComponentInto(bad, target), EKDReadError);
  EXPECT_EQ(WriteComponent(target), before);
  EXPECT_EQ(target.StyleTemplates->Items(0)->Name(), "Mine");

  ReadComponentInto(text, target);
  // The 9 and the template "Mine" are gone: what the description does not contain goes back to its
  // default and is not merged with the old contents.
  EXPECT_EQ(WriteComponent(target), text);
  // The list id and the template ids and parents come through the copy.
  EXPECT_EQ(target.ListStyles->Items(0)->ListId(), 123456);
  EXPECT_EQ(target.StyleTemplates->Items(1)->Parent(), target.StyleTemplates->Items(0));
  // The loading state must not be left behind by the copying, since templates added in that state
  // would get no names.
  EXPECT_FALSE(target.ComponentState().Contains(csLoading));
}

TEST_F(StyleStream, SingleSymbolsIsAcceptedWhenReadingOnly) {
  struct Case {
    const char* name;
    const char* value;
    // The text style's protection as written to the text, and what it must be once SingleSymbols
    // has been read after it.
    TKDProtectOptions before, after;
  };
  // True adds kdprStyleProtect and kdprDoNotAutoSwitch to what is there and keeps
  // kdprModifyProtect. False does not take anything away.
  const Case cases[] = {
      {"true adds two protections",
       "True",
       {kdprModifyProtect},
       {kdprModifyProtect, kdprStyleProtect, kdprDoNotAutoSwitch}},
      {"false changes nothing", "False", {kdprModifyProtect}, {kdprModifyProtect}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TKDStyle s(nullptr);
    s.TextStyles->Items(0)->Protection = c.before;
    std::string text = WriteComponent(s);
    // After the style's own Protection, which reading sets first.
    const size_t protection = text.find("Protection = [kdprModifyProtect]\n");
    // If the line were missing, the position computed below would be meaningless, so the test
    // stops and shows the text.
    ASSERT_NE(protection, std::string::npos) << text;
    // Inserted just behind the line break that ends the Protection line. Before it, the added
    // flags would be overwritten when Protection itself is read.
    text.insert(text.find('\n', protection) + 1, std::string("SingleSymbols = ") + c.value + "\n");
    std::unique_ptr<TKDStyle> r = Read(text);
    EXPECT_EQ(r->TextStyles->Items(0)->Protection, c.after);
    // The old property lives on only through the protections it added, so a file is converted by
    // reading and writing it once.
    EXPECT_EQ(WriteComponent(*r).find("SingleSymbols"), std::string::npos);
  }
}

TEST_F(StyleStream, FormatStringIsStreamedAsHexadecimalCode) {
  TKDStyle s(nullptr);
  TKDListLevel* level = s.ListStyles->Add()->Levels->Add();
  EXPECT_EQ(WriteComponent(s).find("FormatStringCode"), std::string::npos);  // the default
  // Two hexadecimal digits for a byte: 01, 25 for the percent sign, 73 for s, 2E for the dot and
  // B7 make 0125732EB7. Control and non-ASCII bytes thus get through the text format unchanged.
  level->FormatString = "\x01%s.\xB7";
  EXPECT_NE(WriteComponent(s).find("FormatStringCode = \"0125732EB7\""), std::string::npos);

  struct Case {
    const char* name;
    const char* props;
    std::string expected;
  };
  // Lower-case digits are accepted: 2e and 41 give ".A". Three digits give an empty string, not
  // the one complete pair, whereas a bad pair keeps what came before it. The wide form is read
  // past without effect, so the level keeps its default byte B7, or the "A" that an earlier
  // FormatStringCode set.
  const Case cases[] = {
      {"decoded", "FormatStringCode = \"2e41\"", ".A"},
      {"odd length gives nothing", "FormatStringCode = \"2E4\"", ""},
      {"stops at a bad pair", "FormatStringCode = \"2EZZ41\"", "."},
      {"the wide form is discarded", "FormatStringCodeW = \"2E00\"", "\xB7"},
      {"code then the wide form", "FormatStringCode = \"41\"\nFormatStringCodeW = \"4200\"", "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TKDStyle> r =
        Read(Sheet(std::string("ListStyles = <item Levels = <item\n") + c.props + "\nend> end>\n"));
    EXPECT_EQ(r->ListStyles->Items(0)->Levels->Items(0)->FormatString, c.expected);
  }
}

TEST_F(StyleStream, ListAndTemplateIdsAreAlwaysWrittenAndReadBackAsTheyStand) {
  TKDStyle s(nullptr);
  TKDListInfo* l = s.ListStyles->Add();
  TKDStyleTemplate* t = s.StyleTemplates->Add();
  // The ids are asked for after writing, so a match shows that the number in the text is the one
  // the object keeps. A second write then gives the same text.
  const std::string text = WriteComponent(s);
  // Generated on writing, as they were still 0.
  EXPECT_NE(text.find("LstID = " + std::to_string(l->ListId())), std::string::npos) << text;
  EXPECT_NE(text.find("IDProp = " + std::to_string(t->Id())), std::string::npos) << text;

  // IDProp is stored without the uniqueness check.
  std::unique_ptr<TKDStyle> r = Read(Sheet(
      "ListStyles = <item LstID = 42 end>\n"
      "StyleTemplates = <item Name = \"A\" IDProp = 7 end item Name = \"B\" IDProp = 7 end>\n"));
  EXPECT_EQ(r->ListStyles->Items(0)->ListId(), 42);
  // Both templates keep the 7 they were given. Renumbering one of them on reading would break the
  // styles and templates that refer to it by id.
  EXPECT_EQ(r->StyleTemplates->Items(0)->Id(), 7);
  EXPECT_EQ(r->StyleTemplates->Items(1)->Id(), 7);
}

TEST_F(StyleStream, TemplatesReadWhileLoadingGetNoNamesAndParentsResolveInLoaded) {
  // The child comes before its parent; a third names a parent that does not exist.
  std::unique_ptr<TKDStyle> r =
      Read(Sheet("StyleTemplates = <\n"
                 "  item IDProp = 5 ParentId = 6 end\n"
                 "  item Name = \"Parent\" IDProp = 6 end\n"
                 "  item Name = \"Lost\" IDProp = 8 ParentId = 404 end>\n"));
  TKDStyleTemplateCollection& tc = *r->StyleTemplates;
  // The checks below index three items, so a wrong count must stop the test here.
  ASSERT_EQ(tc.Count(), 3);
  EXPECT_EQ(tc.Items(0)->Name(), "");  // no generated name
  // Item 0 names id 6 before a template with that id has been read. The link can therefore be made
  // only when the whole collection is there, not while ParentId is being set.
  EXPECT_EQ(tc.Items(0)->Parent(), tc.Items(1));
  // The link is kept on both sides: the parent lists its child as well.
  ASSERT_EQ(tc.Items(1)->Children().size(), 1u);
  EXPECT_EQ(tc.Items(2)->ParentId(), 404);
  EXPECT_EQ(tc.Items(2)->Parent(), nullptr);
  // After loading, a new template is named as usual.
  EXPECT_EQ(tc.Add()->Name(), "Style 1");
}

TEST_F(StyleStream, BaseStylePropertiesAreRefusedInsideTemplates) {
  // Four text style properties and one paragraph style property, since both parts of a template
  // are styles that inherit these base properties. A template has its own name and id in their
  // place.
  const char* props[] = {"TextStyle.StyleName = \"x\"", "TextStyle.BaseStyleNo = 1",
                         "TextStyle.Standard = False", "TextStyle.StyleTemplateId = 2",
                         "ParaStyle.StyleName = \"x\""};
  for (const char* p : props) {
    SCOPED_TRACE(p);
    // The characters up to the first space, which is the property path without its value: for the
    // first entry the 19 characters of TextStyle.StyleName.
    const std::string prop(p, std::string(p).find(' '));
    EXPECT_EQ(Problem(Sheet(std::string("StyleTemplates = <item\n") + p + "\nend>\n")),
              "KDStyle1.StyleTemplates[0]." + prop + ": This property is not valid here");
  }
  // Nor are they written, whatever the parts hold.
  TKDStyle s(nullptr);
  s.StyleTemplates->Add()->TextStyle().Size = 12;
  const std::string text = WriteComponent(s);
  const size_t templates = text.find("StyleTemplates");
  // Needed for the searches below: from a start at npos they would find nothing, and the two
  // checks for absent names would pass without having looked at any text.
  ASSERT_NE(templates, std::string::npos);
  // Shows that the template's text style is written at all, so that the missing names below mean
  // something.
  EXPECT_NE(text.find("TextStyle.Size = 12", templates), std::string::npos);
  EXPECT_EQ(text.find("TextStyle.StyleName", templates), std::string::npos);
  EXPECT_EQ(text.find("ParaStyle.StyleName", templates), std::string::npos);
}

// Compares whole messages, because the path is what leads a user to the bad line: collections
// appear with a zero-based index, and nested objects with a dot.
TEST_F(StyleStream, BadValuesNameTheStyleProperty) {
  EXPECT_EQ(Problem(Sheet("TextStyles = <item Style = [fsBold, fsWide] end>\n")),
            "KDStyle1.TextStyles[0].Style: fsWide is not a member of this set (one of fsBold, "
            "fsItalic, fsUnderline, fsStrikeOut)");
  // The message names the class of the nested border object, not that of the paragraph style,
  // since that is where the misspelled name was looked up.
  EXPECT_EQ(Problem(Sheet("ParaStyles = <item Border.Widht = 2 end>\n")),
            "KDStyle1.ParaStyles[0].Border.Widht: unknown property (TKDBorder has no property "
            "Widht)");
  // 40000 would fit the integer field but not the 16-bit range allowed for cursors, so it is
  // refused instead of being cut down to another number.
  EXPECT_EQ(Problem(Sheet("JumpCursor = 40000\n")),
            "KDStyle1.JumpCursor: the value 40000 is outside -32768..32767");
  // A reference to a component that does not exist is an error, unlike a template's unknown parent
  // id, which is kept.
  EXPECT_EQ(Problem(Sheet("ListStyles = <item Levels = <item ImageList = Images9 end> end>\n")),
            "KDStyle1.ListStyles[0].Levels[0].ImageList: there is no component named Images9");
}

}  // namespace
}  // namespace kd
