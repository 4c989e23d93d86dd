// Text styles: defaults, copying, equality with its provisions, likeness scores, fallback.
#include <gtest/gtest.h>

#include "style/KDStyle.h"

namespace kd {
namespace {

TEST(TextStyle, DefaultsOfANewStyle) {
  TFontInfo fi(nullptr);
  EXPECT_EQ(fi.FontName, "Arial");
  EXPECT_EQ(fi.Size, 10);
  EXPECT_EQ(fi.Charset, 1);
  EXPECT_EQ(fi.Color, clWindowText);
  // Color alone starts with a concrete value; the other five colours start as clNone.
  for (TColor c :
       {fi.BackColor, fi.HoverColor, fi.HoverBackColor, fi.UnderlineColor, fi.HoverUnderlineColor})
    EXPECT_EQ(c, clNone);
  EXPECT_EQ(fi.JumpCursor, 101);
  EXPECT_EQ(fi.CharScale, 100);
  EXPECT_EQ(fi.CharSpacing, 0);
  EXPECT_EQ(fi.NextStyleNo, -1);
  EXPECT_EQ(fi.BaseStyleNo, -1);
  EXPECT_EQ(fi.StyleTemplateId, -1);
  EXPECT_TRUE(fi.Standard);
  EXPECT_EQ(fi.StyleName, "Font Style");
  EXPECT_FALSE(fi.Jump);
  EXPECT_TRUE(fi.Style.Empty());
  EXPECT_TRUE(fi.StyleEx.Empty());
  EXPECT_EQ(fi.UnderlineType, kdutNormal);
  EXPECT_EQ(fi.BiDiMode, kdbdUnspecified);
  EXPECT_EQ(fi.SubSuperScriptType, kdsssNormal);
  EXPECT_TRUE(fi.ModifiedProperties.Empty());
}

TEST(TextStyle, PropertySetCoversAllMembers) {
  // Bits 0 to 30 are all set, so the set holds 31 properties, and the next check pins kdfiCustom
  // to the topmost bit. Inserting a property before it moves these values and fails here.
  EXPECT_EQ(KDAllFontInfoProperties.Value(), 0x7FFFFFFFu);
  EXPECT_EQ(TKDFontInfoProperties{kdfiCustom}.Value(), 1u << 30);
  EXPECT_EQ(TKDProtectOptions{kdprStickToBottom}.Value(), 1u << 12);
}

TEST(TextStyle, AssignCopiesEveryFieldAndTheTFontInfoExtras) {
  TFontInfo a(nullptr), b(nullptr);
  a.FontName = "Courier";
  a.Size = 14;
  a.Style = {fsItalic};
  a.StyleEx = {kdfsOverline};
  a.Color = clRed;
  a.HoverUnderlineColor = clBlue;
  a.Protection = {kdprModifyProtect};
  a.UnderlineType = kdutDashed;
  a.StyleName = "x";
  a.Standard = false;
  a.NextStyleNo = 3;
  a.ModifiedProperties = {kdfiSize};
  b.Assign(a);
  EXPECT_TRUE(b.IsSameStyle(a, false, false));
  EXPECT_EQ(b.StyleName, "x");
  EXPECT_FALSE(b.Standard);
  EXPECT_EQ(b.NextStyleNo, 3);
  EXPECT_EQ(b.ModifiedProperties, TKDFontInfoProperties{kdfiSize});

  // A template's text part is a text style but not a TFontInfo: the extras stay.
  TKDSTFontInfo part(nullptr);
  part.Color = clLime;
  b.Assign(part);
  EXPECT_EQ(b.Color, clLime);
  // The 3 comes from the first Assign; a reset to the constructor's -1 would show here.
  EXPECT_EQ(b.NextStyleNo, 3);
}

TEST(TextStyle, AssignWithPlatformFonts) {
  TFontInfo fi(nullptr);
  fi.Jump = true;
  TFont f;
  f.SetName("Courier New");
  f.SetSize(12);
  f.SetColor(clNavy);
  f.SetStyle({fsBold, fsUnderline});
  f.SetCharset(0);
  fi.Assign(f);
  EXPECT_EQ(fi.FontName, "Courier New");
  EXPECT_EQ(fi.Size, 12);
  EXPECT_EQ(fi.Color, clNavy);
  EXPECT_EQ(fi.Style, (TFontStyles{fsBold, fsUnderline}));
  EXPECT_EQ(fi.Charset, 0);
  EXPECT_TRUE(fi.Jump);  // only the five font properties are taken

  TFont back;
  // Size and Style change after the first copy, so the checks below show that the reverse copy
  // reads the style's present values, 9 and strike-out, not 12 and bold underlined.
  fi.Size = 9;
  fi.Style = {fsStrikeOut};
  back.Assign(fi);
  EXPECT_EQ(back.Name(), "Courier New");
  EXPECT_EQ(back.Size(), 9);
  EXPECT_EQ(back.Color(), clNavy);
  EXPECT_EQ(back.Style(), TFontStyles{fsStrikeOut});
}

TEST(TextStyle, AssignFromUnrelatedClassesRaises) {
  TFontInfo fi(nullptr);
  TParaInfo pi(nullptr);
  EXPECT_THROW(fi.Assign(pi), EConvertError);
  EXPECT_THROW(pi.Assign(fi), EConvertError);
  TPen pen;
  EXPECT_THROW(pen.Assign(fi), EConvertError);
}

TEST(TextStyle, AssignSelectedCopiesSingleBitsAndSkipsNonFields) {
  TFontInfo src(nullptr), dst(nullptr);
  src.Style = {fsBold};
  src.StyleEx = {kdfsAllCaps};
  src.Color = clRed;
  src.Size = 20;
  src.NextStyleNo = 5;
  src.BaseStyleNo = 7;
  dst.Style = {fsItalic, fsUnderline};
  // Each style flag is a property of its own. Bold is on in src and gets set, underline is off in
  // src and gets cleared, and italic is not selected and stays. Size is not selected either, so it
  // keeps 10 instead of 20. The two style numbers are selected yet stay at -1, because the call
  // skips them.
  dst.AssignSelected(src, {kdfiBold, kdfiUnderline, kdfiAllCaps, kdfiColor, kdfiNextStyleNo,
                           kdfiBaseStyleNo, kdfiUnicode, kdfiCustom});
  EXPECT_EQ(dst.Style, (TFontStyles{fsBold, fsItalic}));  // italic untouched, underline cleared
  EXPECT_EQ(dst.StyleEx, TKDFontStyles{kdfsAllCaps});
  EXPECT_EQ(dst.Color, clRed);
  EXPECT_EQ(dst.Size, 10);
  EXPECT_EQ(dst.NextStyleNo, -1);
  EXPECT_EQ(dst.BaseStyleNo, -1);
}

// One difference applied to an otherwise default pair, and the three verdicts.
struct EqualityCase {
  const char* Name;
  // Set on both styles before the change, because the hover colour counts between jumps but not
  // between plain styles.
  bool Jump;
  void (*Change)(TFontInfo&);
  bool SameStyle;
  // Expected from IsSameStyleExcept with an empty ignore list. It is stricter than IsSameStyle in
  // two rows: the base style number and the hover underline colour of a non-jump.
  bool SameExceptNothing;
};

TEST(TextStyle, EqualityProvisions) {
  const EqualityCase cases[] = {
      {"font name case", false, [](TFontInfo& f) { f.FontName = "ARIAL"; }, true, true},
      {"hover colour of a non-jump", false, [](TFontInfo& f) { f.HoverColor = clRed; }, true, true},
      {"hover colour of a jump", true, [](TFontInfo& f) { f.HoverColor = clRed; }, false, false},
      {"hover underline colour of a non-jump", false,
       [](TFontInfo& f) { f.HoverUnderlineColor = clRed; }, true, false},
      {"base style number", false, [](TFontInfo& f) { f.BaseStyleNo = 2; }, true, false},
      {"style name", false, [](TFontInfo& f) { f.StyleName = "other"; }, true, true},
      {"next style number", false, [](TFontInfo& f) { f.NextStyleNo = 1; }, false, false},
      {"modified properties", false, [](TFontInfo& f) { f.ModifiedProperties = {kdfiSize}; }, false,
       false},
      {"template id", false, [](TFontInfo& f) { f.StyleTemplateId = 9; }, false, false},
      {"jump cursor of a jump", true, [](TFontInfo& f) { f.JumpCursor = crHandPoint; }, false,
       false},
      {"all caps", false, [](TFontInfo& f) { f.StyleEx = {kdfsAllCaps}; }, false, false},
      {"underline colour", false, [](TFontInfo& f) { f.UnderlineColor = clRed; }, false, false},
      {"protection", false, [](TFontInfo& f) { f.Protection = {kdprSticking}; }, false, false},
  };
  for (const EqualityCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFontInfo a(nullptr), b(nullptr);
    a.Jump = b.Jump = c.Jump;
    c.Change(b);
    EXPECT_EQ(a.IsSameStyle(b, false, false), c.SameStyle);
    EXPECT_EQ(a.IsSameStyleExcept(b, {}), c.SameExceptNothing);
  }
}

TEST(TextStyle, IgnoreListAndReferences) {
  TFontInfo a(nullptr), b(nullptr);
  b.BaseStyleNo = 2;
  EXPECT_TRUE(a.IsSameStyleExcept(b, {kdfiBaseStyleNo}));
  b.NextStyleNo = 4;
  EXPECT_FALSE(a.IsSameStyle(b, false, false));
  // The second argument makes IsSameStyle disregard the next style number, here 4 against -1. The
  // base style number differs too, 2 against -1, but IsSameStyle passes over it with either value.
  EXPECT_TRUE(a.IsSameStyle(b, true, false));
  EXPECT_TRUE(a.IsSameStyleExcept(b, {kdfiBaseStyleNo, kdfiNextStyleNo}));
  // The template id and modified properties count whatever the list says.
  b.StyleTemplateId = 5;
  EXPECT_FALSE(a.IsSameStyleExcept(b, KDAllFontInfoProperties));
}

TEST(TextStyle, IsSameStyleMappedRenumbersNextStyle) {
  TFontInfo mine(nullptr), theirs(nullptr);
  mine.NextStyleNo = 7;
  // Three entries, all -1 at first; Put then makes entry 2 hold 7. The index is the number used in
  // theirs, the value the number it has in mine.
  TKDIntegerList map(3, -1);
  map.Put(2, 7);
  theirs.NextStyleNo = 2;
  EXPECT_TRUE(mine.IsSameStyleMapped(theirs, map));
  theirs.NextStyleNo = 1;
  EXPECT_FALSE(mine.IsSameStyleMapped(theirs, map));
  theirs.NextStyleNo = -1;
  EXPECT_TRUE(mine.IsSameStyleMapped(theirs, map));
  theirs.NextStyleNo = 3;  // outside the mapping: forgotten
  EXPECT_TRUE(mine.IsSameStyleMapped(theirs, map));
  // The comparison writes to its argument: 3 is not an index of the three entries, so it is
  // replaced by -1 and then passes like the case before.
  EXPECT_EQ(theirs.NextStyleNo, -1);
  theirs.Size = 11;
  EXPECT_FALSE(mine.IsSameStyleMapped(theirs, map));
}

// The cases fit W * (1 - |A - B| / |A|), with 1 as the divisor when A is 0. From 10 to 15 a weight
// of 100 loses 5/10 and gives 50; from 15 to 10 it loses 5/15 and gives 67, so swapping the
// arguments changes the score. A difference larger than the reference makes it negative: 0 against
// 2 gives -700.
TEST(Likeness, ValueLikenessTakesTheFirstArgumentAsReference) {
  struct Case {
    int32_t A, B, W, Expected;
  } cases[] = {
      {0, 0, 700, 700},  {0, 2, 700, -700}, {0, 1, 700, 0},     {10, 15, 100, 50},
      {15, 10, 100, 67}, {10, 5, 100, 50},  {-10, -5, 100, 50}, {4, 5, 2, 2},  // 1.5 -> 2
      {8, 9, 4, 4},                                                            // 3.5 -> 4
      {8, 7, 12, 10},                                                          // 10.5 -> 10
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.A << "," << c.B << "," << c.W);
    // Halves go to the even neighbour: 1.5 and 3.5 become 2 and 4, while 10.5 becomes 10 and not
    // 11.
    EXPECT_EQ(ValueLikeness(c.A, c.B, c.W), c.Expected);
  }
  // Far-off values stay in range instead of overflowing.
  EXPECT_EQ(ValueLikeness(0, INT32_MIN, 10000), INT32_MIN);
  EXPECT_EQ(ValueLikeness(1, INT32_MAX, 100000), INT32_MIN);
}

TEST(Likeness, ColorLikeness) {
  // Two clNone colours score 3 * 10 + 7, and a single clNone scores 0. Two real colours start from
  // 0, lose up to 10 for each channel and can gain the 7, so equal reds reach just 7.
  EXPECT_EQ(ColorLikeness(clNone, clNone, 10, 7), 37);
  EXPECT_EQ(ColorLikeness(clNone, clRed, 10, 7), 0);
  EXPECT_EQ(ColorLikeness(clRed, clNone, 10, 7), 0);
  EXPECT_EQ(ColorLikeness(clRed, clRed, 10, 7), 7);
  EXPECT_EQ(ColorLikeness(clBlack, clWhite, 10, 7), -30);
  // Two dark colours agree on having no bright channel: each channel loses |d| * W div 255.
  EXPECT_EQ(ColorLikeness(RGB(10, 20, 30), RGB(40, 20, 0), 255, 5), -30 - 0 - 30 + 5);
  // Blue loses 39 and the 1000 is not added, although the 5 was added above: channels up to 40
  // passed as dark there, while 100 against 0 does not.
  EXPECT_EQ(ColorLikeness(RGB(0, 0, 100), RGB(0, 0, 0), 100, 1000), -39);  // 100*100/255 = 39
  // System colours are resolved first.
  EXPECT_EQ(ColorLikeness(clWindowText, ColorToRGB(clWindowText), 10, 3), 3);
}

TEST(Likeness, TextStyleScores) {
  TFontInfo a(nullptr), b(nullptr);
  // Equal default styles: the sum of every term at its best.
  const int32_t same = a.Likeness(b);
  // The terms add up to 665300, the base that the checks below measure from.
  EXPECT_EQ(same, 10000 + 1000 + 300 + 1000 + 3000 + (30000 + 50000) + 10000 + 50000 + 10000 +
                      4 * 50000 + 2 * 50000 + 50000 + 2 * 50000 + 50000);
  b.Protection = {kdprModifyProtect};
  EXPECT_EQ(a.Likeness(b), same - 100000);
  b.Protection = {};
  b.Charset = 0;
  EXPECT_EQ(a.Likeness(b), same - 50000 + 12500);
  // The jump terms only count when both are jumps.
  a.Jump = true;
  EXPECT_EQ(a.Likeness(b), same - 50000 + 12500);
  b.Jump = true;
  // The halves are integer divisions: 12999 / 2 is 6499 and 80000 / 2 is 40000. With 10000 and
  // 5000 the jump terms add 61499, for a total of 689299.
  EXPECT_EQ(a.Likeness(b),
            same - 50000 + 12500 + 10000 + 5000 + (9999 + 3000) / 2 + (30000 + 50000) / 2);
}

TEST(TextStyle, SingleSymbolsAddsProtections) {
  TFontInfo fi(nullptr);
  // One protection is set beforehand, so a call that replaced the set instead of adding to it
  // would show.
  fi.Protection = {kdprModifyProtect};
  fi.ReadSingleSymbols(false);
  EXPECT_EQ(fi.Protection, TKDProtectOptions{kdprModifyProtect});
  fi.ReadSingleSymbols(true);
  EXPECT_EQ(fi.Protection,
            (TKDProtectOptions{kdprModifyProtect, kdprStyleProtect, kdprDoNotAutoSwitch}));
}

TEST(TextStyles, TolerantGetterReturnsOneFallback) {
  TKDStyle sheet(nullptr);
  TFontInfos& styles = *sheet.TextStyles;
  // The size must be set before the first access out of range, because the fallback copies style 0
  // as it is then.
  sheet.TextStyles->Items(0)->Size = 17;
  TFontInfo* low = styles.Items(-1);
  TFontInfo* high = styles.Items(styles.Count());
  EXPECT_EQ(low, high);
  EXPECT_EQ(low->Size, 17);        // a copy of style 0 ...
  EXPECT_EQ(low->Color, clWhite);  // ... white on red
  EXPECT_EQ(low->BackColor, clRed);
  EXPECT_EQ(low->Collection(), nullptr);
  styles.Items(0)->Size = 30;
  EXPECT_EQ(styles.Items(99)->Size, 17);  // not refreshed
  EXPECT_EQ(styles.Items(1)->StyleName, "Heading");
}

TEST(TextStyles, FallbackOfAnEmptyCollectionHasTheDefaults) {
  TKDStyle sheet(nullptr);
  sheet.TextStyles->Clear();
  // There is no style 0 to copy here, so the fallback keeps the constructor's values and gets just
  // the white and red colours.
  TFontInfo* f = sheet.TextStyles->Items(0);
  EXPECT_EQ(f->FontName, "Arial");
  EXPECT_EQ(f->Color, clWhite);
  EXPECT_EQ(f->BackColor, clRed);
}

TEST(TextStyles, DisplayNamesAndStringList) {
  TKDStyle sheet(nullptr);
  // A leftover entry shows that AssignToStrings replaces the list's content and does not append to
  // it.
  std::vector<std::string> names{"stale"};
  sheet.TextStyles->AssignToStrings(names);
  EXPECT_EQ(names, (std::vector<std::string>{"Normal text", "Heading", "Subheading", "Keywords",
                                             "Jump 1", "Jump 2"}));
  EXPECT_EQ(sheet.TextStyles->Items(3)->DisplayName(), "Keywords");
}

}  // namespace
}  // namespace kd
