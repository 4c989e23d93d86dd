// The kdformat tool: the committed example description gives the committed JSON on the
// fixed-metrics canvas, and bad descriptions are reported with their place and exit status 2.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ToolRun.h"

namespace {

// kdformat's scratch files and runs, through the shared program helpers.
using kd::test::ReadFile;
std::string TempPath(const std::string& name) { return kd::test::TempPath("kdformat-test", name); }
int RunTool(const std::vector<std::string>& args, const std::string& errFile) {
  return kd::test::RunProgram(KD_KDFORMAT, args, errFile);
}

// Every example description with an expected result beside it (NAME.kdd, NAME.fixed.json)
// gives that result; a new case is a new pair of files.
TEST(KDFormatToolTest, ExamplesGiveTheCommittedJson) {
  const std::filesystem::path examples =
      std::filesystem::path(KD_SOURCE_DIR) / "tools/kdformat/examples";
  int32_t compared = 0;
  for (const auto& entry : std::filesystem::directory_iterator(examples)) {
    if (entry.path().extension() != ".kdd") continue;
    std::filesystem::path expectedFile = entry.path();
    expectedFile.replace_extension(".fixed.json");
    if (!std::filesystem::exists(expectedFile)) continue;
    SCOPED_TRACE(entry.path().filename().string());
    const std::string name = entry.path().stem().string();
    const std::string out = TempPath(name + ".json"), err = TempPath(name + ".err");
    ASSERT_EQ(RunTool({"--metrics", "fixed", "--output", out, entry.path().string()}, err), 0)
        << ReadFile(err);
    const std::string expected = ReadFile(expectedFile.string());
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(ReadFile(out), expected) << "actual result left in " << out;
    if (ReadFile(out) == expected) std::remove(out.c_str());
    std::remove(err.c_str());
    ++compared;
  }
  EXPECT_GE(compared, 2);  // sample.kdd and styled.kdd at least
}

struct TBadCase {
  const char* Name;
  const char* Description;
  const char* Message;  // expected after "FILE:"
};

TEST(KDFormatToolTest, BadDescriptionsAreReportedWithTheirPlace) {
  const TBadCase cases[] = {
      {"unknown keyword", "text \"a\"\nparagraph \"b\"\n", "2:1: unknown keyword \"paragraph\""},
      {"unknown setting", "Colour = 3\n", "1:1: unknown setting \"Colour\""},
      {"bad number", "ClientWidth = wide\n", "1:15: ClientWidth: number expected"},
      {"open text", "text \"abc\n", "1:6: text not closed by '\"'"},
      {"bad escape", "text \"a\\qb\"\n", "1:8: unknown escape \\q"},
      {"first item joined", "text \"a\" joined\n", "1:1: the first item starts the document"},
      {"unknown option", "Options = [kdoNoSuchThing]\n", "1:12: Options: unknown option"},
      {"missing picture", "picture \"no-such-file.png\"\n", "1:9: picture \"no-such-file.png\""},
      {"unknown style sheet property", "object S: TKDStyle\n  SpacesInTabs = 3\nend\n",
       "2:3: style sheet: unknown property"},
      {"style sheet of another class", "object S: TKDFoo\nend\n", "1:1: style sheet:"},
      {"open style sheet", "object S: TKDStyle\n  ParaStyles = <\n",
       "1:1: the style sheet block is not closed"},
      // Measures outside the range layout keeps its sums in.
      {"negative margin", "LeftMargin = -2147483647\n", "1:14: LeftMargin: 0 to 16777216 expected"},
      {"huge client", "ClientWidth = 16777217\n", "1:15: ClientWidth: 0 to 16777216 expected"},
      {"huge indent",
       "object S: TKDStyle\n  ParaStyles = <\n    item\n      LeftIndent = 2147483647\n"
       "    end>\nend\n",
       "4:20: style sheet: "},
      {"huge spaces in tab", "object S: TKDStyle\n  SpacesInTab = 1000000000\nend\n",
       "2:17: style sheet: "},
  };
  const std::string file = TempPath("bad.kdd"), err = TempPath("bad.err");
  for (const TBadCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::ofstream(file, std::ios::binary) << c.Description;
    EXPECT_EQ(RunTool({"--metrics", "fixed", file}, err), 2);
    const std::string message = ReadFile(err);
    EXPECT_NE(message.find(file + ":" + c.Message), std::string::npos) << message;
  }
  std::remove(file.c_str());
  std::remove(err.c_str());
}

// A picture file that holds no PNG is reported by the tool's message alone (the PNG library
// printed "libpng error: Not a PNG file" before it).
TEST(KDFormatToolTest, AnUnreadablePictureGetsOneMessage) {
  const std::string picture = TempPath("junk.png"), file = TempPath("junk.kdd"),
                    err = TempPath("junk.err");
  std::ofstream(picture, std::ios::binary) << "no picture in here";
  std::ofstream(file, std::ios::binary) << "picture \"" << picture << "\"\n";
  EXPECT_EQ(RunTool({"--metrics", "fixed", file}, err), 2);
  const std::string message = ReadFile(err);
  EXPECT_NE(message.find(file + ":1:9: picture"), std::string::npos) << message;
  EXPECT_EQ(message.find("libpng"), std::string::npos) << message;
  for (const std::string& f : {picture, file, err}) std::remove(f.c_str());
}

TEST(KDFormatToolTest, BadArgumentsExitWithTwo) {
  const std::string err = TempPath("args.err");
  EXPECT_EQ(RunTool({"--metrics", "exact", "x.kdd"}, err), 2);
  EXPECT_EQ(RunTool({"--frobnicate", "x.kdd"}, err), 2);
  EXPECT_EQ(RunTool({}, err), 2);
  EXPECT_EQ(RunTool({"/no/such/description.kdd"}, err), 2);
  std::remove(err.c_str());
}

}  // namespace
