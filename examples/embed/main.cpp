// A program with the viewer in its main window: it reads a KDF document (by default
// welcome.kdf beside this file) whose links carry their addresses as tag texts, and prints the
// address of a link that is clicked.
//
//   embed [--once] [DOCUMENT.kdf]
//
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
  window.resize(480, 320);

  kd::TKeldoc& viewer = view->viewer();
  viewer.Options.Include(kd::kdoTagsArePChars);  // tags are texts: the links' addresses
  std::string path = "welcome.kdf";
  bool once = false;
  for (const QString& a : app.arguments().mid(1)) {
    if (a == "--once")
      once = true;
    else
      path = a.toStdString();
  }
  try {
    viewer.LoadKDFFile(path);  // replaces the document and formats it
  } catch (const kd::EKeldocError& e) {
    std::fprintf(stderr, "embed: %s: %s\n", path.c_str(), e.what());
    return 1;
  }

  QObject::connect(view, &kd::qt::TKeldocWidget::linkActivated,
                   [](int jumpNo, const QString& target) {
                     std::printf("link %d: %s\n", jumpNo, qPrintable(target));
                   });
  window.show();
  if (once) {
    QTimer::singleShot(100, &app, [&] {
      const kd::TKDJumpInfo& link = *viewer.KDData().JumpList[0];
      const QPointF at(link.Left + 2, link.Top + 2);
      for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &e);
      }
      std::printf("embed: %d items, %d drawing items, %d links\n", viewer.KDData().CountItems(),
                  viewer.KDData().DrawItems.Count(), viewer.KDData().JumpList.Count());
      app.quit();
    });
  }
  return app.exec();
}
