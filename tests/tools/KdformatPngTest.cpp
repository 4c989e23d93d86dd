// kdformat --png on the committed example description: a few pixels of the painted view (text
// colours inside runs, a horizontal line's colour on its middle row, the background colour in
// the margin and the corner picture), the scrolled view, and bad arguments.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/KDGraphics.h"
#include "platform/qt/QtCanvas.h"
#include "tests/support/ToolRun.h"

namespace kd {
namespace {

// kdformat's scratch files and runs, through the shared program helpers.
using kd::test::ReadFile;
std::string TempPath(const std::string& name) { return kd::test::TempPath("kdformat-png", name); }
int RunTool(const std::vector<std::string>& args, const std::string& errFile) {
  return kd::test::RunProgram(KD_KDFORMAT, args, errFile);
}

struct TBox {
  int32_t left = 0, top = 0, width = 0, height = 0;
  std::string text;
};
// The drawing items of kdformat's JSON, one per line there.
std::vector<TBox> DrawItems(const std::string& json) {
  static const std::regex item(
      R"re(\{"Left": (-?\d+), "Top": (-?\d+), "Width": (\d+), "Height": (\d+), .*"Text": "(.*)"\})re");
  std::vector<TBox> out;
  std::istringstream lines(json);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_search(line, m, item))
      out.push_back(
          {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), m[5].str()});
  }
  return out;
}

const std::string kExamples = std::string(KD_SOURCE_DIR) + "/tools/kdformat/examples/";
constexpr TColor kCream = RGB(0xFF, 0xF8, 0xE7);
constexpr TColor kTeal = clTeal;

class KdformatPngTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { qt::InitForTests(); }

  // Paints the example with the extra arguments; fills items and image.
  void Render(const std::vector<std::string>& extra) {
    const std::string png = TempPath("view.png"), json = TempPath("view.json"),
                      err = TempPath("view.err");
    std::vector<std::string> args{"--png", png, "--output", json};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(kExamples + "painted.kdd");
    ASSERT_EQ(RunTool(args, err), 0) << ReadFile(err);
    items = DrawItems(ReadFile(json));
    image.LoadFromFile(png);
    ASSERT_NE(image.AsBitmap32(), nullptr);
    for (const std::string& f : {png, json, err}) std::remove(f.c_str());
  }
  const TBitmap& Pixels() const { return *image.AsBitmap32(); }
  const TBox& Item(const std::string& text) const {
    for (const TBox& b : items)
      if (b.text == text) return b;
    ADD_FAILURE() << "no drawing item shows \"" << text << "\"";
    static const TBox none;
    return none;
  }
  // Whether some pixel of the box moved up by dy has exactly colour c.
  bool HasColor(const TBox& b, TColor c, int32_t dy = 0) const {
    const TBitmap& px = Pixels();
    for (int32_t y = std::max(0, b.top - dy); y < std::min(px.Height(), b.top - dy + b.height); ++y)
      for (int32_t x = b.left; x < std::min(px.Width(), b.left + b.width); ++x)
        if (px.PixelColor(x, y) == c) return true;
    return false;
  }

  std::vector<TBox> items;
  TPngImage image;
};

TEST_F(KdformatPngTest, PaintsTheExampleView) {
  Render({});
  const TBitmap& px = Pixels();
  ASSERT_EQ(px.Width(), 292);
  ASSERT_EQ(px.Height(), 130);

  EXPECT_TRUE(HasColor(Item("Painting"), clBlue)) << "the heading's text colour";
  EXPECT_TRUE(HasColor(Item("a jump"), clGreen)) << "the jump's text colour";
  EXPECT_FALSE(HasColor(Item("Painting"), clGreen));

  // The first horizontal line: its drawing item is 11 pixels high; the 2-pixel line covers the
  // middle row and the one above it, between the 5-pixel ends.
  ASSERT_FALSE(items.empty());
  const TBox& line = items[0];
  ASSERT_EQ(line.height, 11);
  const int32_t middle = line.top + 5;
  for (int32_t x : {line.left + 5, line.left + line.width / 2, line.left + line.width - 6})
    EXPECT_EQ(px.PixelColor(x, middle), kTeal) << "x " << x;
  EXPECT_EQ(px.PixelColor(line.left + 40, middle - 1), kTeal);
  EXPECT_EQ(px.PixelColor(line.left + 40, middle - 2), kCream);
  EXPECT_EQ(px.PixelColor(line.left + 40, middle + 1), kCream);

  // The left margin shows the background colour next to every line of text.
  for (const TBox& b : items) {
    if (b.text.empty()) continue;
    for (int32_t x = 0; x < 10; x += 3)
      ASSERT_EQ(px.PixelColor(x, b.top + b.height / 2), kCream) << "margin beside " << b.text;
  }

  // The background picture sits in the bottom-right corner.
  TBitmap tile;
  tile.LoadFromFile(kExamples + "tile.bmp");
  EXPECT_EQ(px.PixelColor(291, 129), tile.PixelColor(tile.Width() - 1, tile.Height() - 1));
  EXPECT_EQ(px.PixelColor(292 - tile.Width(), 130 - tile.Height()), tile.PixelColor(0, 0));
}

// A smaller view scrolled by 20 pixels shows everything 20 pixels higher; a scroll position
// past the end is clamped, as a scroll bar would.
TEST_F(KdformatPngTest, ScrolledViews) {
  Render({"--client", "292x60", "--scroll", "0,20"});
  ASSERT_EQ(Pixels().Height(), 60);
  EXPECT_TRUE(HasColor(Item("Painting"), clBlue, 20));
  const TBox& secondLine = items[2];
  EXPECT_EQ(Pixels().PixelColor(secondLine.left + 40, secondLine.top + 5 - 20), kTeal);

  Render({"--client", "292x60", "--scroll", "0,100000"});
  // The document is formatted for the same width, so its last line ends the view.
  const TBox& last = items.back();
  ASSERT_EQ(last.text, "A forced line break starts this line.");
  const int32_t documentBottom = last.top + last.height + 5;
  EXPECT_TRUE(HasColor(last, ColorToRGB(clWindowText), documentBottom - 60));
}

TEST_F(KdformatPngTest, BadArguments) {
  const std::string err = TempPath("bad.err"), png = TempPath("bad.png");
  const std::string example = kExamples + "painted.kdd";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {"fixed metrics", {"--png", png, "--metrics", "fixed", example}, "needs --metrics qt"},
      {"empty client", {"--png", png, "--client", "0x40", example}, "bad value for --client"},
      {"client without height", {"--png", png, "--client", "300", example}, "--client"},
      {"scroll of one number", {"--png", png, "--scroll", "12", example}, "--scroll"},
      {"negative scroll", {"--png", png, "--scroll", "-1,0", example}, "--scroll"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunTool(c.args, err), 2) << c.name;
    EXPECT_NE(ReadFile(err).find(c.message), std::string::npos) << c.name << ": " << ReadFile(err);
  }

  struct BadDescription {
    const char* text;
    const char* message;
  } descriptions[] = {
      {"BackgroundStyle = bsSideways\n", ":1:19: unknown background style bsSideways"},
      {"Color = greenish\n", ":1:9: not a colour: greenish"},
      {"text \"a\"\nBackgroundBitmap = \"no-such-picture.png\"\n",
       ":2:20: cannot read the background picture"},
      {"BackgroundBitmap = no-quotes.bmp\n", ":1:20: BackgroundBitmap needs a file name in quotes"},
  };
  const std::string file = TempPath("bad.kdd");
  for (const BadDescription& d : descriptions) {
    std::ofstream(file) << d.text;
    EXPECT_EQ(RunTool({"--png", png, file}, err), 2) << d.text;
    EXPECT_NE(ReadFile(err).find(file + d.message), std::string::npos) << ReadFile(err);
  }
  for (const std::string& f : {err, png, file}) std::remove(f.c_str());
}

}  // namespace
}  // namespace kd
