// A program with the viewer in its main window: a short document with two links, whose
// addresses come from the viewer's OnURLNeeded event; a click on one prints it.
// With --once the program clicks the first link itself, prints what it holds and quits (the
// test run builds it against a staged install and runs it that way).
#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QTimer>

#include <keldoc/Keldoc.h>
#include <cstdio>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  kd::qt::Install();

  QMainWindow window;
  auto* view = new kd::qt::TKeldocWidget;  // owns its viewer and a style sheet
  window.setCentralWidget(view);

  kd::TKeldoc& viewer = view->viewer();
  const char* const links[] = {"https://example.org/first", "https://example.org/second"};
  viewer.OnURLNeeded = [&](kd::TCustomKeldoc*, int32_t id, std::string& url) { url = links[id]; };
  viewer.AppendTextRun("Embedded viewer", 1, 0);  // text style 1: "Heading"
  viewer.AppendTextRun("A paragraph of text, then two links:", 0, 0);
  viewer.AppendTextRun("first link", 4, 0);  // text style 4: "Jump 1"
  viewer.AppendTextRun("second link", 4, 0);
  view->formatDocument();

  QObject::connect(view, &kd::qt::TKeldocWidget::linkActivated,
                   [](int jumpNo, const QString& target) {
                     std::printf("link %d: %s\n", jumpNo, qPrintable(target));
                   });
  window.show();
  if (app.arguments().contains("--once")) {
    QTimer::singleShot(100, &app, [&] {
      const kd::TKDJumpInfo& link = *viewer.KDData().JumpList[0];
      const QPointF at(link.Left + 2, link.Top + 2);
      for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &e);
      }
      std::printf("embed: %d items, %d drawing items\n", viewer.KDData().CountItems(),
                  viewer.KDData().DrawItems.Count());
      app.quit();
    });
  }
  return app.exec();
}
