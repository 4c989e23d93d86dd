// Input of the window host: mouse, wheel, keys, focus, leave and context menu, turned into the
// control's WM* calls; the key mapping and the cursor shapes.
#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QWheelEvent>

#include <map>

#include "platform/KDCursors.h"
#include "platform/qt/QtChildWidgets.h"
#include "platform/qt/QtControls.h"

namespace kd::qt {

// Translates Qt input into the terms the control understands and hands it over through control_,
// which may be null, so each handler tests it before use. An event is reduced to a button or key
// code by ButtonOf or VirtualKey, a shift state by ShiftStateOf and, for pointer events, a point
// passed through ToDevice, and then goes to the matching WM* method. Some handlers make two WM*
// calls for one event and test control_ again before the second. Wheel movement is the one input
// that carries over between events, in the two remainder fields. CursorFor stands apart from this
// path and turns cursor ids into Qt cursors.
TShiftState ShiftStateOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
  TShiftState s;
  if (mods & Qt::ShiftModifier) s.Include(ssShift);
  if (mods & Qt::AltModifier) s.Include(ssAlt);
  if (mods & Qt::ControlModifier) s.Include(ssCtrl);
  if (buttons & Qt::LeftButton) s.Include(ssLeft);
  if (buttons & Qt::RightButton) s.Include(ssRight);
  if (buttons & Qt::MiddleButton) s.Include(ssMiddle);
  return s;
}

namespace {

// Returns false for buttons other than left, right and middle and leaves out unset, so callers
// must not read it then; they ignore the event instead, which lets Qt offer it to the parent
// widget.
bool ButtonOf(Qt::MouseButton b, TMouseButton& out) {
  switch (b) {
    case Qt::LeftButton:
      out = mbLeft;
      return true;
    case Qt::RightButton:
      out = mbRight;
      return true;
    case Qt::MiddleButton:
      out = mbMiddle;
      return true;
    default:
      return false;
  }
}

TShiftState ShiftOf(const QInputEvent* e, Qt::MouseButtons buttons) {
  return ShiftStateOf(e->modifiers(), buttons);
}

}  // namespace

// Letters, digits and function keys are mapped by their distance from the first key of the range,
// for example Key_F5 gives 112 + 4 = 116. The result 0 means no mapping, and the key handlers then
// skip WMKeyDown and WMKeyUp, though keyPressEvent may still send the character.
uint16_t VirtualKey(int k) {
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return static_cast<uint16_t>('A' + (k - Qt::Key_A));
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return static_cast<uint16_t>('0' + (k - Qt::Key_0));
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return static_cast<uint16_t>(112 + (k - Qt::Key_F1));
  switch (k) {
    case Qt::Key_Backspace:
      return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return VK_RETURN;
    case Qt::Key_Shift:
      return VK_SHIFT;
    case Qt::Key_Control:
      return VK_CONTROL;
    case Qt::Key_Alt:
      return VK_MENU;
    case Qt::Key_Escape:
      return VK_ESCAPE;
    case Qt::Key_Space:
      return VK_SPACE;
    case Qt::Key_PageUp:
      return VK_PRIOR;
    case Qt::Key_PageDown:
      return VK_NEXT;
    case Qt::Key_End:
      return VK_END;
    case Qt::Key_Home:
      return VK_HOME;
    case Qt::Key_Left:
      return VK_LEFT;
    case Qt::Key_Up:
      return VK_UP;
    case Qt::Key_Right:
      return VK_RIGHT;
    case Qt::Key_Down:
      return VK_DOWN;
    case Qt::Key_Insert:
      return VK_INSERT;
    case Qt::Key_Delete:
      return VK_DELETE;
    case Qt::Key_Menu:
      return VK_APPS;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      return VK_OEM_PLUS;
    case Qt::Key_Minus:
      return VK_OEM_MINUS;
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------
// Cursors.

namespace {

// Sets known on every path. An id outside the table yields the arrow with known false, which tells
// CursorFor to look among the registered cursors.
Qt::CursorShape ShapeOf(TCursor id, bool& known) {
  known = true;
  switch (id) {
    case crDefault:
    case crArrow:
      return Qt::ArrowCursor;
    case crNone:
      return Qt::BlankCursor;
    case crCross:
      return Qt::CrossCursor;
    case crIBeam:
      return Qt::IBeamCursor;
    case crSizeNESW:
      return Qt::SizeBDiagCursor;
    case crSizeNS:
      return Qt::SizeVerCursor;
    case crSizeNWSE:
      return Qt::SizeFDiagCursor;
    case crSizeWE:
      return Qt::SizeHorCursor;
    case crUpArrow:
      return Qt::UpArrowCursor;
    case crHourGlass:
    case crSQLWait:
      return Qt::WaitCursor;
    case crDrag:
    case crMultiDrag:
      return Qt::DragCopyCursor;
    case crNoDrop:
    case crNo:
      return Qt::ForbiddenCursor;
    case crHSplit:
      return Qt::SplitHCursor;
    case crVSplit:
      return Qt::SplitVCursor;
    case crAppStart:
      return Qt::BusyCursor;
    case crHelp:
      return Qt::WhatsThisCursor;
    case crHandPoint:
      return Qt::PointingHandCursor;
    case crSizeAll:
      return Qt::SizeAllCursor;
    default:
      known = false;
      return Qt::ArrowCursor;
  }
}

// An image cursor from a 32-bit bitmap whose fourth bytes are opacity.
QCursor ImageCursor(const TCursorImage& c) {
  const TBitmap* bmp = c.Image ? c.Image->AsBitmap32() : nullptr;
  if (!bmp || bmp->Empty()) return QCursor(Qt::ArrowCursor);
  QImage img(bmp->Width(), bmp->Height(), QImage::Format_ARGB32);
  for (int32_t y = 0; y < bmp->Height(); ++y) {
    const uint8_t* src = bmp->ScanLine(y);
    auto* dst = reinterpret_cast<QRgb*>(img.scanLine(y));
    // The source holds blue, green, red, opacity in that byte order, while qRgba takes red first,
    // hence the indexes 2, 1, 0, 3.
    for (int32_t x = 0; x < bmp->Width(); ++x, src += 4)
      dst[x] = qRgba(src[2], src[1], src[0], src[3]);
  }
  return QCursor(QPixmap::fromImage(img), c.HotSpot.X, c.HotSpot.Y);
}

}  // namespace

// The built-in table is asked first, so a registered cursor is found only under an id that ShapeOf
// does not know. An id found in neither place gives the arrow.
QCursor CursorFor(TCursor id) {
  bool known = false;
  const Qt::CursorShape shape = ShapeOf(id, known);
  if (known) return QCursor(shape);
  const TCursorImage* reg = FindCursor(id);
  if (!reg) return QCursor(Qt::ArrowCursor);
  if (reg->UsesStandardShape) return QCursor(ShapeOf(reg->StandardShape, known));
  // Built once per registered image (cursors are few and rarely replaced).
  static std::map<const TBitmap*, QCursor> cache;
  auto it = cache.find(reg->Image.get());
  if (it == cache.end()) it = cache.emplace(reg->Image.get(), ImageCursor(*reg)).first;
  return it->second;
}

// ---------------------------------------------------------------------------
// Events of the window host.

bool TQtWindowHost::event(QEvent* e) {
  // Tab goes to the control when it wants it, instead of moving the focus.
  if (e->type() == QEvent::KeyPress && control_) {
    auto* k = static_cast<QKeyEvent*>(e);
    // Backtab is asked about as VK_TAB too; the direction survives only as ssShift in the state.
    // Returning true without calling the base class is what keeps Qt from moving the focus.
    if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && control_->WantsKey(VK_TAB)) {
      keyPressEvent(k);
      return true;
    }
  }
  // Moved to a screen of another device pixel ratio.
  if (e->type() == QEvent::ScreenChangeInternal) NoteRatio();
  return QAbstractScrollArea::event(e);
}

bool TQtWindowHost::viewportEvent(QEvent* e) {
  // The event still goes on to the base class after the control has been told.
  if (e->type() == QEvent::Leave && control_) control_->WMMouseLeave();
  return QAbstractScrollArea::viewportEvent(e);
}

void TQtWindowHost::mousePressEvent(QMouseEvent* e) {
  TMouseButton b;
  if (!control_ || !ButtonOf(e->button(), b)) return e->ignore();
  const TPoint p = ToDevice(e->position());
  control_->WMMouseDown(b, ShiftOf(e, e->buttons()), p.X, p.Y);
}

void TQtWindowHost::mouseReleaseEvent(QMouseEvent* e) {
  TMouseButton b;
  if (!control_ || !ButtonOf(e->button(), b)) return e->ignore();
  const TPoint p = ToDevice(e->position());
  // On a release Qt leaves the released button out of buttons(), so the shift state lacks it and b
  // alone names it; on a press the state includes it.
  control_->WMMouseUp(b, ShiftOf(e, e->buttons()), p.X, p.Y);
}

void TQtWindowHost::mouseMoveEvent(QMouseEvent* e) {
  if (!control_) return;
  const TPoint p = ToDevice(e->position());
  control_->WMMouseMove(ShiftOf(e, e->buttons()), p.X, p.Y);
}

void TQtWindowHost::mouseDoubleClickEvent(QMouseEvent* e) {
  TMouseButton b;
  if (!control_ || !ButtonOf(e->button(), b)) return e->ignore();
  const TPoint p = ToDevice(e->position());
  TShiftState s = ShiftOf(e, e->buttons());
  // Qt delivers a double click in place of the second press, so this handler must also send the
  // WMMouseDown. For the left button WMDblClick comes first, with a state that does not yet
  // contain ssDouble.
  if (b == mbLeft) control_->WMDblClick(s, p.X, p.Y);
  s.Include(ssDouble);
  if (control_) control_->WMMouseDown(b, s, p.X, p.Y);
}

void TQtWindowHost::wheelEvent(QWheelEvent* e) {
  if (!control_) return e->ignore();
  SystemSettings().WheelScrollLines = QApplication::wheelScrollLines();
  SystemSettings().WheelScrollLinesReadable = true;
  const TPoint p = ToDevice(e->position());
  const TShiftState s = ShiftOf(e, e->buttons());
  bool handled = false, any = false;
  // Horizontal: a positive angle delta turns the wheel to the left.
  hWheelRemainder_ += e->angleDelta().x();
  // Division truncates toward zero, so the remainder keeps the sign of the movement and small
  // deltas add up over several events. Three deltas of 50 make 150 on the third: one notch, with
  // 30 kept.
  const int notchesLeft = hWheelRemainder_ / 120;
  hWheelRemainder_ -= notchesLeft * 120;
  if (notchesLeft != 0) {
    any = true;
    handled = control_->WMMouseHWheel(-notchesLeft, s, TPoint{p.X, p.Y});
  }
  wheelRemainder_ += e->angleDelta().y();
  const int notchesUp = wheelRemainder_ / 120;
  wheelRemainder_ -= notchesUp * 120;
  // Tested again because the horizontal call above may have ended with control_ cleared.
  if (notchesUp != 0 && control_) {
    any = true;
    // The call stands left of the || so that the vertical notches are delivered even when the
    // horizontal ones were already handled.
    handled = control_->WMMouseWheel(-notchesUp, s, TPoint{p.X, p.Y}) || handled;
  }
  // Less than a full notch on both axes: the movement is already stored in the remainders, so the
  // event is accepted rather than passed to the parent.
  if (!any) return e->accept();
  e->setAccepted(handled);
}

void TQtWindowHost::keyPressEvent(QKeyEvent* e) {
  if (!control_) return e->ignore();
  // A key event carries no mouse buttons, so they are read from the application.
  const TShiftState s = ShiftStateOf(e->modifiers(), QApplication::mouseButtons());
  uint16_t vk = VirtualKey(e->key());
  if (vk != 0) control_->WMKeyDown(vk, s);
  // Characters: one byte each for ASCII text (control characters included), as the 8-bit
  // character messages of the viewer expect.
  const QString text = e->text();
  // Text of several units or from 0x80 up sends no WMChar; such a key reaches the control only
  // through WMKeyDown, if it has a mapping.
  if (control_ && text.size() == 1 && text[0].unicode() < 0x80) {
    char c = static_cast<char>(text[0].unicode());
    control_->WMChar(c);
  }
}

void TQtWindowHost::keyReleaseEvent(QKeyEvent* e) {
  if (!control_) return e->ignore();
  uint16_t vk = VirtualKey(e->key());
  if (vk != 0) control_->WMKeyUp(vk, ShiftStateOf(e->modifiers(), QApplication::mouseButtons()));
}

void TQtWindowHost::focusInEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusInEvent(e);
  if (!control_) return;
  const Qt::FocusReason r = e->reason();
  // Set before WMSetFocus so that the control can already read it there. It is false for every
  // other reason, such as a mouse click.
  control_->FocusFromWindow =
      r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::ShortcutFocusReason;
  control_->WMSetFocus();
}

void TQtWindowHost::focusOutEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusOutEvent(e);
  if (control_) control_->WMKillFocus();
}

void TQtWindowHost::contextMenuEvent(QContextMenuEvent* e) {
  // A menu asked for by keyboard has no pointer position, which (-1, -1) signals to the control.
  if (!control_) return e->ignore();
  const TPoint p =
      e->reason() == QContextMenuEvent::Keyboard ? TPoint{-1, -1} : ToDevice(QPointF(e->pos()));
  control_->WMContextMenu(p);
}

}  // namespace kd::qt
