// Item positions to drawing items on runs of many lines: every item offset lands on the first
// drawing item of its item that reaches it, and the first drawing item of each item is found,
// whatever the number of lines in between.
#include "tests/layout/FormatFixture.h"

namespace kd {
namespace {

class ItemPositions : public FormatFixture {
 protected:
  // A run of 6-pixel characters without a space breaks every 50 characters at width 300.
  void SetUp() override {
    FormatFixture::SetUp();
    Text("short");
    Text(std::string(5003, 'x'));
    Joined(" tail");
    Box(20, 10, kdvaOnBaseline, true);
    Text("last");
    Format();
    ASSERT_GT(Count(), 100) << Dump();
  }
};

TEST_F(ItemPositions, FirstDrawItemOfEachItem) {
  for (int32_t item = 0; item < data.CountItems(); ++item) {
    int32_t expected = -1;
    for (int32_t d = 0; d < Count() && expected < 0; ++d)
      if (D(d).ItemNo == item) expected = d;
    EXPECT_EQ(expected, data.FindFirstDrawItemOfItem(item)) << "item " << item;
  }
  EXPECT_EQ(-1, data.FindFirstDrawItemOfItem(data.CountItems()));
  EXPECT_EQ(-1, data.FindFirstDrawItemOfItem(-2));
}

TEST_F(ItemPositions, EveryOffsetOfTheLongRun) {
  const int32_t item = 1, size = 5003;
  const int32_t first = data.FindFirstDrawItemOfItem(item);
  int32_t last = first;
  while (last + 1 < Count() && D(last + 1).ItemNo == item) ++last;
  ASSERT_GT(last - first, 90);
  for (int32_t offset = -1; offset <= size + 3; ++offset) {
    int32_t d = -1, o = 0;
    data.ItemToDrawItemPos(item, offset, d, o);
    ASSERT_GE(d, first);
    ASSERT_LE(d, last);
    const TKDDrawLineInfo& di = D(d);
    // d reaches the offset and the one before it does not (or d is the item's last one).
    if (d < last) {
      EXPECT_LE(offset, di.Offset + di.Length) << "offset " << offset;
    }
    if (d > first) {
      EXPECT_GT(offset, D(d - 1).Offset + D(d - 1).Length) << "offset " << offset;
    }
    EXPECT_EQ(std::clamp(offset - di.Offset + 1, 1, di.Length + 1), o) << "offset " << offset;
    // And back to the item offset where it lies inside the drawing item.
    if (offset >= di.Offset && offset <= di.Offset + di.Length) {
      int32_t itemNo = -1, back = 0;
      data.DrawItemToItemPos(d, o, itemNo, back);
      EXPECT_EQ(item, itemNo);
      EXPECT_EQ(offset, back);
    }
  }
}

}  // namespace
}  // namespace kd
