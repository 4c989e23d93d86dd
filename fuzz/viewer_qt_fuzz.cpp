// The viewer in a real Qt window on the offscreen platform, under event sequences delivered as
// Qt events to its viewport: the bytes are a kdformat description, a line "%%", and then the
// events (pointer moves, presses, releases, double clicks, the wheel, keys, resizes, focus,
// document changes, rounds of the event loop that paint). After every event the viewer's state
// must hold.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cstdio>
#include <memory>
#include <string>

#include "control/Keldoc.h"
#include "fuzz/FuzzSupport.h"
#include "platform/qt/QtControls.h"
#include "style/KDStyle.h"

namespace {

using namespace kd;

const int kKeys[] = {Qt::Key_Left,     Qt::Key_Right, Qt::Key_Up,  Qt::Key_Down,   Qt::Key_PageUp,
                     Qt::Key_PageDown, Qt::Key_Home,  Qt::Key_End, Qt::Key_Tab,    Qt::Key_Backtab,
                     Qt::Key_Return,   Qt::Key_C,     Qt::Key_A,   Qt::Key_Insert, Qt::Key_Space};

Qt::KeyboardModifiers Modifiers(uint8_t b) {
  Qt::KeyboardModifiers m;
  if (b & 1) m |= Qt::ShiftModifier;
  if (b & 2) m |= Qt::ControlModifier;
  return m;
}

// Bytes outside printable ASCII as \xNN, for the trace.
std::string Escaped(const std::string& s) {
  std::string out;
  for (const unsigned char c : s) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

void Pump() { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitQtForFuzzing();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Bytes, size_t Size) {
  const std::string all(reinterpret_cast<const char*>(Bytes), Size);
  const size_t split = all.find("\n%%\n");
  const std::string description = all.substr(0, split);
  const std::string events = split == std::string::npos ? std::string() : all.substr(split + 4);

  TKDStyle style(nullptr);
  TKeldoc viewer(nullptr);
  viewer.SetName("Keldoc1");
  TSize client;
  if (!LoadViewerDescription(description, viewer, style, client)) return 0;
  viewer.SetBounds(0, 0, std::max(client.cx, 1), std::max(client.cy, 1));
  int hoverAction = 0;
  viewer.OnKDMouseMove = [&](TObject*, int32_t) {
    if (hoverAction == 1) viewer.FormatDocument();
    if (hoverAction == 2) {
      viewer.ClearDocument();
      viewer.AppendTextRun("replaced while hovered", 4, 0);
      viewer.FormatDocument();
    }
  };
  auto host = std::make_unique<qt::TQtWindowHost>(viewer);
  host->show();
  Pump();
  viewer.FormatDocument();
  CheckViewerState(viewer);
  QWidget* vp = host->viewport();

  TFuzzBytes in(reinterpret_cast<const uint8_t*>(events.data()), events.size());
  Qt::MouseButtons held;
  // KD_FUZZ_TRACE=1 prints every event (for reading a finding).
  static const bool trace = qEnvironmentVariableIsSet("KD_FUZZ_TRACE");
  for (int step = 0; step < 60 && !in.Empty(); ++step) {
    const uint8_t op = in.Byte();
    // The bytes are taken in a fixed order (the order of function arguments is the compiler's),
    // so an input means the same events in the fuzzing build and in the replay.
    const int32_t x = in.Range(-20, vp->width() + 20);
    const QPointF p(x, in.Range(-20, vp->height() + 20));
    const QPointF global = vp->mapToGlobal(p);
    const Qt::KeyboardModifiers mods = Modifiers(in.Byte());
    if (trace)
      std::fprintf(stderr, "event %d at %g,%g modifiers %d\n", op % 12, p.x(), p.y(),
                   int(mods.toInt()));
    switch (op % 12) {
      case 0:
      case 1: {
        QMouseEvent e(QEvent::MouseMove, p, global, Qt::NoButton, held, mods);
        QApplication::sendEvent(vp, &e);
        break;
      }
      case 2:
      case 3: {
        const Qt::MouseButton b = (op & 0x10) ? Qt::RightButton : Qt::LeftButton;
        const bool press = op % 12 == 2;
        if (press)
          held |= b;
        else
          held &= ~Qt::MouseButtons(b);
        QMouseEvent e(press ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, p, global, b,
                      held, mods);
        QApplication::sendEvent(vp, &e);
        break;
      }
      case 4: {
        QMouseEvent e(QEvent::MouseButtonDblClick, p, global, Qt::LeftButton, held | Qt::LeftButton,
                      mods);
        QApplication::sendEvent(vp, &e);
        break;
      }
      case 5: {
        const int delta = in.Range(-3, 3) * 120;
        QWheelEvent e(p, global, QPoint(), QPoint(0, delta), held, mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(vp, &e);
        break;
      }
      case 6: {
        const int key = kKeys[in.Byte() % (sizeof kKeys / sizeof kKeys[0])];
        QKeyEvent e(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(vp, &e);
        QKeyEvent r(QEvent::KeyRelease, key, mods);
        QApplication::sendEvent(vp, &r);
        break;
      }
      case 7: {
        const int32_t w = in.Range(1, 500);
        host->resize(w, in.Range(1, 500));
        break;
      }
      case 8:
        if (in.Bool())
          vp->setFocus();
        else
          vp->clearFocus();
        break;
      case 9: {
        const std::string text = in.Text(20);
        const int32_t styleNo = in.Range(-1, 6);
        const int32_t paraNo = in.Range(-1, 2);
        if (trace)
          std::fprintf(stderr, "  append \"%s\" style %d paragraph %d\n", Escaped(text).c_str(),
                       styleNo, paraNo);
        viewer.AppendTextRun(text, styleNo, paraNo);
        viewer.FormatDocument();
        break;
      }
      case 10:
        hoverAction = in.Range(0, 2);
        break;
      case 11:
        vp->repaint();
        break;
    }
    Pump();
    if (trace) {
      const TKeldocKDData& d = viewer.KDData();
      std::fprintf(stderr, "  selection %d:%d .. %d:%d of %s\n", d.AnchorDrawItem, d.AnchorOffset,
                   d.ActiveDrawItem, d.ActiveOffset, DrawItemsDump(d).c_str());
    }
    CheckViewerState(viewer);
  }
  host.reset();
  return 0;
}
