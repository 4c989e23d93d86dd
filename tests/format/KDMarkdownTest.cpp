// Markdown import: a table of snippets and the items and styles they become, anchors of
// headings, images from files, and text that is not UTF-8.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "document/KDItem.h"
#include "format/KDMarkdown.h"
#include "layout/CKDFData.h"
#include "platform/qt/QtCanvas.h"
#include "style/KDStyle.h"
#include "tests/support/ToolRun.h"

namespace kd {
namespace {

// Runs Markdown text through ImportMarkdown and checks the document that comes out. TDoc is a
// minimal document that owns its style sheet; Dump flattens its items, and Checkpoints its
// anchors, into one string to compare with a literal. The table tests fill the sheet with
// MakeMarkdownStyle before they import. The other tests look directly at what the strings leave
// out: graphics, tags, progress calls, the default sheet and the UTF-8 check.
class TDoc : public TCustomKDData {
 public:
  // Clearing here, not in the base destructor, means that Style still exists and GetStyle still
  // resolves to this class while the items go.
  ~TDoc() override { Clear(); }
  TKDStyle* GetStyle() const override { return const_cast<TKDStyle*>(&Style); }
  TKDStyle Style{nullptr};
};

// Each item: "P<para>" before a paragraph start, "L" before a new line, then the text style and
// the text in quotes ("hr" for a horizontal line, "pic" for a picture), "->ADDRESS" for a tag.
std::string Dump(TCustomKDData& d) {
  std::string out;
  for (int32_t i = 0; i < d.CountItems(); ++i) {
    const TCustomKDItemInfo* item = d.ItemAt(i);
    if (i > 0) out += ' ';
    // The paragraph test comes first, so an item that starts a paragraph is never also marked "L".
    if (item->IsParagraphStart())
      out += "P" + std::to_string(item->ParaNo) + " ";
    else if (item->HasNewLine())
      out += "L ";
    if (item->StyleNo == kdskBreak)
      out += "hr";
    else if (item->StyleNo == kdskPicture)
      out += "pic'" + item->TextOrName + "'";
    else
      out += "s" + std::to_string(item->StyleNo) + "'" + item->TextOrName + "'";
    // Without the option a tag is a plain number, such as the 42 in a test below, and must not be
    // read as text.
    if (item->Tag && d.GetOptions().Contains(kdoTagsArePChars))
      out += std::string("->") + TagText(item->Tag);
  }
  return out;
}

// Follows the linked list in its own order and writes name@index of the item that each checkpoint
// belongs to. An empty name leaves just "@6".
std::string Checkpoints(TCustomKDData& d) {
  std::string out;
  for (const TKDCPInfo* cp = d.FirstCheckpoint; cp; cp = cp->Next)
    out += (out.empty() ? "" : " ") + cp->Name + "@" + std::to_string(d.ItemList.IndexOf(cp->Item));
  return out;
}

constexpr int32_t Code = KDMDTextStyle(kdmdCode, 0);
// The table spells code as the literal s56, so a change of the numbering stops the build here.
static_assert(Code == 56);

struct Case {
  const char* Name;
  const char* Markdown;
  const char* Items;
};

// The expected text styles go in steps of 8: body 0, heading 1 at 8, heading 6 at 48, code 56.
// Strong adds 1, emphasis 2 and a link 4, so emphasis in heading 2 is 16 + 2 = 18. Paragraph
// styles grow with the nesting level: body from P0, code from P9, list items P19 and P20 for
// levels 1 and 2; headings are P27 to P32.
const Case kCases[] = {
    {"paragraph", "Hello world", "P0 s0'Hello world'"},
    {"soft break is a space", "one\ntwo", "P0 s0'one two'"},
    {"hard break is a new line", "one  \ntwo\\\nthree", "P0 s0'one' L s0'two' L s0'three'"},
    {"emphasis, strong, both, code", "a *b* **c** ***d*** `e`",
     "P0 s0'a ' s2'b' s0' ' s1'c' s0' ' s3'd' s0' ' s56'e'"},
    {"headings 1 and 6", "# One\n###### Six", "P27 s8'One' P32 s48'Six'"},
    {"emphasis in a heading", "## A *b*", "P28 s16'A ' s18'b'"},
    {"fenced code keeps lines and columns", "```c\nint a;\n\tb;\n\n```",
     "P9 s56'int a;' L s56'    b;' L s56''"},
    {"indented code", "    x\n    y", "P9 s56'x' L s56'y'"},
    {"empty code block", "```\n```", "P9 s56''"},
    {"block quote indents", "> q\n>\n> > r", "P1 s0'q' P2 s0'r'"},
    {"bullet list with nesting", "- a\n- b\n  - c",
     "P19 s0'\xE2\x80\xA2 ' s0'a' P19 s0'\xE2\x80\xA2 ' s0'b' P20 s0'\xE2\x97\xA6 ' s0'c'"},
    {"ordered list from its start", "3) x\n4) y", "P19 s0'3) ' s0'x' P19 s0'4) ' s0'y'"},
    {"loose list item with two paragraphs", "1. a\n\n   b", "P19 s0'1. ' s0'a' P1 s0'b'"},
    {"empty list item keeps its marker", "-\n- b",
     "P19 s0'\xE2\x80\xA2 ' P19 s0'\xE2\x80\xA2 ' s0'b'"},
    {"code block in a list", "- x\n\n      code", "P19 s0'\xE2\x80\xA2 ' s0'x' P10 s56'code'"},
    {"link carries its address", "see [the *site*](https://example.org/a?b=1&amp;c) now",
     "P0 s0'see ' s4'the '->https://example.org/a?b=1&c s6'site'->https://example.org/a?b=1&c "
     "s0' now'"},
    {"autolink", "<mailto:x@example.org>", "P0 s4'mailto:x@example.org'->mailto:x@example.org"},
    {"adjacent links join only with one address", "[a](x)[b](x)[c](y) d",
     "P0 s4'ab'->x s4'c'->y s0' d'"},
    {"a link's text keeps its address past the link's end", "*[a](x)*[b](x)",
     "P0 s6'a'->x s4'b'->x"},
    {"thematic break", "a\n\n***\n\nb", "P0 s0'a' P0 hr P0 s0'b'"},
    {"raw HTML block is shown", "<div>\nx\n</div>", "P9 s56'<div>' L s56'x' L s56'</div>'"},
    {"inline HTML is shown", "a <b>c</b>", "P0 s0'a ' s56'<b>' s0'c' s56'</b>'"},
    {"character references", "&amp; &#65; &#x263A; &copy; &nosuch;",
     "P0 s0'& A \xE2\x98\xBA \xC2\xA9 &nosuch;'"},
    {"bad UTF-8 becomes U+FFFD", "a\xFF\xC3(b", "P0 s0'a\xEF\xBF\xBD\xEF\xBF\xBD(b'"},
    {"image without a file", "![the alt](nope.png)", "P0 pic'the alt'"},
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const Case& c, std::ostream* out) { *out << c.Name; }

class KDMarkdownTest : public ::testing::TestWithParam<Case> {
 protected:
  // Runs once before the first case of this suite. Plain TESTs do not get it, so the image test
  // calls InitForTests itself.
  static void SetUpTestSuite() { qt::InitForTests(); }
};

TEST_P(KDMarkdownTest, SnippetBecomesItems) {
  TDoc d;
  MakeMarkdownStyle(d.Style);
  ImportMarkdown(d, GetParam().Markdown);
  EXPECT_EQ(Dump(d), GetParam().Items);
}

INSTANTIATE_TEST_SUITE_P(Snippets, KDMarkdownTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           // GoogleTest takes only letters, digits and underscores here: "headings
                           // 1 and 6" becomes "headings_1_and_6". Names must still differ after
                           // this replacement.
                           std::string name;
                           // The cast matters because std::isalnum is undefined for negative char
                           // values.
                           for (const char* p = info.param.Name; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

TEST(KDMarkdown, NulInTheMiddleOfTheText) {
  TDoc d;
  // The explicit length 3 carries the NUL and the "b"; a plain literal would end at the NUL.
  ImportMarkdown(d, std::string_view("a\0b", 3));
  // The literal is split because "b" is a hex digit and would be taken into the \xBD escape.
  EXPECT_EQ(Dump(d),
            "P0 s0'a\xEF\xBF\xBD"
            "b'");
}

TEST(KDMarkdown, HeadingsAreCheckpointsNamedBySlug) {
  TDoc d;
  ImportMarkdown(d, "# Hello, World!\n\ntext\n\n## Hello, World!\n\n### `kdview` & *more*\n\n#");
  // "text" is item 1, so the second heading is item 2. The third heading takes items 3 to 5 (code,
  // " & ", emphasis), which puts the empty one at 6. Dropping "&" leaves two spaces, hence the
  // double hyphen.
  EXPECT_EQ(Checkpoints(d), "hello-world@0 hello-world-1@2 kdview--more@3 @6");
  EXPECT_EQ(MarkdownSlug("Caf\xC3\xA9 au_lait - 2"), "caf\xC3\xA9-au_lait---2");
}

TEST(KDMarkdown, ImagesAreReadRelativeToTheBaseFolder) {
  qt::InitForTests();
  const std::string folder = test::TempPath("kdmd", "images");
  std::filesystem::create_directories(folder);
  TBitmap bmp(3, 2, pf24bit);
  {
    // The inner scope closes the stream, so the whole file is written before the import reads it.
    std::ofstream out(folder + "/dot.bmp", std::ios::binary);
    bmp.SaveToStream(out);
  }
  TDoc d;
  ImportMarkdown(d,
                 "![dot](dot.bmp) ![gone](gone.png) ![web](https://example.org/x.png) "
                 "![again](./dot.bmp)",
                 {.BaseFolder = folder});
  // Removed before the first ASSERT, since a failing ASSERT leaves the test at once and would
  // leave the folder behind.
  std::filesystem::remove_all(folder);
  // Four pictures and the three spaces between them: the pictures are items 0, 2, 4 and 6.
  ASSERT_EQ(d.CountItems(), 7);
  // The file is read once; each item owns a graphic of its own, and they share the pixels.
  const auto* again = dynamic_cast<TKDGraphicItemInfo*>(d.ItemAt(6));
  ASSERT_TRUE(again && again->Graphic);
  EXPECT_EQ(again->Graphic->Width(), 3);
  const auto* dot = dynamic_cast<TKDGraphicItemInfo*>(d.ItemAt(0));
  const auto* gone = dynamic_cast<TKDGraphicItemInfo*>(d.ItemAt(2));
  const auto* web = dynamic_cast<TKDGraphicItemInfo*>(d.ItemAt(4));
  ASSERT_TRUE(dot && gone && web);
  ASSERT_NE(dot->Graphic, nullptr);
  EXPECT_EQ(dot->Graphic->Width(), 3);
  EXPECT_NE(dot->Graphic.get(), again->Graphic.get());
  const auto* dotBitmap = dynamic_cast<const TBitmap*>(dot->Graphic.get());
  const auto* againBitmap = dynamic_cast<const TBitmap*>(again->Graphic.get());
  ASSERT_TRUE(dotBitmap && againBitmap);
  EXPECT_TRUE(dotBitmap->SharesPixelsWith(*againBitmap));
  EXPECT_EQ(dot->AltText, "dot");
  // The invalid picture of the sheet, with the alt text kept.
  const TGraphic* invalid = d.Style.InvalidPicture()->Graphic();
  for (const TKDGraphicItemInfo* bad : {gone, web}) {
    ASSERT_NE(bad->Graphic, nullptr);
    EXPECT_EQ(bad->Graphic->Width(), invalid->Width());
  }
  EXPECT_EQ(gone->AltText, "gone");
  // The address stays on the item although the invalid picture is shown.
  EXPECT_EQ(web->SourceFileName, "https://example.org/x.png");
}

TEST(KDMarkdown, AppendingToADocumentWithNumberTagsLeavesLinksWithoutTags) {
  TDoc d;
  d.AppendTextRun("first", 0, 0, 42);
  ImportMarkdown(d, "[x](https://example.org)");
  // The option holds for the whole document, so turning it on would make the existing 42 count as
  // text.
  EXPECT_FALSE(d.GetOptions().Contains(kdoTagsArePChars));
  EXPECT_EQ(d.ItemAt(0)->Tag, 42);
  EXPECT_EQ(d.ItemAt(1)->Tag, 0);
  // Only the address is lost; the text still gets the link style.
  EXPECT_EQ(d.ItemAt(1)->StyleNo, KDMDTextStyle(kdmdBody, kdmdLink));
}

// Progress of a long text: the start at 0, steps of at least 5 % in between (never 100), the end
// at 100.
TEST(KDMarkdown, ReportsProgressInSteps) {
  struct TProgressDoc : TDoc {
    void DoProgress(TKDLongOperation Operation, TKDProgressStage Stage, uint8_t Percent) override {
      EXPECT_EQ(Operation, kdloLoading);
      Reports.emplace_back(Stage, Percent);
    }
    // Percent is widened to int, as streams print a uint8_t as a character.
    std::vector<std::pair<TKDProgressStage, int>> Reports;
  } d;
  std::string text;
  for (int i = 0; i < 400; ++i) text += "Paragraph *" + std::to_string(i) + "* of the text.\n\n";
  ImportMarkdown(d, text);
  // Also guards front() and back() below. Steps of 5 allow at most 19 reports between the two
  // ends.
  ASSERT_GE(d.Reports.size(), 10u);
  EXPECT_EQ(d.Reports.front(), std::make_pair(kdpsStarting, 0));
  EXPECT_EQ(d.Reports.back(), std::make_pair(kdpsEnding, 100));
  // The first and last reports are left out, as the final step to 100 may be smaller than 5.
  for (size_t k = 1; k + 1 < d.Reports.size(); ++k) {
    EXPECT_EQ(d.Reports[k].first, kdpsRunning) << k;
    EXPECT_GE(d.Reports[k].second, d.Reports[k - 1].second + 5) << k;
    EXPECT_LT(d.Reports[k].second, 100) << k;
  }
}

TEST(KDMarkdown, DefaultSheetHasEveryNumberedStyle) {
  TKDStyle style(nullptr);
  MakeMarkdownStyle(style);
  // The counts are asserted first because the lines below index into both lists.
  ASSERT_EQ(style.TextStyles->Count(), KDMDTextStyleCount);
  ASSERT_EQ(style.ParaStyles->Count(), KDMDParaStyleCount);
  EXPECT_TRUE(style.TextStyles->Items(KDMDTextStyle(3, kdmdLink))->Jump);
  EXPECT_EQ(style.TextStyles->Items(KDMDTextStyle(kdmdCode, 0))->FontName, "Courier New");
  EXPECT_TRUE(style.ParaStyles->Items(KDMDCodePara(2))->Options.Contains(kdpaoNoWrap));
  EXPECT_EQ(style.ParaStyles->Items(KDMDBodyPara(3))->LeftIndent, 3 * KDMDIndentStep);
  EXPECT_EQ(style.ParaStyles->Items(KDMDHeadingPara(1))->StyleName, "Heading 1");
}

}  // namespace
}  // namespace kd

namespace kd {
namespace {

// The check that lets valid text be parsed in place agrees with the repair, also where a bad
// byte falls just before, on or after an eight-byte boundary of the ASCII scan.
TEST(KDMarkdown, Utf8CheckAgreesWithTheRepair) {
  const std::string cases[] = {"",
                               "plain ascii text, longer than eight bytes",
                               "1234567\xFF",
                               "12345678\xFF",
                               "123456789\xFF",
                               "12345678\xC3\xA9 and more ascii after it",
                               "\xE2\x82\xAC\xF0\x9F\x98\x80",
                               "truncated \xE2\x82",
                               "overlong \xC0\xAF",
                               "surrogate \xED\xA0\x80",
                               "past U+10FFFF \xF4\x90\x80\x80",
                               "continuation alone \x80 here",
                               std::string("nul\0inside", 10)};
  for (const std::string& s : cases) {
    SCOPED_TRACE(testing::PrintToString(s));
    // Text counts as valid exactly when the repair returns it unchanged. Both functions could
    // still be wrong in the same way, so the two fixed answers after the loop pin one valid and
    // one invalid text.
    EXPECT_EQ(IsValidUtf8(s), ValidUtf8(s) == s);
  }
  EXPECT_TRUE(IsValidUtf8("12345678\xC3\xA9"));
  EXPECT_FALSE(IsValidUtf8("12345678\xFF"));
}

}  // namespace
}  // namespace kd
