// Item base classes: flag invariants, numbered flags and properties, copying, item hints, and
// the registry of item kinds.
#include <gtest/gtest.h>

#include <sstream>

#include "document/CKDData.h"
#include "document/KDItem.h"
#include "layout/DLines.h"
#include "tests/document/RecordingData.h"

namespace kd {
namespace {

using test::RecordingData;

// The flags are assigned directly first, so each setter starts from a combination the test chose
// and has something to remove.
TEST(ItemFlags, SettersKeepInvariants) {
  TKDTextItemInfo text(nullptr);
  text.ItemFlags = {kdifStartsNewPage, kdifNewLine, kdifWideText};
  // Joining the previous item excludes starting a line or a page, so the setter clears both of
  // those flags. kdifWideText has nothing to do with position and must survive.
  text.SetJoinsPrevious(true);
  EXPECT_EQ(text.ItemFlags, (TKDItemFlags{kdifJoinsPrevious, kdifWideText}));
  EXPECT_FALSE(text.IsParagraphStart());

  // The exclusion works the other way too: starting a line drops kdifJoinsPrevious. A paragraph
  // start means that neither flag is set, which is why clearing kdifNewLine again turns
  // IsParagraphStart true without any further call.
  text.SetNewLine(true);
  EXPECT_EQ(text.ItemFlags, (TKDItemFlags{kdifNewLine, kdifWideText}));
  EXPECT_FALSE(text.IsParagraphStart());  // starts a line, not a paragraph
  EXPECT_FALSE(text.JoinsPrevious());
  text.SetNewLine(false);
  EXPECT_TRUE(text.IsParagraphStart());

  // A whole-line item never carries kdifNewLine; SetNewLine(true) only clears it.
  TKDFullLineItemInfo line(nullptr);
  line.ItemFlags = {kdifNewLine, kdifJoinsPrevious};
  // In contrast to the text item above, kdifJoinsPrevious stays set after this call.
  line.SetNewLine(true);
  EXPECT_EQ(line.ItemFlags, (TKDItemFlags{kdifJoinsPrevious}));
  // The widths of the sets are pinned: item flags must fit in one byte and paint states in two.
  EXPECT_EQ(sizeof(TKDItemFlags), 1u);
  EXPECT_EQ(sizeof(TKDPaintStates), 2u);
  // The two states use bits 6 and 11, so the value is 64 + 2048 = 2112, which one byte could not
  // hold.
  EXPECT_EQ((TKDPaintStates{kdpsFocused, kdpsPrinting}).Value(), (1u << 6) | (1u << 11));
}

TEST(ItemFields, ValuesAfterConstruction) {
  TKDTextItemInfo text(nullptr);
  EXPECT_EQ(text.StyleNo, 0);
  EXPECT_EQ(text.ParaNo, 0);
  EXPECT_TRUE(text.ItemFlags.Empty());
  EXPECT_EQ(text.AttachedCheckpoint, nullptr);
  EXPECT_EQ(text.JumpIndex, 0);
  EXPECT_EQ(text.Tag, 0);
  // This is the one number checked here that does not start at zero; code that tests for "not set"
  // has to compare with -1.
  EXPECT_EQ(text.FirstDrawItemNo, -1);
  TKDNonTextItemInfo box(nullptr);
  EXPECT_FALSE(box.Unremovable);
  // The class reference creates an item of its class.
  auto made = KDItemClassOf<TKDFullLineItemInfo>().CreateForDocument(nullptr);
  // The result comes back as a base class pointer, so the dynamic_cast is what proves its run-time
  // class.
  EXPECT_NE(dynamic_cast<TKDFullLineItemInfo*>(made.get()), nullptr);
  EXPECT_EQ(made->FirstDrawItemNo, -1);
}

TEST(ItemQueryFlag, TablesOfTheBaseClasses) {
  TKDTextItemInfo text(nullptr);
  TKDNonTextItemInfo box(nullptr);
  TKDFullLineItemInfo line(nullptr);
  // Prop: text/box answer, full-line answer.
  struct Row {
    // The numbers given without a name pin answers too: 11 is false, while 12 and even 200 are
    // true. Among these rows only kdbpOccupiesLine separates the full-line item from the other
    // two.
    uint8_t prop;
    bool base, fullLine;
  } rows[] = {{kdbpOccupiesLine, false, true},
              {kdbpUsable, true, true},
              {2, true, true},
              {kdbpFixedBox, false, false},
              {4, false, false},
              {kdbpTextInPlainOutput, false, false},
              {kdbpOwnsControl, false, false},
              {kdbpResizable, false, false},
              {kdbpResizeOutside, false, false},
              {11, false, false},
              {12, true, true},
              {200, true, true}};
  for (const Row& r : rows) {
    // A uint8_t would be streamed as a character; the cast makes the trace show the property
    // number.
    SCOPED_TRACE(static_cast<int>(r.prop));
    EXPECT_EQ(text.QueryFlag(r.prop), r.base);
    EXPECT_EQ(box.QueryFlag(r.prop), r.base);
    EXPECT_EQ(line.QueryFlag(r.prop), r.fullLine);
  }
  // Without a style sheet a text item is never hypertext; it may print via a bitmap.
  for (uint8_t p = 0; p <= kdbxKeepsDrawSize; ++p)
    EXPECT_EQ(text.QueryStyledFlag(p, nullptr), p == kdbxPrintViaBitmap) << int(p);
}

TEST(ItemDefaults, NeutralOperations) {
  TKDNonTextItemInfo box(nullptr);
  EXPECT_EQ(box.MinimalWidth(nullptr, nullptr, nullptr), 20);
  TKDResolution printer;
  printer.DevicePpiX = 300;  // 20 x 300 / 96 = 62.5
  // The half is rounded up; cutting it off would give 62.
  EXPECT_EQ(box.MinimalWidth(&printer, nullptr, nullptr), 63);
  // Both outputs start at 7 so that the test can see them being written: shift is reset to 0,
  // while descent becomes 1 and not 0.
  int32_t shift = 7, descent = 7;
  box.FitDocumentWidth(100, nullptr, false, false, shift, descent, nullptr, nullptr, nullptr,
                       false);
  EXPECT_EQ(shift, 0);
  EXPECT_EQ(descent, 1);
  std::string text = "stale";
  // An item without text must clear the output string rather than leave what the caller had in it.
  box.PlainTextForm(80, nullptr, text, "", false, false);
  EXPECT_EQ(text, "");
  EXPECT_NE(box.MakePrintDrawItem(nullptr, nullptr), nullptr);
  EXPECT_EQ(box.CursorForHypertext(nullptr), crDefault);
}

// CopyPropertiesFrom copies what each class shares with the source, never the text, tag,
// checkpoint or jump number.
TEST(ItemCopy, AcrossClasses) {
  // Every field gets a value that differs from a new item's, so a field that was not copied can be
  // told from one that was.
  auto prepare = [](TCustomKDItemInfo& src) {
    src.StyleNo = -20;
    src.ParaNo = 4;
    src.ItemFlags = {kdifNewLine, kdifWideText};
    src.TextOrName = "src";
    src.Tag = 11;
    src.JumpIndex = 12;
  };
  {
    TKDTextItemInfo src(nullptr);
    prepare(src);
    src.StyleNo = 3;
    TKDFullLineItemInfo dst(nullptr);
    dst.StyleNo = -1;
    // Set beforehand, so that a copy which wrongly reset the field would be noticed.
    dst.Unremovable = true;
    dst.CopyPropertiesFrom(src);
    EXPECT_EQ(dst.StyleNo, -1);  // another class: StyleNo stays
    EXPECT_EQ(dst.ParaNo, 4);
    EXPECT_EQ(dst.ItemFlags, (TKDItemFlags{kdifNewLine, kdifWideText}));
    EXPECT_TRUE(dst.Unremovable);  // the source has no such field
    EXPECT_EQ(dst.TextOrName, "");
    EXPECT_EQ(dst.Tag, 0);
    EXPECT_EQ(dst.JumpIndex, 0);
  }
  {
    TKDFullLineItemInfo src(nullptr);
    prepare(src);
    src.Unremovable = true;
    TKDNonTextItemInfo dst(nullptr);
    dst.CopyPropertiesFrom(src);  // a descendant of dst's class: Unremovable copied
    EXPECT_TRUE(dst.Unremovable);
    EXPECT_EQ(dst.StyleNo, 0);  // not exactly the same class
    // With exactly the same class on both sides StyleNo comes over as well, here -20.
    TKDFullLineItemInfo same(nullptr);
    same.CopyPropertiesFrom(src);
    EXPECT_EQ(same.StyleNo, -20);
    EXPECT_TRUE(same.Unremovable);
  }
}

TEST(ItemProperties, KeywordsAndPropertyLines) {
  const char* intKeywords[] = {
      "",           "vshift",    "vshiftabs",       "width",   "height",    "transparent",
      "tmode",      "tcolor",    "minheightonpage", "spacing", "resizable", "unremovable",
      "nohtmlsize", "ainterval", "visible"};
  // The array index is the property number, so each number is checked against its keyword and back
  // again. Number 0 has an empty keyword and is left out of the lookup by keyword.
  for (uint8_t i = 0; i <= KDLastIntProperty; ++i) {
    EXPECT_STREQ(IntPropertyKeyword(i), intKeywords[i]);
    if (i) {
      EXPECT_EQ(IntPropertyByKeyword(intKeywords[i]), i);
    }
  }
  EXPECT_STREQ(TextPropertyKeyword(kdespHint), "hint");
  EXPECT_STREQ(TextPropertyKeyword(kdespAlt), "alt");
  EXPECT_STREQ(TextPropertyKeyword(kdespFileName), "filename");
  EXPECT_EQ(TextPropertyByKeyword("filename"), kdespFileName);
  EXPECT_EQ(IntPropertyByKeyword("Unremovable"), kdepNone);  // letter case counts
  // A number beyond the table gives an empty string instead of reading past its end.
  EXPECT_STREQ(IntPropertyKeyword(99), "");

  TKDNonTextItemInfo box(nullptr);
  std::ostringstream none;
  // A property at its default writes no line, and the line count has to agree with what is
  // written.
  box.WriteKDFPropertyLines(none);
  EXPECT_EQ(none.str(), "");
  EXPECT_EQ(box.KDFPropertyLineCount(), 0);

  box.ParsePropertyLine("unremovable=1", false);
  EXPECT_TRUE(box.Unremovable);
  std::ostringstream one;
  box.WriteKDFPropertyLines(one);
  EXPECT_EQ(one.str(), "unremovable=1\r\n");
  EXPECT_EQ(box.KDFPropertyLineCount(), 1);
  int32_t v = -1;
  EXPECT_TRUE(box.ReadIntProperty(kdepUnremovable, v));
  EXPECT_EQ(v, 1);
  EXPECT_FALSE(box.ReadIntProperty(kdepVShift, v));  // not stored by this class

  // Each line is ignored for its own reason: no equals sign, wrong letter case, an unknown
  // keyword, and a text property that this class does not store. Unremovable is true at this
  // point, so taking a value of 0 by mistake would show.
  for (const char* ignored : {"unremovable", "Unremovable=0", "unknown=0", "hint=0"}) {
    box.ParsePropertyLine(ignored, false);
    EXPECT_TRUE(box.Unremovable) << ignored;
  }
  box.ParsePropertyLine("unremovable=x1", false);  // not a number: 0
  EXPECT_FALSE(box.Unremovable);
}

TEST(ItemNotifications, HintsOnlyWithTheOption) {
  RecordingData doc;
  TKDTextItemInfo item(nullptr);
  // The document's default options do not include kdoShowItemHints, so nothing is recorded. The
  // result is false with and without a hint.
  EXPECT_FALSE(item.HandleMouseMove({}, 1, 2, 5, &doc));
  EXPECT_TRUE(doc.Hints.empty());
  // The option is added to the current set, which leaves the defaults in force.
  doc.SetOptions(doc.GetOptions() + TKDOptions{kdoShowItemHints});
  EXPECT_FALSE(item.HandleMouseMove({}, 1, 2, 5, &doc));
  ASSERT_EQ(doc.Hints.size(), 1u);
  EXPECT_EQ(doc.Hints[0], "hint 5");
  EXPECT_FALSE(item.HandleMouseMove({}, 1, 2, 5, nullptr));

  item.TextOrName = "gone";
  // The document is told while the item still exists with its text, so a handler can read both.
  item.LeavingForUndo(0, &doc);
  ASSERT_EQ(doc.Actions.size(), 1u);
  EXPECT_EQ(doc.Actions[0].Action, kdiaMovingToUndoList);
  EXPECT_EQ(doc.Actions[0].Text, "gone");
  EXPECT_EQ(doc.Actions[0].Item, &item);
}

// ---------------------------------------------------------------------------
// Registry.

class KindA : public TKDNonTextItemInfo {
 public:
  using TKDNonTextItemInfo::TKDNonTextItemInfo;
};
// It behaves just like KindA, so the registry can tell them apart by class alone.
class KindB : public TKDNonTextItemInfo {
 public:
  using TKDNonTextItemInfo::TKDNonTextItemInfo;
};

constexpr const char* kRegisterMessage =
    "Can't register Keldoc item type - this StyleNo is already registered";

// A refusal has to be an exception that leaves the registry as it was. ADD_FAILURE records a
// missing exception and carries on, so the count is compared in that case too.
void ExpectRefused(int32_t styleNo, const TKDItemClass& cls) {
  const int32_t before = ItemKindCount();
  try {
    RegisterItemKind(styleNo, cls);
    ADD_FAILURE() << styleNo << " was accepted";
  } catch (const EKeldocError& e) {
    EXPECT_STREQ(e.what(), kRegisterMessage) << styleNo;
  }
  EXPECT_EQ(ItemKindCount(), before) << styleNo;
}

TEST(ItemRegistry, Rules) {
  // The registry outlives a single test and may already hold other kinds, so counts and positions
  // are taken relative to this value.
  const int32_t before = ItemKindCount();
  RegisterItemKind<KindA>(-1050);
  RegisterItemKind<KindA>(-1050);  // same class again: accepted, unchanged
  EXPECT_EQ(ItemKindCount(), before + 1);
  ExpectRefused(-1050, KDItemClassOf<KindB>());
  RegisterItemKind<KindB>(-1051);
  EXPECT_EQ(ItemKindCount(), before + 2);
  // Numbers from -9 upward are refused with the same message, registered or not.
  for (int32_t n : {-9, -3, -1, 0, 5, kdskParaDefault}) ExpectRefused(n, KDItemClassOf<KindA>());
  RegisterItemKind<KindA>(-10);  // the first free number

  // Addresses are compared: KDItemClassOf has to return the same object for a class on every call.
  EXPECT_EQ(FindItemKind(-1050), &KDItemClassOf<KindA>());
  EXPECT_EQ(FindItemKind(-1051), &KDItemClassOf<KindB>());
  EXPECT_EQ(FindItemKind(-1052), nullptr);
  // Positions are zero-based, so the old count is the index of the first kind added here, and the
  // current count is the first invalid index.
  EXPECT_EQ(ItemKindAt(before).StyleNo, -1050);  // registration order
  EXPECT_EQ(ItemKindAt(before + 1).StyleNo, -1051);
  EXPECT_THROW(ItemKindAt(ItemKindCount()), EListError);
  // A reader creates an item of the registered class.
  auto item = FindItemKind(-1051)->CreateForDocument(nullptr);
  EXPECT_NE(dynamic_cast<KindB*>(item.get()), nullptr);
}

}  // namespace
}  // namespace kd
