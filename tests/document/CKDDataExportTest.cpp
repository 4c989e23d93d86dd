// Plain-text export of a document or its selection.
#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>

#include "document/CKDData.h"
#include "document/KDItem.h"
#include "tests/document/RecordingData.h"

namespace kd {
namespace {

using test::RecordingData;

std::string Escaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\f')
      out += "\\f";
    else
      out += c;
  }
  return out;
}

// "abcde" | new paragraph "fghij" | joined "klm" | horizontal line | "no" with a page break
void Fill(RecordingData& doc) {
  doc.AppendTextRun("abcde", 0, 0);
  doc.AppendTextRun("fghij", 0, 1);
  auto joined = std::make_unique<TKDTextItemInfo>(nullptr);
  joined->ParaNo = -1;
  doc.AppendItem("klm", std::move(joined));
  doc.AppendDefaultLine();
  auto paged = std::make_unique<TKDTextItemInfo>(nullptr);
  paged->ItemFlags = {kdifStartsNewPage};
  doc.AppendItem("no", std::move(paged));
}

struct ExportCase {
  const char* name;
  int32_t startNo, startOffs, endNo, endOffs;
  bool textOnly;
  std::string want;
};

// Failures and test lists show the case by its name.
void PrintTo(const ExportCase& c, std::ostream* os) { *os << c.name; }

class Export : public ::testing::TestWithParam<ExportCase> {};

TEST_P(Export, Selection) {
  const ExportCase& c = GetParam();
  RecordingData doc;
  Fill(doc);
  doc.SelStartNo = c.startNo;
  doc.SelStartOffs = c.startOffs;
  doc.SelEndNo = c.endNo;
  doc.SelEndOffs = c.endOffs;
  std::ostringstream out;
  ASSERT_TRUE(doc.WriteRangeAsText("", out, 80, true, c.textOnly, false));
  EXPECT_EQ(Escaped(out.str()), Escaped(c.want));
}

INSTANTIATE_TEST_SUITE_P(Document, Export,
                         ::testing::Values(
                             // Position 3 of the first item to position 2 of the next paragraph.
                             ExportCase{"AcrossParagraphs", 0, 3, 1, 2, true, "cde\r\nf"},
                             ExportCase{"InsideOneItem", 1, 2, 1, 5, true, "ghi"},
                             ExportCase{"EmptyRangeInOneItem", 1, 3, 1, 3, true, ""},
                             // A joined item continues the line without a separator.
                             ExportCase{"JoinedItemHasNoSeparator", 1, 5, 2, 3, true, "jkl"},
                             // TextOnly: the line adds nothing but the separators around it.
                             ExportCase{"LineInTextOnlyMode", 2, 1, 4, 3, true, "klm\r\n\r\nno"},
                             // Otherwise it writes its own text form: LineWidth dashes.
                             ExportCase{"LineInFullMode", 2, 4, 3, 1, false,
                                        "\r\n" + std::string(80, '-')},
                             ExportCase{"EndBeforeStartWritesNothing", 2, 1, 1, 1, true, ""},
                             ExportCase{"NoSelection", -1, 0, -1, 0, true, ""},
                             // A non-text item from position 0 to 0 writes nothing.
                             ExportCase{"NonTextEmptyRange", 3, 0, 3, 0, false, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DocumentExport, WholeDocument) {
  RecordingData doc;
  Fill(doc);
  std::ostringstream out;
  ASSERT_TRUE(doc.WriteRangeAsText("", out, 10, false, false, false));
  EXPECT_EQ(Escaped(out.str()), Escaped("abcde\r\nfghijklm\r\n----------\r\nno"));

  TextExportFormFeeds = true;
  std::ostringstream withFormFeed;
  const bool ok = doc.WriteRangeAsText("", withFormFeed, 10, false, true, false);
  TextExportFormFeeds = false;
  ASSERT_TRUE(ok);
  EXPECT_EQ(Escaped(withFormFeed.str()), Escaped("abcde\r\nfghijklm\r\n\fno"));

  RecordingData empty;
  std::ostringstream none;
  EXPECT_TRUE(empty.WriteRangeAsText("", none, 80, false, false, false));
  EXPECT_EQ(none.str(), "");
}

TEST(DocumentExport, SaveItemHookReplacesText) {
  RecordingData doc;
  Fill(doc);
  doc.OnSaveItem = [](int32_t itemNo, std::string& out) {
    if (itemNo == 0) {
      out = "[" + out + "]";  // offered the selected characters
      return true;
    }
    if (itemNo == 3) {
      out = "<hr>";
      return true;
    }
    return false;
  };
  doc.SelStartNo = 0;
  doc.SelStartOffs = 2;
  doc.SelEndNo = 4;
  doc.SelEndOffs = 2;
  std::ostringstream out;
  ASSERT_TRUE(doc.WriteRangeAsText("", out, 80, true, false, false));
  EXPECT_EQ(Escaped(out.str()), Escaped("[bcde]\r\nfghijklm\r\n<hr>\r\nn"));
}

// A stream that accepts only a few bytes: the export reports the failure.
class TinyBuf : public std::streambuf {
 public:
  explicit TinyBuf(int room) : room_(room) {}

 protected:
  int_type overflow(int_type c) override {
    if (room_-- <= 0) return traits_type::eof();
    return c;
  }
  std::streamsize xsputn(const char*, std::streamsize n) override {
    std::streamsize ok = std::min<std::streamsize>(n, room_);
    room_ -= static_cast<int>(ok);
    return ok;
  }

 private:
  int room_;
};

TEST(DocumentExport, FailingStreamGivesFalse) {
  RecordingData doc;
  Fill(doc);
  TinyBuf buf(4);
  std::ostream out(&buf);
  EXPECT_FALSE(doc.WriteRangeAsText("", out, 80, false, false, false));
}

}  // namespace
}  // namespace kd
