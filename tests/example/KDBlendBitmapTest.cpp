// Semitransparent picture items: construction and registration, the pixel mix, painting over a
// background on the Qt canvas, the frames, hover levels, hypertext behaviour, copying and the
// KDF header tail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "document/CKDData.h"
#include "example/KDBlendBitmap.h"
#include "layout/CKDFData.h"
#include "platform/qt/QtCanvas.h"
#include "style/KDStyle.h"
#include "tests/example/BlendExpected.h"
#include "tests/support/FixedCanvas.h"

namespace kd {
namespace {

// Builds blend items over small single-colour bitmaps and follows them from construction through
// mixing, painting, jumps and copying to the record text. The painting tests share one pattern:
// fill a striped background, keep a copy of it, paint an item, then compare the result pixel by
// pixel with Mixed, which computes the expected colour apart from the code under test. Frames are
// checked on a canvas that logs its calls, and jumps through small documents that record the ids
// they receive. Filled supplies the pictures; its default of 24 bits means items usually have to
// convert what they are given.
std::unique_ptr<TBitmap> Filled(int32_t w, int32_t h, TColor c, TPixelFormat pf = pf24bit) {
  auto bmp = std::make_unique<TBitmap>(w, h, pf);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) bmp->SetPixelColor(x, y, c);
  return bmp;
}

// Colours are compared as text so that a failure shows hex digits; 16 bytes hold the eight digits
// of a 32-bit value and the terminator.
std::string Hex(TColor c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%06X", static_cast<unsigned>(c));
  return buf;
}

// ---------------------------------------------------------------------------
// Construction and registration.

TEST(BlendItem, RefusesAPictureThatIsNotABitmap) {
  auto png = std::make_unique<TPngImage>();
  // A picture of the wrong class and a missing picture fail with the same exception, so a
  // constructed item can count on having a bitmap.
  EXPECT_THROW(TKDBlendBitmapItemInfo(nullptr, std::move(png), 0), EInvalidCast);
  EXPECT_THROW(TKDHotBlendBitmapItemInfo(nullptr, nullptr, 0), EInvalidCast);
}

TEST(BlendItem, CreationSwitchesTo32BitsAndMakesTheBuffer) {
  struct Case {
    const char* name;
    TPixelFormat format;
  } cases[] = {{"8 bits", pf8bit}, {"24 bits", pf24bit}, {"32 bits", pf32bit}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TKDBlendBitmapItemInfo item(nullptr, Filled(7, 5, clNavy, c.format), kdvaLineMiddle);
    auto* bmp = dynamic_cast<TBitmap*>(item.Graphic.get());
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(bmp->PixelFormat(), pf32bit);
    // The last pixel of the 7 x 5 picture still has its colour, so the change of format kept the
    // contents up to the far corner.
    EXPECT_EQ(bmp->PixelColor(6, 4), clNavy);
    ASSERT_NE(item.BlendBuffer, nullptr);
    EXPECT_EQ(item.BlendBuffer->PixelFormat(), pf32bit);
    EXPECT_EQ(item.BlendBuffer->Width(), 7);
    EXPECT_EQ(item.BlendBuffer->Height(), 5);
    EXPECT_EQ(item.StyleNo, kdskBlendPicture);
    EXPECT_EQ(item.BlendLevel, 0);
    EXPECT_EQ(item.VAlign, kdvaLineMiddle);
    // The box is the picture plus one pixel on either side: 7 + 2 = 9.
    EXPECT_EQ(item.BoxWidth(), 9);
  }
  TKDHotBlendBitmapItemInfo hot(nullptr, Filled(3, 3, clRed), 0);
  EXPECT_EQ(hot.StyleNo, kdskHotBlendPicture);
  EXPECT_EQ(hot.HotBlendLevel, 0);
}

TEST(BlendItem, BothKindsAreRegisteredAndCreatedByNumber) {
  RegisterBlendBitmapKinds();  // again: no error, nothing changes
  const TKDItemClass* plain = FindItemKind(kdskBlendPicture);
  const TKDItemClass* hot = FindItemKind(kdskHotBlendPicture);
  // The addresses are compared, not the contents: the registry has to hand out the very class
  // object that KDItemClassOf returns.
  ASSERT_EQ(plain, &KDItemClassOf<TKDBlendBitmapItemInfo>());
  ASSERT_EQ(hot, &KDItemClassOf<TKDHotBlendBitmapItemInfo>());
  auto a = plain->CreateForDocument(nullptr);
  auto b = hot->CreateForDocument(nullptr);
  EXPECT_EQ(a->StyleNo, kdskBlendPicture);
  EXPECT_EQ(b->StyleNo, kdskHotBlendPicture);
  // An item created by number starts without a graphic, and so the 32-bit conversion and the
  // buffer have to wait for AfterCreateOrLoad.
  EXPECT_EQ(dynamic_cast<TKDBlendBitmapItemInfo*>(a.get())->Graphic, nullptr);

  // A record reader sets the graphic, then calls AfterCreateOrLoad.
  auto* item = dynamic_cast<TKDBlendBitmapItemInfo*>(a.get());
  item->Graphic = Filled(4, 6, clLime, pf8bit);
  item->AfterCreateOrLoad(kdlfKDF);
  EXPECT_EQ(dynamic_cast<TBitmap&>(*item->Graphic).PixelFormat(), pf32bit);
  EXPECT_EQ(item->BlendBuffer->Width(), 4);
  EXPECT_EQ(item->BlendBuffer->Height(), 6);
  // The check for a bitmap is made again after loading, because a reader can set a graphic that
  // the constructor has not seen.
  item->Graphic = std::make_unique<TPngImage>();
  EXPECT_THROW(item->AfterCreateOrLoad(kdlfKDF), EInvalidCast);
}

// ---------------------------------------------------------------------------
// The mix on raw rows.

TEST(BlendMix, PixelRules) {
  // The level is the weight of the background, and the division truncates. In the remainder row
  // the channels give 128 / 255 = 0, 127 / 255 = 0 and (254 * 128 + 255 * 127) / 255 = 64897 / 255
  // = 254. In the last row the third channel gives (7 * 51 + 100 * 204) / 255 = 20757 / 255 = 81,
  // while the two equal channels come out of the mix as 9 again.
  struct Case {
    const char* name;
    uint8_t buffer[4];  // B, G, R, fourth byte as copied from the canvas
    uint8_t source[3];
    uint8_t level;
    uint8_t expected[4];
  } cases[] = {
      {"level 0 gives the picture", {255, 255, 255, 255}, {10, 20, 30}, 0, {10, 20, 30, 255}},
      {"level 255 keeps the background", {40, 50, 60, 255}, {200, 0, 7}, 255, {40, 50, 60, 255}},
      {"level 100 over white, channel 0",
       {255, 255, 255, 255},
       {0, 0, 0},
       100,
       {100, 100, 100, 255}},
      {"division drops the remainder", {1, 0, 254, 255}, {0, 1, 255}, 128, {0, 0, 254, 255}},
      {"fourth byte kept when mixing",
       {255, 255, 255, 0x37},
       {0, 0, 0},
       100,
       {100, 100, 100, 0x37}},
      {"equal colour untouched, fourth byte too", {9, 8, 7, 0x12}, {9, 8, 7}, 100, {9, 8, 7, 0x12}},
      {"one channel differs: all three mix", {9, 8, 7, 0}, {9, 8, 100}, 51, {9, 8, 81, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap buffer(1, 1, pf32bit), source(1, 1, pf32bit);
    std::copy(c.buffer, c.buffer + 4, buffer.ScanLine(0));
    uint8_t* s = source.ScanLine(0);
    std::copy(c.source, c.source + 3, s);
    s[3] = 0xEE;  // the source's fourth byte plays no part
    MixBlendPixels(buffer, source, c.level);
    const uint8_t* b = buffer.ScanLine(0);
    // The bytes are widened to int because GoogleTest would otherwise print them as characters.
    EXPECT_EQ(std::vector<int>(b, b + 4), std::vector<int>(c.expected, c.expected + 4));
  }
}

TEST(BlendMix, OnlyTheCommonAreaOfDifferentSizesIsMixed) {
  // A graphic replaced after creation may be smaller than the buffer: nothing past its rows is
  // read, and the rest of the buffer keeps the background.
  auto buffer = Filled(4, 3, clWhite, pf32bit);
  auto source = Filled(2, 1, clBlack, pf32bit);
  MixBlendPixels(*buffer, *source, 0);
  // Column 1 is the last one that the 2 x 1 source covers; the next two checks lie just past its
  // width and just past its height.
  EXPECT_EQ(buffer->PixelColor(1, 0), clBlack);
  EXPECT_EQ(buffer->PixelColor(2, 0), clWhite);
  EXPECT_EQ(buffer->PixelColor(0, 1), clWhite);
}

// ---------------------------------------------------------------------------
// Painting over a background on the Qt canvas.

class BlendPaint : public ::testing::Test {
 protected:
  // Also called directly by the level test to get a fresh background between passes, so it has to
  // replace the earlier bitmap completely.
  void SetUp() override {
    qt::InitForTests();
    // A background of two colours in stripes, as a tile would give.
    background = Filled(30, 20, clWhite, pf32bit);
    // Runs of three pixels alternate, and the pattern flips from one row to the next. At y = 0, x
    // = 0 to 2 stay white and 3 to 5 are coloured; at y = 1 it is the reverse. A picture placed
    // one pixel off would therefore meet different background colours.
    for (int32_t y = 0; y < 20; ++y)
      for (int32_t x = 0; x < 30; ++x)
        if ((x / 3 + y) % 2) background->SetPixelColor(x, y, static_cast<TColor>(0x3080C0));
  }
  // A 6 x 4 picture: black with one pixel equal to the white background and a red one.
  static std::unique_ptr<TBitmap> Picture() {
    // The white pixel allows the equal-colour case to occur where it lands on a white stripe, and
    // the red one, off centre, would reveal a flipped or shifted picture.
    auto p = Filled(6, 4, clBlack);
    p->SetPixelColor(1, 1, clWhite);
    p->SetPixelColor(4, 2, clRed);
    return p;
  }
  // Every pixel of the background bitmap after painting, checked against the mix of the
  // picture at (px, py) over the background before painting.
  void ExpectBlended(const TBitmap& before, const TBitmap& picture, int32_t px, int32_t py,
                     int level) {
    // The whole bitmap is scanned, not just the picture's area, so paint that spills outside it is
    // caught as well. Pixels outside must equal the copy taken before painting.
    for (int32_t y = 0; y < background->Height(); ++y)
      for (int32_t x = 0; x < background->Width(); ++x) {
        const bool inside =
            x >= px && y >= py && x < px + picture.Width() && y < py + picture.Height();
        const TColor was = before.PixelColor(x, y);
        const TColor want = inside ? Mixed(was, picture.PixelColor(x - px, y - py), level) : was;
        // A failed ASSERT leaves this helper at the first wrong pixel, which avoids hundreds of
        // further messages, but the calling test goes on.
        ASSERT_EQ(Hex(background->PixelColor(x, y)), Hex(want)) << "at " << x << "," << y;
      }
  }
  std::unique_ptr<TBitmap> background;
};

TEST_F(BlendPaint, LevelsOverAStripedBackground) {
  for (int level : {0, 100, 200, 255}) {
    SCOPED_TRACE("level " + std::to_string(level));
    // Painting mixes into the background itself, so without a new one the second level would be
    // laid over the result of the first.
    SetUp();
    TBitmap before;
    // The copy has to be taken before PaintAt, since the expected mix needs the colours that
    // painting overwrites.
    before.Assign(*background);
    TKDBlendBitmapItemInfo item(nullptr, Picture(), 0);
    item.BlendLevel = static_cast<uint8_t>(level);
    // The picture sits one pixel inside its box.
    item.PaintAt(5, 3, background->Canvas(), {}, nullptr, nullptr);
    ExpectBlended(before, dynamic_cast<TBitmap&>(*item.Graphic), 6, 4, level);
  }
}

TEST_F(BlendPaint, ShiftedCanvasOriginAndClippedEdge) {
  // The off-screen bitmap of a viewer paints with a moved origin; the picture may also hang
  // over the canvas edge.
  TBitmap before;
  before.Assign(*background);
  TKDBlendBitmapItemInfo item(nullptr, Picture(), 0);
  item.BlendLevel = 100;
  TCanvas& canvas = background->Canvas();
  // The origin is added to the painting position: 10 + 12 + 1 = 23 across and 5 + 10 + 1 = 16
  // down, where the extra 1 is the picture's inset in its box.
  canvas.SetOrigin({10, 5});
  item.PaintAt(12, 10, canvas, {}, nullptr, nullptr);  // device (23, 16): two rows outside
  canvas.SetOrigin({0, 0});
  ExpectBlended(before, dynamic_cast<TBitmap&>(*item.Graphic), 23, 16, 100);
}

TEST_F(BlendPaint, HotItemUsesItsHoverLevel) {
  TKDHotBlendBitmapItemInfo hot(nullptr, Picture(), 0);
  hot.BlendLevel = 200;
  hot.HotBlendLevel = 100;
  EXPECT_EQ(hot.LevelForState({}), 200);
  EXPECT_EQ(hot.LevelForState(TKDPaintStates{kdpsHover}), 100);
  // Selection and focus leave the normal level in force; of the states tried here, hover alone
  // switches to HotBlendLevel.
  EXPECT_EQ(hot.LevelForState(TKDPaintStates{kdpsSelected, kdpsFocused}), 200);
  TKDBlendBitmapItemInfo plain(nullptr, Picture(), 0);
  plain.BlendLevel = 200;
  EXPECT_EQ(plain.LevelForState(TKDPaintStates{kdpsHover}), 200);

  TBitmap before;
  before.Assign(*background);
  // Painting has to go through the same choice of level: with the item's two levels at 200 and
  // 100, a PaintAt that ignored the hover state would give visibly different colours. The white
  // picture pixel lands on (2, 2), a white stripe, and so stays white.
  hot.PaintAt(0, 0, background->Canvas(), TKDPaintStates{kdpsHover}, nullptr, nullptr);
  ExpectBlended(before, dynamic_cast<TBitmap&>(*hot.Graphic), 1, 1, 100);
}

TEST_F(BlendPaint, PaletteCopyPaintsAsAPicture) {
  TKDBlendBitmapItemInfo item(nullptr, Picture(), 0);
  item.BlendLevel = 255;  // would leave the background, but the copy is drawn opaque
  item.PaletteCopy = Filled(6, 4, clRed);
  item.PaintAt(5, 3, background->Canvas(), {}, nullptr, nullptr);
  // These are the first and last pixels of the 6 x 4 copy: 6 + 5 = 11 and 4 + 3 = 7. The item's
  // own picture is black at both corners, so red can come only from PaletteCopy.
  EXPECT_EQ(background->PixelColor(6, 4), clRed);
  EXPECT_EQ(background->PixelColor(11, 7), clRed);
}

// ---------------------------------------------------------------------------
// Frames (recorded).

TEST(BlendFrames, SelectionAndCurrentItemOutlines) {
  TScopedFixedBitmapCanvases fixedBitmaps;
  TKDStyle style(nullptr);
  style.SelColor = clRed;
  // A 6 x 3 picture has an 8 x 5 box, so the selection frame at (10, 20) ends at (18, 25). The
  // frame of the current item lies one pixel further out on each side, is drawn first, and is left
  // out when the hover colour is clNone.
  struct Case {
    const char* name;
    TKDPaintStates state;
    TColor hover;
    std::vector<std::string> rectangles;
  } cases[] = {
      {"none", {}, clBlue, {}},
      {"selected", TKDPaintStates{kdpsSelected}, clNone, {"Rectangle 10,20,18,25 pen=#FF0000"}},
      {"current without hover colour", TKDPaintStates{kdpsCurrent}, clNone, {}},
      {"current", TKDPaintStates{kdpsCurrent}, clBlue, {"Rectangle 9,19,19,26 pen=#0000FF"}},
      {"both",
       TKDPaintStates{kdpsCurrent, kdpsSelected},
       clBlue,
       {"Rectangle 9,19,19,26 pen=#0000FF", "Rectangle 10,20,18,25 pen=#FF0000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    style.HoverColor = c.hover;
    TFixedCanvas canvas;
    // The pen starts out dotted so that the check for "solid" below passes only if PaintAt sets
    // the style itself.
    canvas.Pen().Style = psDot;
    TKDBlendBitmapItemInfo item(nullptr, Filled(6, 3, clBlack), 0);
    item.PaintAt(10, 20, canvas, c.state, &style, nullptr);
    std::vector<std::string> got;
    for (const std::string& line : canvas.LogOf("Rectangle")) {
      // The pen is solid in its current width and the brush clear: outlines only.
      EXPECT_NE(line.find("/1/solid brush="), std::string::npos) << line;
      EXPECT_NE(line.find("/clear"), std::string::npos) << line;
      // Cuts the line after the pen colour: "pen=" takes 4 characters and "#RRGGBB" another 7,
      // which makes 11.
      got.push_back(line.substr(0, line.find("pen=") + 11));
    }
    EXPECT_EQ(got, c.rectangles);
  }
}

// ---------------------------------------------------------------------------
// Hypertext.

class JumpRecorder : public TCustomKDFormattedData {
 public:
  // Clear is called here while this class still exists; once the base destructor runs, virtual
  // calls no longer reach its overrides.
  ~JumpRecorder() override { Clear(); }
  void DoJump(int32_t JumpId) override { Jumps.push_back(JumpId); }
  std::vector<int32_t> Jumps;
};

// Derives from the plain document class, so it can record a jump but lacks the formatted base that
// the hot item needs to work out a jump id.
class PlainJumpRecorder : public TCustomKDData {
 public:
  void DoJump(int32_t JumpId) override { Jumps.push_back(JumpId); }
  std::vector<int32_t> Jumps;
};

TEST(BlendHypertext, OnlyTheHotItemIsHypertextAndRaisesItsJump) {
  TKDBlendBitmapItemInfo plain(nullptr, Filled(2, 2, clRed), 0);
  TKDHotBlendBitmapItemInfo hot(nullptr, Filled(2, 2, clRed), 0);
  // The flags are asked for without a style, so the answers come from the kind of item alone.
  for (uint8_t prop : {kdbxHypertext, kdbxFocusable, kdbxHoverRepaint, kdbxHotForControl}) {
    EXPECT_TRUE(hot.QueryStyledFlag(prop, nullptr)) << int(prop);
    EXPECT_FALSE(plain.QueryStyledFlag(prop, nullptr)) << int(prop);
  }
  EXPECT_TRUE(hot.QueryStyledFlag(kdbxIsImage, nullptr));
  EXPECT_FALSE(hot.QueryStyledFlag(kdbxKeepsDrawSize, nullptr));

  JumpRecorder formatted;
  // The id passed to DoJump is the document's first number plus the item's index: 10 + 3 = 13. The
  // list holding just 13 also shows that the plain item raised nothing.
  formatted.FirstJumpNo = 10;
  hot.JumpIndex = 3;
  hot.ActivateHypertext(&formatted);
  plain.ActivateHypertext(&formatted);
  EXPECT_EQ(formatted.Jumps, std::vector<int32_t>{13});

  PlainJumpRecorder unformatted;  // not a formatted document: no jump
  hot.ActivateHypertext(&unformatted);
  hot.ActivateHypertext(nullptr);
  EXPECT_TRUE(unformatted.Jumps.empty());
}

// ---------------------------------------------------------------------------
// Copying and records.

TEST(BlendCopy, LevelsCopyOnlyBetweenTheirClasses) {
  TKDHotBlendBitmapItemInfo hot(nullptr, Filled(5, 2, clRed), kdvaLineTop);
  hot.BlendLevel = 30;
  hot.HotBlendLevel = 70;
  TKDBlendBitmapItemInfo plain(nullptr, Filled(5, 2, clBlue), 0);
  // Copying from a hot item to a plain one takes what both have in common. StyleNo is not copied,
  // so the target keeps its own kind, while its blue picture is replaced by the red one.
  plain.CopyPropertiesFrom(hot);
  EXPECT_EQ(plain.BlendLevel, 30);
  EXPECT_EQ(plain.VAlign, kdvaLineTop);  // the picture's fields follow
  EXPECT_EQ(plain.StyleNo, kdskBlendPicture);
  EXPECT_EQ(dynamic_cast<TBitmap&>(*plain.Graphic).PixelColor(0, 0), clRed);

  TKDHotBlendBitmapItemInfo other(nullptr, Filled(5, 2, clBlue), 0);
  // A value unlike both the default 0 and the source's 70 shows whether the hover level was left
  // alone or overwritten.
  other.HotBlendLevel = 9;
  other.CopyPropertiesFrom(plain);  // a plain source has no hover level to give
  EXPECT_EQ(other.BlendLevel, 30);
  EXPECT_EQ(other.HotBlendLevel, 9);
  other.CopyPropertiesFrom(hot);
  EXPECT_EQ(other.HotBlendLevel, 70);

  // A picture item without blend levels has none to hand over, so the 30 and 70 from the earlier
  // copies must survive.
  TKDGraphicItemInfo picture(nullptr, Filled(5, 2, clLime), 0);
  other.CopyPropertiesFrom(picture);
  EXPECT_EQ(other.BlendLevel, 30);
  EXPECT_EQ(other.HotBlendLevel, 70);
}

TEST(BlendRecord, HeaderTail) {
  TKDBlendBitmapItemInfo item(nullptr, Filled(2, 2, clRed), kdvaLineBottom);
  item.BlendLevel = 100;
  std::string tail;
  item.KDFHeaderTail(nullptr, tail);
  // The tail is the vertical alignment as a number, a space, then the blend level.
  EXPECT_EQ(tail, "3 100");

  // Both numbers are required, so "0" and "0 \r\n" are refused. A level outside a byte wraps
  // around instead of failing: 300 - 256 = 44, and -1 becomes 255.
  struct Case {
    const char* text;
    bool ok;
    int valign, level;
  } cases[] = {
      {"0 100", true, 0, 100}, {"0", false, 0, 0},     {"0 300", true, 0, 44},
      {"3 7", true, 3, 7},     {"", false, 0, 0},      {"0 \r\n", false, 0, 0},
      {"0 x", false, 0, 0},    {"0 -1", true, 0, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    TKDHotBlendBitmapItemInfo hot(nullptr, Filled(2, 2, clRed), 0);
    // A non-default hover level shows that reading a record leaves it untouched, as the tail has
    // no place for it.
    hot.HotBlendLevel = 5;
    const char* p = c.text;
    EXPECT_EQ(hot.ParseKDFHeaderTail(p, nullptr), c.ok);
    // For refused text only the return value is checked; the zeros in those rows are fillers and
    // say nothing about the item's fields.
    if (!c.ok) continue;
    EXPECT_EQ(hot.VAlign, c.valign);
    EXPECT_EQ(hot.BlendLevel, c.level);
    EXPECT_EQ(hot.HotBlendLevel, 5);  // not part of the record
  }
}

}  // namespace
}  // namespace kd
