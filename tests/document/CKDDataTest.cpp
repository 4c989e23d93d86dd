// The document item list: adding rules, removal, checkpoints, notifications, queries, walking.
#include <gtest/gtest.h>

#include <memory>

#include "document/CKDData.h"
#include "document/KDItem.h"
#include "tests/document/RecordingData.h"

namespace kd {
namespace {

using test::RecordingData;

std::unique_ptr<TCustomKDItemInfo> Text(int32_t paraNo, TKDItemFlags flags = {}) {
  auto item = std::make_unique<TKDTextItemInfo>(nullptr);
  item->ParaNo = paraNo;
  item->ItemFlags = flags;
  return item;
}

// ---------------------------------------------------------------------------
// Add: paragraph and line rules.

enum class Before { Nothing, TextInPara3, Line };

struct AddCase {
  const char* name;
  Before before;
  int32_t paraNo;
  TKDItemFlags flags;
  bool fullLine;  // the added item is a horizontal line
  int32_t wantPara;
  TKDItemFlags wantFlags;
};

// Failures and test lists show the case by its name.
void PrintTo(const AddCase& c, std::ostream* os) { *os << c.name; }

class AddRules : public ::testing::TestWithParam<AddCase> {};

TEST_P(AddRules, FlagsAndParagraph) {
  const AddCase& c = GetParam();
  RecordingData doc;
  if (c.before == Before::TextInPara3) doc.AppendTextRun("a", 0, 3);
  if (c.before == Before::Line) doc.AppendDefaultLine();
  std::unique_ptr<TCustomKDItemInfo> item;
  if (c.fullLine) {
    item = std::make_unique<TKDBreakItemInfo>(nullptr);
    item->ParaNo = c.paraNo;
    item->ItemFlags = c.flags;
  } else {
    item = Text(c.paraNo, c.flags);
  }
  doc.AppendItem("x", std::move(item));
  const TCustomKDItemInfo* got = doc.ItemAt(doc.CountItems() - 1);
  EXPECT_EQ(got->ParaNo, c.wantPara) << doc.Dump();
  EXPECT_EQ(got->ItemFlags.Value(), c.wantFlags.Value()) << doc.Dump();
  EXPECT_EQ(got->TextOrName, "x");
}

INSTANTIATE_TEST_SUITE_P(
    Document, AddRules,
    ::testing::Values(
        AddCase{"ContinueFirstItem", Before::Nothing, -1, {}, false, 0, {}},
        AddCase{"ContinueText", Before::TextInPara3, -1, {}, false, 3, {kdifJoinsPrevious}},
        // Joining clears the page break and the line break the item came with.
        AddCase{"ContinueClearsLineFlags",
                Before::TextInPara3,
                -1,
                {kdifNewLine, kdifStartsNewPage, kdifWideText},
                false,
                3,
                {kdifJoinsPrevious, kdifWideText}},
        AddCase{"NeverContinueALine", Before::Line, -1, {}, false, 0, {}},
        AddCase{
            "JoinFlagDroppedForOwnPara", Before::TextInPara3, 2, {kdifJoinsPrevious}, false, 2, {}},
        AddCase{"NewLineKept", Before::TextInPara3, 2, {kdifNewLine}, false, 2, {kdifNewLine}},
        AddCase{"NewLineDroppedOnFirstItem", Before::Nothing, 2, {kdifNewLine}, false, 2, {}},
        AddCase{"NewLineDroppedOnFullLineItem", Before::TextInPara3, 0, {kdifNewLine}, true, 0, {}},
        AddCase{"PageBreakKept",
                Before::TextInPara3,
                1,
                {kdifStartsNewPage},
                false,
                1,
                {kdifStartsNewPage}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Document, NewParasDisallowedTurnsParagraphsIntoLines) {
  RecordingData doc;
  doc.NewParasAllowed = false;
  doc.AppendTextRun("a", 0, 0);
  doc.AppendTextRun("b", 0, 0);
  doc.AppendDefaultLine();
  EXPECT_FALSE(doc.ItemAt(0)->HasNewLine());  // never on the first item
  EXPECT_TRUE(doc.ItemAt(1)->HasNewLine());
  EXPECT_FALSE(doc.ItemAt(2)->HasNewLine());  // never on a full-line item
}

TEST(Document, AppendTextRunAndLine) {
  RecordingData doc;
  doc.AppendTextRun("neg", -5, 2, 77);
  doc.AppendLine(3, 2, clRed, 9);
  doc.AppendDefaultLine(0);
  ASSERT_EQ(doc.CountItems(), 3);
  EXPECT_EQ(doc.ItemAt(0)->StyleNo, kdskParaDefault);
  EXPECT_EQ(doc.ItemAt(0)->Tag, 77);
  EXPECT_EQ(doc.ParaOf(0), 2);
  auto* line = dynamic_cast<TKDBreakItemInfo*>(doc.ItemAt(1));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->Thickness, 3);
  EXPECT_EQ(line->LineStyle, 2);
  EXPECT_EQ(line->BreakColor, clRed);
  EXPECT_EQ(line->Tag, 9);
  EXPECT_EQ(line->ParaNo, 0);
  EXPECT_TRUE(line->TextOrName.empty());
  auto* def = dynamic_cast<TKDBreakItemInfo*>(doc.ItemAt(2));
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->Thickness, 1);
  EXPECT_EQ(def->LineStyle, 0);
  EXPECT_EQ(def->BreakColor, 536870911);
}

// Without a style sheet a tab becomes 8 spaces.
TEST(Document, TabsWithoutStyleSheet) {
  RecordingData doc;
  doc.AppendTextRun("a\tb\t", 0, 0);
  EXPECT_EQ(doc.TextOf(0), "a        b        ");
}

// A class that replaces DefaultTextItemClass is used for text runs.
class MarkedTextItem : public TKDTextItemInfo {
 public:
  using TKDTextItemInfo::TKDTextItemInfo;
};

TEST(Document, TextRunsUseDefaultTextItemClass) {
  const TKDItemClass* saved = DefaultTextItemClass;
  DefaultTextItemClass = &KDItemClassOf<MarkedTextItem>();
  RecordingData doc;
  doc.AppendTextRun("a", 0, 0);
  DefaultTextItemClass = saved;
  EXPECT_NE(dynamic_cast<MarkedTextItem*>(doc.ItemAt(0)), nullptr);
}

// ---------------------------------------------------------------------------
// Notifications.

TEST(Document, NotificationsOnAddAndClear) {
  RecordingData doc;
  doc.OnAction = [](TKDItemAction a, std::string& text) {
    if (a == kdiaInserting) text = "<" + text + ">";
  };
  doc.AppendTextRun("t", 0, 0);
  ASSERT_EQ(doc.Actions.size(), 2u);
  EXPECT_EQ(doc.Actions[0].Action, kdiaInserting);
  EXPECT_EQ(doc.Actions[1].Action, kdiaInserted);
  EXPECT_EQ(doc.Actions[1].Text, "");
  EXPECT_EQ(doc.Actions[1].Count, 1);  // raised after the item is in the list
  EXPECT_EQ(doc.TextOf(0), "<t>");     // the handler's change is stored

  doc.Actions.clear();
  doc.DocState.Include(dsFormatting);
  doc.Clear();
  ASSERT_EQ(doc.Actions.size(), 1u);
  EXPECT_EQ(doc.Actions[0].Action, kdiaDestroying);
  EXPECT_EQ(doc.Actions[0].Text, "<t>");
  EXPECT_TRUE(doc.Actions[0].Clearing);
  EXPECT_FALSE(doc.DocState.Contains(dsClearing));  // restored
  EXPECT_TRUE(doc.DocState.Contains(dsFormatting));
  EXPECT_EQ(doc.CountItems(), 0);
}

TEST(Document, ClearRestoresStateWhenAHandlerThrows) {
  RecordingData doc;
  doc.AppendTextRun("a", 0, 0);
  doc.AppendTextRun("b", 0, 0);
  doc.OnAction = [](TKDItemAction a, std::string& text) {
    if (a == kdiaDestroying && text == "b") throw EKeldocError("refused");
  };
  EXPECT_THROW(doc.Clear(), EKeldocError);
  EXPECT_FALSE(doc.DocState.Contains(dsClearing));
  // The item already destroyed has left the list; the refused one is still whole.
  ASSERT_EQ(doc.CountItems(), 1);
  EXPECT_EQ(doc.TextOf(0), "b");
  doc.OnAction = nullptr;
}

// A handler that refuses an item while it is added: the item never reaches the list, and the
// checkpoint meant for it is pending again instead of staying in the chain on a freed item.
// Its owned tag text goes with it (the sanitizers report a leak otherwise).
TEST(Document, AddRefusedByAHandlerLeavesNoTrace) {
  RecordingData doc;
  doc.SetOptions(doc.GetOptions() + TKDOptions{kdoTagsArePChars});
  doc.AppendTextRun("a", 0, 0);
  doc.SetPendingCheckpoint("cp", true, MakeTagText("cp tag"));
  doc.OnAction = [](TKDItemAction a, std::string&) {
    if (a == kdiaInserting) throw EKeldocError("refused");
  };
  EXPECT_THROW(doc.AppendTextRun("b", 0, 0, MakeTagText("b tag")), EKeldocError);
  doc.OnAction = nullptr;
  EXPECT_EQ(doc.CountItems(), 1);
  EXPECT_EQ(doc.FirstCheckpoint, nullptr);
  EXPECT_EQ(doc.LastCheckpoint, nullptr);
  ASSERT_NE(doc.PendingCheckpoint, nullptr);
  EXPECT_EQ(doc.PendingCheckpoint->Item, nullptr);
  EXPECT_EQ(doc.CheckpointCount, 1);

  // The next item takes the checkpoint.
  doc.AppendTextRun("c", 0, 0);
  ASSERT_NE(doc.FirstCheckpoint, nullptr);
  EXPECT_EQ(doc.FirstCheckpoint->Item, doc.ItemAt(1));
  EXPECT_STREQ(TagText(doc.FirstCheckpoint->Tag), "cp tag");
}

TEST(Document, InsertItemAt) {
  RecordingData doc;
  doc.AppendTextRun("a", 0, 0);
  doc.AppendTextRun("c", 0, 0);
  doc.OnAction = [](TKDItemAction a, std::string& text) {
    if (a == kdiaInserting) text += "!";
  };
  std::string text = "b";
  EXPECT_TRUE(doc.InsertItemAt(1, text, Text(0)));
  EXPECT_EQ(text, "b!");
  ASSERT_EQ(doc.CountItems(), 3);
  EXPECT_EQ(doc.TextOf(1), "b!");
  std::string bad = "z";
  EXPECT_THROW(doc.InsertItemAt(4, bad, Text(0)), EListError);
  EXPECT_EQ(doc.CountItems(), 3);
}

// ---------------------------------------------------------------------------
// Removal and index errors.

TEST(Document, RemoveItemsClamps) {
  RecordingData doc;
  for (const char* t : {"0", "1", "2", "3"}) doc.AppendTextRun(t, 0, 0);
  doc.RemoveItems(4, 1);  // start past the end: nothing
  doc.RemoveItems(-1, 2);
  doc.RemoveItems(1, 0);
  EXPECT_EQ(doc.CountItems(), 4);
  doc.RemoveItems(2, 100);  // count past the end: stops at the end
  ASSERT_EQ(doc.CountItems(), 2);
  EXPECT_EQ(doc.TextOf(1), "1");
  doc.RemoveItems(0, 1);
  ASSERT_EQ(doc.CountItems(), 1);
  EXPECT_EQ(doc.TextOf(0), "1");
}

TEST(Document, QueriesOutsideTheListRaiseListErrors) {
  RecordingData doc;
  EXPECT_THROW(doc.ItemAt(0), EListError);
  doc.AppendTextRun("abc", 0, 0);
  for (int32_t bad : {-1, 1, 1000}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(doc.ItemAt(bad), EListError);
    EXPECT_THROW(doc.TextOf(bad), EListError);
    EXPECT_THROW(doc.ParaOf(bad), EListError);
    EXPECT_THROW(doc.LengthOf(bad), EListError);
    EXPECT_THROW(doc.StartsLine(bad), EListError);
  }
  try {
    doc.ItemAt(5);
    FAIL();
  } catch (const EListError& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (5)");
  }
}

// With kdoTagsArePChars the tag texts of items and checkpoints belong to them; the sanitizers
// report a leak or a double free if removal, clearing or destruction gets this wrong.
TEST(Document, OwnedTagTextsFreedOnce) {
  RecordingData doc;
  doc.SetOptions(doc.GetOptions() + TKDOptions{kdoTagsArePChars});
  doc.AppendTextRun("a", 0, 0, MakeTagText("first"));
  doc.AppendTextRun("b", 0, 0, MakeTagText("second"));
  doc.AppendTextRun("c", 0, 0, MakeTagText("third"));
  doc.SetPendingCheckpoint("cp", false, MakeTagText("cp tag"));
  doc.AppendTextRun("d", 0, 0, MakeTagText("fourth"));
  EXPECT_STREQ(TagText(doc.ItemAt(1)->Tag), "second");
  doc.RemoveItems(1, 1);
  doc.SetPendingCheckpoint("pending", false, MakeTagText("pending tag"));
  doc.Clear();
  doc.AppendTextRun("e", 0, 0, MakeTagText("fifth"));  // freed by the destructor
}

// The option may change between adding and freeing: a tag text added with it on is freed with
// it off, and an integer tag added with it off is left alone with it on (freeing it as a text
// was undefined, and the sanitizers abort on it).
TEST(Document, TagOwnershipSurvivesTogglingTheOption) {
  const TKDOptions with = KDDefaultOptions + TKDOptions{kdoTagsArePChars};
  const TKDOptions without = KDDefaultOptions - TKDOptions{kdoTagsArePChars};
  RecordingData doc;
  doc.SetOptions(with);
  const TKDTag text = MakeTagText("owned");
  const TKDTag checkpointText = MakeTagText("checkpoint");
  doc.SetPendingCheckpoint("cp", false, checkpointText);
  doc.AppendTextRun("a", 0, 0, text);
  doc.SetOptions(without);
  constexpr TKDTag number = 0x5151;
  doc.AppendTextRun("b", 0, 0, number);
  ASSERT_TRUE(IsTagText(text));
  EXPECT_FALSE(IsTagText(number));
  EXPECT_STREQ(TagText(number), "");  // an integer is never read as a text

  doc.RemoveItems(0, 1);  // with the option off
  EXPECT_FALSE(IsTagText(text));
  EXPECT_FALSE(IsTagText(checkpointText));
  doc.SetOptions(with);
  doc.Clear();  // frees "b" with the option on; its integer is not a text
  EXPECT_EQ(doc.CountItems(), 0);
}

// ---------------------------------------------------------------------------
// Checkpoints.

TEST(Document, CheckpointChain) {
  RecordingData doc;
  EXPECT_EQ(doc.SetPendingCheckpoint("one", true, 5), 0);
  EXPECT_EQ(doc.SetPendingCheckpoint("ignored", false, 0), 0);  // one is pending already
  EXPECT_EQ(doc.CheckpointCount, 1);
  doc.AppendTextRun("a", 0, 0);
  ASSERT_NE(doc.FirstCheckpoint, nullptr);
  EXPECT_EQ(doc.FirstCheckpoint->Name, "one");
  EXPECT_TRUE(doc.FirstCheckpoint->RaiseEvent);
  EXPECT_EQ(doc.FirstCheckpoint->Item, doc.ItemAt(0));
  EXPECT_EQ(doc.ItemAt(0)->AttachedCheckpoint, doc.FirstCheckpoint);
  EXPECT_EQ(doc.PendingCheckpoint, nullptr);

  doc.AppendTextRun("b", 0, 0);
  // An item that arrives with a checkpoint record gets a chain checkpoint made from it.
  auto carrier = Text(0);
  carrier->AttachedCheckpoint = new TKDCPInfo{"two", nullptr, nullptr, false, nullptr, -1, 7};
  doc.AppendItem("c", std::move(carrier));
  doc.SetPendingCheckpoint("three", false, 0);
  EXPECT_EQ(doc.SetPendingCheckpoint("x", false, 0), 2);
  doc.AppendTextRun("d", 0, 0);
  EXPECT_EQ(doc.CheckpointCount, 3);

  TKDCPInfo* two = doc.ItemAt(2)->AttachedCheckpoint;
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->Name, "two");
  EXPECT_EQ(two->Tag, 7);
  EXPECT_EQ(two->Prev, doc.FirstCheckpoint);
  EXPECT_EQ(two->Next, doc.LastCheckpoint);
  EXPECT_EQ(doc.LastCheckpoint->Name, "three");

  // Removing the middle item joins the neighbours; removing the first moves FirstCheckpoint.
  doc.RemoveItems(2, 1);
  EXPECT_EQ(doc.CheckpointCount, 2);
  EXPECT_EQ(doc.FirstCheckpoint->Next, doc.LastCheckpoint);
  EXPECT_EQ(doc.LastCheckpoint->Prev, doc.FirstCheckpoint);
  doc.RemoveItems(0, 1);
  EXPECT_EQ(doc.FirstCheckpoint, doc.LastCheckpoint);
  EXPECT_EQ(doc.FirstCheckpoint->Prev, nullptr);
  EXPECT_EQ(doc.FirstCheckpoint->Name, "three");
  EXPECT_EQ(doc.CheckpointCount, 1);
}

TEST(Document, ClearWithPendingCheckpoint) {
  RecordingData doc;
  doc.SetPendingCheckpoint("a", false, 0);
  doc.AppendTextRun("x", 0, 0);
  doc.SetPendingCheckpoint("b", false, 0);
  EXPECT_EQ(doc.CheckpointCount, 2);
  doc.Clear();
  EXPECT_EQ(doc.CheckpointCount, 0);
  EXPECT_EQ(doc.PendingCheckpoint, nullptr);
  EXPECT_EQ(doc.FirstCheckpoint, nullptr);
  EXPECT_EQ(doc.LastCheckpoint, nullptr);
}

// ---------------------------------------------------------------------------
// Positions, walking.

TEST(Document, PositionsAndLengths) {
  RecordingData doc;
  doc.AppendTextRun("abcde", 0, 0);
  doc.AppendTextRun("", 0, 0);
  doc.AppendDefaultLine();
  struct Row {
    int32_t item, first, last, length;
  } rows[] = {{0, 1, 6, 5}, {1, 1, 1, 0}, {2, 0, 1, 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.item);
    EXPECT_EQ(doc.FirstPositionOf(r.item), r.first);
    EXPECT_EQ(doc.LastPositionOf(r.item), r.last);
    EXPECT_EQ(doc.LengthOf(r.item), r.length);
  }
  EXPECT_EQ(doc.ActualStyleOf(2), kdskBreak);
}

TEST(Document, WalkingLinesAndParagraphs) {
  // 0 para | 1 joins | 2 new line | 3 joins | 4 para | 5 joins
  RecordingData doc;
  doc.AppendItem("", Text(0));
  doc.AppendItem("", Text(-1));
  doc.AppendItem("", Text(0, {kdifNewLine}));
  doc.AppendItem("", Text(-1));
  doc.AppendItem("", Text(1));
  doc.AppendItem("", Text(-1));
  const int32_t lineStart[] = {0, 0, 2, 2, 4, 4};
  const int32_t paraStart[] = {0, 0, 0, 0, 4, 4};
  for (int32_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(doc.LineStartOf(i), lineStart[i]) << doc.Dump();
    EXPECT_EQ(doc.ParaStartOf(i), paraStart[i]);
  }
  int32_t s = 1, e = 2;
  doc.ExpandToWholeLines(s, e);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, 3);
  s = 5;
  e = 5;
  doc.ExpandToWholeLines(s, e);
  EXPECT_EQ(s, 4);
  EXPECT_EQ(e, 5);
}

TEST(Document, ItemOwningControlAndDelimiters) {
  RecordingData doc;
  doc.AppendTextRun("a", 0, 0);
  EXPECT_EQ(doc.ItemOwningControl(nullptr), -1);
  for (const char* d : {" ", ".", "\"", "\\", "=", "\u00A0", "\u201E", "\u2018"}) {
    SCOPED_TRACE(d);
    EXPECT_TRUE(doc.IsWordDelimiter(std::string_view(d)));
  }
  // A single byte of a multi-byte delimiter is not a delimiter.
  EXPECT_FALSE(doc.IsWordDelimiter('\xA0'));
  EXPECT_FALSE(doc.IsWordDelimiter('a'));
  EXPECT_FALSE(doc.IsWordDelimiter(std::string_view()));
}

}  // namespace
}  // namespace kd
