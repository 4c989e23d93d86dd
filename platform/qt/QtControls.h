// The Qt realisation of the window hosts and services of platform/KDControls.h.
//
// TQtWindowHost puts a TWinControl into a QAbstractScrollArea: the viewport is the client area,
// the two scroll bars follow the platform rule (a stored range, page and position, the position
// read back clamped; a page larger than Max - Min hides the bar), input arrives as the control's
// WM* calls with client coordinates, and paint events give the control a TQtCanvas over a
// back buffer of the viewport's size that is then copied to the screen.
//
// TQtFormHost shows a TForm as a top-level window: caption, client size (fixed for a dialog
// border), colour and font; its children become child widgets (a TImage paints its picture, a
// TLabel its caption, a windowed control gets a TQtWindowHost), placed by their bounds.
//
// Behaviour worth knowing:
// - A change of the client area caused by showing or hiding a scroll bar reaches the control
//   (WMSize) from the event loop, never inside SetScrollInfo, so a control that re-formats on
//   resize is not re-entered in the middle of updating its scroll ranges.
// - Scroll-bar actions become scroll requests (SB_LINEUP ... SB_THUMBTRACK); the bar then shows
//   what the control set. With the control not following a dragged thumb, the thumb still
//   follows the mouse and the release is reported as SB_THUMBPOSITION.
// - Wheel notches are 120 units of angle delta; the remainder is kept for the next event.
//   Horizontal notches go to WMMouseHWheel, vertical ones to WMMouseWheel.
//   The system's lines per notch are QApplication::wheelScrollLines(), read at every wheel event.
// - Keys map to the VK_ codes (letters and digits as their upper-case ASCII codes); Tab reaches
//   the control only when it wants it (WantsKey), otherwise Qt moves the focus.
// - A double click arrives as WMDblClick followed by a press with ssDouble in the shift state.
// - Timers are QObject timers under the control's own identifiers.
#pragma once

#include <QAbstractScrollArea>
#include <QCursor>
#include <QImage>
#include <QRegion>
#include <QWidget>

#include <map>
#include <memory>
#include <string>

#include "platform/KDControls.h"

namespace kd {

class TQtCanvas;

namespace qt {

class TQtWindowHost : public QAbstractScrollArea, public TKDWindowHost {
 public:
  // Hosts control in a new widget: a child of parent placed at the control's bounds, or, with no
  // parent, a window of the control's size. The control's window creation runs here.
  explicit TQtWindowHost(TWinControl& control, QWidget* parent = nullptr);
  ~TQtWindowHost() override;

  TWinControl* Control() const { return control_; }
  // Places the widget at the control's bounds (its parent host calls this).
  void FollowBounds();

  // --- TKDWindowHost
  TSize ClientSize() const override;
  void SetScrollInfo(TScrollBarKind kind, const TScrollInfo& si, bool redraw) override;
  TScrollInfo GetScrollInfo(TScrollBarKind kind) const override { return info_[kind]; }
  void ScrollClient(int32_t dx, int32_t dy) override;
  void Invalidate(const TRect* r) override;
  void UpdateNow() override;
  void SetCursor(TCursor c) override;
  void SetCapture(bool on) override;
  bool HasCapture() const override { return capture_; }
  void SetTimer(int32_t id, int32_t milliseconds) override;
  void KillTimer(int32_t id) override;
  void SetFocus() override;
  bool Focused() const override;
  TPoint ClientToScreen(TPoint p) const override;
  TPoint ScreenToClient(TPoint p) const override;
  TPoint CursorPos() const override;
  void ShowHint(const std::string& text, TPoint screenPos) override;
  void RecreateWindow() override {}
  TCanvas* Canvas() override;
  void ApplyCreateParams(const TCreateParams& params) override;
  void ChildrenChanged() override;
  void ChildBoundsChanged(TControl* child) override;
  void ControlDetached() override;
  void AccessibleFocusChanged() override;

 protected:
  // A host without a control yet; AttachControl gives it one (once). For widgets that create
  // the control they show after their own base is built.
  explicit TQtWindowHost(QWidget* parent);
  void AttachControl(TWinControl& control);

  bool event(QEvent* e) override;
  bool viewportEvent(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void timerEvent(QTimerEvent* e) override;
  void scrollContentsBy(int, int) override {}  // positions belong to the control

 private:
  void BarAction(TScrollBarKind kind, int action);
  void BarReleased(TScrollBarKind kind);
  void SyncBar(TScrollBarKind kind);
  // Tells the control about a new client size (now, or from the event loop).
  void NoteClientSize(bool deferred);
  // Tells the control when the device pixel ratio differs from the one it last heard of, then
  // the client size (which is in device pixels).
  void NoteRatio();

  // The control works in device pixels: on a screen with a device pixel ratio above 1 its
  // client area, mouse positions, invalid rectangles and scroll distances are the widget's
  // logical ones times the ratio, and its canvases have the ratio's pixels per inch, so that it
  // formats and paints at the screen's resolution. At ratio 1 both are the same.
  double Ratio() const;
  int32_t DevicePpi() const;
  int32_t ToDevice(double logical) const;
  TPoint ToDevice(QPointF logical) const;
  QRect ToLogical(const TRect& device) const;

  TWinControl* control_;
  TScrollInfo info_[2];
  QImage backBuffer_;
  QImage measureImage_;
  std::unique_ptr<TQtCanvas> measureCanvas_;
  QRegion pending_;  // invalid parts not yet painted
  TSize deliveredSize_{-1, -1};
  double deliveredRatio_ = 0;  // the device pixel ratio the control last heard of (0: none)
  bool inSetScrollInfo_ = false;
  bool capture_ = false;
  int wheelRemainder_ = 0;
  int hWheelRemainder_ = 0;
  std::map<int32_t, int> timers_;               // our id -> Qt's id
  std::map<TControl*, QWidget*> childWidgets_;  // children shown as widgets (owned by Qt)
};

class TQtFormHost : public QWidget, public TKDWindowHost {
 public:
  explicit TQtFormHost(TForm& form);
  ~TQtFormHost() override;
  TForm* Form() const { return form_; }
  // The widget showing a child control (nullptr when it has none).
  QWidget* ChildWidget(TControl* c) const;

  // --- TKDWindowHost (a form has no scroll bars and paints only its colour)
  TSize ClientSize() const override;
  void SetScrollInfo(TScrollBarKind kind, const TScrollInfo& si, bool) override {
    info_[kind] = NormalizeScrollInfo(si);
  }
  TScrollInfo GetScrollInfo(TScrollBarKind kind) const override { return info_[kind]; }
  void ScrollClient(int32_t dx, int32_t dy) override;
  void Invalidate(const TRect* r) override;
  void UpdateNow() override { repaint(); }
  void SetCursor(TCursor c) override;
  void SetCapture(bool) override {}
  bool HasCapture() const override { return false; }
  void SetTimer(int32_t id, int32_t milliseconds) override;
  void KillTimer(int32_t id) override;
  void SetFocus() override { activateWindow(); }
  bool Focused() const override { return isActiveWindow(); }
  TPoint ClientToScreen(TPoint p) const override;
  TPoint ScreenToClient(TPoint p) const override;
  TPoint CursorPos() const override;
  void ShowHint(const std::string& text, TPoint screenPos) override;
  void RecreateWindow() override {}
  TCanvas* Canvas() override;
  void ChildrenChanged() override;
  void ChildBoundsChanged(TControl* child) override;
  void ControlDetached() override;

 protected:
  void timerEvent(QTimerEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  TForm* form_;
  TScrollInfo info_[2];
  QImage measureImage_;
  std::unique_ptr<TQtCanvas> measureCanvas_;
  std::map<int32_t, int> timers_;
  std::map<TControl*, QWidget*> childWidgets_;
};

// The Qt cursor for a cursor id: Qt's standard shapes for the platform's ids, the images of
// registered cursors (platform/KDCursors.h) for the others; the arrow when unknown.
QCursor CursorFor(TCursor id);
// The VK_ code of a Qt key (0 when it has none).
uint16_t VirtualKey(int qtKey);

// The settings store keeps its values in an ini file, by default Keldoc/keldoc.ini in the
// user's configuration folder; keys are groups ("Software\TKeldoc" is [Software/TKeldoc]).
void SetSettingsFile(const std::string& path);
std::string SettingsFile();

// Installs the window services: clipboard (QClipboard), shell open (QDesktopServices, web and
// mail addresses only), settings store, popup menus (QMenu), the keyboard state, the wheel
// setting and the standard cursor shapes. Install() calls it.
void InstallControls();
// Accessibility (platform/qt/QtAccessible.cpp): a window host whose control has an
// AccessibleDocument is offered as a document with the text interface and its links as children
// of role link with a press action; NotifyAccessibleFocus sends the focus event of the link the
// keyboard focus is on (or of the document). InstallControls installs the interface factory.
void InstallAccessibility();
void NotifyAccessibleFocus(TQtWindowHost* host);

}  // namespace qt
}  // namespace kd
