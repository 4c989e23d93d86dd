// Whole KDF documents: every item kind saved, loaded and saved again (identical bytes, identical
// layout), the selection, the style block, progress, and documents that do not read (the target
// stays as it was).
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "document/KDItem.h"
#include "example/KDBlendBitmap.h"
#include "format/KDFDocument.h"
#include "layout/CKDFData.h"
#include "platform/qt/QtCanvas.h"
#include "style/KDStyle.h"
#include "tests/support/FixedCanvas.h"

namespace kd {
namespace {

// A registered kind of the application's own: a box with one property of its own.
class TStampItem : public TKDRectItemInfo {
 public:
  // The number -30 must match the one passed to RegisterItemKind in SetUpTestSuite, because a
  // record names its kind only by number and the loader looks the class up from it.
  explicit TStampItem(TCustomKDData* Data) : TKDRectItemInfo(Data) { StyleNo = -30; }
  int32_t BoxWidth() const override { return 14; }
  int32_t BoxHeight() const override { return 9; }
};

// A formatted document without a viewer that records its progress reports and can be given a
// selection.
class TDoc : public TCustomKDFormattedData {
 public:
  // The view holds plain pointers to this object's own Style and Canvas. The fixed client width of
  // 200 gives every TDoc the same room, so two layouts can be compared as text.
  TDoc() {
    View.Style = &Style;
    View.FormatCanvas = &Canvas;
    View.ClientWidth = 200;
  }
  // Clearing here rather than leaving it to the base destructor matters: Style and Canvas are
  // still alive at this point, but are already destroyed when the base destructor runs.
  ~TDoc() override { Clear(); }
  void DoProgress(TKDLongOperation Op, TKDProgressStage Stage, uint8_t Percent) override {
    Reports.push_back({Op, Stage, Percent});
  }
  // Answers with whatever a test has put in Sel, in the order start item, start offset, end item,
  // end offset. SaveKDF uses it when asked to save the selection.
  void GetSelectionBounds(int32_t& StartNo, int32_t& StartOffs, int32_t& EndNo,
                          int32_t& EndOffs) const override {
    StartNo = Sel[0], StartOffs = Sel[1], EndNo = Sel[2], EndOffs = Sel[3];
  }
  struct TReport {
    TKDLongOperation Op;
    TKDProgressStage Stage;
    int Percent;
  };
  std::vector<TReport> Reports;
  // Item numbers start at 0, so -1 at both ends names no item until a test sets a range.
  int32_t Sel[4] = {-1, 0, -1, 0};
  TKDStyle Style{nullptr};
  TFixedCanvas Canvas;
};

// Red grows with x and green with y, so pixels that swap places change the saved bytes. The casts
// to uint8_t keep colours distinct up to x = 6 (240) and y = 4 (240); the largest pattern used
// here is 4 by 4, reaching 120 and 180.
std::unique_ptr<TBitmap> Pattern(int32_t w, int32_t h) {
  auto bmp = std::make_unique<TBitmap>(w, h, pf24bit);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      bmp->SetPixelColor(x, y, RGB(static_cast<uint8_t>(40 * x), static_cast<uint8_t>(60 * y), 9));
  return bmp;
}

// The string may hold raw picture bytes, including zeros, so compare it as a std::string and not
// through c_str().
std::string Save(TCustomKDData& d, bool selection = false) {
  std::ostringstream out;
  SaveKDF(d, out, selection);
  return out.str();
}

// Errors from LoadKDF pass through to the caller, which the bad document cases depend on. Without
// append the content of d is replaced.
void Load(TCustomKDData& d, const std::string& kdf, bool append = false) {
  std::istringstream in(kdf);
  LoadKDF(d, in, append);
}

// Every drawing item and jump area, to compare two layouts.
std::string Layout(TCustomKDFormattedData& d) {
  // Formatting comes first so that the text describes the document as it is now, whatever was
  // formatted before.
  d.DoFormat(false, true, true, nullptr);
  std::ostringstream out;
  out << d.DocumentWidth << "x" << d.DocumentHeight << ":";
  // An item that begins a line at 5,0, is 60 by 16 and shows 7 characters of item 2 from offset 1
  // is written as " |5,0 60x16 2:1+7". Without the bar it continues the line.
  for (int32_t i = 0; i < d.DrawItems.Count(); ++i) {
    const TKDDrawLineInfo& di = *d.DrawItems[i];
    out << (di.BeginsLine ? " |" : " ") << di.Left << "," << di.Top << " " << di.Width << "x"
        << di.Height << " " << di.ItemNo << ":" << di.Offset << "+" << di.Length;
  }
  for (int32_t i = 0; i < d.JumpList.Count(); ++i) out << " J" << d.JumpList[i]->DrawItemIndex;
  return out.str();
}

// A document of every kind: styled text with control bytes, paragraph starts, joined items,
// line breaks inside a paragraph, tags, a tab item, pictures, horizontal lines, the semitransparent
// pictures, a registered kind of its own, and checkpoints (one waiting at the end).
void Fill(TDoc& d, bool tagTexts) {
  // Each tag is given both as text and as a number. With tagTexts the document must already have
  // kdoTagsArePChars set, otherwise its tags would be taken for numbers.
  auto tag = [&](const std::string& t, int n) { return tagTexts ? MakeTagText(t) : TKDTag{n}; };
  // A pending checkpoint attaches to the next item appended, so this one has to be set before the
  // heading. "middle" below lands on the horizontal line in the same way.
  d.SetPendingCheckpoint("top", true, tag("cp \"one\"", 11));
  d.AppendTextRun("Heading", 1, 1);
  d.AppendDefaultLine(tag("rule", 3));
  // The backslash, CR and LF would break a text record, which is a single line, unless they are
  // escaped. The two low control bytes test the hexadecimal escapes.
  d.AppendTextRun("Body with a \\ backslash, CR\r, LF\n, \x01\x02 and UTF-8 \xC3\xA9t\xC3\xA9", 0,
                  0);
  // This is item 3 and the picture after it is item 4. The round trip test addresses them by these
  // numbers, so inserting anything earlier means changing it too.
  d.AppendTextRun("jump", 4, -1, tag("https://example.org/a b", 7));
  auto pic = std::make_unique<TKDGraphicItemInfo>(&d, Pattern(3, 2), kdvaLineMiddle);
  // Paragraph -1 makes the picture continue the paragraph of the item before it.
  pic->ParaNo = -1;
  pic->Spacing = 0;
  pic->DisplayWidth = 12;
  // The line break inside the alternative text checks that it cannot split the line the property
  // is stored on.
  pic->AltText = "alt\ntext";
  d.AppendItem("pic", std::move(pic));
  d.AppendTextRun("second line", 2, 0);
  // The flag is set on the item after it is in the document, turning its start into a line break
  // inside the paragraph.
  d.ItemAt(d.CountItems() - 1)->SetNewLine(true);
  d.SetPendingCheckpoint("middle", false, 0);
  d.AppendLine(3, 2, RGB(1, 2, 3));
  auto blend = std::make_unique<TKDBlendBitmapItemInfo>(&d, Pattern(4, 4), kdvaOnBaseline);
  blend->BlendLevel = 100;
  blend->ParaNo = 1;
  d.AppendItem("blend", std::move(blend));
  auto hot = std::make_unique<TKDHotBlendBitmapItemInfo>(&d, Pattern(2, 3), kdvaOnBaseline);
  hot->BlendLevel = 200;
  hot->ParaNo = -1;
  d.AppendItem("hot", std::move(hot));
  auto stamp = std::make_unique<TStampItem>(&d);
  stamp->ParaNo = -1;
  stamp->VShift = -20;
  d.AppendItem("", std::move(stamp));  // the generic record carries no name
  auto tab = std::make_unique<TKDTabItemInfo>(&d);
  tab->ParaNo = -1;
  d.AppendItem("", std::move(tab));
  d.AppendTextRun("", 0, 0);  // an empty paragraph
  d.AppendTextRun("para default", -1, 1);
  // No item follows, so this checkpoint stays pending and must be saved and loaded as such.
  d.SetPendingCheckpoint("end", false, tag("last", 5));
}

class KDFDocumentTest : public ::testing::Test {
 protected:
  // Kinds must be registered before any load, or their records are refused as unknown item kinds.
  static void SetUpTestSuite() {
    qt::InitForTests();
    RegisterBlendBitmapKinds();
    RegisterItemKind<TStampItem>(-30);
  }
};

TEST_F(KDFDocumentTest, EveryKindRoundTripsToTheSameBytesAndLayout) {
  struct Case {
    const char* Name;
    bool TagTexts;
    TKDFOptions Options;
  };
  const Case cases[] = {
      {"raw pictures, number tags", false, KDDefaultKDFOptions},
      {"hex pictures, text tags", true, KDDefaultKDFOptions - TKDFOptions{kdfoSaveBinary}},
      {"style names", false, KDDefaultKDFOptions + TKDFOptions{kdfoUseStyleNames}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TDoc a, b;
    // Both documents need the same options: b reads tags according to them and later saves with
    // them, and the bytes could not match otherwise.
    for (TDoc* d : {&a, &b}) {
      if (c.TagTexts) d->SetOptions(d->GetOptions() + TKDOptions{kdoTagsArePChars});
      d->SetKDFOptions(c.Options);
    }
    Fill(a, c.TagTexts);
    const std::string first = Save(a);
    Load(b, first);
    EXPECT_EQ(Save(b), first);
    EXPECT_EQ(Layout(b), Layout(a));
    ASSERT_EQ(b.CountItems(), a.CountItems());
    for (int32_t i = 0; i < a.CountItems(); ++i) {
      EXPECT_EQ(b.TextOf(i), a.TextOf(i)) << i;
      EXPECT_EQ(b.ItemAt(i)->ItemFlags.Value(), a.ItemAt(i)->ItemFlags.Value()) << i;
      // The references give typeid the dynamic class of each item. Text and flags alone could
      // agree even if an item came back as a different kind.
      const TCustomKDItemInfo &read = *b.ItemAt(i), &written = *a.ItemAt(i);
      EXPECT_EQ(typeid(read), typeid(written)) << i;
    }
    // Two attached checkpoints, "top" and "middle", plus the pending "end".
    EXPECT_EQ(b.CheckpointCount, 3);
    ASSERT_NE(b.FirstCheckpoint, nullptr);
    EXPECT_EQ(b.FirstCheckpoint->Name, "top");
    EXPECT_TRUE(b.FirstCheckpoint->RaiseEvent);
    ASSERT_NE(b.PendingCheckpoint, nullptr);
    EXPECT_EQ(b.PendingCheckpoint->Name, "end");
    if (c.TagTexts) {
      EXPECT_STREQ(TagText(b.ItemAt(3)->Tag), "https://example.org/a b");
      EXPECT_STREQ(TagText(b.FirstCheckpoint->Tag), "cp \"one\"");
    } else {
      EXPECT_EQ(b.ItemAt(3)->Tag, 7);
    }
    auto* pic = dynamic_cast<TKDGraphicItemInfo*>(b.ItemAt(4));
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->AltText, "alt\ntext");
    ASSERT_NE(pic->Graphic, nullptr);
    EXPECT_EQ(pic->Graphic->Width(), 3);
    EXPECT_EQ(dynamic_cast<TKDBlendBitmapItemInfo*>(b.ItemAt(7))->BlendLevel, 100);
  }
}

TEST_F(KDFDocumentTest, TextRecordIsOneEscapedLineAfterSixFields) {
  TDoc d;
  d.AppendTextRun("a\\b\r\n\x7F\x1F", 3, 2);
  d.AppendTextRun("joined", 0, -1);
  // The first record reads style 3, one line, paragraph 2, flags 0, SaveType 1. The second has
  // paragraph -1 and flags 1, because it joins the item before it.
  EXPECT_EQ(Save(d),
            "KDF 1 2\r\n"
            "3 1 2 0 1 0\r\na\\\\b\\r\\n\\x7F\\x1F\r\n"
            "0 1 -1 1 1 0\r\njoined\r\n");
  std::string text;
  // Refused are an unknown escape letter, a backslash at the very end and a hexadecimal escape
  // with one digit. Lower-case digits are accepted: \x0a gives a line feed.
  EXPECT_FALSE(UnescapeKDFText("a\\q", text));
  EXPECT_FALSE(UnescapeKDFText("a\\", text));
  EXPECT_FALSE(UnescapeKDFText("\\x4", text));
  EXPECT_TRUE(UnescapeKDFText("\\x41\\x0a", text));
  EXPECT_EQ(text, "A\n");
}

TEST_F(KDFDocumentTest, AppendingKeepsTheDocumentAndAddsAtItsEnd) {
  TDoc a, b;
  a.AppendTextRun("one", 0, 0);
  b.AppendTextRun("zero", 0, 0);
  Load(b, Save(a), true);
  ASSERT_EQ(b.CountItems(), 2);
  EXPECT_EQ(b.TextOf(0), "zero");
  EXPECT_EQ(b.TextOf(1), "one");
}

TEST_F(KDFDocumentTest, SelectionSavesTheCutTextAndTheCoveredItems) {
  TDoc d;
  d.AppendTextRun("abcdef", 0, 0);
  d.AppendItem("p", std::make_unique<TKDGraphicItemInfo>(&d, Pattern(2, 2), kdvaOnBaseline));
  d.ItemAt(1)->SetJoinsPrevious(true);
  d.AppendTextRun("ghijkl", 1, -1);
  struct Case {
    const char* Name;
    int32_t Sel[4];
    const char* Texts;  // the loaded items' texts, "|" between
  };
  // Offsets count from 1 and the end is exclusive: 2 to 5 in "abcdef" gives "bcd". For a picture,
  // offset 1 lies behind it, so the last case leaves the picture out, and 7 is just past the sixth
  // letter of "ghijkl".
  const Case cases[] = {
      {"inside one text", {0, 2, 0, 5}, "bcd"},
      {"over a picture", {0, 4, 2, 3}, "def|p|gh"},
      {"starting after the picture", {1, 1, 2, 7}, "ghijkl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::copy(std::begin(c.Sel), std::end(c.Sel), d.Sel);
    TDoc back;
    Load(back, Save(d, true));
    std::string texts;
    for (int32_t i = 0; i < back.CountItems(); ++i) texts += (i ? "|" : "") + back.TextOf(i);
    EXPECT_EQ(texts, c.Texts);
    // The first saved item must start a paragraph even when it was joined to an earlier one in the
    // source, as "ghijkl" was.
    EXPECT_TRUE(back.StartsParagraph(0));
  }
}

TEST_F(KDFDocumentTest, StyleBlockCarriesTheSheetsStyles) {
  TDoc a, b;
  a.Style.TextStyles->Items(0)->StyleName = "Body text";
  a.Style.TextStyles->Items(0)->Size = 14;
  a.Style.ParaStyles->Items(1)->LeftIndent = 30;
  a.SetKDFOptions(a.GetKDFOptions() + TKDFOptions{kdfoSaveTextStyles, kdfoSaveParaStyles});
  a.AppendTextRun("x", 0, 1);
  const std::string kdf = Save(a);
  // Makes sure the block was really written, so that the values checked below can have come from
  // it.
  EXPECT_NE(kdf.find("\r\nstyles "), std::string::npos);
  Load(b, kdf);
  EXPECT_EQ(b.Style.TextStyles->Items(0)->StyleName, "Body text");
  EXPECT_EQ(b.Style.TextStyles->Items(0)->Size, 14);
  EXPECT_EQ(b.Style.ParaStyles->Items(1)->LeftIndent, 30);
  EXPECT_EQ(Layout(b), Layout(a));

  // Appended, the block is not used.
  TDoc c;
  Load(c, kdf, true);
  // The target keeps its own size instead of taking the 14 from the block.
  EXPECT_EQ(c.Style.TextStyles->Items(0)->Size, TFontInfo::DefSize);
}

TEST_F(KDFDocumentTest, ProgressStartsRunsInStepsAndEnds) {
  TDoc a, b;
  for (int i = 0; i < 1000; ++i) a.AppendTextRun("item " + std::to_string(i), 0, 0);
  const std::string kdf = Save(a);
  Load(b, kdf);
  for (TDoc* d : {&a, &b}) {
    SCOPED_TRACE(d == &a ? "saving" : "loading");
    const TKDLongOperation op = d == &a ? kdloSaving : kdloLoading;
    ASSERT_GE(d->Reports.size(), 3u);
    EXPECT_EQ(d->Reports.front().Stage, kdpsStarting);
    EXPECT_EQ(d->Reports.back().Stage, kdpsEnding);
    EXPECT_EQ(d->Reports.back().Percent, 100);
    int last = 0;
    // The loop skips the first and last reports. Since last begins at 0, the first running report
    // must be at 5 percent or more, and each later one at least 5 above its predecessor.
    for (size_t i = 1; i + 1 < d->Reports.size(); ++i) {
      EXPECT_EQ(d->Reports[i].Op, op);
      EXPECT_EQ(d->Reports[i].Stage, kdpsRunning);
      EXPECT_GE(d->Reports[i].Percent, last + 5);
      last = d->Reports[i].Percent;
    }
    EXPECT_GE(last, 90);
  }
}

TEST_F(KDFDocumentTest, BadDocumentsNameTheLineAndLeaveTheDocumentAsItWas) {
  TDoc source;
  source.AppendItem("p", std::make_unique<TKDGraphicItemInfo>(&source, Pattern(1, 1), 0));
  const std::string picture = Save(source);  // header, picture record with a raw block
  // Skips "KDF 1 1" and its line end, 9 bytes, to reach the picture record's field line. That line
  // is reused below with only two bytes of data behind it, fewer than it announces.
  const size_t headerEnd = picture.find("\r\n") + 2;
  const std::string pictureHeader =
      picture.substr(headerEnd, picture.find("\r\n", headerEnd) - headerEnd);

  struct Case {
    const char* Name;
    std::string Kdf;
    int32_t Line;
    const char* Reason;  // a part of the reason
  };
  const Case cases[] = {
      {"empty", "", 1, "empty"},
      {"not KDF", "{\\rtf1}\r\n", 1, "not a KDF document"},
      {"unknown version", "KDF 7 0\r\n", 1, "version 7"},
      {"count missing", "KDF 1\r\n", 1, "KDF 1 ITEMCOUNT"},
      {"fewer records than announced", "KDF 1 2\r\n0 1 0 0 1 0\r\nx\r\n", 3, "announces 2 items"},
      {"record runs past the end", "KDF 1 1\r\n-1 4 0 0 0 0 536870911 0 1\r\nspacing=2\r\n", 2,
       "announces 4 lines"},
      {"text record ends early", "KDF 1 1\r\n0 1 0 0 1 0\r\n", 2, "ends"},
      {"unknown kind", "KDF 1 1\r\n-77 0 0 0 1 0 0\r\n", 2, "unknown item kind -77"},
      {"number too large", "KDF 1 1\r\n0 1 99999999999 0 1 0\r\nx\r\n", 2,
       "field 3 (ParaNo) is a number that does not fit in 32 bits"},
      {"not a number", "KDF 1 1\r\n0 1 0 x 1 0\r\nx\r\n", 2, "field 4 (Flags) is not a number"},
      {"field missing", "KDF 1 1\r\n0 1 0 0\r\nx\r\n", 2, "field 5 (SaveType) is missing"},
      {"unknown SaveType", "KDF 1 1\r\n0 1 0 0 5 0\r\nx\r\n", 2, "field 5 (SaveType) is 5"},
      {"negative line count", "KDF 1 1\r\n0 -1 0 0 1 0\r\nx\r\n", 2, "is negative"},
      {"bad escape", "KDF 1 1\r\n0 1 0 0 1 0\r\na\\qb\r\n", 3, "backslash"},
      {"text record with two lines", "KDF 1 1\r\n0 2 0 0 1 0\r\nx\r\ny\r\n", 2, "one line"},
      {"bad hex picture data", "KDF 1 1\r\n-3 3 0 0 0 0 0\r\n\r\nTBitmap\r\nABC\r\n", 5,
       "not hexadecimal"},
      {"unknown picture class", "KDF 1 1\r\n-3 3 0 0 0 0 0\r\n\r\nTNoSuchGraphic\r\n00\r\n", 4,
       "unknown picture class"},
      {"raw block past the end", "KDF 1 1\r\n" + pictureHeader + "\r\np\r\nTBitmap\r\n\xFF\xFF", 5,
       "raw picture block"},
      {"width out of range", "KDF 1 1\r\n-3 2 0 0 1 0 0\r\n\r\nwidth=40000\r\n", 4,
       "width 40000 is out of range (0 to 32767)"},
      {"vshift out of range", "KDF 1 1\r\n-3 2 0 0 1 0 0\r\n\r\nvshift=-99999999999\r\n", 4,
       "vshift -99999999999 is out of range"},
      {"style block runs past the end", "KDF 1 0\r\nstyles 5 text\r\nobject S: TKDStyle\r\n", 2,
       "style block announces 5 lines"},
      {"style size out of range",
       "KDF 1 0\r\nstyles 7 text\r\nobject KDStyle1: TKDStyle\r\n  TextStyles = <\r\n    item\r\n"
       "      Size = 90000\r\n    end>\r\nend\r\n\r\n",
       6, "90000 is outside 1..1638"},
      {"checkpoint without name", "KDF 1 0\r\ncheckpoint 0 0\r\n", 2, "name in double quotes"},
      {"two checkpoints", "KDF 1 0\r\ncheckpoint 0 0 \"a\"\r\ncheckpoint 0 0 \"b\"\r\n", 3,
       "two checkpoints"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TDoc d;
    d.SetOptions(d.GetOptions() + TKDOptions{kdoTagsArePChars});
    // The text tag and the pending checkpoint are there so that the comparison also notices a
    // failed load that dropped either of them.
    d.AppendTextRun("kept", 0, 0, MakeTagText("tag"));
    d.SetPendingCheckpoint("cp", false, 0);
    const std::string before = Save(d);
    try {
      Load(d, c.Kdf);
      ADD_FAILURE() << "no error";
    } catch (const EKDFDocumentError& e) {
      EXPECT_EQ(e.Line, c.Line) << e.what();
      EXPECT_NE(e.Reason.find(c.Reason), std::string::npos) << e.what();
      // Searching backwards from position 0 can match only at the start, so this tests that the
      // message begins with the line number.
      EXPECT_EQ(std::string(e.what()).rfind("line " + std::to_string(c.Line) + ": ", 0), 0u);
    }
    EXPECT_EQ(Save(d), before);
  }
}

TEST_F(KDFDocumentTest, PictureDataThatDoesNotDecodeBecomesTheInvalidPicture) {
  // Hexadecimal text of bytes that are no bitmap: a warning and the invalid picture, as a
  // record reader does, not an error.
  TDoc d;
  // The 3 in the second field counts the record's lines: an empty name, the class name and the
  // data. "0102" is valid hexadecimal, so it passes the check that stops "ABC" and fails only when
  // decoded as a bitmap.
  Load(d, "KDF 1 1\r\n-3 3 0 0 0 0 0\r\n\r\nTBitmap\r\n0102\r\n");
  ASSERT_EQ(d.CountItems(), 1);
  EXPECT_TRUE(d.GetKDFWarnings().Contains(kdfwInvalidPicture));
  EXPECT_NE(dynamic_cast<TKDGraphicItemInfo*>(d.ItemAt(0))->Graphic, nullptr);
}

}  // namespace
}  // namespace kd
