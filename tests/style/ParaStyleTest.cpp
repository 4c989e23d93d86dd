// Paragraph styles and their value classes: defaults, tab order and names, equality,
// likeness, the property-set split, border geometry and background fill, fallback.
#include <gtest/gtest.h>

#include "style/KDStyle.h"
#include "tests/support/FixedCanvas.h"

namespace kd {
namespace {

// Checks paragraph styles by changing one of a pair and reading equality or a likeness total
// worked out by hand, and checks their tabs, borders and backgrounds on their own. Drawing is
// observed in two ways: through the log of calls that TFixedCanvas records, and once through the
// pixels of a bitmap. RingsOf turns the log back into boxes and pen widths, so that border
// geometry can be compared as numbers. A whole TKDStyle is built just for the fallback test.
TEST(ParaStyle, DefaultsOfANewStyle) {
  TParaInfo p(nullptr);
  EXPECT_EQ(p.StyleName, "Paragraph Style");
  for (int32_t v : {p.FirstIndent, p.LeftIndent, p.RightIndent, p.SpaceBefore, p.SpaceAfter})
    EXPECT_EQ(v, 0);
  EXPECT_EQ(p.LineSpacing, 100);
  EXPECT_EQ(p.LineSpacingType, kdlsPercent);
  EXPECT_EQ(p.Alignment, kdaLeft);
  EXPECT_EQ(p.Border.Style, kdbNone);
  EXPECT_EQ(p.Border.Width, 1);
  EXPECT_EQ(p.Border.InternalWidth, 1);
  EXPECT_EQ(p.Border.Color, clWindowText);
  EXPECT_TRUE(p.Border.VisibleBorders.Left && p.Border.VisibleBorders.Top &&
              p.Border.VisibleBorders.Right && p.Border.VisibleBorders.Bottom);
  EXPECT_TRUE(p.Border.BorderOffsets.IsEqual(TKDRect()));
  EXPECT_EQ(p.Background.Color, clNone);
  EXPECT_EQ(p.Tabs->Count(), 0);
  // In these two style references -1 stands for no style.
  EXPECT_EQ(p.NextParaNo, -1);
  EXPECT_EQ(p.DefStyleNo, -1);
  EXPECT_TRUE(p.Options.Empty());
  EXPECT_EQ(p.BiDiMode, kdbdUnspecified);
}

TEST(ParaStyle, PropertySetsSplitIntoTheirPublishedParts) {
  // 0x07F8 is bits 3 to 10, which the next two checks pin at both ends: kdpiNoWrap is the lowest
  // and kdpiBiDiMode the highest. Moving a member would change the stored numbers.
  EXPECT_EQ(KDAllParaInfoProperties2.Value(), 0x07F8);
  EXPECT_EQ(TKDParaInfoProperties2{kdpiNoWrap}.Value(), 1u << 3);
  EXPECT_EQ(TKDParaInfoProperties2{kdpiBiDiMode}.Value(), 1u << 10);
  // Bits 0 to 26, 27 properties in the first part.
  EXPECT_EQ(KDAllParaInfoProperties1.Value(), (1u << 27) - 1);
  // Two members from each part, so a split that loses or misplaces one shows up, and joining the
  // halves must give back the same set.
  const TKDParaInfoProperties full{kdpiLeftIndent, kdpiBorder_Vis_Bottom, kdpiNoWrap, kdpiTabs};
  EXPECT_EQ(ParaProperties1Of(full),
            (TKDParaInfoProperties1{kdpiLeftIndent, kdpiBorder_Vis_Bottom}));
  EXPECT_EQ(ParaProperties2Of(full), (TKDParaInfoProperties2{kdpiNoWrap, kdpiTabs}));
  EXPECT_EQ(JoinParaProperties(ParaProperties1Of(full), ParaProperties2Of(full)), full);
  EXPECT_FALSE(ParaProperties2Of(TKDParaInfoProperties{kdpiCustom}).Contains(kdpiCustom));
}

TEST(TabStops, KeptSortedByPosition) {
  TParaInfo p(nullptr);
  TKDTabInfo* t96 = p.Tabs->Add(96);
  p.Tabs->Add(48);
  TKDTabInfo* t144 = p.Tabs->Add(144);
  auto positions = [&p] {
    std::vector<int32_t> v;
    for (int32_t i = 0; i < p.Tabs->Count(); ++i) v.push_back(p.Tabs->Items(i)->Position());
    return v;
  };
  EXPECT_EQ(positions(), (std::vector<int32_t>{48, 96, 144}));
  // Moving a stop sorts the collection again, just as adding one does. The variable keeps its old
  // name, but the stop now sits at 10 and comes first.
  t144->SetPosition(10);
  EXPECT_EQ(positions(), (std::vector<int32_t>{10, 48, 96}));
  // Sorting reorders the same objects, so a pointer to a stop stays usable after a move.
  EXPECT_EQ(p.Tabs->Items(0), t144);
  // A stop added bare sits at 0, so it comes first.
  p.Tabs->Add();
  EXPECT_EQ(positions(), (std::vector<int32_t>{0, 10, 48, 96}));
  // Copies are sorted too, and independent of the source.
  TParaInfo q(nullptr);
  q.Assign(p);
  // Moves the stop in p from 96 to 1; the copy in q must still have 96 as its last position.
  t96->SetPosition(1);
  EXPECT_EQ(q.Tabs->Count(), 4);
  EXPECT_EQ(q.Tabs->Items(3)->Position(), 96);
}

TEST(TabStops, DisplayNames) {
  TKDTabInfos tabs(nullptr);
  // The leader is repeated six times whatever its length, so the two-character one below gives
  // twelve characters. Without a leader the brackets are left out.
  EXPECT_EQ(tabs.Add(48, kdtaLeft, ".")->DisplayName(), "left at 48 (......)");
  EXPECT_EQ(tabs.Add(100, kdtaRight, ".")->DisplayName(), "right at 100 (......)");
  EXPECT_EQ(tabs.Add(7, kdtaCenter)->DisplayName(), "center at 7");
  EXPECT_EQ(tabs.Add(8, kdtaLeft, "-=")->DisplayName(), "left at 8 (-=-=-=-=-=-=)");
}

TEST(ParaStyle, HasExtraLineSpacing) {
  // What counts as extra depends on the type: 100 is neutral for kdlsPercent, while 0 is neutral
  // for kdlsSpaceBetween and kdlsLineHeightAtLeast.
  struct Case {
    TKDLineSpacingType Type;
    int32_t Value;
    bool Expected;
  } cases[] = {{kdlsPercent, 100, false},       {kdlsPercent, 150, true},
               {kdlsSpaceBetween, 0, false},    {kdlsSpaceBetween, 3, true},
               {kdlsLineHeightExact, 12, true}, {kdlsLineHeightAtLeast, 0, false}};
  for (const Case& c : cases) {
    TParaInfo p(nullptr);
    p.LineSpacingType = c.Type;
    p.LineSpacing = c.Value;
    EXPECT_EQ(p.HasExtraLineSpacing(), c.Expected) << c.Type << "/" << c.Value;
  }
}

// One change to a style and the verdicts of the two comparisons. They disagree in a single row,
// widow/orphan control, which IsSameStyle notices and IsSameStyleExcept does not.
struct ParaEqualityCase {
  const char* Name;
  void (*Change)(TParaInfo&);
  bool SameStyle;
  // Result of IsSameStyleExcept with an empty ignore list.
  bool SameExceptNothing;
};

TEST(ParaStyle, EqualityProvisions) {
  const ParaEqualityCase cases[] = {
      {"widow/orphan control", [](TParaInfo& p) { p.Options = {kdpaoWidowOrphanControl}; }, false,
       true},
      {"keep with next", [](TParaInfo& p) { p.Options = {kdpaoKeepWithNext}; }, false, false},
      {"tab leader", [](TParaInfo& p) { p.Tabs->Items(0)->Leader = "."; }, false, false},
      {"border visibility", [](TParaInfo& p) { p.Border.VisibleBorders.Top = false; }, false,
       false},
      {"background offset", [](TParaInfo& p) { p.Background.BorderOffsets.Bottom = 2; }, false,
       false},
      {"default text style", [](TParaInfo& p) { p.DefStyleNo = 1; }, false, false},
      {"style name", [](TParaInfo& p) { p.StyleName = "x"; }, true, true},
      {"modified properties 2", [](TParaInfo& p) { p.ModifiedProperties2 = {kdpiTabs}; }, false,
       false},
  };
  for (const ParaEqualityCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TParaInfo a(nullptr), b(nullptr);
    // Both styles get the same stop first: the tab leader case needs an item 0 to change, and the
    // other cases need equal tabs.
    a.Tabs->Add(10, kdtaLeft, "");
    b.Tabs->Add(10, kdtaLeft, "");
    c.Change(b);
    EXPECT_EQ(a.IsSameStyle(b, false, false), c.SameStyle);
    EXPECT_EQ(a.IsSameStyleExcept(b, {}), c.SameExceptNothing);
  }
}

TEST(ParaStyle, IgnoreListAndMapping) {
  TParaInfo a(nullptr), b(nullptr);
  b.LeftIndent = 5;
  b.Border.VisibleBorders.Left = false;
  b.DefStyleNo = 3;
  EXPECT_TRUE(a.IsSameStyleExcept(b, {kdpiLeftIndent, kdpiBorder_Vis_Left, kdpiDefStyleNo}));
  // With kdpiDefStyleNo left out of the list, the 3 against -1 is enough to make the styles
  // differ.
  EXPECT_FALSE(a.IsSameStyleExcept(b, {kdpiLeftIndent, kdpiBorder_Vis_Left}));
  // Undoes two of the three differences, so DefStyleNo is the one left for the next check.
  b.LeftIndent = 0;
  b.Border.VisibleBorders.Left = true;
  EXPECT_TRUE(a.IsSameStyle(b, true, false));  // DefStyleNo is a reference

  // Two entries, both 0 at first; the index is a style number in b and the value its number in a.
  // Entry 1 becomes 4, so NextParaNo 1 in b matches 4 in a.
  TKDIntegerList map(2, 0);
  map.Put(1, 4);
  a.NextParaNo = 4;
  b.NextParaNo = 1;
  EXPECT_TRUE(a.IsSameStyleMapped(b, map));
  // 5 lies past the end of the two-entry map. The comparison still succeeds and sets the reference
  // in b to -1, so callers must expect it to change its argument.
  b.NextParaNo = 5;
  EXPECT_TRUE(a.IsSameStyleMapped(b, map));
  EXPECT_EQ(b.NextParaNo, -1);
}

TEST(ParaStyle, AssignSelectedCopiesOptionBitsAndTabs) {
  TParaInfo src(nullptr), dst(nullptr);
  src.Options = {kdpaoNoWrap, kdpaoReadOnly};
  src.Tabs->Add(30);
  src.Border.BorderOffsets.Top = 4;
  src.NextParaNo = 2;
  src.RightIndent = 9;
  dst.Options = {kdpaoKeepWithNext};
  // Options are merged bit by bit: kdpiNoWrap brings over kdpaoNoWrap, kdpaoReadOnly stays behind
  // because it is not listed, and kdpaoKeepWithNext in the target survives.
  dst.AssignSelected(src, {kdpiNoWrap, kdpiTabs, kdpiBorder_BO_Top, kdpiNextParaNo, kdpiCustom});
  EXPECT_EQ(dst.Options, (TKDParaOptions{kdpaoNoWrap, kdpaoKeepWithNext}));
  EXPECT_EQ(dst.Tabs->Count(), 1);
  EXPECT_EQ(dst.Border.BorderOffsets.Top, 4);
  // NextParaNo is not copied even though the set names it.
  EXPECT_EQ(dst.NextParaNo, -1);
  EXPECT_EQ(dst.RightIndent, 0);
}

TEST(ParaStyle, LikenessTerms) {
  TParaInfo a(nullptr), b(nullptr);
  // The baseline for two default styles is 343400; the later expectations are written as changes
  // to it.
  const int32_t same = a.Likeness(b);
  // indents 5 x 1000, background 80000 + 4 x 100, no tabs 0, border: four sides invisible in
  // both 4 x 20000, alignment 50000, bidi 10000, options 113000, line spacing 5000.
  EXPECT_EQ(same, 5000 + 80400 + 80000 + 50000 + 10000 + 113000 + 5000);
  // The sides lose their credit of 80000 for matching and are charged the same again, hence 8 x
  // 20000: 343400 falls to 183400.
  b.Border.Style = kdbSingle;  // four sides now visible in one only
  EXPECT_EQ(a.Likeness(b), same - 8 * 20000);
  // The 80000 for matching invisible sides gives way to 20000 + 400 for visible ones, so the total
  // is 283800.
  a.Border.Style = kdbDouble;  // visible in both: K = 4 with equal colour/widths, other style
  EXPECT_EQ(a.Likeness(b), same - 80000 + 4 * (3000 + 1000 + 1000) + 4 * 100);
  TParaInfo c(nullptr), d(nullptr);
  c.Tabs->Add(10, kdtaLeft, ".");
  d.Tabs->Add(10, kdtaRight, ".");
  // The stops at 10 agree in position and leader but not in alignment, and this one has no partner
  // in c. Together the tab terms come to -150.
  d.Tabs->Add(20);
  EXPECT_EQ(c.Likeness(d) - same, 200 + 50 + 800 - 400 - 800);
  // The 5000 for equal line spacing is lost and 20000 more is taken off, since d alone now has
  // extra spacing: -150 becomes -25150.
  d.LineSpacingType = kdlsSpaceBetween;
  d.LineSpacing = 5;  // type differs, extra spacing differs
  EXPECT_EQ(c.Likeness(d) - same, 200 + 50 + 800 - 400 - 800 - 5000 - 20000);
}

TEST(Border, DrawsLinesThereAndBackOnEachVisibleSide) {
  TFixedCanvas canvas;
  TKDBorder b;
  b.DrawBorder({10, 10, 20, 20}, canvas);
  EXPECT_TRUE(canvas.Log.empty()) << "kdbNone draws nothing";
  b.Style = kdbSingle;
  b.VisibleBorders.Right = false;
  // Moves the left side from 10 to 8, and the top and bottom lines reach out to it.
  b.BorderOffsets.Left = 2;
  canvas.ClearLog();
  b.DrawBorder({10, 10, 20, 20}, canvas);
  // Three visible sides give six records, in the order top, bottom, left. LineTo leaves out its
  // end pixel, so the way back is what sets it.
  EXPECT_EQ(canvas.LogOf("LineTo"), (std::vector<std::string>{
                                        "LineTo 20,10 from=8,10 pen=clWindowText/1/insideframe",
                                        "LineTo 8,10 from=20,10 pen=clWindowText/1/insideframe",
                                        "LineTo 8,20 from=20,20 pen=clWindowText/1/insideframe",
                                        "LineTo 20,20 from=8,20 pen=clWindowText/1/insideframe",
                                        "LineTo 8,10 from=8,20 pen=clWindowText/1/insideframe",
                                        "LineTo 8,20 from=8,10 pen=clWindowText/1/insideframe",
                                    }))
      << canvas.LogText();
  EXPECT_EQ(canvas.Pen().Width, 1);
}

// The rings a border draws, read back from the recorded lines: for each ring its box and pen
// width, from the innermost out.
struct Ring {
  // The coordinates the lines run along, so right and bottom belong to the frame.
  TRect Box;
  int32_t PenWidth;
};

// Works only for a border with four visible sides: a hidden one would give fewer than eight lines
// to a ring and shift the groups that follow.
std::vector<Ring> RingsOf(const TKDBorder& b, const TRect& r) {
  TFixedCanvas canvas;
  b.DrawBorder(r, canvas);
  std::vector<Ring> rings;
  // Each ring is four sides of two LineTo records (there and back).
  std::vector<std::string> lines = canvas.LogOf("LineTo");
  for (size_t i = 0; i + 8 <= lines.size(); i += 8) {
    // The top line runs from x0,y0 to x1,y1, so x0,y0 is the ring's top left corner. The pattern
    // %*[^/] skips the pen colour, leaving the width to be read.
    int x1, y1, x0, y0, w;
    // The top side is the first: "LineTo R,T from=L,T pen=.../w/..."
    sscanf(lines[i].c_str(), "LineTo %d,%d from=%d,%d pen=%*[^/]/%d", &x1, &y1, &x0, &y0, &w);
    // Record i + 1 is the top side's way back, so the right side starts at i + 2.
    int bx, by;
    sscanf(lines[i + 2].c_str(), "LineTo %d,%d", &bx, &by);  // right side ends at R,B
    rings.push_back({{x0, y0, bx, by}, w});
  }
  return rings;
}

TEST(Border, MultiLineGeometry) {
  struct Case {
    const char* Name;
    TKDBorderStyle Style;
    int32_t Width;
    std::vector<Ring> Expected;
  };
  // The innermost ring keeps this box in each case; further rings grow outwards from it.
  const TRect r{10, 10, 30, 30};
  // InternalWidth stays at its default of 1. A double border of width 1 therefore has its outer
  // frame 2 further out: 10 - 2 = 8 and 30 + 2 = 32. With a pen of width 2 beside one of width 1
  // the growth is uneven: thick outside goes out by 2 at left and top but by 3 at right and
  // bottom, and thick inside the other way round.
  const Case cases[] = {
      {"double", kdbDouble, 1, {{{10, 10, 30, 30}, 1}, {{8, 8, 32, 32}, 1}}},
      {"triple", kdbTriple, 1, {{{10, 10, 30, 30}, 1}, {{8, 8, 32, 32}, 1}, {{6, 6, 34, 34}, 1}}},
      {"thick outside", kdbThickOutside, 1, {{{10, 10, 30, 30}, 1}, {{8, 8, 33, 33}, 2}}},
      {"thick inside", kdbThickInside, 1, {{{10, 10, 30, 30}, 2}, {{7, 7, 32, 32}, 1}}},
      {"thick outside, width 2", kdbThickOutside, 2, {{{10, 10, 30, 30}, 2}, {{8, 8, 32, 32}, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TKDBorder b;
    b.Style = c.Style;
    b.Width = c.Width;
    std::vector<Ring> got = RingsOf(b, r);
    // Stops the case on a wrong count, because the loop below uses the same index for both
    // vectors.
    ASSERT_EQ(got.size(), c.Expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].Box, c.Expected[i].Box) << "ring " << i;
      EXPECT_EQ(got[i].PenWidth, c.Expected[i].PenWidth) << "ring " << i;
    }
  }
}

TEST(Border, DoubleFramesInPixels) {
  TBitmap bmp(40, 40, pf24bit);
  TFixedCanvas canvas(bmp);
  // White first, so that a black pixel can only come from the border.
  canvas.Brush().Color = clWhite;
  canvas.FillRect({0, 0, 40, 40});
  TKDBorder b;
  b.Style = kdbDouble;
  b.Color = clBlack;
  b.DrawBorder({10, 10, 20, 20}, canvas);
  // Along the row y = 15 (left half): frames at x = 8 and x = 10, white between and around.
  std::string row;
  for (int x = 6; x <= 12; ++x) row += bmp.PixelColor(x, 15) == clBlack ? '#' : '.';
  // The string starts at x = 6, so its marks at index 2 and 4 are x = 8 and x = 10. The right
  // sides, at 20 and 22, lie beyond the scan.
  EXPECT_EQ(row, "..#.#..");
  // Both end pixels of a side are set: the corners of both frames.
  for (TPoint p : {TPoint{10, 10}, TPoint{20, 20}, TPoint{8, 8}, TPoint{22, 22}, TPoint{22, 8}})
    EXPECT_EQ(bmp.PixelColor(p.X, p.Y), clBlack) << p.X << "," << p.Y;
}

TEST(Background, ExpandAndFill) {
  TKDBackgroundRect bg;
  bg.BorderOffsets.Left = 1;
  bg.BorderOffsets.Top = 2;
  bg.BorderOffsets.Right = 3;
  bg.BorderOffsets.Bottom = 4;
  TRect r{10, 10, 20, 20};
  // Each offset pushes its own side outwards: 10 - 1, 10 - 2, 20 + 3, 20 + 4.
  bg.ExpandRect(r);
  EXPECT_EQ(r, (TRect{9, 8, 23, 24}));

  TFixedCanvas canvas;
  bg.FillBackground({0, 0, 5, 5}, canvas, kdcmAsIs);
  EXPECT_TRUE(canvas.Log.empty()) << "clNone fills nothing";
  bg.Color = clBtnFace;
  // These two modes skip the fill even though a colour is now set.
  for (TKDColorMode m : {kdcmTwoTone, kdcmBlackText}) bg.FillBackground({0, 0, 5, 5}, canvas, m);
  EXPECT_TRUE(canvas.Log.empty());
  bg.FillBackground({0, 0, 5, 5}, canvas, kdcmAsIs);
  bg.FillBackground({0, 0, 5, 5}, canvas, kdcmFixedSystem);
  // FillBackground does not apply the offsets itself; a caller wanting them uses ExpandRect first.
  // The box grows from 5 to 6 because FillRect leaves out its right and bottom edges. In
  // kdcmFixedSystem the system colour is replaced by a fixed grey.
  EXPECT_EQ(canvas.LogOf("FillRect"),
            (std::vector<std::string>{"FillRect 0,0,6,6 brush=clBtnFace/solid",
                                      "FillRect 0,0,6,6 brush=#C0C0C0/solid"}));
  // The brush is left clear, not restored, so code that fills afterwards on the same canvas must
  // set its own style.
  EXPECT_EQ(canvas.Brush().Style, bsClear);
  EXPECT_EQ(canvas.Pen().Style, psSolid);
}

TEST(ParaStyles, FallbackIsFramedInRed) {
  TKDStyle sheet(nullptr);
  // Marks style 0, so that the fallback can be recognised as taking its values from there.
  sheet.ParaStyles->Items(0)->FirstIndent = 7;
  // Indexes 2 and -5 are both out of range and give the same object instead of failing, so a
  // change made through one is seen through the other.
  TParaInfo* f = sheet.ParaStyles->Items(2);
  EXPECT_EQ(f, sheet.ParaStyles->Items(-5));
  EXPECT_EQ(f->FirstIndent, 7);
  EXPECT_EQ(f->SpaceBefore, 1);
  EXPECT_EQ(f->SpaceAfter, 1);
  EXPECT_EQ(f->LeftIndent, 1);
  EXPECT_EQ(f->RightIndent, 1);
  EXPECT_EQ(f->Border.Style, kdbSingle);
  EXPECT_EQ(f->Border.Color, clRed);
  EXPECT_EQ(f->Border.Width, 2);
  // The offsets must be 1 on each side; the lambda builds that rectangle in place.
  EXPECT_TRUE(f->Border.BorderOffsets.IsEqual([] {
    TKDRect r;
    r.SetAll(1);
    return r;
  }()));
}

}  // namespace
}  // namespace kd
