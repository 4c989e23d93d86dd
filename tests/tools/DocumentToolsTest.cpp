// kdformat and kdview on documents in files: Markdown saved as KDF formats to the same layout,
// a bad KDF document is reported with its line, and kdview opens Markdown (and refuses what it
// cannot open) as a program.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/ToolRun.h"

namespace kd {
namespace {

std::string Tmp(const std::string& name) { return test::TempPath("doctools", name); }

int Kdformat(const std::vector<std::string>& args, const std::string& err) {
  return test::RunProgram(KD_KDFORMAT, args, err);
}

TEST(DocumentTools, MarkdownSavedAsKdfFormatsToTheSameLayout) {
  // The project's README: headings, lists, code blocks, links, a picture.
  const std::string md = std::string(KD_SOURCE_DIR) + "/README.md";
  const std::string kdf = Tmp("readme.kdf"), a = Tmp("a.json"), b = Tmp("b.json"), err = Tmp("err");
  ASSERT_EQ(Kdformat({"--metrics", "fixed", "--save-kdf", kdf, "--output", a, md}, err), 0)
      << test::ReadFile(err);
  ASSERT_EQ(Kdformat({"--metrics", "fixed", "--output", b, kdf}, err), 0) << test::ReadFile(err);
  const std::string original = test::ReadFile(a);
  EXPECT_GT(original.size(), 1000u);
  EXPECT_EQ(test::ReadFile(b), original);
  // Saved again from the KDF document: the same bytes.
  const std::string again = Tmp("again.kdf");
  ASSERT_EQ(Kdformat({"--metrics", "fixed", "--save-kdf", again, "--output", b, kdf}, err), 0);
  EXPECT_EQ(test::ReadFile(again), test::ReadFile(kdf));
  for (const std::string& f : {kdf, a, b, err, again}) std::remove(f.c_str());
}

TEST(DocumentTools, BadKdfDocumentIsReportedWithItsLine) {
  const std::string bad = Tmp("bad.kdf"), err = Tmp("err2");
  std::ofstream(bad, std::ios::binary) << "KDF 1 1\r\n-3 2 0 0 1 0 0\r\n\r\nwidth=99999\r\n";
  EXPECT_EQ(Kdformat({"--metrics", "fixed", bad}, err), 2);
  EXPECT_NE(test::ReadFile(err).find(bad + ": line 4: width 99999 is out of range"),
            std::string::npos)
      << test::ReadFile(err);
  EXPECT_EQ(test::RunProgram(KD_KDVIEW, {bad, "--screenshot", Tmp("never.png")}, err), 2);
  EXPECT_NE(test::ReadFile(err).find("line 4: "), std::string::npos) << test::ReadFile(err);
  std::remove(bad.c_str());
  std::remove(err.c_str());
}

TEST(DocumentTools, KdviewShowsMarkdownAndRefusesWhatItCannotOpen) {
  const std::string md = Tmp("page.md"), png = Tmp("page.png"), err = Tmp("err3");
  std::ofstream(md, std::ios::binary) << "# Page\n\nA [link](#page).\n";
  ASSERT_EQ(test::RunProgram(KD_KDVIEW, {md, "--size", "200x100", "--screenshot", png}, err), 0)
      << test::ReadFile(err);
  EXPECT_EQ(test::ReadFile(png).substr(1, 3), "PNG");
  EXPECT_EQ(test::RunProgram(KD_KDVIEW, {Tmp("missing.md"), "--screenshot", png}, err), 2);
  EXPECT_NE(test::ReadFile(err).find("no such document"), std::string::npos);
  for (const std::string& f : {md, png, err}) std::remove(f.c_str());
}

}  // namespace
}  // namespace kd
