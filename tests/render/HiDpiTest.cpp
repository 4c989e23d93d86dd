// The viewer on a screen with a device pixel ratio of 2 (offscreen, through kdview): it formats
// and paints at device pixels, so glyph edges are one device pixel sharp instead of the 1x
// drawing doubled, while the document keeps its logical size.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/qt/QtCanvas.h"
#include "tests/support/ToolRun.h"

namespace kd {
namespace {

int Darkness(const QImage& img, int x, int y) { return 255 - qGray(img.pixel(x, y)); }

// The window painted by kdview at the given device pixel ratio.
QImage Shot(const std::string& description, int ratio) {
  const std::string png = kd::test::TempPath("hidpi", std::to_string(ratio) + ".png");
  const std::string err = kd::test::TempPath("hidpi", "err.txt");
  setenv("QT_SCALE_FACTOR", std::to_string(ratio).c_str(), 1);
  const int status = kd::test::RunProgram(KD_KDVIEW, {"--screenshot", png, description}, err);
  unsetenv("QT_SCALE_FACTOR");
  EXPECT_EQ(status, 0) << kd::test::ReadFile(err);
  QImage img(QString::fromStdString(png));
  std::remove(png.c_str());
  return img.convertToFormat(QImage::Format_RGB32);
}

// Lowest row with ink, -1 for none.
int InkBottom(const QImage& img) {
  for (int y = img.height() - 1; y >= 0; --y)
    for (int x = 0; x < img.width(); ++x)
      if (Darkness(img, x, y) > 128) return y;
  return -1;
}

TEST(HiDpiTest, PaintsAtDevicePixelsWithTheSameLogicalSize) {
  qt::InitForTests();
  const std::string description = kd::test::TempPath("hidpi", "doc.kdd");
  {
    std::ofstream out(description);
    out << "ClientWidth = 200\nClientHeight = 80\n"
           "text \"HHH lll\" style=1 para=0\n"
           "line\n"
           "text \"Below the line\" para=0\n";
  }
  const QImage one = Shot(description, 1), two = Shot(description, 2);
  std::remove(description.c_str());
  ASSERT_FALSE(one.isNull());
  ASSERT_FALSE(two.isNull());
  EXPECT_EQ(two.size(), one.size() * 2);
  // The same document: its last line ends at twice the height (metrics of the doubled font
  // may round a pixel or two otherwise).
  EXPECT_NEAR(InkBottom(two), 2 * InkBottom(one) + 1, 3);

  // Not the 1x drawing doubled: many 2x2 blocks with ink are not of one colour.
  int inked = 0, mixed = 0;
  for (int y = 0; y + 1 < two.height(); y += 2)
    for (int x = 0; x + 1 < two.width(); x += 2) {
      const QRgb a = two.pixel(x, y);
      const bool ink = Darkness(two, x, y) > 64 || Darkness(two, x + 1, y + 1) > 64;
      if (!ink) continue;
      ++inked;
      mixed += a != two.pixel(x + 1, y) || a != two.pixel(x, y + 1) || a != two.pixel(x + 1, y + 1);
    }
  ASSERT_GT(inked, 50);
  EXPECT_GT(mixed * 5, inked) << mixed << " of " << inked << " blocks";

  // The left edge of the first stem of "H", on rows through its middle: from background to
  // full ink within at most one grey device pixel.
  int left = -1, top = -1;
  for (int y = 0; y < two.height() && left < 0; ++y)
    for (int x = 0; x < two.width(); ++x)
      if (Darkness(two, x, y) > 200) {
        left = x;
        top = y;
        break;
      }
  ASSERT_GE(left, 0);
  for (int y = top + 4; y < top + 12; ++y) {
    int x = 0;
    while (x < two.width() && Darkness(two, x, y) <= 48) ++x;
    int grey = 0;
    while (x < two.width() && Darkness(two, x, y) < 200) {
      ++grey;
      ++x;
    }
    EXPECT_LE(grey, 1) << "row " << y;
  }
}

}  // namespace
}  // namespace kd
