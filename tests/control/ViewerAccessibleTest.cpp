// The viewer through Qt's accessibility interfaces, in-process on the offscreen platform: the
// document interface and its text (text, character count, text at / before / after an offset,
// the selection both ways, character boxes and offsets at points), the links as children with
// their text, box and press action, and the focused link after Tab.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>

#include <memory>
#include <string>
#include <vector>

#include "control/Keldoc.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtControls.h"
#include "style/KDStyle.h"
#include "tests/support/QtEventLoop.h"
#include "tests/support/WindowInput.h"

namespace kd {
namespace {

struct ViewerAccessible : ::testing::Test {
  static void SetUpTestSuite() { qt::InitForTests(); }
  TKDStyle style{nullptr};
  TKeldoc viewer{nullptr};
  std::unique_ptr<qt::TQtWindowHost> host;
  std::vector<int32_t> jumps;

  void SetUp() override {
    viewer.SetName("Keldoc1");
    viewer.SetBounds(0, 0, 320, 200);
    viewer.AppendTextRun("Read ", 0, 0);
    viewer.AppendTextRun("the guide", 4, -1);  // a jump
    viewer.AppendTextRun(" now.", 0, -1);
    viewer.AppendTextRun("\u00DCber second line", 0, 0);
    viewer.AppendDefaultLine();
    viewer.AppendTextRun("here", 5, 0);  // another jump
    viewer.OnJump = [this](TObject*, int32_t id) { jumps.push_back(id); };
    host = std::make_unique<qt::TQtWindowHost>(viewer);
    host->show();
    ASSERT_TRUE(WaitFor([&] { return host->viewport()->width() > 0; }));
    viewer.SetStyle(&style);
    viewer.FormatDocument();
    Settle();
  }
  void TearDown() override { host.reset(); }
  QAccessibleInterface* Document() { return QAccessible::queryAccessibleInterface(host.get()); }
};

TEST_F(ViewerAccessible, TheDocumentAndItsText) {
  QAccessibleInterface* doc = Document();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->role(), QAccessible::Document);
  QAccessibleTextInterface* text = doc->textInterface();
  ASSERT_NE(text, nullptr);
  const QString expected = QString::fromUtf8("Read the guide now.\n\u00DCber second line\n\nhere");
  EXPECT_EQ(text->characterCount(), expected.size());
  EXPECT_EQ(text->text(0, text->characterCount()), expected);
  EXPECT_EQ(doc->text(QAccessible::Value), expected);

  struct Case {
    const char* name;
    QAccessible::TextBoundaryType boundary;
    int offset;
    int which;  // -1 before, 0 at, 1 after
    const char* text;
  } cases[] = {
      {"character at", QAccessible::CharBoundary, 5, 0, "t"},
      {"character after the two-byte letter", QAccessible::CharBoundary, 20, 1, "b"},
      {"word at, inside the link", QAccessible::WordBoundary, 10, 0, "guide"},
      {"word before", QAccessible::WordBoundary, 9, -1, " "},
      {"word after", QAccessible::WordBoundary, 4, 1, "the"},
      {"word at a two-byte letter", QAccessible::WordBoundary, 20, 0, "\u00DCber"},
      {"line at", QAccessible::LineBoundary, 22, 0, "\u00DCber second line\n"},
      {"line after", QAccessible::LineBoundary, 3, 1, "\u00DCber second line\n"},
  };
  for (const Case& c : cases) {
    int start = -1, end = -1;
    const QString got = c.which < 0   ? text->textBeforeOffset(c.offset, c.boundary, &start, &end)
                        : c.which > 0 ? text->textAfterOffset(c.offset, c.boundary, &start, &end)
                                      : text->textAtOffset(c.offset, c.boundary, &start, &end);
    EXPECT_EQ(got.toStdString(), std::string(c.text)) << c.name;
  }

  // The selection, from the viewer and to it (offsets count UTF-16 units).
  EXPECT_EQ(text->selectionCount(), 0);
  viewer.KDData().SetSelItemBounds(1, 5, 3, 5);  // "guide now.\nÜbe"
  int s = 0, e = 0;
  ASSERT_EQ(text->selectionCount(), 1);
  text->selection(0, &s, &e);
  EXPECT_EQ(text->text(s, e).toStdString(), "guide now.\n\u00DCbe");
  text->setSelection(0, 20, 26);
  EXPECT_EQ(viewer.KDData().SelectionText(), "\u00DCber s");

  // Characters have boxes on the screen, and the box's middle gives the offset back.
  const QRect client(host->viewport()->mapToGlobal(QPoint(0, 0)), host->viewport()->size());
  for (int offset : {0, 5, 10, 21, 38}) {
    const QRect box = text->characterRect(offset);
    ASSERT_FALSE(box.isEmpty()) << offset;
    EXPECT_TRUE(client.contains(box)) << offset;
    EXPECT_EQ(text->offsetAtPoint(box.center() - QPoint(box.width() / 4, 0)), offset) << offset;
  }
  EXPECT_LT(text->characterRect(0).left(), text->characterRect(1).left());
  EXPECT_LT(text->characterRect(0).top(), text->characterRect(20).top());
}

TEST_F(ViewerAccessible, LinksAreChildrenThatCanBePressed) {
  QAccessibleInterface* doc = Document();
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->childCount(), 2);
  QAccessibleInterface* first = doc->child(0);
  QAccessibleInterface* second = doc->child(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->role(), QAccessible::Link);
  EXPECT_EQ(first->text(QAccessible::Name).toStdString(), "the guide");
  EXPECT_EQ(second->text(QAccessible::Name).toStdString(), "here");
  EXPECT_EQ(first->parent(), doc);
  EXPECT_EQ(doc->indexOfChild(second), 1);
  EXPECT_FALSE(first->rect().isEmpty());
  EXPECT_LT(first->rect().top(), second->rect().top());
  EXPECT_EQ(doc->childAt(second->rect().center().x(), second->rect().center().y()), second);

  QAccessibleActionInterface* action = second->actionInterface();
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
  action->doAction(QAccessibleActionInterface::pressAction());
  first->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(jumps, (std::vector<int32_t>{1, 0}));
}

// The focus event itself reaches assistive technology only through a platform bridge, which the
// offscreen platform has not (Qt drops events then); what a reader asks on that event is here.
TEST_F(ViewerAccessible, TabMovesTheAccessibleFocusFromLinkToLink) {
  QAccessibleInterface* doc = Document();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->focusChild(), nullptr);
  for (int link : {0, 1}) {
    uint16_t tab = VK_TAB;
    Window(viewer).WMKeyDown(tab, {});
    EXPECT_EQ(doc->focusChild(), doc->child(link)) << link;
    EXPECT_TRUE(doc->child(link)->state().focused) << link;
    EXPECT_FALSE(doc->child(1 - link)->state().focused) << link;
  }
}

}  // namespace
}  // namespace kd
