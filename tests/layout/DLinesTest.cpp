// Searches of the formatted data over its drawing items.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "document/CKDData.h"
#include "document/KDItem.h"
#include "layout/DLines.h"

namespace kd {
namespace {

struct TDrawSpec {
  int32_t Top;
  int32_t ItemNo;
  bool BeginsLine;
};

void Fill(TKDDrawLines& lines, const std::vector<TDrawSpec>& specs) {
  for (const TDrawSpec& s : specs)
    lines.Add(std::make_unique<TKDDrawLineInfo>(0, s.Top, 10, 16, s.ItemNo, s.BeginsLine));
}

// Three lines; on the middle one a drawing item of a larger font stands 4 pixels higher, so Tops
// do not grow monotonically inside a line.
//   index:   0   1 | 2   3   4 | 5   6
//   Top:    10  10 |30  26  30 |50  50
//   ItemNo:  0   1 | 1   2   3 | 3   4
class ThreeLines : public ::testing::Test {
 protected:
  void SetUp() override {
    Fill(lines, {{10, 0, true},
                 {10, 1, false},
                 {30, 1, true},
                 {26, 2, false},
                 {30, 3, false},
                 {50, 3, true},
                 {50, 4, false}});
  }
  TKDDrawLines lines;
};

struct TFindCase {
  const char* Name;
  int32_t Y;
  TKDFindMode Mode;
  int32_t Expected;
};

std::ostream& operator<<(std::ostream& os, const TFindCase& c) { return os << c.Name; }

TEST_F(ThreeLines, FindDrawItemAtY) {
  const TFindCase cases[] = {
      {"above the first top, paint start", 5, kdfmPaintStart, 0},
      {"on the first top, last item", 10, kdfmLastItem, 0},
      {"below all tops, last item", 60, kdfmLastItem, 6},
      {"on the third line's top, last item", 50, kdfmLastItem, 5},
      {"between the lines, last item", 20, kdfmLastItem, 2},
      // The bisection lands on the tall item of line 1; the forward walk starts there.
      {"inside the middle line, last item", 28, kdfmLastItem, 4},
      // Line 2 found: the answer is the last drawing item of line 0, two lines above.
      {"below all tops, paint start", 60, kdfmPaintStart, 1},
      {"on the third line's top, paint start", 50, kdfmPaintStart, 1},
      {"inside the middle line, paint start", 28, kdfmPaintStart, 0},
  };
  for (const TFindCase& c : cases) EXPECT_EQ(c.Expected, FindDrawItemAtY(lines, c.Y, c.Mode)) << c;
}

TEST_F(ThreeLines, VisibleItemsAndItemSearches) {
  // A view from y = 45, 10 pixels high: painting starts at line 0's last drawing item (ItemNo 1)
  // and ends at the first drawing item at or below y = 55, clamped to the last one (ItemNo 4).
  EXPECT_EQ(1, GetFirstVisibleItem(lines, 45));
  EXPECT_EQ(4, GetLastVisibleItem(lines, 45, 10));
  EXPECT_EQ(0, GetFirstVisibleItem(lines, 0));
  EXPECT_EQ(3, GetLastVisibleItem(lines, 20, 30));  // y = 50: drawing item 5

  EXPECT_EQ(1, FindFirstDrawItemOfItem(lines, 1));
  EXPECT_EQ(4, FindFirstDrawItemOfItem(lines, 3));
  EXPECT_EQ(-1, FindFirstDrawItemOfItem(lines, 9));
  EXPECT_EQ(-1, FindFirstDrawItemOfItem(lines, -1));
}

TEST_F(ThreeLines, GetLineRange) {
  struct {
    int32_t D, First, Last;
  } const cases[] = {{0, 0, 1}, {1, 0, 1}, {2, 2, 4}, {3, 2, 4}, {4, 2, 4}, {6, 5, 6}};
  for (const auto& c : cases) {
    int32_t first = -9, last = -9;
    GetLineRange(lines, c.D, first, last);
    EXPECT_EQ(c.First, first) << "d=" << c.D;
    EXPECT_EQ(c.Last, last) << "d=" << c.D;
  }
  int32_t first = 0, last = 0;
  EXPECT_THROW(GetLineRange(lines, 7, first, last), EListError);
  EXPECT_THROW(GetLineRange(lines, -1, first, last), EListError);
}

TEST(DrawLines, EmptyAndSingleLine) {
  TKDDrawLines empty;
  for (int32_t y : {-5, 0, 100}) {
    EXPECT_EQ(0, FindDrawItemAtY(empty, y, kdfmPaintStart));
    EXPECT_EQ(0, FindDrawItemAtY(empty, y, kdfmLastItem));
  }
  EXPECT_EQ(-1, GetFirstVisibleItem(empty, 0));
  EXPECT_EQ(-1, GetLastVisibleItem(empty, 0, 100));
  EXPECT_EQ(-1, FindFirstDrawItemOfItem(empty, 0));

  TKDDrawLines one;
  Fill(one, {{10, 0, true}, {8, 1, false}, {10, 2, false}});
  for (int32_t y : {0, 9, 10, 11, 1000}) EXPECT_EQ(0, FindDrawItemAtY(one, y, kdfmPaintStart));
  EXPECT_EQ(2, FindDrawItemAtY(one, 1000, kdfmLastItem));
  EXPECT_EQ(2, GetLastVisibleItem(one, 0, 1000));

  // A list that does not start with a line start still finds line 0.
  TKDDrawLines noStart;
  Fill(noStart, {{10, 0, false}, {20, 1, false}, {30, 2, true}});
  int32_t first = -1, last = -1;
  GetLineRange(noStart, 1, first, last);
  EXPECT_EQ(0, first);
  EXPECT_EQ(1, last);
}

// Two items: "héllo wörld" (text, 13 bytes) and a picture named "pic". Drawing items: 0 shows
// "héllo " (bytes 1..7), 1 shows "wörld" (bytes 8..13), 2 the picture.
class DrawItemText : public ::testing::Test {
 protected:
  void SetUp() override {
    text.StyleNo = 0;
    picture.StyleNo = -3;
    items.AddObject("h\xC3\xA9llo w\xC3\xB6rld", &text);
    items.AddObject("pic", &picture);
    auto add = [&](int32_t itemNo, int32_t offset, int32_t length) {
      auto d = std::make_unique<TKDDrawLineInfo>(0, 0, 10, 10, itemNo, true);
      d->Offset = offset;
      d->Length = length;
      lines.Add(std::move(d));
    };
    add(0, 1, 7);
    add(0, 8, 6);
    add(1, 0, 0);
  }
  TKDTextItemInfo text{nullptr};
  TKDNonTextItemInfo picture{nullptr};
  TKDItemList items;
  TKDDrawLines lines;
};

TEST_F(DrawItemText, WholeAndPartialTexts) {
  EXPECT_EQ("h\xC3\xA9llo ", lines.GetDrawItemText(0, items));
  EXPECT_EQ("w\xC3\xB6rld", lines.GetDrawItemText(1, items));
  EXPECT_EQ("", lines.GetDrawItemText(2, items));  // a picture has no text, whatever its name

  struct {
    const char* Name;
    int32_t D, Count, From;
    const char* Expected;
  } const cases[] = {
      {"middle", 1, 2, 2, "\xC3\xB6"},
      {"count past the end stops at the drawing item's end", 1, 50, 4, "rld"},
      {"from the last character", 0, 9, 7, " "},
      {"count cutting a character takes it whole", 0, 2, 1, "h\xC3\xA9"},
      {"from inside a character starts after it", 0, 2, 3, "ll"},
      {"from past the end", 1, 3, 7, ""},
      {"count 0", 1, 0, 1, ""},
      {"from 0", 1, 3, 0, ""},
      {"non-text", 2, 5, 1, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.Expected, lines.GetDrawItemSubText(c.D, items, c.Count, c.From)) << c.Name;
  EXPECT_THROW(lines.GetDrawItemText(3, items), EListError);
}

}  // namespace
}  // namespace kd
