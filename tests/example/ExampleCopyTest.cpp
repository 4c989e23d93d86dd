// Copying the whole example document: the heading, the filler lines and the link texts, one
// paragraph per line; each picture and each horizontal line leaves an empty line.
#include <gtest/gtest.h>

#include <QApplication>

#include <memory>
#include <string>

#include "example/Unit1.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtControls.h"
#include "tests/support/QtEventLoop.h"

namespace kd {
namespace {

TEST(ExampleCopy, SelectingEverythingCopiesTheTextsWithEmptyLinesForLinesAndPictures) {
  qt::InitForTests();
  const TExampleSettings settings{"site.example.org", "https://site.example.org/"};
  auto form = std::make_unique<TForm1>(nullptr, settings);
  auto host = std::make_unique<qt::TQtFormHost>(*form);
  host->show();
  Settle();
  TKeldocKDData& data = form->Keldoc1->KDData();
  ASSERT_EQ(data.CountItems(), 40);
  data.SetSelItemBounds(0, 0, 39, 10);

  std::string fillers;
  for (int i = 0; i < 11; ++i) fillers += "\r\nsome text";
  const std::string expected = "\r\nExample of Semitransparent Image\r\n" + fillers +
                               "\r\n\r\nsite.example.org" + fillers + "\r\n\r\nsite.example.org" +
                               fillers;
  EXPECT_EQ(data.SelectionText(), expected);
  host.reset();
  form.reset();
}

}  // namespace
}  // namespace kd
