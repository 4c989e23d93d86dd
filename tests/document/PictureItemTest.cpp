// Picture items: sizes, painting with the selection frames, palette copies, copying, the
// numbered properties, header tails, RTF output and the page parts of the print item.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "document/CKDData.h"
#include "document/KDItem.h"
#include "document/KDItemPrint.h"
#include "layout/DLines.h"
#include "platform/qt/QtCanvas.h"
#include "style/KDStyle.h"
#include "tests/document/RecordingData.h"
#include "tests/support/FixedCanvas.h"

namespace kd {
namespace {

using test::RecordingData;

// The bitmap is filled pixel by pixel, without its canvas, and belongs to the caller.
std::unique_ptr<TBitmap> Solid(int32_t w, int32_t h, TColor c = clRed) {
  auto bmp = std::make_unique<TBitmap>(w, h, pf24bit);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) bmp->SetPixelColor(x, y, c);
  return bmp;
}

// The item takes over the bitmap and keeps the default spacing of 1. Unless a test changes that,
// the box is 2 pixels larger than the picture in both directions: a 4 x 4 picture has a 6 x 6 box.
std::unique_ptr<TKDGraphicItemInfo> Picture(int32_t w, int32_t h) {
  return std::make_unique<TKDGraphicItemInfo>(nullptr, Solid(w, h), kdvaOnBaseline);
}

// ---------------------------------------------------------------------------
// Sizes.

TEST(PictureSizes, DisplaySizesAndSpacing) {
  // The picture size is a positive display size or else the graphic's own size, decided separately
  // for width and height. The box adds the spacing on both sides: 40 + 2 x 3 = 46 for the case
  // with negative display sizes.
  struct Case {
    const char* name;
    int32_t displayW, displayH, spacing;
    int32_t pictureW, pictureH, boxW, boxH;
  } cases[] = {
      {"own size", 0, 0, 1, 40, 20, 42, 22},
      {"display height only", 0, 50, 1, 40, 50, 42, 52},
      {"both display sizes", 30, 60, 0, 30, 60, 30, 60},
      {"negative means own size", -5, -1, 3, 40, 20, 46, 26},
      // Sizes read from outside may be huge: the box stays inside 2^24 instead of overflowing.
      {"huge spacing", 0, 0, 2147483647, 40, 20, 1 << 24, 1 << 24},
      {"huge display size", 2147483647, 0, 1, 2147483647, 20, 1 << 24, 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto item = Picture(40, 20);
    item->DisplayWidth = c.displayW;
    item->DisplayHeight = c.displayH;
    item->Spacing = c.spacing;
    // The picture size itself is not limited: the huge display width comes back as 2147483647, and
    // only the box width is cut to 2^24.
    EXPECT_EQ(item->PictureWidth(nullptr), c.pictureW);
    EXPECT_EQ(item->PictureHeight(nullptr), c.pictureH);
    EXPECT_EQ(item->BoxWidth(), c.boxW);
    EXPECT_EQ(item->BoxHeight(), c.boxH);
    EXPECT_EQ(item->MinimalWidth(nullptr, nullptr, nullptr), c.boxW);
    // The device has different horizontal and vertical resolutions, so using the wrong one would
    // show. A box of 42 gives 42 x 600 / 96 = 262.5, which MulDiv rounds to 263.
    TKDResolution printer{96, 96, 600, 300};
    EXPECT_EQ(item->MinimalWidth(&printer, nullptr, nullptr), MulDiv(c.boxW, 600, 96));
  }
}

TEST(PictureSizes, ConstructionAndFlags) {
  // Without a graphic the item is still a complete picture item: it has its style number, can be
  // resized as far as the field goes, and has a spacing of 1.
  TKDGraphicItemInfo empty(nullptr);
  EXPECT_EQ(empty.StyleNo, kdskPicture);
  EXPECT_TRUE(empty.Resizable);
  EXPECT_EQ(empty.Spacing, 1);
  EXPECT_EQ(empty.Graphic, nullptr);

  auto item = std::make_unique<TKDGraphicItemInfo>(nullptr, Solid(4, 4), kdvaLineMiddle);
  EXPECT_EQ(item->VAlign, kdvaLineMiddle);
  EXPECT_EQ(item->SpacingX(), 1);
  EXPECT_TRUE(item->QueryFlag(kdbpUsable));
  EXPECT_TRUE(item->QueryFlag(kdbpFixedBox));
  EXPECT_FALSE(item->QueryFlag(kdbpOccupiesLine));
  EXPECT_TRUE(item->QueryFlag(kdbpResizable));
  // The field can only take the ability away; the flag also depends on the graphic, as the tests
  // for icons and for a missing graphic show.
  item->Resizable = false;
  EXPECT_FALSE(item->QueryFlag(kdbpResizable));
  EXPECT_TRUE(item->QueryStyledFlag(kdbxIsImage, nullptr));
  EXPECT_TRUE(item->QueryStyledFlag(kdbxPrintViaBitmap, nullptr));
  EXPECT_FALSE(item->QueryStyledFlag(kdbxHypertext, nullptr));
  // The pointer is the item's own graphic, not a copy, so the item keeps ownership and the caller
  // must not free it.
  EXPECT_EQ(item->GetImageForCopy(), item->Graphic.get());
}

TEST(PictureSizes, IconIsNeverResizable) {
  // The Resizable field stays true; the class of the graphic alone turns the flag off.
  TKDGraphicItemInfo item(nullptr, std::make_unique<TIcon>(), 0);
  ASSERT_TRUE(item.Resizable);
  EXPECT_FALSE(item.QueryFlag(kdbpResizable));
}

// Bad input: a picture item without a graphic has no size, paints nothing and writes nothing.
TEST(PictureSizes, WithoutGraphic) {
  TKDGraphicItemInfo item(nullptr);
  // The sizes and the spacing are set on purpose: the zeros below show that a missing graphic
  // outweighs them, and that the spacing alone does not make a box.
  item.DisplayWidth = 30;
  item.DisplayHeight = 20;
  item.Spacing = 4;
  EXPECT_EQ(item.PictureWidth(nullptr), 0);
  EXPECT_EQ(item.PictureHeight(nullptr), 0);
  EXPECT_EQ(item.BoxWidth(), 0);
  EXPECT_EQ(item.BoxHeight(), 0);
  EXPECT_EQ(item.MinimalWidth(nullptr, nullptr, nullptr), 0);
  EXPECT_FALSE(item.QueryFlag(kdbpUsable));
  EXPECT_FALSE(item.QueryFlag(kdbpResizable));

  TKDStyle style(nullptr);
  TFixedCanvas canvas;
  // All three states that lead to a frame are given together, so the empty log shows that the
  // frames are left out along with the picture.
  item.PaintAt(10, 10, canvas, {kdpsSelected, kdpsFocused, kdpsCurrent}, &style, nullptr);
  EXPECT_TRUE(canvas.Log.empty()) << canvas.LogText();

  std::ostringstream rtf;
  item.WriteRTF(rtf, "", nullptr, 0, TKDIntegerList(), 0, 1.0);
  EXPECT_EQ(rtf.str(), "");
  TBitmap target(4, 4);
  EXPECT_FALSE(item.RenderToBitmap(target, false, nullptr, nullptr, -1, 0));
  // Printing still has to cope with such an item, but it must not get the multi-part kind, which
  // works on rows of a graphic.
  auto drawItem = item.MakePrintDrawItem(nullptr, nullptr);
  EXPECT_EQ(dynamic_cast<TKDMultiImagePrintInfo*>(drawItem.get()), nullptr);
}

// ---------------------------------------------------------------------------
// Painting.

TEST(PicturePaint, DrawsAtOwnSizeOrStretched) {
  auto item = Picture(40, 20);
  item->Spacing = 3;
  TFixedCanvas canvas;
  // The picture starts inside the box, one spacing from its corner: 10 + 3 = 13 and 5 + 3 = 8. At
  // its own size it is drawn unscaled.
  item->PaintAt(10, 5, canvas, {}, nullptr, nullptr);
  ASSERT_EQ(canvas.Log.size(), 1u);
  EXPECT_EQ(canvas.Log[0], "Draw 13,8 TBitmap 40x20");

  canvas.ClearLog();
  item->DisplayHeight = 50;  // own width, 50 high
  item->PaintAt(10, 5, canvas, {}, nullptr, nullptr);
  ASSERT_EQ(canvas.Log.size(), 1u);
  // The right and bottom edges are 13 + 40 = 53 and 8 + 50 = 58. One display size is enough to
  // switch from Draw to StretchDraw.
  EXPECT_EQ(canvas.Log[0], "StretchDraw 13,8,53,58 TBitmap 40x20");
}

TEST(PicturePaint, SelectionAndCurrentItemFrames) {
  struct Case {
    // A selection frame follows the box: with spacing 1 it is 42 x 22 at (10, 5), so it ends at
    // 52,27. The frame of the current item lies one pixel further out on each side, at 9,4,53,28.
    // The clear brush keeps either frame from covering the picture.
    const char* name;
    TKDPaintStates state;
    int32_t spacing;
    TColor inactive, current;
    std::vector<std::string> rects;  // expected Rectangle lines
  } cases[] = {
      {"not selected", {kdpsFocused}, 1, clBlue, clNone, {}},
      {"focused",
       {kdpsSelected, kdpsFocused},
       1,
       clBlue,
       clNone,
       {"Rectangle 10,5,52,27 pen=#FF0000/1/solid brush=#FFFFFF/clear"}},
      {"focused, spacing 0: along the picture edge",
       {kdpsSelected, kdpsFocused},
       0,
       clBlue,
       clNone,
       {"Rectangle 10,5,50,25 pen=#FF0000/1/solid brush=#FFFFFF/clear"}},
      {"focused, spacing 3",
       {kdpsSelected, kdpsFocused},
       3,
       clBlue,
       clNone,
       {"Rectangle 10,5,56,31 pen=#FF0000/1/solid brush=#FFFFFF/clear"}},
      {"unfocused takes the inactive colour",
       {kdpsSelected},
       1,
       clBlue,
       clNone,
       {"Rectangle 10,5,52,27 pen=#0000FF/1/solid brush=#FFFFFF/clear"}},
      {"unfocused with inactive colour none", {kdpsSelected}, 1, clNone, clNone, {}},
      {"current item",
       {kdpsCurrent},
       1,
       clBlue,
       clLime,
       {"Rectangle 9,4,53,28 pen=#00FF00/1/solid brush=#FFFFFF/clear"}},
      {"current item without a colour", {kdpsCurrent}, 1, clBlue, clNone, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TKDStyle style(nullptr);
    // Three different colours tell which rule drew a frame: red for a focused selection, the
    // inactive colour for an unfocused one, and the third for the current item. clNone suppresses
    // the frame.
    style.SelColor = clRed;
    style.InactiveSelColor = c.inactive;
    style.CurrentItemColor = c.current;
    auto item = Picture(40, 20);
    item->Spacing = c.spacing;
    TFixedCanvas canvas;
    item->PaintAt(10, 5, canvas, c.state, &style, nullptr);
    // Only the Rectangle calls are compared, as the picture itself is drawn in every case.
    EXPECT_EQ(canvas.LogOf("Rectangle"), c.rects) << canvas.LogText();
  }
}

// The frame on real pixels: it is the item's box, right and bottom exclusive.
TEST(PicturePaint, SelectionFramePixels) {
  // This test draws on a real bitmap instead of a recording canvas, so the platform layer has to
  // be started first.
  qt::InitForTests();
  TBitmap target(30, 20, pf32bit);
  // The white background makes an untouched pixel differ from both the blue frame and the red
  // picture.
  target.Canvas().Brush().Color = clWhite;
  target.Canvas().FillRect(Rect(0, 0, 30, 20));
  TKDStyle style(nullptr);
  style.SelColor = clBlue;
  auto item = Picture(6, 4);
  item->Spacing = 2;
  item->PaintAt(3, 3, target.Canvas(), {kdpsSelected, kdpsFocused}, &style, nullptr);
  // The box is 10 x 8 at (3, 3): frame columns 3 and 12, rows 3 and 10.
  EXPECT_EQ(target.PixelColor(3, 3), clBlue);
  EXPECT_EQ(target.PixelColor(12, 10), clBlue);
  // Column 13 and row 11 are the first ones outside the box; a frame that counted its right and
  // bottom edges as inside would colour them.
  EXPECT_EQ(target.PixelColor(13, 10), clWhite);
  EXPECT_EQ(target.PixelColor(12, 11), clWhite);
  EXPECT_EQ(target.PixelColor(4, 4), clWhite);  // spacing stays empty
  // With spacing 2 the picture covers columns 5 to 10 and rows 5 to 8, so this pixel and the next
  // check are its opposite corners.
  EXPECT_EQ(target.PixelColor(5, 5), clRed);    // the picture
  EXPECT_EQ(target.PixelColor(10, 8), clRed);
  EXPECT_EQ(target.PixelColor(11, 9), clWhite);
}

// ---------------------------------------------------------------------------
// Palettes.

TEST(PicturePalette, CopiesFollowTheMode) {
  TScopedFixedBitmapCanvases fixedCanvases;
  TLogPalette log;
  log.palPalEntry.resize(2);
  const HPALETTE screen = 0x1234;  // any non-zero handle stands for a palette-based screen
  auto item = Picture(4, 4);

  // The copy is a separate bitmap that carries the palette, so the graphic itself is not replaced.
  item->ApplyPaletteMode(kdpaCreateCopies, false, screen, &log);
  ASSERT_NE(item->PaletteCopy, nullptr);
  EXPECT_STREQ(item->PaletteCopy->ClassName(), "TBitmap");
  EXPECT_NE(item->PaletteCopy.get(), item->Graphic.get());
  EXPECT_NE(item->PaletteCopy->Palette(), 0u);
  TGraphic* first = item->PaletteCopy.get();
  // With false as the second argument an existing copy is kept even though the mode has changed;
  // true forces a new one.
  item->ApplyPaletteMode(kdpaCreateCopiesEx, false, screen, &log);
  EXPECT_EQ(item->PaletteCopy.get(), first);  // kept
  item->ApplyPaletteMode(kdpaCreateCopies, true, screen, &log);
  // The address is not compared with the old one, because a new bitmap may be given the memory
  // that the old one released.
  EXPECT_NE(item->PaletteCopy, nullptr);  // made again

  // Painting takes the palette copy with a block copy.
  TFixedCanvas canvas;
  // The spacing of 1 moves the 4 x 4 picture to 1,1,5,5. CopyRect in place of Draw shows that the
  // copy was used and not the graphic.
  item->PaintAt(0, 0, canvas, {}, nullptr, nullptr);
  ASSERT_EQ(canvas.Log.size(), 1u);
  EXPECT_EQ(canvas.Log[0], "CopyRect 1,1,5,5 from 0,0,4,4");

  // A true-colour screen has neither a palette nor its entries.
  item->ApplyPaletteMode(kdpaCreateCopies, false, 0, nullptr);
  EXPECT_EQ(item->PaletteCopy, nullptr);

  // This mode puts the palette on the graphic itself, so no copy is needed.
  item->ApplyPaletteMode(kdpaAssignPalette, false, screen, &log);
  EXPECT_EQ(item->PaletteCopy, nullptr);
  EXPECT_NE(item->Graphic->Palette(), 0u);

  // A copy is made again to give the next step something to drop.
  item->ApplyPaletteMode(kdpaCreateCopies, false, screen, &log);
  RecordingData data;
  // The palette copy can be made again from the graphic, so it is released when the item goes to
  // the undo list. The document is still notified.
  item->LeavingForUndo(0, &data);
  EXPECT_EQ(item->PaletteCopy, nullptr);
  ASSERT_EQ(data.Actions.size(), 1u);
  EXPECT_EQ(data.Actions[0].Action, kdiaMovingToUndoList);
}

// ---------------------------------------------------------------------------
// Copying.

TEST(PictureCopy, NewGraphicOfTheSourceClass) {
  qt::InitForTests();
  auto icon = std::make_unique<TIcon>();
  icon->AssignBitmap(*Solid(3, 2, clGreen));
  // The data is kept for comparison with the copies. It must not be empty, or two empty icons
  // would pass as equal.
  const std::string iconData = icon->Data();
  ASSERT_FALSE(iconData.empty());

  TKDGraphicItemInfo source(nullptr, std::move(icon), kdvaLineTop);
  // Each property gets a value that a new item does not have, so one that is forgotten in the copy
  // fails its check below.
  source.AltText = "alt";
  source.SourceFileName = "a.ico";
  source.Resizable = false;
  source.DisplayWidth = 7;
  source.DisplayHeight = 8;
  source.NoHTMLSize = true;
  source.AnimationInterval = 99;
  source.Spacing = 5;
  source.VShift = 20;
  source.MinHeightOnPage = 3;
  source.Unremovable = true;
  source.ParaNo = 2;
  source.TextOrName = "name";

  // The target starts with a bitmap, so the icon found afterwards shows that the graphic is
  // replaced by one of the source's class and not converted into the old one.
  auto copy = Picture(1, 1);
  copy->AnimationInterval = 4;
  copy->CopyPropertiesFrom(source);
  ASSERT_NE(copy->Graphic, nullptr);
  // The objects must differ: each item owns its graphic through a unique pointer, and a shared one
  // would be freed twice.
  EXPECT_NE(copy->Graphic.get(), source.Graphic.get());
  ASSERT_NE(dynamic_cast<TIcon*>(copy->Graphic.get()), nullptr);
  EXPECT_EQ(static_cast<TIcon*>(copy->Graphic.get())->Data(), iconData);
  EXPECT_EQ(copy->PaletteCopy, nullptr);
  EXPECT_EQ(copy->AltText, "alt");
  EXPECT_EQ(copy->SourceFileName, "a.ico");
  EXPECT_FALSE(copy->Resizable);
  EXPECT_EQ(copy->DisplayWidth, 7);
  EXPECT_EQ(copy->DisplayHeight, 8);
  EXPECT_TRUE(copy->NoHTMLSize);
  // The target keeps its own 4 although the source has 99.
  EXPECT_EQ(copy->AnimationInterval, 4);  // not copied
  EXPECT_EQ(copy->VAlign, kdvaLineTop);
  EXPECT_EQ(copy->Spacing, 5);
  EXPECT_EQ(copy->VShift, 20);
  EXPECT_EQ(copy->MinHeightOnPage, 3);
  EXPECT_TRUE(copy->Unremovable);
  EXPECT_EQ(copy->ParaNo, 2);
  EXPECT_EQ(copy->TextOrName, "");

  // Copying from itself keeps a graphic (it is copied before the old one goes).
  copy->CopyPropertiesFrom(*copy);
  ASSERT_NE(dynamic_cast<TIcon*>(copy->Graphic.get()), nullptr);
  EXPECT_EQ(static_cast<TIcon*>(copy->Graphic.get())->Data(), iconData);

  // From a text item only the paragraph and the flags come over.
  TKDTextItemInfo text(nullptr);
  text.ParaNo = 4;
  text.ItemFlags = {kdifNewLine};
  copy->CopyPropertiesFrom(text);
  EXPECT_EQ(copy->ParaNo, 4);
  EXPECT_EQ(copy->ItemFlags, TKDItemFlags{kdifNewLine});
  // The classes differ, so the style number stays, and everything that only pictures have is left
  // alone.
  EXPECT_EQ(copy->StyleNo, kdskPicture);
  EXPECT_NE(copy->Graphic, nullptr);
  EXPECT_EQ(copy->Spacing, 5);
}

// ---------------------------------------------------------------------------
// Numbered properties.

TEST(PictureProperties, IntegerProperties) {
  // The value read back differs from the one written where the item normalizes it: yes-or-no
  // properties turn any non-zero number into 1, as with 9 for kdepResizable, and a negative
  // spacing becomes 0.
  struct Case {
    uint8_t no;
    int32_t write, read;
  } cases[] = {
      {kdepVShift, -7, -7},         {kdepVShiftAbs, 5, 1},   {kdepVShiftAbs, 0, 0},
      {kdepWidth, 30, 30},          {kdepHeight, 40, 40},    {kdepMinHeightOnPage, 12, 12},
      {kdepSpacing, 4, 4},          {kdepSpacing, -3, 0},    {kdepResizable, 0, 0},
      {kdepResizable, 9, 1},        {kdepUnremovable, 2, 1}, {kdepNoHTMLSize, 1, 1},
      {kdepAInterval, 250, 250},    {kdepTransparent, 3, 1}, {kdepTMode, tmFixed, tmFixed},
      {kdepTColor, clLime, clLime},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(IntPropertyKeyword(c.no) + std::string(" = ") + std::to_string(c.write));
    // A new item for each row keeps one write from influencing the next. It holds a bitmap because
    // the transparency numbers need one.
    auto item = Picture(2, 2);
    EXPECT_TRUE(item->WriteIntProperty(c.no, c.write));
    // No row expects -999, so a read that reports success without storing anything is caught.
    int32_t v = -999;
    EXPECT_TRUE(item->ReadIntProperty(c.no, v));
    EXPECT_EQ(v, c.read);
  }
  auto item = Picture(2, 2);
  EXPECT_TRUE(item->WriteIntProperty(kdepTransparent, 1));
  // Transparency is kept in the graphic and not in the item, so the effect is checked there.
  EXPECT_TRUE(item->Graphic->Transparent());
  EXPECT_TRUE(item->WriteIntProperty(kdepTransparent, 0));
  EXPECT_FALSE(item->Graphic->Transparent());
  int32_t v = 0;
  EXPECT_FALSE(item->WriteIntProperty(kdepVisible, 1));  // no class stores it
  EXPECT_FALSE(item->ReadIntProperty(kdepVisible, v));
  // The invalid mode is refused before anything is changed: the bitmap still has tmAuto.
  EXPECT_FALSE(item->WriteIntProperty(kdepTMode, 2));  // no such mode
  EXPECT_EQ(static_cast<TBitmap*>(item->Graphic.get())->TransparentMode, tmAuto);

  // A rect item knows only its own numbers and those of every non-text item.
  TKDRectItemInfo rect(nullptr);
  EXPECT_EQ(rect.Spacing, 1);
  // A number that is valid for pictures is refused here, while kdepUnremovable below is handled by
  // the common non-text part.
  EXPECT_FALSE(rect.WriteIntProperty(kdepWidth, 5));
  EXPECT_TRUE(rect.WriteIntProperty(kdepUnremovable, 1));
  EXPECT_TRUE(rect.Unremovable);
}

// Bad input: properties 5 to 7 exist only for a bitmap graphic; elsewhere they fail, change
// nothing and read nothing.
TEST(PictureProperties, TransparencyOnlyForBitmaps) {
  TKDGraphicItemInfo png(nullptr, std::make_unique<TPngImage>(), 0);
  TKDGraphicItemInfo none(nullptr);
  for (TKDGraphicItemInfo* item : {&png, &none}) {
    // The items fail for different reasons, a graphic of the wrong class and no graphic, but the
    // caller gets the same answer.
    SCOPED_TRACE(item->Graphic ? "png" : "no graphic");
    for (uint8_t no : {kdepTransparent, kdepTMode, kdepTColor}) {
      EXPECT_FALSE(item->WriteIntProperty(no, 1));
      int32_t v = 77;
      EXPECT_FALSE(item->ReadIntProperty(no, v));
      EXPECT_EQ(v, 77);
    }
  }
  EXPECT_FALSE(png.Graphic->Transparent());
}

TEST(PictureProperties, TextProperties) {
  auto item = Picture(1, 1);
  EXPECT_TRUE(item->WriteTextProperty(kdespAlt, "a picture"));
  EXPECT_TRUE(item->WriteTextProperty(kdespFileName, "p.bmp"));
  // A picture stores just the two texts above. The hint is refused both on writing and on reading,
  // so the caller learns from the result that it was not kept.
  EXPECT_FALSE(item->WriteTextProperty(kdespHint, "hint"));
  std::string s;
  EXPECT_TRUE(item->ReadTextProperty(kdespAlt, s));
  EXPECT_EQ(s, "a picture");
  EXPECT_TRUE(item->ReadTextProperty(kdespFileName, s));
  EXPECT_EQ(s, "p.bmp");
  EXPECT_FALSE(item->ReadTextProperty(kdespHint, s));
}

TEST(PictureHeaderTail, VAlign) {
  // An empty tail or a line end means alignment 0, and the line end is left for the caller. A
  // space after the number is skipped, so "4 9" leaves "9". Only the low byte counts: 260 - 256 =
  // 4. A lone minus sign reads as 0.
  struct Case {
    const char* tail;
    bool ok;
    uint8_t valign;
    const char* rest;
  } cases[] = {
      {"", true, 0, ""},      {"\r\n", true, 0, "\r\n"}, {"3", true, 3, ""},
      {"4 9", true, 4, "9"},  {"260", true, 4, ""},      {"x", false, 2, "x"},
      {"3x", false, 2, "3x"}, {"-", true, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("tail \"") + c.tail + "\"");
    auto item = Picture(1, 1);
    // Starting at 2 separates a tail that sets 0 from one that fails and leaves the old value.
    item->VAlign = 2;
    const char* p = c.tail;
    // The pointer is passed by reference and moves past what was read; on failure it stays at the
    // start, even for "3x", where a digit came first.
    EXPECT_EQ(item->ParseKDFHeaderTail(p, nullptr), c.ok);
    EXPECT_EQ(item->VAlign, c.valign);
    EXPECT_STREQ(p, c.rest);
  }
  auto item = Picture(1, 1);
  item->VAlign = kdvaLineBottom;
  std::string tail;
  item->KDFHeaderTail(nullptr, tail);
  // The writer gives the bare number, without a space in front or a line end behind.
  EXPECT_EQ(tail, "3");
}

TEST(PicturePropertyLines, OrderDefaultsAndRoundTrip) {
  auto item = Picture(2, 2);
  EXPECT_EQ(item->KDFPropertyLineCount(), 0);
  // Lines are written only for values that differ from the defaults. For spacing the default is 1,
  // which is why 0 has to be written. The order is the writer's own: spacing was set first here,
  // but in the next block the assignments are in a different order from the lines.
  item->Spacing = 0;
  item->DisplayWidth = 40;
  std::ostringstream two;
  item->WriteKDFPropertyLines(two);
  EXPECT_EQ(two.str(), "spacing=0\r\nwidth=40\r\n");
  EXPECT_EQ(item->KDFPropertyLineCount(), 2);

  item->Unremovable = true;
  item->VShift = -3;
  item->VShiftAbs = true;
  item->Resizable = false;
  item->DisplayHeight = 9;
  item->MinHeightOnPage = 5;
  item->NoHTMLSize = true;
  item->AnimationInterval = 100;
  auto* bmp = static_cast<TBitmap*>(item->Graphic.get());
  bmp->SetTransparent(true);
  // Choosing a colour also switches the bitmap to a fixed transparent colour, so tmode=1 appears
  // below though no mode was set. clLime is stored as 255 x 256 = 65280.
  bmp->SetTransparentColor(clLime);
  item->SourceFileName = "a.bmp";
  // Each property takes one line, so a line break inside the text would end it early. The writer
  // replaces the two characters by codes 1 and 2, and the reader turns them back.
  item->AltText = "two\r\nlines";
  std::ostringstream all;
  item->WriteKDFPropertyLines(all);
  EXPECT_EQ(all.str(),
            "unremovable=1\r\nvshift=-3\r\nvshiftabs=1\r\nspacing=0\r\nresizable=0\r\n"
            "width=40\r\nheight=9\r\nminheightonpage=5\r\nnohtmlsize=1\r\nainterval=100\r\n"
            "transparent=1\r\ntmode=1\r\ntcolor=65280\r\nfilename=a.bmp\r\n"
            "alt=two\x01\x02lines\r\n");
  EXPECT_EQ(item->KDFPropertyLineCount(), 15);

  // Reading the lines back into a fresh picture gives the same lines.
  auto back = Picture(2, 2);
  std::istringstream in(all.str());
  for (std::string line; std::getline(in, line);) {
    // getline splits at the line feed and leaves the carriage return, which would otherwise become
    // part of the value.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    back->ParsePropertyLine(line, false);
  }
  EXPECT_EQ(back->AltText, "two\r\nlines");
  std::ostringstream again;
  back->WriteKDFPropertyLines(again);
  // Comparing the whole output checks all the properties at once, including the three held by the
  // bitmap.
  EXPECT_EQ(again.str(), all.str());
}

// ---------------------------------------------------------------------------
// RTF.

class PictureRTF : public ::testing::Test {
 protected:
  // These tests build PNG and icon data and bitmaps for output, so the platform layer is started
  // before each one.
  void SetUp() override { qt::InitForTests(); }

  // A 2 x 2 bitmap: top row red, green; bottom row blue, white.
  static std::unique_ptr<TBitmap> Small() {
    // Four different colours make the order of rows, pixels and colour bytes visible in the
    // output.
    auto bmp = std::make_unique<TBitmap>(2, 2, pf24bit);
    bmp->SetPixelColor(0, 0, clRed);
    bmp->SetPixelColor(1, 0, clLime);
    bmp->SetPixelColor(0, 1, clBlue);
    bmp->SetPixelColor(1, 1, clWhite);
    return bmp;
  }
  // The options reach the writer through the document, so they have to be set there before the
  // call.
  std::string Write(TKDGraphicItemInfo& item, TKDRTFOptions options) {
    data.SetRTFOptions(options);
    std::ostringstream out;
    item.WriteRTF(out, "", &data, 0, TKDIntegerList(), 0, 1.0);
    return out.str();
  }
  RecordingData data;
};

TEST_F(PictureRTF, BitmapAsHexadecimal) {
  TKDGraphicItemInfo item(nullptr, Small(), 0);
  const std::string rtf = Write(item, {});
  // A row has 2 x 3 = 6 bytes, padded to a multiple of four, which gives 8. The goal sizes are in
  // twips: 2 pixels x 1440 / 96 = 30.
  const std::string head =
      "{\\pict\\dibitmap0\\wbmwidthbytes8\\picw2\\pich2\\picwgoal30\\pichgoal30 ";
  ASSERT_EQ(rtf.substr(0, head.size()), head) << rtf;
  const std::string data = rtf.substr(head.size());
  // The info header (size 40, 2 x 2, one plane, 24 bits), then the bottom row first: blue,
  // white, padding.
  EXPECT_EQ(data.substr(0, 32), "28000000020000000200000001001800");
  // Each byte takes two hexadecimal digits, so the 40 header bytes fill 80 characters.
  const size_t bits = 80;  // after the 40-byte info header
  // The colour bytes are in the order blue, green, red, so blue reads FF0000 here and red in the
  // next row reads 0000FF. Two zero bytes pad each row.
  EXPECT_EQ(data.substr(bits, 16), "FF0000FFFFFF0000");
  EXPECT_EQ(data.substr(bits + 16, 16), "0000FF00FF000000");
  // The total is 40 header bytes and two rows of 8, two digits each, plus the closing brace.
  EXPECT_EQ(data.size(), 2 * (40 + 16) + 1u);
  EXPECT_EQ(data.back(), '}');
}

TEST_F(PictureRTF, BinaryDataAndScaling) {
  TKDGraphicItemInfo item(nullptr, Small(), 0);
  // The scaling is the display size in percent of the own size: 3 / 2 gives 150 and 1 / 2 gives
  // 50. The picw and picwgoal values still describe the unscaled picture.
  item.DisplayWidth = 3;
  item.DisplayHeight = 1;
  const std::string rtf = Write(item, {kdrtfSavePicturesBinary});
  const std::string head =
      "{\\pict\\picscalex150\\picscaley50\\dibitmap0\\wbmwidthbytes8\\picw2\\pich2"
      "\\picwgoal30\\pichgoal30 {\\bin56 ";
  ASSERT_EQ(rtf.substr(0, head.size()), head) << rtf;
  // 56 is the number of raw bytes after the keyword, 40 + 16, not of digits. The two braces close
  // the inner binary group and then the picture.
  ASSERT_EQ(rtf.size(), head.size() + 56 + 2);
  // The length is passed explicitly because the text contains zero bytes, at which a plain literal
  // would end. The four bytes are the header size 40, lowest byte first.
  EXPECT_EQ(rtf.substr(head.size(), 4), std::string("\x28\0\0\0", 4));
  EXPECT_EQ(rtf.substr(rtf.size() - 2), "}}");
}

TEST_F(PictureRTF, PngInsteadOfBitmapAndPngGraphics) {
  TKDGraphicItemInfo item(nullptr, Small(), 0);
  const std::string rtf = Write(item, {kdrtfPNGInsteadOfBitmap});
  // The last 16 digits are the signature with which every PNG stream begins.
  const std::string head = "{\\pict\\pngblip\\picw2\\pich2 89504E470D0A1A0A";
  EXPECT_EQ(rtf.substr(0, head.size()), head) << rtf;

  auto png = std::make_unique<TPngImage>();
  png->AssignBitmap(*Small());
  TKDGraphicItemInfo pngItem(nullptr, std::move(png), 0);
  // A PNG graphic is written as PNG even with no option set.
  EXPECT_EQ(Write(pngItem, {}).substr(0, head.size()), head);
}

TEST_F(PictureRTF, OtherGraphicsGoThroughABitmap) {
  auto icon = std::make_unique<TIcon>();
  icon->AssignBitmap(*Small());
  TKDGraphicItemInfo item(nullptr, std::move(icon), 0);
  const std::string rtf = Write(item, {});
  // Searching backwards from position 0 can match only at the start, so this tests a prefix. An
  // icon has no form of its own in the output and is written as a bitmap.
  EXPECT_EQ(rtf.rfind("{\\pict\\dibitmap0\\wbmwidthbytes8\\picw2\\pich2", 0), 0u) << rtf;
}

// ---------------------------------------------------------------------------
// Printing.

TEST(PicturePrint, MultiPartItemOnlyForSplittablePictures) {
  // Splitting needs a minimum height above zero and a picture printed at the graphic's own height.
  // A display height equal to that height is as good as none, while any other would require
  // scaling.
  struct Case {
    const char* name;
    int32_t minHeight, displayHeight;
    bool multi;
  } cases[] = {
      {"never split", 0, 0, false},
      {"own height", 30, 0, true},
      {"display height equal to the graphic's", 30, 100, true},
      {"other display height", 30, 50, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto item = Picture(40, 100);
    item->MinHeightOnPage = c.minHeight;
    item->DisplayHeight = c.displayHeight;
    // The printer has two times the screen resolution across and three times down, so mixing up
    // the two factors would show.
    TKDResolution printer{96, 96, 192, 288};
    auto drawItem = item->MakePrintDrawItem(nullptr, &printer);
    auto* multi = dynamic_cast<TKDMultiImagePrintInfo*>(drawItem.get());
    EXPECT_EQ(multi != nullptr, c.multi);
    if (multi) {
      // The size is that of the whole box with its spacing, 42 x 102 screen pixels, in device
      // pixels.
      EXPECT_EQ(multi->Width, 2 * 42);
      EXPECT_EQ(multi->Height, 3 * 102);
      // No part exists until the first cut is made.
      EXPECT_EQ(multi->Parts.Count(), 0);
    }
  }
}

// Lists the parts as first row, number of rows and height on the page: "0+30/34" means 30 rows
// from row 0 in 34 device pixels.
std::string PartsText(const TKDMultiImagePrintInfo& item) {
  std::string s;
  for (int32_t i = 0; i < item.Parts.Count(); ++i) {
    const TKDImagePrintPart* p = item.Part(i);
    s += (i ? " " : "") + std::to_string(p->ImageTop) + "+" + std::to_string(p->ImageHeight) + "/" +
         std::to_string(p->Height);
  }
  return s;
}

// A picture of 100 rows with spacing 2 and at least 30 rows per part. A part of n rows takes
// n + 4 pixels of its page.
TEST(PicturePrint, PagePartRules) {
  auto item = Picture(10, 100);
  item->Spacing = 2;
  item->MinHeightOnPage = 30;
  TKDMultiImagePrintInfo print(item.get());
  // A default resolution has the same values for screen and device, so the heights in this test
  // are plain picture rows plus spacing.
  const TKDResolution screen;
  ASSERT_TRUE(print.InitSplit(screen));

  // The first part needs 2 x spacing + 30 pixels.
  EXPECT_FALSE(print.CanSplitAt(33, screen));
  // 34 - 4 leaves exactly the 30 rows required; one pixel less leaves 29.
  EXPECT_TRUE(print.CanSplitAt(34, screen));
  // The rest must keep 30 rows as well: 100 - 71 < 30.
  EXPECT_FALSE(print.CanSplitAt(75, screen));
  // A cut that would leave too small a rest is refused with false and changes nothing.
  EXPECT_FALSE(print.SplitAt(75, screen));
  EXPECT_EQ(PartsText(print), "");

  // The first cut creates two parts at once: the one that fits the page and the rest with its full
  // height, 70 + 4 = 74.
  ASSERT_TRUE(print.SplitAt(34, screen));
  EXPECT_EQ(PartsText(print), "0+30/34 30+70/74");
  // A further cut off the last part (70 rows) keeps 30 rows on both sides.
  EXPECT_FALSE(print.CanSplitAt(48, screen));  // 44 + 26
  EXPECT_FALSE(print.SplitAt(48, screen));
  EXPECT_FALSE(print.CanSplitAt(33, screen));  // 29 + 41
  EXPECT_EQ(PartsText(print), "0+30/34 30+70/74");
  // 44 - 4 = 40 rows are taken from the last part, leaving 70 - 40 = 30, just enough. The last
  // entry is shortened and a new one is added, while the first is not touched.
  ASSERT_TRUE(print.SplitAt(44, screen));
  EXPECT_EQ(PartsText(print), "0+30/34 30+40/44 70+30/34");

  // InitSplit starts over.
  EXPECT_TRUE(print.InitSplit(screen));
  EXPECT_EQ(print.Parts.Count(), 0);
}

TEST(PicturePrint, DeviceHeightsAndInternalError) {
  auto item = Picture(10, 100);
  item->Spacing = 2;
  item->MinHeightOnPage = 30;
  TKDMultiImagePrintInfo print(item.get());
  const TKDResolution printer{96, 96, 192, 192};
  // The height is given in device pixels and converted first: 68 x 96 / 192 = 34, which leaves 30
  // rows. The rest takes 74 screen pixels, or 148 on the device.
  ASSERT_TRUE(print.SplitAt(68, printer));  // 34 screen pixels
  EXPECT_EQ(PartsText(print), "0+30/68 30+70/148");

  // A cut where no first part can be made is a fault of the paginator.
  print.ClearParts();
  // With the parts cleared the next cut is a first cut again, where too little height raises an
  // error instead of returning false.
  try {
    print.SplitAt(60, printer);  // 30 screen pixels < 34
    FAIL() << "no error";
  } catch (const EKeldocError& e) {
    EXPECT_STREQ(e.what(), "Internal printing error");
  }
  // The error must come before anything is added, so the list is still empty.
  EXPECT_EQ(print.Parts.Count(), 0);

  item->MinHeightOnPage = 0;  // never split
  EXPECT_FALSE(print.InitSplit(printer));
  // With a minimum of 0 no height is enough, not even one larger than the whole picture.
  EXPECT_FALSE(print.CanSplitAt(1000, printer));
  EXPECT_THROW(print.SplitAt(1000, printer), EKeldocError);
}

// A 2 x 10 picture: rows 0 to 5 red, rows 6 to 9 blue, printed in the parts 0+6 and 6+4.
TEST(PicturePrint, RenderToBitmapWholeAndParts) {
  TScopedFixedBitmapCanvases fixedCanvases;
  auto picture = Solid(2, 10, clRed);
  for (int32_t y = 6; y < 10; ++y)
    for (int32_t x = 0; x < 2; ++x) picture->SetPixelColor(x, y, clBlue);
  TKDGraphicItemInfo item(nullptr, std::move(picture), 0);
  item.Spacing = 0;
  item.MinHeightOnPage = 4;
  TKDMultiImagePrintInfo print(&item);
  // The rest has 10 - 6 = 4 rows, exactly the minimum, so this cut is just possible.
  ASSERT_TRUE(print.SplitAt(6, TKDResolution()));
  ASSERT_EQ(PartsText(print), "0+6/6 6+4/4");

  // Reads the right-hand column from top to bottom as one letter per row; whatever is not red
  // counts as b.
  auto column = [](TBitmap& b) {
    std::string s;
    for (int32_t y = 0; y < b.Height(); ++y) s += b.PixelColor(1, y) == clRed ? 'r' : 'b';
    return s;
  };
  TBitmap whole(1, 1);  // smaller than the picture: enlarged first
  // Part number -1 stands for the whole picture, although the print item already holds two parts.
  ASSERT_TRUE(item.RenderToBitmap(whole, false, nullptr, &print, -1, 0));
  EXPECT_EQ(whole.Width(), 2);
  EXPECT_EQ(column(whole), "rrrrrrbbbb");

  TBitmap part0(2, 6), part1(2, 4);
  // Each part is drawn from the top of its own bitmap: row 6 of the picture becomes row 0 of the
  // second one.
  ASSERT_TRUE(item.RenderToBitmap(part0, false, nullptr, &print, 0, 0));
  ASSERT_TRUE(item.RenderToBitmap(part1, false, nullptr, &print, 1, 0));
  EXPECT_EQ(column(part0), "rrrrrr");
  EXPECT_EQ(column(part1), "bbbb");
  EXPECT_FALSE(item.RenderToBitmap(part1, false, nullptr, &print, 2, 0));  // no such part
}

TEST(PicturePrint, RenderForPrinterScalesAndClips) {
  auto item = Picture(4, 10);
  TFixedCanvas canvas;
  const TKDResolution printer{96, 96, 192, 288};
  item->RenderForPrinter(canvas, 10, 20, 0, false, false, printer, nullptr, nullptr, -1, kdcmAsIs,
                         nullptr);
  // Spacing and picture are scaled by 2 across and by 3 down: the left edge is 10 + 2 = 12, the
  // top 20 + 3 = 23, the right 12 + 4 x 2 = 20 and the bottom 23 + 10 x 3 = 53. The clip rectangle
  // is the same, so the drawing cannot spill into the spacing.
  EXPECT_EQ(canvas.LogOf("IntersectClipRect"),
            std::vector<std::string>{"IntersectClipRect 12,23,20,53"});
  EXPECT_EQ(canvas.LogOf("StretchDraw"),
            std::vector<std::string>{"StretchDraw 12,23,20,53 TBitmap 4x10"});
}

}  // namespace
}  // namespace kd
