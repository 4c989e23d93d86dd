// KDF item records: header fields, records of every non-text kind written and read back, the
// picture request, the invalid-picture fallback when writing and reading, and bad records.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "control/Keldoc.h"
#include "document/CKDData.h"
#include "document/KDItem.h"
#include "example/KDBlendBitmap.h"
#include "format/KDFMisc.h"
#include "platform/qt/QtCanvas.h"
#include "style/KDStyle.h"

namespace kd {
namespace {

// A document without a control: its own options, a style sheet, and an application answering
// picture requests.
class KDFData : public TCustomKDData {
 public:
  // Not owned. Null stands for a document without a style sheet, which the test of unloadable
  // picture data uses.
  TKDStyle* Style = nullptr;
  std::function<std::unique_ptr<TGraphic>(const std::string& Name)> Supply;
  // Name and tag of each request in the order they came, including those that got no picture.
  std::vector<std::pair<std::string, int32_t>> Requests;

  TKDStyle* GetStyle() const override { return Style; }
  std::unique_ptr<TGraphic> KDFPictureNeeded(const std::string& Name, int32_t Tag) override {
    Requests.emplace_back(Name, Tag);
    return Supply ? Supply(Name) : nullptr;
  }
};

// A bitmap whose pixels differ, so a reading that loses or moves pixels shows.
std::unique_ptr<TBitmap> Pattern(int32_t w, int32_t h, TPixelFormat pf = pf24bit) {
  // Red grows with x and green with y, so pixel (2, 1) is RGB(80, 60, 200). The casts wrap modulo
  // 256: at x = 7 the product 280 becomes 24.
  auto bmp = std::make_unique<TBitmap>(w, h, pf);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      bmp->SetPixelColor(x, y,
                         RGB(static_cast<uint8_t>(40 * x), static_cast<uint8_t>(60 * y), 200));
  return bmp;
}

// The pixels of a graphic as text, for comparisons that print what differs.
std::string Pixels(const TGraphic* g) {
  // A missing graphic and one that offers no bitmap give the same text, so tests that care about
  // the difference check the graphic itself.
  if (!g || !g->AsBitmap32()) return "(none)";
  const TBitmap* b = g->AsBitmap32();
  std::string s = std::to_string(b->Width()) + "x" + std::to_string(b->Height()) + ":";
  for (int32_t y = 0; y < b->Height(); ++y)
    for (int32_t x = 0; x < b->Width(); ++x) s += " " + std::to_string(b->PixelColor(x, y));
  return s;
}

// The writer takes the paragraph number and the name as arguments instead of from the item. This
// passes the item's own values, so a test sets ParaNo and TextOrName on the item before calling.
std::string Record(TCustomKDItemInfo& item, TCustomKDData* data, bool joins = false) {
  std::ostringstream out;
  item.WriteKDFRecord(out, data, 0, item.ParaNo, item.TextOrName, -1, joins);
  return out.str();
}

// Reads the first record of the text; anything after it is dropped with the local stream. The name
// goes in as well as out, so a test can pass "kept" and see whether a failed reading touched it.
std::unique_ptr<TCustomKDItemInfo> Read(const std::string& record, TCustomKDData* data,
                                        std::string* name = nullptr) {
  std::istringstream in(record);
  std::string n = name ? *name : std::string();
  auto item = ReadKDFRecord(in, data, n);
  if (name) *name = n;
  return item;
}

// A graphic that cannot be saved.
class TUnsavable : public TGraphic {
 public:
  const char* ClassName() const override { return "TUnsavable"; }
  int32_t Width() const override { return 4; }
  int32_t Height() const override { return 4; }
  void SetWidth(int32_t) override {}
  void SetHeight(int32_t) override {}
  void LoadFromStream(std::istream&) override {}
  // The exception is what makes the writer fall back to the invalid picture, in contrast to an
  // item that has no graphic at all.
  void SaveToStream(std::ostream&) const override { throw EStreamError("cannot save"); }
  const TBitmap* AsBitmap32() const override { return nullptr; }
  std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TUnsavable>(); }
};

class KDFRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    qt::InitForTests();
    // The reader finds item kinds by their registered number, so the blend kinds must be
    // registered before a record starting with -50 can be read.
    RegisterBlendBitmapKinds();
    data.Style = &style;
  }
  // Leaves the class name and pixels out of written records and puts 1 in the SaveType field. Such
  // a record has its header, the name line and property lines, which lets whole records be
  // compared as literals.
  void NoPictureData() {
    TKDFOptions o = data.GetKDFOptions();
    o.Exclude(kdfoSavePicturesBody);
    data.SetKDFOptions(o);
  }
  void SetKDFOption(TKDFOption option, bool on) {
    // The options are changed in a copy, so they must be set back to take effect.
    TKDFOptions o = data.GetKDFOptions();
    o.Set(option, on);
    data.SetKDFOptions(o);
  }

  // Declared before data, which points to it: members are destroyed in reverse order, so the sheet
  // outlives the document.
  TKDStyle style{nullptr};
  KDFData data;
};

// ---------------------------------------------------------------------------
// Header fields.

TEST_F(KDFRecord, HeaderFields) {
  // The header fields are kind, number of lines that follow, ParaNo, item flags, SaveType and Tag,
  // and then a tail that depends on the kind. In "-3 1 1 0 1 0 0" the tail is the single 0 of the
  // vertical alignment, and the one line counted is the empty name.
  struct Case {
    const char* name;
    std::function<std::string()> write;
    std::string expected;
  };
  auto picture = [](int32_t paraNo) {
    auto item = std::make_unique<TKDGraphicItemInfo>(nullptr);
    item->ParaNo = paraNo;
    return item;
  };
  NoPictureData();
  const Case cases[] = {
      {"picture with all defaults", [&] { return Record(*picture(1), &data); },
       "-3 1 1 0 1 0 0\r\n\r\n"},
      {"spacing and width",
       [&] {
         // The count goes from 1 to 3: the name line and one line for each property that differs
         // from its default. A spacing of 0 is written because 0 is not the default.
         auto item = picture(1);
         item->Spacing = 0;
         item->DisplayWidth = 40;
         return Record(*item, &data);
       },
       "-3 3 1 0 1 0 0\r\n\r\nspacing=0\r\nwidth=40\r\n"},
      {"flags masked; joining forces ParaNo -1 and clears page and line breaks",
       [&] {
         // The page break flag has the value 2, as the last case shows, and that bit is absent
         // from the 9 written here. ParaNo 2 turns into -1, while the tag 42 and the alignment 4
         // pass through unchanged.
         auto item = picture(2);
         item->ItemFlags = TKDItemFlags{kdifStartsNewPage, kdifNewLine, kdifWideText};
         item->VAlign = kdvaLineMiddle;
         item->Tag = 42;
         return Record(*item, &data, true);
       },
       "-3 1 -1 9 1 42 4\r\n\r\n"},
      {"semitransparent picture",
       [&] {
         // The tail has two fields here, the alignment 0 and then the blend level 200. The reader
         // needs both, so a tail without the level makes the record fail.
         TKDBlendBitmapItemInfo item(nullptr, Pattern(2, 2), kdvaOnBaseline);
         item.BlendLevel = 200;
         return Record(item, &data);
       },
       "-50 1 0 0 1 0 0 200\r\n\r\n"},
      {"default horizontal line",
       [&] {
         // A horizontal line has no name line, so its count is 0 and the record ends with the
         // header. Its tail is colour, style and width.
         TKDBreakItemInfo line(nullptr);
         return Record(line, &data);
       },
       "-1 0 0 0 0 0 536870911 0 1\r\n"},
      {"horizontal line: ParaNo and flags never forced",
       [&] {
         // The tail 255 4 3 is clRed, kdbsDashed and the width 3. Joining is requested here too,
         // yet ParaNo stays 1 and the page break flag stays 2, unlike in the joined picture above.
         TKDBreakItemInfo line(nullptr, 3, kdbsDashed, clRed);
         line.ParaNo = 1;
         line.ItemFlags = TKDItemFlags{kdifStartsNewPage};
         line.Unremovable = true;
         return Record(line, &data, true);
       },
       "-1 1 1 2 0 0 255 4 3\r\nunremovable=1\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.write(), c.expected);
  }
}

TEST_F(KDFRecord, StyleNamesAndTagTexts) {
  NoPictureData();
  SetKDFOption(kdfoUseStyleNames, true);
  // The new style follows the two that the sheet starts with, so its number is 2. Its name needs
  // both encodings, doubled quotes and replaced line breaks.
  style.ParaStyles->Add()->StyleName = "Say \"hi\"\r\n";
  TKDGraphicItemInfo item(nullptr);
  struct Case {
    int32_t paraNo;
    // Numbers 7 and -1 have no style in the sheet, so they are written as plain numbers even
    // though names are switched on.
    const char* field;
  } cases[] = {{1, "\"Centered\""}, {2, "\"Say \"\"hi\"\"\x01\x02\""}, {7, "7"}, {-1, "-1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paraNo);
    item.ParaNo = c.paraNo;
    EXPECT_EQ(Record(item, &data), std::string("-3 1 ") + c.field + " 0 1 0 0\r\n\r\n");
  }

  TKDOptions options = data.GetOptions();
  options.Include(kdoTagsArePChars);
  data.SetOptions(options);
  item.ParaNo = 1;
  // With kdoTagsArePChars set, a tag holds a pointer to an allocated text, which must be released
  // with FreeTagText.
  item.Tag = MakeTagText("a \"b\"");
  EXPECT_EQ(Record(item, &data), "-3 1 \"Centered\" 0 1 \"a \"\"b\"\"\" 0\r\n\r\n");
  // Read back, the name gives the style number and the tag is a text of the new item.
  auto back = Read(Record(item, &data), &data);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->ParaNo, 1);
  // The item read has a text of its own, so both tags are freed below, each once.
  EXPECT_STREQ(TagText(back->Tag), "a \"b\"");
  FreeTagText(back->Tag);
  FreeTagText(item.Tag);
  // Cleared because the tag would otherwise still point to the freed text when the next record is
  // written. A zero tag is written as 0 and not as a quoted text.
  item.Tag = 0;
  EXPECT_EQ(Record(item, &data), "-3 1 \"Centered\" 0 1 0 0\r\n\r\n");
}

// ---------------------------------------------------------------------------
// Records written and read back.

// Every kind with every setting its record carries, written in one stream and read back in
// order; each item read writes the same record again and keeps its pixels.
TEST_F(KDFRecord, EveryKindReadsBackFromOneStream) {
  struct Case {
    const char* name;
    // Kept with the item because the same mode must be set again when the item read back is
    // written for comparison.
    bool binary;
    std::unique_ptr<TCustomKDItemInfo> item;
  };
  std::vector<Case> cases;
  // Properties at their defaults write no line, so these are given other values to bring their
  // lines into the record. The alternative text has a line break, which would split its line if it
  // were not encoded.
  auto configure = [](TKDGraphicItemInfo& p) {
    p.ParaNo = 1;
    p.VAlign = kdvaLineBottom;
    p.Tag = 9;
    p.Unremovable = true;
    p.VShift = 20;
    p.Spacing = 3;
    p.Resizable = false;
    p.DisplayHeight = 30;
    p.AltText = "two\r\nlines";
    p.SourceFileName = "pics/a.bmp";
  };
  for (bool binary : {false, true}) {
    auto bmp = std::make_unique<TKDGraphicItemInfo>(nullptr, Pattern(3, 2), kdvaOnBaseline);
    configure(*bmp);
    static_cast<TBitmap*>(bmp->Graphic.get())->SetTransparentColor(clRed);
    bmp->Graphic->SetTransparent(true);
    bmp->TextOrName = "picture name";
    cases.push_back({binary ? "bitmap, raw block" : "bitmap, hexadecimal", binary, std::move(bmp)});
  }
  auto png = std::make_unique<TPngImage>();
  png->AssignBitmap(*Pattern(4, 3));
  auto pngItem = std::make_unique<TKDGraphicItemInfo>(nullptr, std::move(png), kdvaOnBaseline);
  configure(*pngItem);
  cases.push_back({"PNG", true, std::move(pngItem)});
  auto line = std::make_unique<TKDBreakItemInfo>(nullptr, 4, kdbsDotted, clBlue);
  line->ParaNo = 1;
  line->Tag = -5;
  cases.push_back({"horizontal line", false, std::move(line)});
  auto blend = std::make_unique<TKDBlendBitmapItemInfo>(nullptr, Pattern(5, 2), kdvaOnBaseline);
  blend->BlendLevel = 100;
  blend->ItemFlags = TKDItemFlags{kdifNewLine};
  cases.push_back({"blend picture", true, std::move(blend)});
  auto hot = std::make_unique<TKDHotBlendBitmapItemInfo>(nullptr, Pattern(2, 3), kdvaOnBaseline);
  hot->BlendLevel = 200;
  hot->HotBlendLevel = 50;  // not part of the record
  cases.push_back({"hot blend picture", false, std::move(hot)});

  std::string stream;
  std::vector<std::string> records;
  for (Case& c : cases) {
    // The option is looked at while the record is written, so it has to be set before each call.
    // Mixing both modes in one stream shows that a hexadecimal record can follow a raw block and
    // the other way round.
    SetKDFOption(kdfoSaveBinary, c.binary);
    records.push_back(Record(*c.item, &data));
    stream += records.back();
  }
  std::istringstream in(stream);
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    std::string name;
    auto back = ReadKDFRecord(in, &data, name);
    ASSERT_NE(back, nullptr);
    // References to the base class let typeid report the dynamic type. Applied to the pointers it
    // would compare their static types, which are equal for all kinds.
    const TCustomKDItemInfo &read = *back, &written = *c.item;
    EXPECT_EQ(typeid(read), typeid(written));
    EXPECT_EQ(name, c.item->TextOrName);
    EXPECT_EQ(back->ParaNo, c.item->ParaNo);
    EXPECT_EQ(back->ItemFlags, c.item->ItemFlags);
    EXPECT_EQ(back->Tag, c.item->Tag);
    // The reader hands the name back separately, while Record takes it from the item; without this
    // line the second writing would lose the name.
    back->TextOrName = name;
    // The writing loop left the mode of the last case in place, so it is set again for each item.
    SetKDFOption(kdfoSaveBinary, c.binary);
    EXPECT_EQ(Record(*back, &data), records[i]);
    // The horizontal line is not a picture and skips this part; the record comparison above covers
    // it.
    if (auto* p = dynamic_cast<TKDGraphicItemInfo*>(back.get())) {
      auto* original = static_cast<TKDGraphicItemInfo*>(c.item.get());
      EXPECT_STREQ(p->Graphic->ClassName(), original->Graphic->ClassName());
      EXPECT_EQ(Pixels(p->Graphic.get()), Pixels(original->Graphic.get()));
    }
    if (auto* b = dynamic_cast<TKDBlendBitmapItemInfo*>(back.get())) {
      EXPECT_EQ(b->BlendLevel, static_cast<TKDBlendBitmapItemInfo*>(c.item.get())->BlendLevel);
      // Loading made the picture 32-bit and gave it a blend buffer of its size.
      ASSERT_NE(b->BlendBuffer, nullptr);
      EXPECT_EQ(b->BlendBuffer->Width(), b->Graphic->Width());
      EXPECT_EQ(b->BlendBuffer->Height(), b->Graphic->Height());
      EXPECT_EQ(static_cast<TBitmap*>(b->Graphic.get())->PixelFormat(), pf32bit);
    }
    if (auto* h = dynamic_cast<TKDHotBlendBitmapItemInfo*>(back.get())) {
      // The writer had 50, but the record does not carry the level, so the item read keeps the
      // value it was created with.
      EXPECT_EQ(h->HotBlendLevel, 0);
    }
  }
  std::string rest;
  // The stream must now be used up. Text left here would mean that a reader stopped before the end
  // of the last record.
  EXPECT_FALSE(ReadKDFLine(in, rest)) << "left over: " << rest;
}

TEST_F(KDFRecord, LineBreaksInTheNameKeepTheRecordTogether) {
  TKDGraphicItemInfo item(nullptr, Pattern(1, 1), kdvaOnBaseline);
  item.TextOrName = "first\r\nsecond";
  // The name must take exactly one line, since the header counts it as one. The second, identical
  // record shows that the first reading ended in the right place.
  std::istringstream in(Record(item, &data) + Record(item, &data));
  for (int i = 0; i < 2; ++i) {
    std::string name;
    ASSERT_NE(ReadKDFRecord(in, &data, name), nullptr) << "record " << i;
    EXPECT_EQ(name, "first\r\nsecond");
  }
}

// ---------------------------------------------------------------------------
// Records without picture data: the application supplies the picture.

TEST_F(KDFRecord, PictureRequestByNameThenByFileName) {
  NoPictureData();
  data.Supply = [](const std::string& name) -> std::unique_ptr<TGraphic> {
    if (name == "none") return nullptr;
    // The width is the length of the name asked for, so the picture itself tells which request was
    // answered: 4 for "logo" and 8 for "file.bmp".
    return Pattern(static_cast<int32_t>(name.size()), 1);
  };
  TKDGraphicItemInfo item(nullptr, Pattern(1, 1), kdvaOnBaseline);
  item.Tag = 7;
  // Goes into the record as a property line, so the reader knows the file name when it comes to
  // ask.
  item.SourceFileName = "file.bmp";

  item.TextOrName = "logo";
  auto byName = Read(Record(item, &data), &data);
  ASSERT_NE(byName, nullptr);
  EXPECT_EQ(static_cast<TKDGraphicItemInfo*>(byName.get())->Graphic->Width(), 4);

  // The supplier refuses this name, which makes the reader ask a second time with the source file
  // name.
  item.TextOrName = "none";
  auto byFile = Read(Record(item, &data), &data);
  ASSERT_NE(byFile, nullptr);
  EXPECT_EQ(static_cast<TKDGraphicItemInfo*>(byFile.get())->Graphic->Width(), 8);

  // "logo" was answered at once, so no request for its file name follows it. Both kinds of request
  // carry the item's tag.
  const std::vector<std::pair<std::string, int32_t>> expected = {
      {"logo", 7}, {"none", 7}, {"file.bmp", 7}};
  EXPECT_EQ(data.Requests, expected);

  // Nobody answers: the picture has no graphic, and the record still reads.
  data.Supply = nullptr;
  auto unanswered = Read(Record(item, &data), &data);
  ASSERT_NE(unanswered, nullptr);
  EXPECT_EQ(static_cast<TKDGraphicItemInfo*>(unanswered.get())->Graphic, nullptr);
}

TEST_F(KDFRecord, PictureRequestReachesTheViewersEvent) {
  TKeldoc viewer(nullptr);
  viewer.SetStyle(&style);
  // Without picture data in the record, the reader has to ask for the picture, which is what
  // raises the event.
  viewer.KDFOptions.Exclude(kdfoSavePicturesBody);
  std::vector<std::string> asked;
  viewer.OnKDFPictureNeeded = [&](TCustomKeldoc* sender, const std::string& name, int32_t tag,
                                  std::unique_ptr<TGraphic>& gr) {
    EXPECT_EQ(sender, &viewer);
    asked.push_back(name + " " + std::to_string(tag));
    // The graphic put into gr becomes the item's. Its width of 2 differs from the 1 of the written
    // picture, so the check at the end shows where it came from.
    gr = Pattern(2, 2);
  };
  TKDGraphicItemInfo item(nullptr, Pattern(1, 1), kdvaOnBaseline);
  item.TextOrName = "logo";
  item.Tag = 3;
  // Writing and reading both go through the viewer's own document, so the option set on the viewer
  // and its event handler apply to them.
  TCustomKDData* doc = &viewer.KDData();
  auto back = Read(Record(item, doc), doc);
  ASSERT_NE(back, nullptr);
  // One entry, because the first request was answered and no further one was needed.
  EXPECT_EQ(asked, std::vector<std::string>{"logo 3"});
  EXPECT_EQ(static_cast<TKDGraphicItemInfo*>(back.get())->Graphic->Width(), 2);
}

// ---------------------------------------------------------------------------
// The invalid picture in place of pictures that do not save or load.

TEST_F(KDFRecord, PictureThatCannotBeSavedIsWrittenAsTheInvalidPicture) {
  TPicture invalid;
  invalid.TakeGraphic(Pattern(2, 2));
  // The pattern differs from the picture a sheet has by default, so the pixel check below shows
  // that this sheet's picture was used.
  style.SetInvalidPicture(&invalid);
  TKDGraphicItemInfo unsavable(nullptr, std::make_unique<TUnsavable>(), kdvaOnBaseline);
  unsavable.DisplayWidth = 10;
  // The second way to need the fallback: the item has no graphic to save.
  TKDGraphicItemInfo empty(nullptr);
  for (bool binary : {false, true}) {
    SetKDFOption(kdfoSaveBinary, binary);
    for (TKDGraphicItemInfo* item : {&unsavable, &empty}) {
      SCOPED_TRACE(std::string(binary ? "raw, " : "hex, ") +
                   (item->Graphic ? "unsavable" : "no graphic"));
      const std::string record = Record(*item, &data);
      // Cleared after writing, so the check below sees just what reading adds.
      data.SetKDFWarnings({});
      auto back = Read(record, &data);
      ASSERT_NE(back, nullptr) << record;
      EXPECT_TRUE(data.GetKDFWarnings().Empty());  // the data is the invalid picture's own
      auto* p = static_cast<TKDGraphicItemInfo*>(back.get());
      EXPECT_STREQ(p->Graphic->ClassName(), "TBitmap");
      EXPECT_EQ(Pixels(p->Graphic.get()), Pixels(invalid.Graphic()));
      // The fallback replaces the picture data alone. The width of 10 belongs to the item and must
      // survive.
      EXPECT_EQ(p->DisplayWidth, item->DisplayWidth);  // the item's own property lines
    }
  }
}

TEST_F(KDFRecord, PictureDataThatDoesNotLoadBecomesTheInvalidPicture) {
  // The three counted lines are an empty name, the class and the data. The data is proper
  // hexadecimal for three bytes, far too short for a bitmap, so it is the loading that fails and
  // not the decoding.
  const std::string record = "-3 3 0 0 0 0 0\r\n\r\nTBitmap\r\n424D00\r\n";
  // A missing sheet must not prevent the fallback: the reader then uses the same picture that a
  // new sheet starts with.
  for (TKDStyle* sheet : {&style, static_cast<TKDStyle*>(nullptr)}) {
    SCOPED_TRACE(sheet ? "the sheet's invalid picture" : "no style sheet");
    data.Style = sheet;
    // Warnings stay in the document between readings, so each pass starts with none.
    data.SetKDFWarnings({});
    auto back = Read(record, &data);
    ASSERT_NE(back, nullptr);
    auto* p = static_cast<TKDGraphicItemInfo*>(back.get());
    // A new sheet provides the expected picture for both passes, since the fixture's sheet was not
    // given one of its own.
    TKDStyle defaults(nullptr);
    EXPECT_EQ(Pixels(p->Graphic.get()), Pixels(defaults.InvalidPicture()->Graphic()));
    EXPECT_EQ(data.GetKDFWarnings(), TKDFWarnings{kdfwInvalidPicture});
  }
  // The item's graphic is its own copy.
  auto back = Read(record, &data);
  EXPECT_NE(static_cast<TKDGraphicItemInfo*>(back.get())->Graphic.get(),
            style.InvalidPicture()->Graphic());
}

TEST_F(KDFRecord, UnknownGraphicClassIsIgnoredOnlyWhenAllowed) {
  TKDGraphicItemInfo item(nullptr, Pattern(2, 2), kdvaOnBaseline);
  std::string record = Record(item, &data);  // raw block (the default options)
  // The replacement is as long as the class name it replaces, so the rest of the record keeps its
  // place and the class is the one thing wrong.
  record.replace(record.find("TBitmap"), 7, "TNoSuch");
  TKDBreakItemInfo line(nullptr);
  // The horizontal line after the picture is there to show whether the reader stops exactly at the
  // end of data it cannot use.
  const std::string stream = record + Record(line, &data);

  auto first = Read(stream, &data);
  EXPECT_EQ(first, nullptr);
  // The warning is given whether or not the option allows the reading to go on; the option decides
  // between no item and a picture without a graphic.
  EXPECT_EQ(data.GetKDFWarnings(), TKDFWarnings{kdfwUnknownPicFormat});

  SetKDFOption(kdfoIgnoreUnknownPicFmt, true);
  data.SetKDFWarnings({});
  std::istringstream in(stream);
  std::string name;
  auto picture = ReadKDFRecord(in, &data, name);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(static_cast<TKDGraphicItemInfo*>(picture.get())->Graphic, nullptr);
  EXPECT_EQ(data.GetKDFWarnings(), TKDFWarnings{kdfwUnknownPicFormat});
  // The picture's data was passed over: the next record reads.
  EXPECT_NE(ReadKDFRecord(in, &data, name), nullptr);
}

// ---------------------------------------------------------------------------
// Bad records.

TEST_F(KDFRecord, BadRecordsGiveNoItem) {
  TKDGraphicItemInfo item(nullptr, Pattern(2, 2), kdvaOnBaseline);
  SetKDFOption(kdfoSaveBinary, false);
  const std::string hex = Record(item, &data);
  SetKDFOption(kdfoSaveBinary, true);
  const std::string raw = Record(item, &data);
  // A semitransparent picture needs a bitmap; this record carries a PNG.
  auto png = std::make_unique<TPngImage>();
  png->AssignBitmap(*Pattern(2, 2));
  TKDGraphicItemInfo pngItem(nullptr, std::move(png), kdvaOnBaseline);
  std::string blendPng = Record(pngItem, &data);
  // The new header keeps the body that follows: three lines (name, class, data), SaveType 2 for a
  // raw block, and the tail with alignment 0 and level 0. What remains wrong is the class of the
  // picture.
  blendPng.replace(0, blendPng.find("\r\n"), "-50 3 0 0 2 0 0 0");
  // The cut records come from good ones. Taking 3 characters off hex removes the line end and one
  // digit, which leaves an odd number of digits. Cutting before "TBitmap" leaves the name line,
  // though the header promises more. 4294967296 is 2 to the power of 32, one more than 32 bits can
  // hold. The header "-3 2" with SaveType 0 has room for the name and class but not for the data.
  struct Case {
    const char* name;
    std::string record;
  } cases[] = {
      {"too few fields", "-3 1 1 0\r\n\r\n"},
      {"no tail for a semitransparent picture's level", "-50 1 0 0 1 0 0\r\n\r\n"},
      {"unreadable line count", "-3 x 1 0 1 0 0\r\n\r\n"},
      {"unreadable tail", "-1 0 0 0 0 0 255 4x 1\r\n"},
      {"number too large", "-3 1 4294967296 0 1 0 0\r\n\r\n"},
      {"unknown SaveType", "-3 1 0 0 3 0 0\r\n\r\n"},
      {"negative line count", "-3 -1 0 0 1 0 0\r\n"},
      {"unclosed quote", "-3 1 \"Centered 0 1 0 0\r\n\r\n"},
      {"unknown paragraph style name", "-3 1 \"Nowhere\" 0 1 0 0\r\n\r\n"},
      {"text style record", "0 0 0 0 0 0\r\n"},
      {"unregistered kind", "-77 0 0 0 0 0 0\r\n"},
      {"too few lines for picture data", "-3 2 0 0 0 0 0\r\n\r\nTBitmap\r\n"},
      {"record ends early", hex.substr(0, hex.find("TBitmap"))},
      {"odd number of hexadecimal digits", hex.substr(0, hex.size() - 3) + "\r\n"},
      {"not hexadecimal", "-3 3 0 0 0 0 0\r\n\r\nTBitmap\r\nzz\r\n"},
      {"raw block shorter than its count", raw.substr(0, raw.size() - 1)},
      {"empty stream", ""},
      {"semitransparent picture that is not a bitmap", blendPng},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Several of these records fail after their name line was read, so the reader may hand the
    // name over only once the whole record has succeeded.
    std::string name = "kept";
    EXPECT_EQ(Read(c.record, &data, &name), nullptr) << c.record;
    EXPECT_EQ(name, "kept");
  }
  // A record whose data is cut at a whole byte still decodes; the bitmap does not load.
  data.SetKDFWarnings({});
  // Taking off 4 characters removes the line end and two digits, a whole byte. Unlike the odd cut
  // above, this gives an item with the invalid picture and a warning.
  auto cut = Read(hex.substr(0, hex.size() - 4) + "\r\n", &data);
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(data.GetKDFWarnings(), TKDFWarnings{kdfwInvalidPicture});
}

TEST_F(KDFRecord, UnknownStyleNameReadsAsZeroWhenAllowed) {
  SetKDFOption(kdfoConvUnknownStylesToZero, true);
  // The same record gives no item in the test of bad records; the option turns the unknown name
  // into style 0.
  auto back = Read("-3 1 \"Nowhere\" 0 1 0 0\r\n\r\n", &data);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->ParaNo, 0);
}

// A line or tail that fails leaves the item as it was.
TEST_F(KDFRecord, FailingLinesAndTailsLeaveTheItemUnchanged) {
  TKDGraphicItemInfo item(nullptr, Pattern(2, 2), kdvaLineTop);
  // Kept for comparing addresses, and the pixels are kept too: the graphic could be exchanged for
  // another or be overwritten in place.
  const TGraphic* graphic = item.Graphic.get();
  const std::string pixels = Pixels(graphic);
  std::string name = "kept";
  // Passed by reference from line to line while a record is read, so a failing line must not
  // advance it.
  int32_t state = 0;
  bool raw = false;
  EXPECT_FALSE(item.ParseKDFLine("TNoSuch", &data, kdfstHex, 1, 3, name, state, raw, false));
  EXPECT_FALSE(item.ParseKDFLine("0G", &data, kdfstHex, 2, 3, name, state, raw, false));
  // With hexadecimal data a picture needs three lines, so a count of 2 fails at the name line
  // already, before the name is stored.
  EXPECT_FALSE(item.ParseKDFLine("x", &data, kdfstHex, 0, 2, name, state, raw, false));
  EXPECT_EQ(item.Graphic.get(), graphic);
  EXPECT_EQ(Pixels(item.Graphic.get()), pixels);
  EXPECT_EQ(name, "kept");
  EXPECT_EQ(state, 0);

  TKDBlendBitmapItemInfo blend(nullptr, Pattern(1, 1), kdvaLineTop);
  blend.BlendLevel = 7;
  // In "3 x" the alignment is readable and the level is not, so the alignment may be stored only
  // after both fields have been parsed.
  for (const char* tail : {"3", "3 x", "x 5"}) {
    SCOPED_TRACE(tail);
    const char* p = tail;
    EXPECT_FALSE(blend.ParseKDFHeaderTail(p, &data));
    // The position stays at the start of the tail as well, even where the first field could be
    // read.
    EXPECT_EQ(p, tail);
    EXPECT_EQ(blend.VAlign, kdvaLineTop);
    EXPECT_EQ(blend.BlendLevel, 7);
  }
}

}  // namespace
}  // namespace kd
