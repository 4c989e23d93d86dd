// Horizontal-line items: the pixel rows of every line style on the Qt canvas, the selection
// outline, printing, plain text, header tails, RTF and copying.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "document/CKDData.h"
#include "document/KDItem.h"
#include "format/KDFTokens.h"
#include "platform/qt/QtCanvas.h"
#include "render/KDFuncs.h"
#include "style/KDStyle.h"
#include "tests/document/RecordingData.h"

namespace kd {
namespace {

using test::RecordingData;

// Paints breaks into a white 40 x 13 bitmap and reads its rows back as text, one character per
// pixel: '.' white, 'x' the line colour (red), 's' the selection colour (blue), 'd' the button
// shadow, 'f' the button face, '?' anything else.
class BreakPaint : public ::testing::Test {
 protected:
  // Runs before every BreakPaint test, so a test may change the style without affecting the next
  // one. The inactive selection colour starts as none, which means an unfocused selection paints
  // no outline until a test sets that colour.
  void SetUp() override {
    qt::InitForTests();
    style = std::make_unique<TKDStyle>(nullptr);
    style->SelColor = clBlue;
    style->InactiveSelColor = clNone;
  }

  // A drawing item at the top of the bitmap from x 0 to 40: the line runs from column 5 to
  // column 34, its middle row is 5.
  std::vector<std::string> Paint(TKDBreakItemInfo& item, TKDPaintStates state = {}) {
    // Thirteen rows leave blank space above and below the line, so pixels painted outside the
    // expected rows show up in the comparison.
    TBitmap bmp(40, 13, pf32bit);
    TCanvas& canvas = bmp.Canvas();
    canvas.Brush().Color = clWhite;
    canvas.Brush().Style = bsSolid;
    canvas.FillRect(Rect(0, 0, 40, 13));
    item.PaintAcross(0, 40, 0, canvas, state, style.get(), Rect(0, 0, 40, 13), nullptr, 0, 0);
    return Rows(bmp);
  }

  // Turning the bitmap into strings lets a test compare a whole picture with one EXPECT_EQ and
  // print it readably when it differs.
  static std::vector<std::string> Rows(TBitmap& bmp) {
    // The button colours are system colour constants, so they are resolved to plain RGB first; the
    // raw constants would not match the values read back from the pixels.
    const TColor shadow = ColorToRGB(clBtnShadow), face = ColorToRGB(clBtnFace);
    std::vector<std::string> rows;
    for (int32_t y = 0; y < bmp.Height(); ++y) {
      std::string row;
      for (int32_t x = 0; x < bmp.Width(); ++x) {
        const TColor c = bmp.PixelColor(x, y);
        // The first match wins. The frame tests therefore need a shadow and a face colour that
        // differ from white, red, blue and each other, or a pixel would get the earlier letter.
        row += c == clWhite  ? '.'
               : c == clRed  ? 'x'
               : c == clBlue ? 's'
               : c == shadow ? 'd'
               : c == face   ? 'f'
                             : '?';
      }
      rows.push_back(row);
    }
    return rows;
  }

  // Each row goes on its own line after its index, so a failure message shows directly which pixel
  // row is off.
  static std::string Dump(const std::vector<std::string>& rows) {
    std::string s;
    for (size_t i = 0; i < rows.size(); ++i) s += "\n" + std::to_string(i) + "\t" + rows[i];
    return s;
  }

  // Created anew in SetUp and passed to the paint call as a raw pointer; the fixture keeps
  // ownership.
  std::unique_ptr<TKDStyle> style;
};

// One untouched row; its length must equal the bitmap width of 40, as must the result of Span.
const std::string kBlank(40, '.');
// Columns 5 to 34 set: "....." + 30 characters + ".....".
std::string Span(const std::string& inner) { return "....." + inner + "....."; }
// Appends whole units until there are at least n characters, then cuts to n. Repeat("xx.", 4)
// builds "xx.xx." and returns "xx.x", which is how a pattern broken off at the line's end is
// written. The unit must not be empty, or the loop would not end.
std::string Repeat(const std::string& unit, size_t n) {
  std::string s;
  while (s.size() < n) s += unit;
  return s.substr(0, n);
}

TEST_F(BreakPaint, StylesAndThicknesses) {
  const std::string full = Span(std::string(30, 'x'));
  // A middle row of the hollow rectangle: the two side pixels are set and the 28 columns between
  // them stay white.
  const std::string ends = Span("x" + std::string(28, '.') + "x");
  struct Case {
    const char* name;
    // The thickness also sets the first row, which is 5 minus half the thickness, rounded down: 1
    // starts at row 5, 2 at row 4 and 4 at row 3.
    uint8_t style, thickness;
    // Expected rows from row 2 to row 8; every other row stays white.
    std::vector<std::string> rows;
  } cases[] = {
      {"solid 1: the middle row",
       kdbsSolid,
       1,
       {kBlank, kBlank, kBlank, full, kBlank, kBlank, kBlank}},
      {"solid 4: rows Y-2 to Y+1", kdbsSolid, 4, {kBlank, full, full, full, full, kBlank, kBlank}},
      {"rectangle 4", kdbsRectangle, 4, {kBlank, full, ends, ends, full, kBlank, kBlank}},
      {"rectangle 1", kdbsRectangle, 1, {kBlank, kBlank, kBlank, full, kBlank, kBlank, kBlank}},
      {"3-D frame 4",
       kdbs3D,
       4,
       {kBlank, Span(std::string(29, 'd') + "f"), Span("d" + std::string(28, '.') + "f"),
        Span("d" + std::string(28, '.') + "f"), Span(std::string(30, 'f')), kBlank, kBlank}},
      {"3-D frame 1: top edge only",
       kdbs3D,
       1,
       {kBlank, kBlank, kBlank, Span(std::string(29, 'd') + "."), kBlank, kBlank, kBlank}},
      {"dotted 1: a pixel every 2",
       kdbsDotted,
       1,
       {kBlank, kBlank, kBlank, Span(Repeat("x.", 30)), kBlank, kBlank, kBlank}},
      {"dotted 2: 2 x 2 squares every 4",
       kdbsDotted,
       2,
       {kBlank, kBlank, Span(Repeat("xx..", 28) + ".."), Span(Repeat("xx..", 28) + ".."), kBlank,
        kBlank, kBlank}},
      // Circles of diameter 4 every 8 pixels while a whole one fits before the end.
      {"dotted 4: circles",
       kdbsDotted,
       4,
       {kBlank, Span(Repeat(".xx.....", 30)), Span(Repeat("xxxx....", 30)),
        Span(Repeat("xxxx....", 30)), Span(Repeat(".xx.....", 30)), kBlank, kBlank}},
      {"dashed 1: 2 on, 1 off",
       kdbsDashed,
       1,
       {kBlank, kBlank, kBlank, Span(Repeat("xx.", 30)), kBlank, kBlank, kBlank}},
      {"dashed 4: 8 on, 4 off, the last dash cut at the end",
       kdbsDashed,
       4,
       {kBlank, Span(Repeat("xxxxxxxx....", 30)), Span(Repeat("xxxxxxxx....", 30)),
        Span(Repeat("xxxxxxxx....", 30)), Span(Repeat("xxxxxxxx....", 30)), kBlank, kBlank}},
      {"dotted 0 draws nothing",
       kdbsDotted,
       0,
       {kBlank, kBlank, kBlank, kBlank, kBlank, kBlank, kBlank}},
      {"dashed 0 draws nothing",
       kdbsDashed,
       0,
       {kBlank, kBlank, kBlank, kBlank, kBlank, kBlank, kBlank}},
      {"unknown style draws nothing",
       9,
       3,
       {kBlank, kBlank, kBlank, kBlank, kBlank, kBlank, kBlank}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TKDBreakItemInfo item(nullptr, c.thickness, c.style, clRed);
    const std::vector<std::string> rows = Paint(item);
    // Starting from 13 blank rows makes the test also check that nothing is painted above row 2 or
    // below row 8.
    std::vector<std::string> expected(13, kBlank);
    // Entry i of a case stands for row 2 + i, so the fourth entry, index 3, is the middle row 5.
    for (size_t i = 0; i < c.rows.size(); ++i) expected[2 + i] = c.rows[i];
    EXPECT_EQ(rows, expected) << "got:" << Dump(rows) << "\nwanted:" << Dump(expected);
  }
}

TEST_F(BreakPaint, SelectionOutline) {
  TKDBreakItemInfo item(nullptr, 1, kdbsSolid, clRed);
  // Both states are needed for the blue outline; the checks at the end of this test drop one at a
  // time.
  const std::vector<std::string> rows = Paint(item, {kdpsSelected, kdpsFocused});
  // The outline from (5, T - 1) to (35, T + 2) exclusive, over the line's ends.
  const std::string edge = Span(std::string(30, 's'));
  std::vector<std::string> expected(13, kBlank);
  expected[4] = edge;
  // The outline is painted after the line, so its sides replace the red pixels in columns 5 and 34
  // and leave 28 red ones between them.
  expected[5] = Span("s" + std::string(28, 'x') + "s");
  expected[6] = edge;
  EXPECT_EQ(rows, expected) << Dump(rows);

  // Thickness 4: rows 2 and 7 frame rows 3 to 6.
  TKDBreakItemInfo thick(nullptr, 4, kdbsSolid, clRed);
  // Here the line's top is row 3, so the outline begins one row higher, at row 2, and its lower
  // edge lies just under the last line row, 6.
  const std::vector<std::string> thickRows = Paint(thick, {kdpsSelected, kdpsFocused});
  EXPECT_EQ(thickRows[2], edge);
  EXPECT_EQ(thickRows[7], edge);
  EXPECT_EQ(thickRows[3], Span("s" + std::string(28, 'x') + "s"));

  // Not focused: the inactive colour, which is none here.
  EXPECT_EQ(Paint(item, {kdpsSelected}), Paint(item));
  // Once the inactive colour is a real one, the same unfocused selection gets its outline, which
  // shows that the blank result above came from the colour none.
  style->InactiveSelColor = clBlue;
  EXPECT_EQ(Paint(item, {kdpsSelected})[4], edge);
  // Not selected: no outline even with focus.
  EXPECT_EQ(Paint(item, {kdpsFocused})[4], kBlank);
}

TEST_F(BreakPaint, ColourNoneTakesTextStyleZero) {
  // The item below has no colour of its own, so red pixels can only come from this text style.
  style->TextStyles->Items(0)->Color = clRed;
  TKDBreakItemInfo item(nullptr, 1, kdbsSolid, clNone);
  EXPECT_EQ(Paint(item)[5], Span(std::string(30, 'x')));
}

TEST_F(BreakPaint, ExtraOffsetsMoveTheLine) {
  TBitmap bmp(40, 13, pf32bit);
  bmp.Canvas().Brush().Color = clWhite;
  bmp.Canvas().FillRect(Rect(0, 0, 40, 13));
  TKDBreakItemInfo item(nullptr, 1, kdbsSolid, clRed);
  // Left 3 and Top 4 with ExtraX 3 and ExtraY 2: columns 5 to 34 of row 7.
  item.PaintAcross(3, 43, 4, bmp.Canvas(), {}, style.get(), Rect(0, 0, 40, 13), nullptr, 3, 2);
  // The extra offsets are subtracted: the line starts at 3 + 5 - 3 = 5, ends before 43 - 5 - 3 =
  // 35, and its row is 4 + 5 - 2 = 7.
  const std::vector<std::string> rows = Rows(bmp);
  EXPECT_EQ(rows[7], Span(std::string(30, 'x'))) << Dump(rows);
  EXPECT_EQ(rows[5], kBlank);
}

TEST_F(BreakPaint, RenderForPrinterScalesMarginsAndThickness) {
  TBitmap bmp(40, 13, pf32bit);
  bmp.Canvas().Brush().Color = clWhite;
  bmp.Canvas().FillRect(Rect(0, 0, 40, 13));
  TKDBreakItemInfo item(nullptr, 2, kdbsSolid, clRed);
  // Device twice the screen across, one and a half times down: margins 10 and 8 (7.5 rounded
  // away from zero), thickness 3.
  const TKDResolution printer{96, 96, 192, 144};
  item.RenderForPrinter(bmp.Canvas(), 0, 0, 40, false, false, printer, nullptr, nullptr, -1,
                        kdcmAsIs, nullptr);
  std::vector<std::string> rows = Rows(bmp);
  // The width of 40 is already in device pixels and is not scaled; taking the margin of 10 off
  // both ends leaves columns 10 to 29.
  const std::string line = std::string(10, '.') + std::string(20, 'x') + std::string(10, '.');
  EXPECT_EQ(rows[6], kBlank) << Dump(rows);
  // The middle row is 8 and half of thickness 3 rounds down to 1, so the line covers rows 7 to 9.
  EXPECT_EQ(rows[7], line) << Dump(rows);
  EXPECT_EQ(rows[9], line);
  EXPECT_EQ(rows[10], kBlank);

  // Colours go through the colour mode: two-tone turns red into black.
  bmp.Canvas().FillRect(Rect(0, 0, 40, 13));
  item.RenderForPrinter(bmp.Canvas(), 0, 0, 40, false, false, printer, nullptr, nullptr, -1,
                        kdcmTwoTone, nullptr);
  // Column 20 of row 8 lies well inside the line, away from its ends and edges.
  EXPECT_EQ(bmp.PixelColor(20, 8), clBlack);
}

// ---------------------------------------------------------------------------
// Logic without pixels.

TEST(BreakItem, ConstructionAndFlags) {
  TKDBreakItemInfo line(nullptr);
  EXPECT_EQ(line.StyleNo, kdskBreak);
  EXPECT_EQ(line.Thickness, 1);
  EXPECT_EQ(line.LineStyle, kdbsSolid);
  EXPECT_EQ(line.BreakColor, clNone);
  EXPECT_TRUE(line.QueryFlag(kdbpOccupiesLine));
  EXPECT_FALSE(line.QueryStyledFlag(kdbxPrintViaBitmap, nullptr));
  EXPECT_TRUE(line.QueryFlag(12));

  TKDBreakItemInfo custom(nullptr, 3, kdbsDashed, clRed);
  EXPECT_EQ(custom.StyleNo, kdskBreak);
  EXPECT_EQ(custom.Thickness, 3);
  EXPECT_EQ(custom.LineStyle, kdbsDashed);
  EXPECT_EQ(custom.BreakColor, clRed);
}

TEST(BreakItem, PlainTextForm) {
  struct Case {
    int32_t width;
    uint8_t thickness;
    std::string text;
  } cases[] = {
      {80, 1, std::string(80, '-')},
      {80, 2, std::string(80, '=')},
      {3, 0, "---"},
      {0, 5, "="},
      {-4, 1, "-"},
  };
  // Thickness 0 and 1 give dashes, 2 and above give equals signs. A width of zero or less still
  // yields one character, so the line does not vanish from the text.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x thickness " + std::to_string(c.thickness));
    TKDBreakItemInfo item(nullptr, c.thickness, kdbsSolid, clNone);
    // The old content proves that the result replaces the string and is not appended to it.
    std::string text = "old";
    item.PlainTextForm(c.width, nullptr, text, "", false, false);
    EXPECT_EQ(text, c.text);
  }
}

TEST(BreakItem, HeaderTail) {
  TKDBreakItemInfo item(nullptr, 3, kdbsDashed, 255);
  std::string tail;
  // The order is colour, line style, thickness; the dashed style is stored as 4.
  item.KDFHeaderTail(nullptr, tail);
  EXPECT_EQ(tail, "255 4 3");
  TKDBreakItemInfo def(nullptr);
  // The same string is passed again, so this also shows that the earlier tail is overwritten. The
  // colour none is written as its plain decimal value, 536870911.
  def.KDFHeaderTail(nullptr, tail);
  EXPECT_EQ(tail, "536870911 0 1");

  struct Case {
    const char* tail;
    bool ok;
    TColor color;
    // Values above 255 keep their low byte: 258 becomes 2 and 259 becomes 3.
    uint8_t style, thickness;
    // What the caller's pointer must still show afterwards. On success the three numbers and the
    // space after them are consumed, but a newline is left; on failure the pointer has not moved.
    const char* rest;
  } cases[] = {
      {"255 4 3", true, 255, 4, 3, ""},
      {"-16777200 2 1 7", true, clBtnShadow, 2, 1, "7"},
      {"1 258 259", true, 1, 2, 3, ""},
      {"", true, clNone, 0, 1, ""},
      {"\n", true, clNone, 0, 1, "\n"},
      // Bad input: too few or unreadable numbers change nothing.
      {"255 4", false, clGreen, 1, 9, "255 4"},
      {"255 x 3", false, clGreen, 1, 9, "255 x 3"},
      {"255 4 3x", false, clGreen, 1, 9, "255 4 3x"},
      {" 255 4 3", false, clGreen, 1, 9, " 255 4 3"},
      {"99999999999 4 3", false, clGreen, 1, 9, "99999999999 4 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("tail \"") + c.tail + "\"");
    // These starting values differ from the defaults, so an empty tail, which resets the fields to
    // none, solid and 1, can be told apart from bad input, which leaves them alone.
    TKDBreakItemInfo line(nullptr, 9, kdbsRectangle, clGreen);
    const char* p = c.tail;
    EXPECT_EQ(line.ParseKDFHeaderTail(p, nullptr), c.ok);
    EXPECT_EQ(line.BreakColor, c.color);
    EXPECT_EQ(line.LineStyle, c.style);
    EXPECT_EQ(line.Thickness, c.thickness);
    EXPECT_STREQ(p, c.rest);
  }
}

TEST(BreakItem, ReadKDFNumber) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
    // One space after the number is consumed with it. Any other character straight after the
    // digits, as in "12a", makes the read fail, and so does a leading space.
    const char* rest;
  } cases[] = {
      {"12 34", true, 12, "34"},
      {"12", true, 12, ""},
      {"-7 ", true, -7, ""},
      {"- x", true, 0, "x"},
      {"2147483647", true, 2147483647, ""},
      {"-2147483648", true, INT32_MIN, ""},
      {"2147483648", false, 5, "2147483648"},
      {"12a", false, 5, "12a"},
      {"a", false, 5, "a"},
      {"", false, 5, ""},
      {" 1", false, 5, " 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    const char* p = c.text;
    // The value 5 must survive every failed read, including the one for 2147483648, which is one
    // too large for 32 bits.
    int32_t v = 5;
    EXPECT_EQ(ReadKDFNumber(p, v), c.ok);
    EXPECT_EQ(v, c.value);
    EXPECT_STREQ(p, c.rest);
  }
}

TEST(BreakItem, RTF) {
  TKDIntegerList colors;
  TKDBreakItemInfo red(nullptr, 2, kdbsSolid, clRed);
  TKDBreakItemInfo none(nullptr);
  TKDBreakItemInfo blue(nullptr, 1, kdbsSolid, clBlue);
  // Black takes index 0, so red and blue land at 1 and 2, the numbers expected after \brdrcf
  // below.
  colors.Add(clBlack);
  for (TKDBreakItemInfo* item : {&red, &none, &blue, &red}) item->CollectRTFColors(colors);
  ASSERT_EQ(colors.Count(), 3);  // none is not a colour, red only once
  EXPECT_EQ(colors[1], clRed);
  EXPECT_EQ(colors[2], clBlue);

  struct Case {
    TKDBreakItemInfo* item;
    // Level 0 writes no table words, level 1 writes \intbl and \itap1, and level 3 writes \itap3
    // without \intbl. The same words follow the closing \pard again, since \pard resets them.
    int32_t level;
    // Multiplies the thickness to give \brdrw: 2 x 15.0 is 30, while 1 x 2.5 comes out as the
    // whole number 2.
    double scale;
    const char* rtf;
  } cases[] = {
      {&red, 0, 15.0, "\\pard\\plain\\fs6\\brdrb\\brdrs\\brdrw30\\brdrcf1\\par\\pard"},
      {&blue, 1, 2.5,
       "\\pard\\intbl\\itap1\\plain\\fs6\\brdrb\\brdrs\\brdrw2\\brdrcf2\\par"
       "\\pard\\intbl\\itap1"},
      {&none, 3, 1.0, "\\pard\\itap3\\plain\\fs6\\brdrb\\brdrs\\brdrw1\\brdrcf0\\par\\pard\\itap3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rtf);
    std::ostringstream out;
    c.item->WriteRTF(out, "", nullptr, 0, colors, c.level, c.scale);
    EXPECT_EQ(out.str(), c.rtf);
  }
}

TEST(BreakItem, CopyProperties) {
  TKDBreakItemInfo source(nullptr, 4, kdbs3D, clRed);
  source.Unremovable = true;
  source.ParaNo = 3;
  TKDBreakItemInfo copy(nullptr);
  copy.CopyPropertiesFrom(source);
  EXPECT_EQ(copy.Thickness, 4);
  EXPECT_EQ(copy.LineStyle, kdbs3D);
  EXPECT_EQ(copy.BreakColor, clRed);
  EXPECT_TRUE(copy.Unremovable);
  EXPECT_EQ(copy.ParaNo, 3);

  // From a picture: only the non-text and base fields.
  TKDGraphicItemInfo picture(nullptr);
  // Both values differ from what the copy holds now, true and 3, so the checks show that the base
  // fields really were taken over.
  picture.Unremovable = false;
  picture.ParaNo = 1;
  copy.CopyPropertiesFrom(picture);
  EXPECT_EQ(copy.Thickness, 4);
  EXPECT_FALSE(copy.Unremovable);
  EXPECT_EQ(copy.ParaNo, 1);
  // The item's kind is not copied; a break stays a break even when its source is a picture.
  EXPECT_EQ(copy.StyleNo, kdskBreak);
}

}  // namespace
}  // namespace kd
