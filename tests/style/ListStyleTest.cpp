// List styles: level defaults, lazily created font and picture, equality and likeness rules,
// display names, list ids, the hexadecimal marker text, image-list removal.
#include <gtest/gtest.h>

#include "style/KDStyle.h"

namespace kd {
namespace {

// Changes one property of a level or list style at a time and checks what the comparison, naming,
// hex and id code reports. A level creates its font on first read, so HasFont is asked before Font
// wherever its absence matters. Levels and list styles here stand alone with a null owner, except
// in the last test, which needs a TKDStyle and components under one owner to see a deleted image
// list noticed.
TEST(ListLevel, Defaults) {
  TKDListLevel l(nullptr);
  EXPECT_EQ(l.ListType, kdlstBullet);
  EXPECT_EQ(l.StartFrom, 1);
  EXPECT_EQ(l.FirstIndent, 10);
  EXPECT_EQ(l.LeftIndent, 0);
  EXPECT_EQ(l.MarkerIndent, 0);
  // One raw byte B7, not a UTF-8 sequence; the hex form of this default is not stored.
  EXPECT_EQ(l.FormatString, std::string(1, '\xB7'));
  EXPECT_EQ(l.Options, (TKDListLevelOptions{kdloContinuous, kdloLevelReset}));
  EXPECT_EQ(l.ImageList, nullptr);
  EXPECT_FALSE(l.HasFont());
  EXPECT_FALSE(l.HasPicture());
  TKDListInfo li(nullptr);
  EXPECT_EQ(li.StyleName, "List Style");
  EXPECT_EQ(li.Levels->Count(), 0);
  EXPECT_FALSE(li.OneLevelPreview);
}

TEST(ListLevel, ReadingTheFontCreatesAPlainMarkerFont) {
  TKDListLevel a(nullptr), b(nullptr);
  TKDMarkerFont* f = a.Font();
  ASSERT_TRUE(a.HasFont());
  EXPECT_EQ(f->Name(), "Arial");
  EXPECT_EQ(f->Size(), 8);
  EXPECT_TRUE(f->IsPlain());
  EXPECT_FALSE(f->StoresName());
  EXPECT_FALSE(f->StoresHeight());
  // b still has no font, so a plain font and a missing one count as equal, and merely reading
  // Font() does not alter the level.
  EXPECT_TRUE(a.IsEqual(b));
  f->SetName("ARIAL");  // still plain, but the name is stored
  EXPECT_TRUE(f->IsPlain());
  EXPECT_TRUE(f->StoresName());
  f->SetColor(clRed);
  // Red makes the font of a no longer plain, and b has none to match it.
  EXPECT_FALSE(a.IsEqual(b));
  b.Font()->Assign(*f);
  EXPECT_TRUE(a.IsEqual(b));
  a.SetFont(nullptr);
  EXPECT_FALSE(a.HasFont());
}

TEST(ListLevel, EqualityRules) {
  struct Case {
    const char* Name;
    TKDListType Type;
    // Applied to b alone; a stays at its defaults.
    void (*Change)(TKDListLevel&);
    bool Equal;
  } cases[] = {
      {"decimal StartFrom", kdlstDecimal, [](TKDListLevel& l) { l.StartFrom = 3; }, false},
      {"bullet StartFrom", kdlstBullet, [](TKDListLevel& l) { l.StartFrom = 3; }, true},
      {"format string", kdlstBullet, [](TKDListLevel& l) { l.FormatString = "-"; }, false},
      {"options", kdlstBullet, [](TKDListLevel& l) { l.Options = {}; }, false},
      {"marker alignment", kdlstBullet, [](TKDListLevel& l) { l.MarkerAlignment = kdmaRight; },
       false},
      {"empty picture read", kdlstBullet, [](TKDListLevel& l) { l.Picture(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TKDListLevel a(nullptr), b(nullptr);
    // Both levels take the type, so a difference can come from Change only. StartFrom 3 against 1
    // then counts for decimal and is ignored for bullet.
    a.ListType = b.ListType = c.Type;
    c.Change(b);
    EXPECT_EQ(a.IsEqual(b), c.Equal);
  }
}

TEST(ListLevel, PicturesMatchByClassSizeAndData) {
  TKDListLevel a(nullptr), b(nullptr);
  TPicture p;
  TBitmap bmp(4, 4, pf24bit);
  p.SetGraphic(&bmp);
  a.SetPicture(&p);
  ASSERT_TRUE(a.HasPicture());
  EXPECT_TRUE(a.Picture()->Graphic()->Transparent());
  EXPECT_FALSE(a.IsEqual(b));
  b.SetPicture(&p);
  EXPECT_TRUE(a.IsEqual(b));
  // Class and size stay the same, so the pixel data alone must make the levels differ. It also
  // shows that a keeps its old pixels when bmp changes.
  bmp.SetPixelColor(1, 1, clRed);
  p.SetGraphic(&bmp);
  b.SetPicture(&p);
  EXPECT_FALSE(a.IsEqual(b));
  TPicture empty;
  b.SetPicture(&empty);  // a picture without a graphic frees the level's one
  EXPECT_FALSE(b.HasPicture());
  // Freeing the old picture before taking the new one would destroy the very object passed in.
  a.SetPicture(a.Picture());  // the same object: nothing happens
  EXPECT_TRUE(a.HasPicture());
}

TEST(ListLevel, DisplayNames) {
  TKDListLevel l(nullptr);
  l.LeftIndent = 24;
  // The numbers are LeftIndent, MarkerIndent and FirstIndent, in that order; 0 and 10 are
  // defaults.
  EXPECT_EQ(l.DisplayName(), "bullet 24/0/10");
  l.ListType = kdlstImageListCounter;
  l.MarkerIndent = 5;
  EXPECT_EQ(l.DisplayName(), "image-list counter 24/5/10");
  l.ListType = kdlstLowerRoman;
  EXPECT_EQ(l.DisplayName(), "i,ii,iii 24/5/10");
}

TEST(ListLevel, FormatStringCode) {
  TKDListLevel l(nullptr);
  EXPECT_FALSE(l.StoresFormatStringCode());
  l.FormatString = std::string("%0.\x01\xFF", 5);
  EXPECT_TRUE(l.StoresFormatStringCode());
  // Two upper-case digits for each byte: % is 25, 0 is 30, the full stop is 2E.
  EXPECT_EQ(l.FormatStringCode(), "25302E01FF");
  struct Case {
    const char* Code;
    std::string Expected;
  } cases[] = {
      {"25302E01FF", std::string("%0.\x01\xFF", 5)},
      {"b7", "\xB7"},
      {"ABC", ""},         // odd length
      {"4142ZZ43", "AB"},  // stops at the first bad pair
      {"", ""},
  };
  for (const Case& c : cases) {
    // One level serves all the cases, so each decode must replace the text left by the one before.
    l.SetFormatStringCode(c.Code);
    EXPECT_EQ(l.FormatString, c.Expected) << c.Code;
  }
  l.SetFormatStringCodeW("0041");
  EXPECT_EQ(l.FormatString, "");
}

TEST(ListStyle, IdsAreGeneratedOnceAndComparedUnlessIgnored) {
  TKDListInfo a(nullptr), b(nullptr);
  const int32_t id = a.ListId();
  EXPECT_GE(id, 1);
  EXPECT_LE(id, 0x7FFFFFFE);
  EXPECT_EQ(a.ListId(), id);
  EXPECT_TRUE(a.IsSameStyle(b, false, true));
  // Both ids are generated, so the test compares them instead of assuming that they differ.
  EXPECT_EQ(a.IsSameStyle(b, false, false), a.ListId() == b.ListId());
  b.SetListId(id);
  EXPECT_TRUE(a.IsSameStyle(b, false, false));
  EXPECT_TRUE(a.IsSameStyleMapped(b, TKDIntegerList()));
  a.Levels->Add();
  EXPECT_FALSE(a.IsSameStyle(b, false, true));
  // Copying takes the levels, not the id.
  TKDListInfo c(nullptr);
  c.Assign(a);
  EXPECT_EQ(c.Levels->Count(), 1);
  EXPECT_NE(c.ListId(), 0);
  c.SetListId(5);
  c.Assign(a);
  EXPECT_EQ(c.ListId(), 5);
  // Clearing the target before copying would leave no levels here.
  c.Levels->Assign(*c.Levels);  // the same collection: nothing happens
  EXPECT_EQ(c.Levels->Count(), 1);
}

TEST(ListStyle, Likeness) {
  TKDListInfo a(nullptr), b(nullptr);
  // The shared id earns the term of 50.
  b.SetListId(a.ListId());
  a.Levels->Add();
  a.Levels->Add();
  b.Levels->Add()->ListType = kdlstDecimal;
  // ids 50 + preview 100 + one level pair (every term but ListType: 1200) - 100 for the
  // extra level.
  EXPECT_EQ(a.Likeness(b), 50 + 100 + 1200 - 100);
  // With equal types the pair gains 5000, taking the total from 1250 to 6250.
  b.Levels->Items(0)->ListType = kdlstBullet;
  EXPECT_EQ(a.Likeness(b), 50 + 100 + (1200 + 5000) - 100);
}

TEST(ListStyles, RemovingAnImageListClearsEveryLevelUsingIt) {
  TComponent form(nullptr);
  auto* sheet = new TKDStyle(&form);
  auto* images = new TComponent(&form);
  auto* other = new TComponent(&form);
  TKDListInfo* li = sheet->ListStyles->Add();
  li->Levels->Add()->ImageList = images;
  li->Levels->Add()->ImageList = other;
  // A second list style uses the same images, so the clearing must reach beyond the first.
  sheet->ListStyles->Add()->Levels->Add()->ImageList = images;
  // Deleting the component has to be enough; the sheet is not told separately, and a pointer left
  // behind would dangle.
  delete images;
  EXPECT_EQ(li->Levels->Items(0)->ImageList, nullptr);
  EXPECT_EQ(li->Levels->Items(1)->ImageList, other);
  EXPECT_EQ(sheet->ListStyles->Items(1)->Levels->Items(0)->ImageList, nullptr);
}

}  // namespace
}  // namespace kd
