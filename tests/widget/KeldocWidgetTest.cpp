// The viewer as a Qt widget on the offscreen platform: the signals for clicks and hovering on
// links and for the selection (beside the viewer's events), ownership of the viewer and style
// sheet, the size hint and life in a layout.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "control/Keldoc.h"
#include "platform/qt/QtCanvas.h"
#include "style/KDStyle.h"
#include "tests/support/QtEventLoop.h"
#include "widget/KeldocWidget.h"

namespace kd::qt {
namespace {

// The fixture puts a viewer widget into a real window, logs its signals and sends mouse events
// straight to the viewport. A test sets its handlers and options first, then calls ShowDocument,
// which appends the links and formats them, since link positions exist only after formatting.
// Signals are then compared with the viewer's own events. The ownership tests do without the
// fixture and check which objects survive the widget and which sheet it uses.
constexpr int32_t kJumpStyle = 4;  // "Jump 1" of the default styles

// Every signal of the widget, as it came.
struct TSignalLog {
  std::vector<std::pair<int, QString>> Activated, Hovered;
  int SelectionChanges = 0;
  std::vector<bool> CopyAvailable;

  // Lambdas connected without a context object are called directly while the signal is emitted, so
  // the log is complete, and in order, as soon as the call that caused the signals returns.
  void Listen(TKeldocWidget& w) {
    QObject::connect(&w, &TKeldocWidget::linkActivated,
                     [this](int no, const QString& t) { Activated.emplace_back(no, t); });
    QObject::connect(&w, &TKeldocWidget::linkHovered,
                     [this](int no, const QString& t) { Hovered.emplace_back(no, t); });
    QObject::connect(&w, &TKeldocWidget::selectionChanged, [this] { ++SelectionChanges; });
    QObject::connect(&w, &TKeldocWidget::copyAvailable,
                     [this](bool a) { CopyAvailable.push_back(a); });
  }
};

struct KeldocWidgetTest : ::testing::Test {
  // Runs before the first fixture object is built, which the window member needs: a QWidget cannot
  // be created before the application object.
  static void SetUpTestSuite() { InitForTests(); }

  QWidget window;
  TKeldocWidget* widget = nullptr;  // owned by window through its layout
  TSignalLog log;

  void SetUp() override {
    widget = new TKeldocWidget;
    auto* layout = new QVBoxLayout(&window);
    // Without margins the widget fills the window, which the width check in the layout test counts
    // on.
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout already belongs to the window, so adding the widget makes the window its parent,
    // and the window deletes it.
    layout->addWidget(widget);
    log.Listen(*widget);
  }

  TKeldoc& Viewer() { return widget->viewer(); }

  // Plain text, then two links after whatever the test appended; shown at 300 x 200 and
  // formatted.
  void ShowDocument() {
    // The links take the next free jump indexes: 0 and 1 if the test appended no link before, 1
    // and 2 if it appended one. A failed ASSERT in here leaves only this helper, not the test that
    // called it.
    TKeldoc& v = Viewer();
    v.AppendTextRun("Plain words before the links.", 0, 0);
    v.AppendTextRun("first", kJumpStyle, 0);
    v.AppendTextRun("second", kJumpStyle, 0);
    window.resize(300, 200);
    window.show();
    ASSERT_TRUE(WaitFor([&] { return widget->viewport()->width() > 0; }));
    widget->formatDocument();
    // Lets events still queued from showing and resizing arrive now, so that they do not move the
    // links after a test has read their positions.
    Settle();
    ASSERT_GE(v.KDData().JumpList.Count(), 2);
  }
  // The centre of the link's box, used directly as a viewport point; this fits as long as the
  // document is not scrolled.
  QPoint Inside(const TKDJumpInfo& a) const { return {a.Left + a.Width / 2, a.Top + a.Height / 2}; }
  QPoint JumpPoint(int32_t index) { return Inside(*Viewer().KDData().JumpList[index]); }

  // held is the button state after the event, as Qt reports it: the left button for a press or a
  // drag, none for a release or plain hovering. A move names no button of its own. sendEvent
  // delivers at once, so a test can check the result on its next line.
  void Mouse(QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    QWidget* vp = widget->viewport();
    const QPointF p(at);
    QMouseEvent e(type, p, vp->mapToGlobal(p),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(vp, &e);
  }
  void Click(QPoint at) {
    Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
  }
};

TEST_F(KeldocWidgetTest, AClickOnALinkEmitsLinkActivatedBesideOnJump) {
  std::vector<int32_t> jumps;
  Viewer().OnJump = [&](TObject*, int32_t id) { jumps.push_back(id); };
  Viewer().OnURLNeeded = [](TCustomKeldoc*, int32_t id, std::string& url) {
    url = "https://example.org/" + std::to_string(id);
  };
  // Shifts the numbers reported, not the indexes in JumpList: the link at index 1 is reported as
  // 10 + 1 = 11.
  Viewer().SetFirstJumpNo(10);
  ShowDocument();

  Click(JumpPoint(1));
  EXPECT_EQ(jumps, std::vector<int32_t>{11});
  ASSERT_EQ(log.Activated.size(), 1u);
  EXPECT_EQ(log.Activated[0].first, 11);
  EXPECT_EQ(log.Activated[0].second, "https://example.org/11");
}

TEST_F(KeldocWidgetTest, WithoutOnJumpTheSignalStillComesWithTheTagTextAsAddress) {
  TKeldoc& v = Viewer();
  // Set before the tagged run is appended, so that its tag is taken as text.
  v.Options.Include(kdoTagsArePChars);
  // Appended ahead of ShowDocument's runs, which makes it jump 0 and moves "first" and "second" to
  // 1 and 2.
  v.KDData().AppendTextRun("tagged", kJumpStyle, 0, MakeTagText("doc://tagged"));
  ShowDocument();

  // Jump 0 is the tagged run; the others have no tag and no OnURLNeeded: no address.
  Click(JumpPoint(0));
  Click(JumpPoint(2));
  ASSERT_EQ(log.Activated.size(), 2u);
  EXPECT_EQ(log.Activated[0], std::make_pair(0, QString("doc://tagged")));
  EXPECT_EQ(log.Activated[1], std::make_pair(2, QString()));
}

TEST_F(KeldocWidgetTest, HoveringALinkAndLeavingItEmitsLinkHovered) {
  std::vector<int32_t> moves;
  Viewer().OnKDMouseMove = [&](TObject*, int32_t id) { moves.push_back(id); };
  // Both links get the same address, so the second signal must come from the change of link
  // number, not from a change of address.
  Viewer().OnURLNeeded = [](TCustomKeldoc*, int32_t, std::string& url) { url = "u"; };
  ShowDocument();

  Mouse(QEvent::MouseMove, JumpPoint(0), Qt::NoButton);
  Mouse(QEvent::MouseMove, JumpPoint(1), Qt::NoButton);
  Mouse(QEvent::MouseMove, QPoint(150, 190), Qt::NoButton);  // below the text
  const std::vector<std::pair<int, QString>> expected = {{0, "u"}, {1, "u"}, {-1, ""}};
  EXPECT_EQ(log.Hovered, expected);
  // Going straight from one link to the next reports no -1 in between; it comes only once the
  // mouse is over no link.
  EXPECT_EQ(moves, (std::vector<int32_t>{0, 1, -1}));
}

TEST_F(KeldocWidgetTest, SelectingTellsSelectionChangedAndCopyAvailability) {
  int selects = 0;
  Viewer().OnSelect = [&](TObject*) { ++selects; };
  ShowDocument();
  const TKDDrawLineInfo& first = *Viewer().KDData().DrawItems[0];
  // One pixel inside either end of the first drawing item, at half its height, so the drag stays
  // within the plain text.
  const QPoint from(first.Left + 1, first.Top + first.Height / 2);
  const QPoint to(first.Left + first.Width - 1, from.y());

  Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
  Mouse(QEvent::MouseMove, to, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
  EXPECT_TRUE(widget->hasSelection());
  EXPECT_TRUE(widget->selectedText().startsWith("Plain words"))
      << widget->selectedText().toStdString();
  EXPECT_GT(log.SelectionChanges, 0);
  // The drag may change the selection several times; the signal has to come exactly as often as
  // OnSelect.
  EXPECT_EQ(log.SelectionChanges, selects);
  // Sent once for the whole drag, when copying becomes possible, and not again with each change.
  EXPECT_EQ(log.CopyAvailable, std::vector<bool>{true});

  widget->clearSelection();
  EXPECT_FALSE(widget->hasSelection());
  EXPECT_EQ(log.CopyAvailable, (std::vector<bool>{true, false}));
  EXPECT_EQ(log.SelectionChanges, selects);
}

TEST_F(KeldocWidgetTest, WithCopyingOffASelectionLeavesCopyUnavailable) {
  Viewer().Options.Exclude(kdoAutoCopyText);
  Viewer().Options.Exclude(kdoAutoCopyImage);
  ShowDocument();
  const TKDDrawLineInfo& first = *Viewer().KDData().DrawItems[0];
  const QPoint from(first.Left + 1, first.Top + 2), to(first.Left + first.Width - 1, first.Top + 2);
  Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
  Mouse(QEvent::MouseMove, to, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
  EXPECT_TRUE(widget->hasSelection());
  EXPECT_GT(log.SelectionChanges, 0);
  // Not even a false is sent: availability was never true, so nothing changed.
  EXPECT_TRUE(log.CopyAvailable.empty());
}

TEST_F(KeldocWidgetTest, TheLayoutSizesTheViewerAndItFormatsForThatWidth) {
  ShowDocument();
  window.resize(420, 200);
  // The new size reaches the viewport through the event loop, so it has to be waited for.
  ASSERT_TRUE(WaitFor([&] { return Viewer().ClientWidth() == widget->viewport()->width(); }));
  EXPECT_EQ(widget->viewport()->width(), 420 - 2 * widget->frameWidth());
  // A width above 300 cannot come from the first layout in the 300-pixel window, so it proves that
  // the text was formatted again.
  ASSERT_TRUE(WaitFor([&] { return Viewer().KDData().DocumentWidth > 300; }));
}

TEST_F(KeldocWidgetTest, TheSizeHintFollowsMaxTextWidthAndAShortDocument) {
  const int frame = 2 * widget->frameWidth();
  EXPECT_EQ(widget->sizeHint(), QSize(400 + frame, 300 + frame));  // nothing formatted yet
  // Set before ShowDocument, so that the formatting there already uses it.
  Viewer().MaxTextWidth = 250;
  ShowDocument();
  const int32_t height = Viewer().KDData().DocumentHeight;
  ASSERT_GT(height, 0);
  // The hint can follow the document's height only if that stays below the 300 of the default
  // hint.
  ASSERT_LT(height, 300);
  // The width is 250 + 5 + 5 = 260 plus the frame; the window's own 300 x 200 plays no part.
  EXPECT_EQ(widget->sizeHint(), QSize(250 + 5 + 5 + frame, height + frame));
}

TEST(KeldocWidgetOwnership, ABorrowedViewerAndStyleOutliveTheWidget) {
  InitForTests();
  TKDStyle style(nullptr);
  TKeldoc viewer(nullptr);
  viewer.SetStyle(&style);
  viewer.AppendTextRun("kept", 0, 0);
  {
    // The inner scope ends the widget's life while the viewer and style live on, so the checks
    // after it see what its destructor left behind.
    TKeldocWidget widget(viewer);
    EXPECT_EQ(&widget.viewer(), &viewer);
    EXPECT_EQ(widget.kdStyle(), &style);
    EXPECT_NE(viewer.Listener(), nullptr);
    EXPECT_TRUE(viewer.HandleAllocated());
  }
  // The widget must take itself out as listener and window, or the viewer would go on calling a
  // destroyed object; style and content stay.
  EXPECT_EQ(viewer.Listener(), nullptr);
  EXPECT_FALSE(viewer.HandleAllocated());
  EXPECT_EQ(viewer.Style(), &style);
  EXPECT_EQ(viewer.KDData().CountItems(), 1);
  viewer.FormatDocument();  // still usable without a window
}

TEST(KeldocWidgetOwnership, OwnedPartsAreTheWidgetsAndAStyleCanBeReplaced) {
  InitForTests();
  TKeldocWidget widget;
  ASSERT_NE(widget.kdStyle(), nullptr);
  // More than four entries, so the index kJumpStyle is valid in the default sheet.
  EXPECT_GT(widget.kdStyle()->TextStyles->Count(), 4);  // the default styles

  auto own = std::make_unique<TKDStyle>(nullptr);
  // Noted before the move, which leaves own empty.
  TKDStyle* sheet = own.get();
  widget.setKDStyle(std::move(own));
  EXPECT_EQ(widget.viewer().Style(), sheet);

  TKDStyle borrowed(nullptr);
  widget.setKDStyle(&borrowed);  // frees the sheet it owned
  EXPECT_EQ(widget.viewer().Style(), &borrowed);
  // Picks the overload for a plain pointer. It also detaches the borrowed sheet, which is declared
  // after the widget and so is destroyed before it.
  widget.setKDStyle(nullptr);
  EXPECT_EQ(widget.viewer().Style(), nullptr);
}

TEST(KeldocWidgetOwnership, AGivenViewerIsTakenOverWithTheStyleSheetItHas) {
  InitForTests();
  TKDStyle style(nullptr);
  auto viewer = std::make_unique<TKeldoc>(nullptr);
  viewer->SetStyle(&style);
  TKeldoc* raw = viewer.get();
  // No sheet is passed, so the viewer keeps its own. That one is a local of this test, so the
  // widget may use it but must not delete it.
  TKeldocWidget widget(std::move(viewer), nullptr);
  EXPECT_EQ(&widget.viewer(), raw);
  EXPECT_EQ(widget.kdStyle(), &style);
}

}  // namespace
}  // namespace kd::qt
