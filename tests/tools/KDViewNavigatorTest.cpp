// kdview's links and history on a viewer in a fake window (fixed metrics): an anchor, a relative
// link with an anchor, back and forward with the scroll positions, browser addresses handed to
// the shell service and every other address refused; and opening documents of each kind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "control/Keldoc.h"
#include "style/KDStyle.h"
#include "tests/support/FakeWindowHost.h"
#include "tests/support/FixedCanvas.h"
#include "tests/support/ToolRun.h"
#include "tools/kdformat/KDDocumentFile.h"
#include "tools/kdview/KDViewDocument.h"

namespace kd {
namespace {

// These tests run kdview's navigator on a viewer in a fake window, with documents written to a
// scratch folder per process. SetUp opens start.md, so each test begins with one history entry and
// one title. Links then go in through Activate, and the outcome is read from the viewer's scroll
// position, the history and three vectors that the callbacks fill. The last test also calls
// LoadDocument directly, past the navigator's history.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// "# Title", a link line, 80 filler paragraphs, then "## End" and a last line.
std::string LongPage(const std::string& title, const std::string& links) {
  std::string s = "# " + title + "\n\n" + links + "\n\n";
  // The blank line after each filler makes it a paragraph of its own, so the page is far taller
  // than the 200-pixel window and a jump to "End" really has to scroll.
  for (int i = 0; i < 80; ++i) s += "Filler " + std::to_string(i) + ".\n\n";
  return s + "## End\n\nlast [home](start.md)\n";
}

// Member order matters: the viewer points to the style, and the host and navigator are built on
// the viewer, so each is declared after what it uses and destroyed before it.
struct KDViewNavigator : ::testing::Test {
  TScopedFixedBitmapCanvases fixedBitmaps;
  TKDStyle style{nullptr};
  TKeldoc viewer{nullptr};
  std::unique_ptr<TFakeWindowHost> host;
  std::string folder = test::TempPath("kdview", "docs");
  std::vector<std::string> reports, titles, opened;
  std::unique_ptr<kdview::TNavigator> nav;

  void SetUp() override {
    std::filesystem::create_directories(folder + "/sub");
    WriteFile(folder + "/start.md",
              LongPage("Start",
                       "[other](sub/other%20page.md#end) [down](#end) "
                       "[web](https://example.org/a) [mail](mailto:a@example.org)"));
    // The file name has a real space while the link to it says %20, so the link opens only if its
    // path is percent-decoded.
    WriteFile(folder + "/sub/other page.md", LongPage("Other", "[up](../start.md)"));
    viewer.SetName("Keldoc1");
    viewer.SetStyle(&style);
    host = std::make_unique<TFakeWindowHost>(viewer, TSize{300, 200});
    // Records the address instead of starting a browser. The lambda captures this fixture, so
    // TearDown has to remove it before the fixture is gone.
    SetShellOpen([this](const std::string& address) {
      opened.push_back(address);
      return true;
    });
    nav = std::make_unique<kdview::TNavigator>(
        viewer, style, [this](const std::string& m) { reports.push_back(m); },
        [this](const std::string& t) { titles.push_back(t); });
    // A fatal failure here makes GoogleTest skip the test body, so the tests may rely on start.md
    // being open.
    ASSERT_TRUE(nav->Open(folder + "/start.md"));
  }
  void TearDown() override {
    SetShellOpen(nullptr);
    nav.reset();
    host.reset();
    std::filesystem::remove_all(folder);
  }
  std::string Shown() const { return std::filesystem::path(nav->CurrentPath()).filename(); }
};

TEST_F(KDViewNavigator, AnchorScrollsAndBackReturns) {
  EXPECT_EQ(titles, (std::vector<std::string>{"start.md"}));
  EXPECT_EQ(viewer.VertPosition, 0);
  nav->Activate("#end");
  // Kept to show that Forward returns to this very position, not merely somewhere below the top.
  const int32_t atEnd = viewer.VertPosition;
  EXPECT_GT(atEnd, 50);  // 80 filler paragraphs above
  EXPECT_TRUE(nav->Back());
  EXPECT_EQ(viewer.VertPosition, 0);
  EXPECT_TRUE(nav->Forward());
  EXPECT_EQ(viewer.VertPosition, atEnd);
  EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(KDViewNavigator, RelativeLinkOpensTheDocumentAndHistoryRestoresScrollPositions) {
  // An offset that is neither the top nor an anchor, so finding 7 again after Back can only come
  // from the history.
  viewer.ScrollVertTo(7);
  nav->Activate("sub/other%20page.md#end");
  EXPECT_EQ(Shown(), "other page.md");
  EXPECT_EQ(titles.back(), "other page.md");
  EXPECT_GT(viewer.VertPosition, 50);
  // The checkpoint name comes from the heading "# Other", which shows that the viewer's content
  // was replaced and not just the title.
  EXPECT_EQ(viewer.KDData().FirstCheckpoint->Name, "other");
  const int32_t there = viewer.VertPosition;

  EXPECT_TRUE(nav->Back());
  EXPECT_EQ(Shown(), "start.md");
  EXPECT_EQ(viewer.VertPosition, 7);
  EXPECT_TRUE(nav->Forward());
  EXPECT_EQ(Shown(), "other page.md");
  EXPECT_EQ(viewer.VertPosition, there);
  EXPECT_FALSE(nav->Forward());

  // A new link drops the entries after the current one.
  nav->Activate("../start.md");
  EXPECT_EQ(Shown(), "start.md");
  // The entries are start.md, other page.md and start.md again: opening a document already in the
  // history adds a new entry, at zero-based index 2.
  EXPECT_EQ(nav->HistorySize(), 3);
  EXPECT_EQ(nav->HistoryIndex(), 2);
}

TEST_F(KDViewNavigator, OnlyBrowserAddressesReachTheShell) {
  struct Case {
    const char* Target;
    bool Opened;
    const char* Report;  // a part of the report, "" for none
  };
  const Case cases[] = {
      {"https://example.org/a", true, ""},
      {"http://example.org", true, ""},
      {"mailto:a@example.org", true, ""},
      {"HTTPS://EXAMPLE.ORG", true, ""},
      {"javascript:alert(1)", false, "not opened: javascript:"},
      {"file:///etc/passwd", false, "not opened: file:"},
      {"https://exa mple.org", false, "cannot open"},
      {"https:no-slashes", false, "cannot open"},
      {"/etc/passwd", false, "only relative links"},
      {"missing.md", false, "no such document"},
      {"#nowhere", false, "no heading \"nowhere\""},
      {"", false, "no address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Target);
    // Emptied for each case, so the counts below belong to this target alone.
    opened.clear();
    reports.clear();
    nav->Activate(c.Target);
    EXPECT_EQ(opened.size(), c.Opened ? 1u : 0u);
    if (c.Opened) {
      EXPECT_EQ(opened[0], c.Target);
    }
    if (*c.Report) {
      ASSERT_EQ(reports.size(), 1u);
      EXPECT_NE(reports[0].find(c.Report), std::string::npos) << reports[0];
    } else {
      EXPECT_TRUE(reports.empty());
    }
    // Holds for accepted addresses as well: handing one to the shell neither changes the document
    // nor adds a history entry.
    EXPECT_EQ(Shown(), "start.md");
    EXPECT_EQ(nav->HistorySize(), 1);
  }
}

TEST_F(KDViewNavigator, DocumentsOfEveryKindOpenAndABadOneChangesNothing) {
  WriteFile(folder + "/doc.kdd", "text \"from a description\"\n");
  // This file and the next have an extension that disagrees with their content; the expected kinds
  // below follow the content.
  WriteFile(folder + "/kdf.kdd", "KDF 1 1\r\n0 1 0 0 1 0\r\nKDF under another name\r\n");
  WriteFile(folder + "/notes.kdf", "*Markdown* under a KDF name\n");
  WriteFile(folder + "/bad.kdf", "KDF 1 1\r\n0 1 0 0 1 0\r\n");
  WriteFile(folder + "/bad.kdd", "text \"unclosed\n");
  struct Case {
    const char* File;
    TKDDocumentKind Kind;
    const char* FirstText;  // "" when the document does not open
    const char* Error;
  };
  const Case cases[] = {
      {"doc.kdd", kddkDescription, "from a description", ""},
      {"kdf.kdd", kddkKDF, "KDF under another name", ""},
      {"notes.kdf", kddkMarkdown, "Markdown", ""},
      {"bad.kdf", kddkKDF, "", "bad.kdf: line 2: the record announces 1 line"},
      {"bad.kdd", kddkDescription, "", "bad.kdd:1:6: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    const std::string path = folder + "/" + c.File;
    EXPECT_EQ(DocumentKind(path, test::ReadFile(path)), c.Kind);
    std::string error;
    // Taken before each load. The failing cases come last, so for them this is "Markdown", left by
    // notes.kdf.
    const std::string before = viewer.KDData().TextOf(0);
    const bool ok = kdview::LoadDocument(viewer, style, path, error);
    EXPECT_EQ(ok, *c.FirstText != 0) << error;
    if (ok) {
      // Item 0 of notes.kdf is just "Markdown", because the emphasis ends there and the rest of
      // the line is a separate run.
      EXPECT_EQ(viewer.KDData().TextOf(0), c.FirstText);
    } else {
      EXPECT_NE(error.find(c.Error), std::string::npos) << error;
      EXPECT_EQ(viewer.KDData().TextOf(0), before);
    }
  }
}

}  // namespace
}  // namespace kd
