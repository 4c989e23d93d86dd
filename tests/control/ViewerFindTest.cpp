// Finding text in a viewer on the fake window host with the fixed-metrics canvas: the search
// itself over a small document (a paragraph of three differently styled runs, a second
// paragraph, a horizontal line, a paragraph with a forced line start), then what the viewer does
// with a match (selection, OnSelect, scrolling it into view).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "control/Keldoc.h"
#include "document/KDItemBase.h"
#include "style/KDStyle.h"
#include "tests/support/FakeWindowHost.h"
#include "tests/support/FixedCanvas.h"

namespace kd {
namespace {

struct FindFixture : ::testing::Test {
  TKDSystemSettings savedSettings = SystemSettings();
  TScopedFixedBitmapCanvases fixedBitmaps;
  TKDStyle style{nullptr};
  TKeldoc viewer{nullptr};
  std::unique_ptr<TFakeWindowHost> host;
  int32_t selects = 0;

  void SetUp() override {
    viewer.SetName("Keldoc1");
    viewer.SetStyle(&style);
    host = std::make_unique<TFakeWindowHost>(viewer, TSize{300, 200});
    viewer.OnSelect = [this](TObject*) { ++selects; };
    // 0..2: "Hello " "Wor" "ld." in styles 0, 1, 3 of one paragraph; 3: "world, WORLDWIDE
    // world"; 4: a line; 5: "Ünïcode wörld" (2-byte letters); 6: "Straße" after a forced line
    // start inside the paragraph of 5.
    viewer.AppendTextRun("Hello ", 0, 0);
    viewer.AppendTextRun("Wor", 1, -1);
    viewer.AppendTextRun("ld.", 3, -1);
    viewer.AppendTextRun("world, WORLDWIDE world", 0, 0);
    viewer.AppendDefaultLine();
    viewer.AppendTextRun("\u00DCn\u00EFcode W\u00D6rld", 0, 0);
    auto next = std::make_unique<TKDTextItemInfo>(nullptr);
    next->StyleNo = 0;
    next->ParaNo = 0;
    next->SetNewLine(true);
    viewer.AppendItem("Stra\u00DFe", std::move(next));
    viewer.FormatDocument();
  }
  void TearDown() override {
    host.reset();
    SystemSettings() = savedSettings;
  }
  TKeldocKDData& Data() { return viewer.KDData(); }
  std::string Range(const TKDTextRange& r) {
    return std::to_string(r.StartItemNo) + ":" + std::to_string(r.StartOffset) + "-" +
           std::to_string(r.EndItemNo) + ":" + std::to_string(r.EndOffset);
  }
};

TEST_F(FindFixture, FindTextCases) {
  struct Case {
    const char* name;
    std::string what;
    TKDSearchOptions options;
    int32_t fromItem, fromOffset;
    std::string expected;  // "item:offset-item:offset", "" for no match
  } cases[] = {
      {"across runs of three styles", "o World.", {}, -1, 0, "0:5-2:4"},
      {"case folded", "WORLD", {}, -1, 0, "1:1-2:3"},
      {"case kept", "WORLD", {kdsoMatchCase}, -1, 0, "3:8-3:13"},
      {"from a position", "world", {}, 1, 2, "3:1-3:6"},
      {"at the position itself", "world", {}, 3, 1, "3:1-3:6"},
      {"whole word skips WORLDWIDE", "world", {kdsoWholeWord}, 3, 2, "3:18-3:23"},
      {"whole word: a delimiter after", "World", {kdsoWholeWord}, -1, 0, "1:1-2:3"},
      {"not whole inside a word", "orld", {kdsoWholeWord}, -1, 0, ""},
      {"backward from the end", "world", {kdsoBackward}, -1, 0, "3:18-3:23"},
      {"backward before a position", "world", {kdsoBackward}, 3, 18, "3:8-3:13"},
      {"backward ends at the position", "world", {kdsoBackward}, 3, 23, "3:18-3:23"},
      {"no wrap at the end", "hello", {}, 3, 2, ""},
      {"wrap to the top", "hello", {kdsoWrap}, 3, 2, "0:1-0:6"},
      {"wrap backward to the end", "wide", {kdsoBackward, kdsoWrap}, 0, 1, "3:13-3:17"},
      {"two-byte letters folded", "\u00FCn\u00CFcode w\u00F6RLD", {}, -1, 0, "5:1-5:17"},
      {"two-byte letter kept in case", "\u00F6", {kdsoMatchCase}, -1, 0, ""},
      {"sharp s", "stra\u00DFe", {}, -1, 0, "6:1-6:8"},
      {"not across paragraphs", "world\u00DCn", {}, -1, 0, ""},
      {"not across a forced line start", "rldStra", {}, -1, 0, ""},
      {"not across a line", "worldWorld", {}, -1, 0, ""},
      {"forward from the line", "code", {}, 4, 0, "5:6-5:10"},
      {"backward from the line", "world", {kdsoBackward}, 4, 1, "3:18-3:23"},
      {"backward from past the end", "e", {kdsoBackward}, 99, 0, "6:7-6:8"},
      {"forward from past the end", "e", {}, 99, 0, ""},
      {"no match", "planet", {kdsoWrap}, -1, 0, ""},
      {"empty text", "", {kdsoWrap}, -1, 0, ""},
  };
  for (const Case& c : cases) {
    TKDTextRange r;
    const bool ok = FindText(Data(), c.what, c.options, c.fromItem, c.fromOffset, r);
    EXPECT_EQ(ok ? Range(r) : std::string(), c.expected) << c.name;
  }
}

// Matches are reported in the items that hold their ends, also next to empty items of the
// stretch and at a multi-byte character that ends an item.
TEST_F(FindFixture, MatchEndsBesideEmptyItems) {
  viewer.ClearDocument();
  viewer.AppendTextRun("ab", 0, 0);          // 0
  viewer.AppendTextRun("", 1, -1);           // 1
  viewer.AppendTextRun("c\u00E9", 0, -1);    // 2: "cé"
  viewer.AppendTextRun("", 1, -1);           // 3
  viewer.AppendTextRun(" d\u00E9f", 0, -1);  // 4: " déf"
  struct Case {
    const char* name;
    std::string what;
    TKDSearchOptions options;
    int32_t fromItem, fromOffset;
    std::string expected;
  } cases[] = {
      {"across an empty item", "bc", {}, -1, 0, "0:2-2:2"},
      {"ending on a two-byte letter", "C\u00C9", {}, -1, 0, "2:1-2:4"},
      {"whole word across empty items", "abc\u00E9", {kdsoWholeWord}, -1, 0, "0:1-2:4"},
      {"from inside a two-byte letter", "\u00E9", {}, 2, 3, "4:3-4:5"},
      {"from an empty item", "d", {}, 3, 1, "4:2-4:3"},
      {"backward from the empty item", "\u00E9", {kdsoBackward}, 3, 1, "2:2-2:4"},
  };
  for (const Case& c : cases) {
    TKDTextRange r;
    const bool ok = FindText(Data(), c.what, c.options, c.fromItem, c.fromOffset, r);
    EXPECT_EQ(ok ? Range(r) : std::string(), c.expected) << c.name;
  }
}

TEST_F(FindFixture, FindSelectsTheNextMatchAndScrollsToIt) {
  viewer.ClearDocument();
  for (int i = 0; i < 40; ++i) viewer.AppendTextRun(i == 30 ? "needle here" : "hay", 0, 0);
  viewer.AppendTextRun("another needle", 0, 0);
  viewer.FormatDocument();
  selects = 0;
  ASSERT_EQ(viewer.VertPosition, 0);
  ASSERT_TRUE(viewer.Find("needle"));
  EXPECT_EQ(Data().SelectionText(), "needle");
  EXPECT_EQ(selects, 1);
  int32_t s = 0, e = 0, so = 0, eo = 0;
  Data().GetSelItemBounds(true, s, e, so, eo);
  EXPECT_EQ(s, 30);
  // Line 30 is at y 5 + 30 * 13 = 395: the view moved so it shows it.
  const int32_t top = viewer.VertPosition * viewer.VertUnitSize;
  EXPECT_LE(top, 395);
  EXPECT_GE(top + 200, 395 + 13);

  ASSERT_TRUE(viewer.Find("needle"));  // on from the end of the selection
  Data().GetSelItemBounds(true, s, e, so, eo);
  EXPECT_EQ(s, 40);
  EXPECT_FALSE(viewer.Find("needle"));  // no wrap: the selection stays
  Data().GetSelItemBounds(true, s, e, so, eo);
  EXPECT_EQ(s, 40);
  ASSERT_TRUE(viewer.Find("needle", {kdsoBackward}));
  Data().GetSelItemBounds(true, s, e, so, eo);
  EXPECT_EQ(s, 30);
  ASSERT_TRUE(viewer.Find("NEEDLE", {kdsoBackward, kdsoWrap}));
  Data().GetSelItemBounds(true, s, e, so, eo);
  EXPECT_EQ(s, 40);
  EXPECT_EQ(selects, 4);
}

}  // namespace
}  // namespace kd
