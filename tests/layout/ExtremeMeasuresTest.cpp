// Measures set by code anywhere in 32 bits: formatting combines them without overflow (the
// sanitizers of the test build stop at any), line tops still follow one another and the
// document's size stays in range.
#include <climits>
#include <functional>

#include "tests/layout/FormatFixture.h"

namespace kd {
namespace {

struct TExtremeCase {
  const char* Name;
  std::function<void(FormatFixture&, TKDViewSettings&, TParaInfo&)> Set;
};

class ExtremeMeasures : public FormatFixture, public ::testing::WithParamInterface<TExtremeCase> {};

TEST_P(ExtremeMeasures, FormatWithoutOverflow) {
  GetParam().Set(*this, data.View, Para(0));
  Text("first words of a paragraph");
  Joined(" that goes on", 1);
  Text("second paragraph");
  data.ItemAt(2)->SetNewLine(true);
  Text("third");
  Format();
  ASSERT_GT(Count(), 0);
  EXPECT_GE(data.DocumentHeight, 0);
  EXPECT_GE(data.DocumentWidth, 0);
  for (int32_t i = 1; i < Count(); ++i)
    if (D(i).BeginsLine) {
      EXPECT_GE(D(i).Top, D(i - 1).Top) << Dump();
    }
}

// Hit testing of such a document: points anywhere in 32 bits, scroll offsets at the limits and
// item offsets out of range give answers without overflow, and the corner of every drawing item
// with an area still finds a drawing item.
TEST_P(ExtremeMeasures, HitTestWithoutOverflow) {
  GetParam().Set(*this, data.View, Para(0));
  Text("first words of a paragraph");
  Joined(" that goes on", 1);
  Box(KDMaxMeasure, KDMaxMeasure, kdvaOnBaseline, true);
  Text("second");
  Format();
  ASSERT_GT(Count(), 0);
  const int32_t points[][2] = {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, {0, INT32_MAX},
                               {INT32_MAX, 0},         {INT32_MIN, 0},         {0, 0}};
  for (const auto& p : points) {
    int32_t d = -1, o = 0;
    data.FindCaretPos(p[0], p[1], false, d, o);
    EXPECT_GE(d, 0);  // every point has a nearest caret position
    data.FindCaretPos(p[0], p[1], true, d, o);
    data.FindDrawItemAt(p[0], p[1]);
    data.UpdateLastHit(p[0], p[1], INT32_MAX, INT32_MAX);
    data.UpdateLastHit(p[0], p[1], INT32_MIN, INT32_MIN);
    TCustomKDFormattedData::TKDWordAtPoint word;
    data.WordAtPoint(p[0], p[1], false, word);
  }
  for (int32_t i = 0; i < Count(); ++i) {
    if (D(i).Width <= 0 || D(i).Height <= 0) continue;
    EXPECT_GE(data.FindDrawItemAt(D(i).Left, D(i).Top), 0) << "drawing item " << i << Dump();
    int32_t itemNo = -1, offset = 0, d = -1, o = 0;
    data.DrawItemToItemPos(i, INT32_MAX, itemNo, offset);
    data.ItemToDrawItemPos(itemNo, INT32_MIN, d, o);
    EXPECT_EQ(d, data.ItemAt(itemNo)->FirstDrawItemNo);
  }
}

const TExtremeCase kCases[] = {
    {"NegativeLeftMargin", [](auto&, auto& v, auto&) { v.LeftMargin = -INT32_MAX; }},
    {"HugeRightMargin", [](auto&, auto& v, auto&) { v.RightMargin = INT32_MAX; }},
    {"HugeClientWidth", [](auto&, auto& v, auto&) { v.ClientWidth = INT32_MAX; }},
    {"HugeTopMargin", [](auto&, auto& v, auto&) { v.TopMargin = INT32_MAX; }},
    {"HugeMinTextWidth", [](auto&, auto& v, auto&) { v.MinTextWidth = INT32_MAX; }},
    {"HugeLeftIndent", [](auto&, auto&, auto& p) { p.LeftIndent = INT32_MAX; }},
    {"HugeRightIndent", [](auto&, auto&, auto& p) { p.RightIndent = INT32_MAX; }},
    {"HugeFirstIndent", [](auto&, auto&, auto& p) { p.FirstIndent = INT32_MAX; }},
    {"LowestFirstIndent", [](auto&, auto&, auto& p) { p.FirstIndent = INT32_MIN; }},
    {"HugeSpaceBefore", [](auto&, auto&, auto& p) { p.SpaceBefore = INT32_MAX; }},
    {"HugeSpaceAfter", [](auto&, auto&, auto& p) { p.SpaceAfter = INT32_MAX; }},
    {"HugeIndentsRightAligned",
     [](auto&, auto&, auto& p) {
       p.LeftIndent = INT32_MAX;
       p.Alignment = kdaRight;
     }},
    {"HugeAtLeastHeight",
     [](auto&, auto&, auto& p) {
       p.LineSpacingType = kdlsLineHeightAtLeast;
       p.LineSpacing = INT32_MAX;
     }},
    {"HugeExactHeight",
     [](auto&, auto&, auto& p) {
       p.LineSpacingType = kdlsLineHeightExact;
       p.LineSpacing = INT32_MAX;
     }},
    {"HugeSpaceBetween",
     [](auto&, auto&, auto& p) {
       p.LineSpacingType = kdlsSpaceBetween;
       p.LineSpacing = INT32_MAX;
     }},
    {"HugePercent", [](auto&, auto&, auto& p) { p.LineSpacing = INT32_MAX; }},
};

INSTANTIATE_TEST_SUITE_P(Cases, ExtremeMeasures, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace kd
