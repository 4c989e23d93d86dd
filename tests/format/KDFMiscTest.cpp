// KDF encoders and readers: hexadecimal picture data, raw blocks, quoted texts, line breaks in
// texts and reading lines.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "format/KDFMisc.h"

namespace kd {
namespace {

TEST(KDFHex, EncodesUpperCaseAndDecodesEitherCase) {
  // The length is given because the first byte is zero; built from the bare literal, the string
  // would come out empty.
  const std::string bytes("\x00\x0f\xa5\xff", 4);
  EXPECT_EQ(HexOfStream(bytes), "000FA5FF");
  std::string back;
  ASSERT_TRUE(StreamOfHex("000fA5Ff", back));
  EXPECT_EQ(back, bytes);
  // Empty text is valid and stands for no bytes; the result replaces the four bytes still held
  // from the call above.
  ASSERT_TRUE(StreamOfHex("", back));
  EXPECT_EQ(back, "");
}

TEST(KDFHex, BadTextFailsWithoutChangingTheBytes) {
  // "0G", "-1" and "1\r" have an even length, so the count of digits cannot reject them; the check
  // of each character has to.
  for (const char* hex : {"ABC", "0G", "12 34", "-1", "1\r"}) {
    SCOPED_TRACE(hex);
    std::string bytes = "kept";
    EXPECT_FALSE(StreamOfHex(hex, bytes));
    EXPECT_EQ(bytes, "kept");
  }
}

TEST(KDFRawBlock, CountIsLittleEndianAndTheBlockReadsBack) {
  // 300 is 0x012C, so the count has two different nonzero bytes and their order shows: 2c before
  // 01.
  const std::string payload(300, 'x');
  std::ostringstream out;
  WriteRawBlock(out, payload);
  WriteRaw(out, "next");
  const std::string s = out.str();
  ASSERT_EQ(s.size(), 4 + 300 + 4u);
  EXPECT_EQ(s.substr(0, 4), std::string("\x2c\x01\x00\x00", 4));

  std::istringstream in(s);
  std::string block;
  ASSERT_TRUE(ReadRawBlock(in, block));
  EXPECT_EQ(block, payload);
  std::string rest;
  EXPECT_TRUE(ReadKDFLine(in, rest));
  EXPECT_EQ(rest, "next");  // nothing after the block was taken with it
}

TEST(KDFRawBlock, TruncatedBlocksFail) {
  struct Case {
    const char* name;
    std::string data;
  } cases[] = {
      {"count cut short", std::string("\x05\x00", 2)},
      {"fewer bytes than counted", std::string("\x05\x00\x00\x00"
                                               "abc",
                                               7)},
      // A damaged count announcing 4 GiB fails at the end of the stream.
      {"absurd count", std::string("\xff\xff\xff\xff"
                                   "abc",
                                   7)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream in(c.data);
    std::string block = "kept";
    EXPECT_FALSE(ReadRawBlock(in, block));
    EXPECT_EQ(block, "kept");
  }
}

TEST(KDFTexts, QuotedTextsRoundTrip) {
  const std::string text = "Say \"hi\"\r\nnow";
  const std::string quoted = KDFQuotedText(text);
  // Inner quotes are doubled, and CR and LF become the bytes 1 and 2, so the text stays on one
  // line of the record.
  EXPECT_EQ(quoted, "\"Say \"\"hi\"\"\x01\x02now\"");
  const std::string line = quoted + " 5";
  const char* p = line.c_str();
  std::string back;
  ASSERT_TRUE(ReadKDFQuotedText(p, back));
  EXPECT_EQ(back, text);
  // The reader also passes the space after the closing quote, which leaves p at the next field.
  EXPECT_STREQ(p, "5");

  const char* empty = "\"\"";
  ASSERT_TRUE(ReadKDFQuotedText(empty, back));
  EXPECT_EQ(back, "");
  EXPECT_STREQ(empty, "");
}

TEST(KDFTexts, BadQuotedTextsFailWithoutMoving) {
  // In turn: no closing quote, a closing quote with no space or end after it, no opening quote,
  // and a doubled quote that counts as text and so closes nothing.
  for (const char* text : {"\"open", "\"a\"b", "plain", "\"a\"\"\r"}) {
    SCOPED_TRACE(text);
    const char* p = text;
    std::string out = "kept";
    EXPECT_FALSE(ReadKDFQuotedText(p, out));
    EXPECT_EQ(p, text);
    EXPECT_EQ(out, "kept");
  }
}

TEST(KDFTexts, LineBreaksAndPropertyLines) {
  // The literals are split before "b" because b is a hexadecimal digit and would otherwise become
  // part of the \x02 escape.
  EXPECT_EQ(EncodeLineBreaks("a\r\nb\n"),
            "a\x01\x02"
            "b\x02");
  EXPECT_EQ(DecodeLineBreaks("a\x01\x02"
                             "b"),
            "a\r\nb");
  EXPECT_EQ(KDFIntPropertyLine(kdepSpacing, -2), "spacing=-2");
  EXPECT_EQ(KDFTextPropertyLine(kdespAlt, "x\r\ny"), "alt=x\x01\x02y");
}

TEST(KDFLines, CarriageReturnsAreDroppedAndTheLastLineMayLackItsEnd) {
  std::istringstream in("one\r\ntwo\n\r\nlast");
  std::string line;
  // The blank line reads successfully as empty text, so callers must tell the end of the stream by
  // the result and not by an empty line.
  for (const char* expected : {"one", "two", "", "last"}) {
    ASSERT_TRUE(ReadKDFLine(in, line));
    EXPECT_EQ(line, expected);
  }
  EXPECT_FALSE(ReadKDFLine(in, line));
}

}  // namespace
}  // namespace kd
