// Value types: MulDiv and rounding, colours and their names, rectangles, stored set values.
#include "platform/KDTypes.h"

#include <gtest/gtest.h>

#include "platform/KDGraphics.h"
#include "platform/KDLists.h"
#include "platform/KDSet.h"

namespace kd {
namespace {

// A refusal is reported as -1, which is also an ordinary quotient, so the value alone can't tell a
// caller which it was. INT32_MIN * -1 / 1 is refused because 2147483648 is one past INT32_MAX;
// 2000000000 * 3 / 4 passes because only its product, 6000000000, needs 64 bits.
TEST(TypesTest, MulDivRoundsHalvesAwayFromZero) {
  struct Case {
    int32_t a, b, c, expected;
  } cases[] = {
      {10, 96, 72, 13},                // 13.33
      {-13, 72, 96, -10},              // -9.75
      {5, 1, 2, 3},                    // 2.5 up
      {-5, 1, 2, -3},                  // -2.5 away from zero
      {5, -1, 2, -3},                  // negative multiplier
      {5, 1, -2, -3},                  // negative divisor
      {-5, -1, -2, -3},                // three signs
      {7, 1, 2, 4},                    // 3.5
      {1, 1, 3, 0},                    // 0.33
      {2, 1, 3, 1},                    // 0.67
      {48, 600, 96, 300},              // exact
      {2000000000, 3, 4, 1500000000},  // product beyond 32 bits
      {INT32_MIN, 1, 1, INT32_MIN},
      {1, 2, 0, -1},  // zero divisor
      {0, 0, 0, -1},
      {2000000000, 2, 1, -1},  // result beyond 32 bits
      {INT32_MIN, -1, 1, -1},
  };
  for (const Case& k : cases)
    EXPECT_EQ(MulDiv(k.a, k.b, k.c), k.expected) << k.a << " * " << k.b << " / " << k.c;
}

TEST(TypesTest, SaturatingArithmeticStopsAtTheLimits) {
  EXPECT_EQ(SatAdd(INT32_MAX, 5), INT32_MAX);
  EXPECT_EQ(SatAdd(INT32_MIN, -5), INT32_MIN);
  EXPECT_EQ(SatSub(300, -2147483647), INT32_MAX);
  EXPECT_EQ(SatSub(-300, INT32_MAX), INT32_MIN);
  EXPECT_EQ(SatMul(1 << 20, 1 << 20), INT32_MAX);
  EXPECT_EQ(SatMul(-(1 << 20), 1 << 20), INT32_MIN);
  EXPECT_EQ(SatAdd(-7, 3), -4);
  // Sum and difference against the 64-bit result clamped, around both limits and zero.
  const int32_t edges[] = {INT32_MIN, INT32_MIN + 1, -(1 << 30),    -2,       -1, 0, 1,
                           2,         1 << 30,       INT32_MAX - 1, INT32_MAX};
  for (int32_t a : edges)
    for (int32_t b : edges) {
      // The cast widens a before the arithmetic. Without it a + b would be a 32-bit sum whose
      // signed overflow is undefined, and Sat32 would have nothing correct to clamp.
      EXPECT_EQ(SatAdd(a, b), Sat32(int64_t{a} + b)) << a << " + " << b;
      EXPECT_EQ(SatSub(a, b), Sat32(int64_t{a} - b)) << a << " - " << b;
    }
  // A picture of a huge display size painted at x = 6.
  EXPECT_EQ(Bounds(6, 6, INT32_MAX, INT32_MAX), (TRect{6, 6, INT32_MAX, INT32_MAX}));
  // The last two arguments are a width and a height: -3 + 10 = 7 and 2 + 4 = 6. In the case above
  // the same sums saturate instead of wrapping to negative edges.
  EXPECT_EQ(Bounds(-3, 2, 10, 4), (TRect{-3, 2, 7, 6}));
}

// Ties go to the even neighbour, unlike in MulDiv: 2.5 becomes 2 here, while 5 * 1 / 2 becomes 3
// there, so the two are not interchangeable. Values beyond 32 bits clamp to the nearer limit.
TEST(TypesTest, RoundHalfEven) {
  struct Case {
    double v;
    int32_t expected;
  } cases[] = {{0.5, 0},    {1.5, 2},    {2.5, 2},          {-0.5, 0},
               {-1.5, -2},  {-2.5, -2},  {150.45, 150},     {28.05, 28},
               {2.4999, 2}, {2.5001, 3}, {1e12, INT32_MAX}, {-1e12, INT32_MIN}};
  for (const Case& k : cases) EXPECT_EQ(RoundHalfEven(k.v), k.expected) << k.v;
}

TEST(TypesTest, ColorToRgbThroughReplaceableScheme) {
  EXPECT_EQ(ColorToRGB(clRed), clRed);
  EXPECT_EQ(ColorToRGB(clNone), clNone);
  EXPECT_EQ(ColorToRGB(clDefault), clDefault);
  EXPECT_EQ(ColorToRGB(0x02123456), 0x123456) << "only the RGB part of other values";
  EXPECT_EQ(ColorToRGB(clWindow), clWhite);
  EXPECT_EQ(ColorToRGB(clWindowText), clBlack);
  EXPECT_EQ(ColorToRGB(SystemColor(200)), clBlack) << "an index past the table";

  TColorScheme dark = DefaultColorScheme();
  dark.Colors[COLOR_WINDOW] = RGB(30, 30, 30);
  SetColorScheme(dark);
  EXPECT_EQ(ColorToRGB(clWindow), RGB(30, 30, 30));
  // The scheme outlives the test, so it is put back for whatever runs later in the process. A
  // failed EXPECT_EQ above still reaches this line; an ASSERT_EQ would skip it.
  SetColorScheme(DefaultColorScheme());
  EXPECT_EQ(ColorToRGB(clWindow), clWhite);
}

TEST(TypesTest, ColorNames) {
  struct Case {
    TColor c;
    const char* name;
  } cases[] = {{clBlack, "clBlack"},     {clSilver, "clSilver"},       {clGray, "clGray"},
               {clWindow, "clWindow"},   {clHighlight, "clHighlight"}, {clNone, "clNone"},
               {clDefault, "clDefault"}, {clMedGray, "clMedGray"}};
  for (const Case& k : cases) {
    std::string name;
    ASSERT_TRUE(ColorToIdent(k.c, name)) << k.name;
    EXPECT_EQ(name, k.name);
    TColor back = 0;
    ASSERT_TRUE(IdentToColor(k.name, back));
    EXPECT_EQ(back, k.c);
  }
  // An alias goes one way: clLtGray reads as the value of clSilver, and the loop above shows that
  // value being written as "clSilver".
  TColor c = 0;
  EXPECT_TRUE(IdentToColor("clLtGray", c)) << "aliases are read";
  EXPECT_EQ(c, clSilver);
  EXPECT_TRUE(IdentToColor("CLWINDOWTEXT", c));
  EXPECT_EQ(c, clWindowText);
  std::string name;
  EXPECT_FALSE(ColorToIdent(RGB(1, 2, 3), name));
  EXPECT_FALSE(IdentToColor("clPlaid", c));
}

TEST(TypesTest, RectangleIntersectionAndUnion) {
  TRect r{9, 9, 9, 9};
  EXPECT_TRUE(IntersectRect(r, Rect(0, 0, 10, 10), Rect(5, 5, 20, 20)));
  EXPECT_EQ(r, Rect(5, 5, 10, 10));
  // Right and bottom edges are exclusive, so x = 10 belongs to the second rectangle only. r still
  // holds (5, 5, 10, 10) from the call before, so the next check proves that a failed intersection
  // clears it.
  EXPECT_FALSE(IntersectRect(r, Rect(0, 0, 10, 10), Rect(10, 0, 20, 10))) << "edges only touch";
  EXPECT_EQ(r, TRect{});
  EXPECT_EQ(UnionRect(Rect(0, 0, 1, 1), Rect(5, 5, 6, 7)), Rect(0, 0, 6, 7));
  EXPECT_EQ(UnionRect(TRect{}, Rect(5, 5, 6, 7)), Rect(5, 5, 6, 7)) << "empty adds nothing";
  // Zero width is enough to be empty, whatever the height. Two empty rectangles give the all-zero
  // one, not (3, 3, 3, 9).
  EXPECT_EQ(UnionRect(Rect(3, 3, 3, 9), TRect{}), TRect{});
}

TEST(TypesTest, ListIndexErrorMessage) {
  TKDIntegerList list(3, 7);
  try {
    list.Get(3);
    FAIL() << "no exception";
  } catch (const EListError& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (3)");
  }
  EXPECT_THROW(list.Insert(-1, 0), EListError);

  // A move to a place outside the list is refused before the object leaves its slot.
  TKDList<int> owned;
  for (int i = 0; i < 3; ++i) owned.Add(std::make_unique<int>(i));
  // A non-owning pointer that identifies the object: a move changes its slot but not its address,
  // so it can be compared afterwards.
  int* first = owned[0];
  EXPECT_THROW(owned.Move(0, 3), EListError);
  ASSERT_EQ(owned.Count(), 3);
  EXPECT_EQ(owned[0], first);
  owned.Move(0, 2);
  EXPECT_EQ(owned[2], first);
}

// tfLast sits on bit 15, the highest bit of 16-bit storage and one that 8-bit storage lacks; both
// tests below depend on that.
enum TTestFlag { tfA, tfB, tfC, tfD, tfE, tfLast = 15 };
TEST(TypesTest, SetsStoreMemberNInBitN) {
  EXPECT_EQ((TFontStyles{fsBold, fsUnderline}).Value(), 5u);
  using TFlags16 = TSet<TTestFlag, uint16_t>;
  TFlags16 s{tfA, tfB, tfLast};
  EXPECT_EQ(s.Value(), 0x8003u);
  s.Exclude(tfLast);
  EXPECT_EQ(s.Value(), 3u);
  EXPECT_EQ(TFlags16::FromValue(3331).Contains(tfD), false);  // 3331 = 0b110100000011
  EXPECT_TRUE(TFlags16::FromValue(3331).Contains(tfB));
  EXPECT_TRUE((TFlags16{tfA}).SubsetOf(s));
  EXPECT_EQ((s - TFlags16{tfA}).Value(), 2u);
}

TEST(TypesTest, SetMembersOutsideTheStorageWidthHaveNoBit) {
  using TFlags8 = TSet<TTestFlag, uint8_t>;
  TFlags8 s{tfA};
  s.Include(tfLast);                      // bit 15 does not exist in 8 bits
  s.Include(static_cast<TTestFlag>(-1));  // nor does a negative member read from outside
  // Both members are ignored, not wrapped to a bit in range: 15 taken modulo 8 would have set bit
  // 7 and given 129.
  EXPECT_EQ(s.Value(), 1u);
  EXPECT_FALSE(s.Contains(tfLast));
  EXPECT_FALSE(TFlags8::FromValue(0xFF).Contains(static_cast<TTestFlag>(200)));
}

}  // namespace
}  // namespace kd
