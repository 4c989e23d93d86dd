// The window host of a windowed control as a QAbstractScrollArea: client size, scroll bars,
// pixel scrolling with invalidation, painting through a back buffer, timers, cursors, hints and
// child widgets. Input events are in QtWindowInput.cpp.
#include <QApplication>
#include <QFrame>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>

#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtChildWidgets.h"
#include "platform/qt/QtControls.h"

namespace kd::qt {

// Hosts one windowed control inside a Qt scroll area. Qt's scroll bar, timer, resize and paint
// events become calls on the control, and the control's scroll, invalidate, cursor and timer
// requests become Qt calls. The control works in device pixels and Qt in logical ones, so
// rectangles, points and sizes are converted between the two by the viewport's pixel ratio. Three
// records tie the methods together: the scroll info that the bars mirror, the pending region that
// invalidation fills and painting empties, and the last size reported to the control. The control
// pointer is null before attachment and after detachment, so events check it first.
TQtWindowHost::TQtWindowHost(TWinControl& control, QWidget* parent) : TQtWindowHost(parent) {
  if (parent) {
    setGeometry(control.Left(), control.Top(), std::max(0, control.Width()),
                std::max(0, control.Height()));
  } else if (control.Width() > 0 && control.Height() > 0) {
    resize(control.Width(), control.Height());
  }
  // Comes after the geometry is set, because attaching records the client size as already
  // delivered.
  AttachControl(control);
}

// Both bars start hidden and appear only through SetScrollInfo. The viewport is marked opaque, so
// Qt does not erase it first and paintEvent has to cover the whole exposed area itself.
TQtWindowHost::TQtWindowHost(QWidget* parent) : QAbstractScrollArea(parent) {
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setAutoFillBackground(false);
  viewport()->setMouseTracking(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameStyle(QFrame::NoFrame);
  // The horizontal bar runs left to right even when the vertical one is on the left.
  horizontalScrollBar()->setLayoutDirection(Qt::LeftToRight);
  for (TScrollBarKind kind : {sbHorizontal, sbVertical}) {
    QScrollBar* bar = kind == sbVertical ? verticalScrollBar() : horizontalScrollBar();
    // The bars are wired to user actions rather than to value changes, so the control decides the
    // position and SyncBar then shows it.
    connect(bar, &QAbstractSlider::actionTriggered, this,
            [this, kind](int action) { BarAction(kind, action); });
    connect(bar, &QAbstractSlider::sliderReleased, this, [this, kind] { BarReleased(kind); });
  }
}

void TQtWindowHost::AttachControl(TWinControl& control) {
  control_ = &control;
  setFocusPolicy(control.TabStop ? Qt::StrongFocus : Qt::ClickFocus);
  // Recorded before the control learns of its host, so the initial size counts as known and only a
  // later difference leads to WMSize.
  deliveredSize_ = ClientSize();
  control.AttachHost(this);
}

TQtWindowHost::~TQtWindowHost() {
  for (auto& [id, qtId] : timers_) killTimer(qtId);
  timers_.clear();
  // Tells a control that is still attached to forget this host, so it keeps no pointer to a
  // destroyed widget.
  if (control_) control_->AttachHost(nullptr);
  control_ = nullptr;
}

void TQtWindowHost::ControlDetached() {
  // Cleared before the children are deleted, so events raised by their removal find no control to
  // call.
  control_ = nullptr;
  for (auto& [id, qtId] : timers_) killTimer(qtId);
  timers_.clear();
  // The children's widgets show controls of a control that is gone (or going): drop them
  // before they could paint a destroyed control.
  for (auto& [child, widget] : childWidgets_) delete widget;
  // The widgets are already deleted here; emptying the map drops the dangling pointers.
  childWidgets_.clear();
}

void TQtWindowHost::FollowBounds() {
  if (control_)
    setGeometry(control_->Left(), control_->Top(), std::max(0, control_->Width()),
                std::max(0, control_->Height()));
}

// ---------------------------------------------------------------------------
// Client area and scroll bars.

double TQtWindowHost::Ratio() const { return std::max(1.0, viewport()->devicePixelRatioF()); }

// The ratio is passed on as a whole percentage: 1.25 becomes 125.
int32_t TQtWindowHost::DevicePpi() const {
  return ScaledPpi(96, static_cast<int32_t>(std::lround(Ratio() * 100)));
}

int32_t TQtWindowHost::ToDevice(double logical) const {
  return static_cast<int32_t>(std::lround(logical * Ratio()));
}

// Rounds down, so a point maps to the device pixel that contains it, also left of or above the
// origin: at ratio 1.5, -0.5 gives -0.75 and then -1.
TPoint TQtWindowHost::ToDevice(QPointF logical) const {
  return {static_cast<int32_t>(std::floor(logical.x() * Ratio())),
          static_cast<int32_t>(std::floor(logical.y() * Ratio()))};
}

// Rounds outward so the logical rectangle covers every device pixel of r. At ratio 1.5, Left 1 and
// Right 4 become 0 and 3, a width of 3.
QRect TQtWindowHost::ToLogical(const TRect& r) const {
  const double k = Ratio();
  const int l = static_cast<int>(std::floor(r.Left / k)),
            t = static_cast<int>(std::floor(r.Top / k));
  const int rr = static_cast<int>(std::ceil(r.Right / k)),
            b = static_cast<int>(std::ceil(r.Bottom / k));
  return QRect(l, t, rr - l, b - t);
}

TSize TQtWindowHost::ClientSize() const {
  // Computed from the widget's own size so that it is right before the widget is shown (Qt
  // lays the viewport out only for visible widgets); once shown it equals the viewport's size.
  const QRect r = contentsRect();
  int w = r.width(), h = r.height();
  if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
    w -= verticalScrollBar()->sizeHint().width();
  if (horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
    h -= horizontalScrollBar()->sizeHint().height();
  const double ratio = Ratio();
  const auto device = [ratio](int logical) {
    // The clamp matters when a bar is wider than the widget: 10 minus a bar of 16 would otherwise
    // give a negative width.
    return std::max(static_cast<int32_t>(std::lround(logical * ratio)), 0);
  };
  return TSize{device(w), device(h)};
}

void TQtWindowHost::SyncBar(TScrollBarKind kind) {
  const TScrollInfo& s = info_[kind];
  QScrollBar* bar = kind == sbVertical ? verticalScrollBar() : horizontalScrollBar();
  // Without the blocker, setting the range and value here would send the bar's signals as if
  // something had moved it.
  const QSignalBlocker block(bar);
  bar->setRange(s.Min, ClampScrollPos(s, s.Max));
  bar->setPageStep(std::max(1, s.Page));
  bar->setSingleStep(1);
  bar->setValue(s.Pos);
  bar->setSliderPosition(s.Pos);
}

void TQtWindowHost::SetScrollInfo(TScrollBarKind kind, const TScrollInfo& si, bool) {
  info_[kind] = NormalizeScrollInfo(si);
  SyncBar(kind);
  const Qt::ScrollBarPolicy policy =
      ScrollBarShown(info_[kind]) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
  // Changing a policy can lay the area out at once and so reach resizeEvent. The flag makes that
  // report deferred, so the control does not get WMSize in the middle of its own SetScrollInfo
  // call.
  inSetScrollInfo_ = true;
  if (kind == sbVertical) {
    if (verticalScrollBarPolicy() != policy) setVerticalScrollBarPolicy(policy);
  } else if (horizontalScrollBarPolicy() != policy) {
    setHorizontalScrollBarPolicy(policy);
  }
  inSetScrollInfo_ = false;
  NoteClientSize(true);
}

void TQtWindowHost::NoteRatio() {
  const double ratio = Ratio();
  if (ratio == deliveredRatio_) return;
  // A delivered ratio of 0 means none has been noted yet; the first one is only stored, since
  // nothing has changed for the control.
  const bool known = deliveredRatio_ != 0;
  deliveredRatio_ = ratio;
  // The device change is reported before the size, so the control handles WMSize with the new
  // resolution already known.
  if (known && control_) control_->WMDeviceChanged();
  NoteClientSize(false);
}

void TQtWindowHost::NoteClientSize(bool deferred) {
  if (deliveredRatio_ == 0) deliveredRatio_ = Ratio();
  const TSize now = ClientSize();
  if (now == deliveredSize_) return;
  if (!deferred) {
    // Stored before the call, so a nested NoteClientSize made while the control handles WMSize
    // compares against the new size and does not report it again.
    deliveredSize_ = now;
    if (control_) control_->WMSize();
    return;
  }
  // From the event loop, and only if the size still differs then.
  QTimer::singleShot(0, this, [this] { NoteClientSize(false); });
}

void TQtWindowHost::BarAction(TScrollBarKind kind, int action) {
  if (!control_) return;
  QScrollBar* bar = kind == sbVertical ? verticalScrollBar() : horizontalScrollBar();
  TScrollCode code;
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
      code = SB_LINEDOWN;
      break;
    case QAbstractSlider::SliderSingleStepSub:
      code = SB_LINEUP;
      break;
    case QAbstractSlider::SliderPageStepAdd:
      code = SB_PAGEDOWN;
      break;
    case QAbstractSlider::SliderPageStepSub:
      code = SB_PAGEUP;
      break;
    case QAbstractSlider::SliderToMinimum:
      code = SB_TOP;
      break;
    case QAbstractSlider::SliderToMaximum:
      code = SB_BOTTOM;
      break;
    case QAbstractSlider::SliderMove:
      code = SB_THUMBTRACK;
      break;
    default:
      return;
  }
  // Qt emits actionTriggered once the slider position is adjusted but before the value follows, so
  // this is the proposed position and not the current one.
  const int32_t thumb = bar->sliderPosition();
  control_->WMScroll(kind, code, thumb);
  // The bar shows what the control decided, except for a dragged thumb it did not follow.
  if (code != SB_THUMBTRACK || info_[kind].Pos == thumb) SyncBar(kind);
}

void TQtWindowHost::BarReleased(TScrollBarKind kind) {
  if (!control_) return;
  QScrollBar* bar = kind == sbVertical ? verticalScrollBar() : horizontalScrollBar();
  control_->WMScroll(kind, SB_THUMBPOSITION, bar->sliderPosition());
  // The control may have been detached while handling the first message, so the pointer is tested
  // again.
  if (control_) control_->WMScroll(kind, SB_ENDSCROLL, 0);
  SyncBar(kind);
}

// ---------------------------------------------------------------------------
// Painting.

void TQtWindowHost::ScrollClient(int32_t dx, int32_t dy) {
  if (dx == 0 && dy == 0) return;
  const double k = Ratio();
  if (k != 1.0) {
    // Whole logical pixels scroll on the screen; any other distance repaints the client.
    const double lx = dx / k, ly = dy / k;
    // At ratio 1.5 a distance of 3 device pixels is 2 logical ones and scrolls, while 4 would be
    // 2.67 and repaints everything.
    if (lx != std::floor(lx) || ly != std::floor(ly)) {
      Invalidate(nullptr);
      return;
    }
    dx = static_cast<int32_t>(lx);
    dy = static_cast<int32_t>(ly);
  }
  const QSize size = viewport()->size();
  const QRect all(0, 0, size.width(), size.height());
  QRegion exposed(all);
  // What the shifted picture no longer covers: in a client 80 high, a dy of -10 leaves rows 70 to
  // 79 exposed.
  exposed -= all.translated(dx, dy);
  // Areas still waiting to be painted move along with the pixels; left in place, the stale content
  // would end up outside the pending region.
  pending_.translate(dx, dy);
  pending_ = (pending_ | exposed) & all;
  viewport()->scroll(dx, dy);
}

// A null r means the whole client. The area goes both to Qt, for a later paint event, and into
// pending_, so that UpdateNow can paint it without waiting.
void TQtWindowHost::Invalidate(const TRect* r) {
  const QSize size = viewport()->size();
  const QRect all(0, 0, size.width(), size.height());
  const QRect q = r ? ToLogical(*r) & all : all;
  if (q.isEmpty()) return;
  pending_ |= q;
  viewport()->update(q);
}

void TQtWindowHost::UpdateNow() {
  if (pending_.isEmpty()) return;
  const QRegion r = pending_;
  // Emptied before the repaint, so anything the control invalidates while painting stays pending
  // for the next round.
  pending_ = QRegion();
  viewport()->repaint(r);
}

void TQtWindowHost::paintEvent(QPaintEvent* e) {
  const QSize size = viewport()->size();
  if (size.isEmpty()) return;
  // The back buffer holds device pixels; the control paints into it at the device's
  // resolution and the buffer goes to the screen pixel for pixel.
  const QSize device(ToDevice(size.width()), ToDevice(size.height()));
  if (backBuffer_.size() != device) {
    backBuffer_ = QImage(device, QImage::Format_RGB32);
    backBuffer_.fill(Qt::white);
  }
  const QRect r = e->rect() & QRect(QPoint(0, 0), size);
  // Removes what this event covers, so a following UpdateNow does not paint it a second time.
  pending_ -= e->region();
  if (r.isEmpty()) return;
  const double k = Ratio();
  // The clip grows outward to whole device pixels and stops at the buffer's edge. QRect's right()
  // is the last column inside, hence the + 1: at ratio 1.5, columns 1 to 3 give a clip from 1 to
  // 6.
  const TRect clip{
      static_cast<int32_t>(std::floor(r.left() * k)), static_cast<int32_t>(std::floor(r.top() * k)),
      std::min(device.width(), static_cast<int32_t>(std::ceil((r.right() + 1) * k))),
      std::min(device.height(), static_cast<int32_t>(std::ceil((r.bottom() + 1) * k)))};
  if (control_) {
    TQtCanvas canvas(backBuffer_);
    canvas.IntersectClipRect(clip);
    canvas.Font().Assign(control_->Font());
    canvas.SetDevicePpi(DevicePpi());
    canvas.Brush().Color = control_->Color;
    canvas.Brush().Style = bsSolid;
    canvas.FillRect(clip);
    control_->PaintWindow(canvas, clip);
    // Has to come before the buffer is drawn to the viewport, so that the canvas's output is in
    // the image by then.
    canvas.FlushTarget();
  }
  QPainter p(viewport());
  // The target is given in fractional logical units that match the clip exactly, so the buffer is
  // not rescaled when the clip's edges fall between logical pixels.
  p.drawImage(QRectF(clip.Left / k, clip.Top / k, clip.Width() / k, clip.Height() / k), backBuffer_,
              QRectF(clip.Left, clip.Top, clip.Width(), clip.Height()));
}

void TQtWindowHost::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  NoteClientSize(inSetScrollInfo_);
}

// ---------------------------------------------------------------------------
// Window services.

void TQtWindowHost::SetCursor(TCursor c) {
  // The control sets its cursor on every pointer move; Qt's setCursor sends a change event and
  // asks the window system again each time, so a standard shape already set is left as it is.
  const QCursor wanted = CursorFor(c);
  QWidget* v = viewport();
  // Bitmap cursors all report the same shape, so they are set every time. The attribute test keeps
  // a cursor merely inherited from a parent from counting as already set.
  if (wanted.shape() != Qt::BitmapCursor && v->testAttribute(Qt::WA_SetCursor) &&
      v->cursor().shape() == wanted.shape())
    return;
  v->setCursor(wanted);
}

void TQtWindowHost::SetCapture(bool on) {
  // Qt grabs the mouse for the widget a button was pressed in; an explicit grab is not needed.
  capture_ = on;
}

void TQtWindowHost::SetTimer(int32_t id, int32_t milliseconds) {
  // An id has at most one timer: setting it again replaces the old one.
  KillTimer(id);
  // At least 1 ms, since a Qt timer of 0 fires on every pass of the event loop.
  const int qtId = startTimer(std::max(milliseconds, 1));
  if (qtId != 0) timers_[id] = qtId;
}

void TQtWindowHost::KillTimer(int32_t id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  killTimer(it->second);
  timers_.erase(it);
}

void TQtWindowHost::timerEvent(QTimerEvent* e) {
  for (auto& [id, qtId] : timers_)
    if (qtId == e->timerId()) {
      if (control_) control_->WMTimer(id);
      // Leaves at once, because the control's handler may set or kill timers and so change the map
      // being walked.
      return;
    }
  QAbstractScrollArea::timerEvent(e);
}

void TQtWindowHost::SetFocus() { setFocus(Qt::OtherFocusReason); }

bool TQtWindowHost::Focused() const { return hasFocus(); }

// Client points are device pixels, screen points Qt's logical ones. The rounding can lose a pixel
// on the way back: at ratio 1.5, client 4 becomes logical 2, which ScreenToClient turns into 3.
TPoint TQtWindowHost::ClientToScreen(TPoint p) const {
  const QPoint q = viewport()->mapToGlobal(QPoint(static_cast<int>(std::floor(p.X / Ratio())),
                                                  static_cast<int>(std::floor(p.Y / Ratio()))));
  return {q.x(), q.y()};
}

TPoint TQtWindowHost::ScreenToClient(TPoint p) const {
  const QPoint q = viewport()->mapFromGlobal(QPoint(p.X, p.Y));
  return {ToDevice(q.x()), ToDevice(q.y())};
}

TPoint TQtWindowHost::CursorPos() const {
  const QPoint q = QCursor::pos();
  return {q.x(), q.y()};
}

void TQtWindowHost::ShowHint(const std::string& text, TPoint screenPos) {
  if (text.empty())
    QToolTip::hideText();
  else
    QToolTip::showText(QPoint(screenPos.X, screenPos.Y), QString::fromUtf8(text), viewport());
}

TCanvas* TQtWindowHost::Canvas() {
  // A canvas for use outside painting, made on first request over a one-pixel image. The host
  // keeps ownership of it.
  if (!measureCanvas_) {
    measureImage_ = QImage(1, 1, QImage::Format_RGB32);
    measureCanvas_ = std::make_unique<TQtCanvas>(measureImage_);
  }
  // Checked on each request, because the ratio may have changed since the canvas was made.
  if (measureCanvas_->DevicePpiX() != DevicePpi()) measureCanvas_->SetDevicePpi(DevicePpi());
  return measureCanvas_.get();
}

void TQtWindowHost::ApplyCreateParams(const TCreateParams& params) {
  // The client edge wins when both styles are given.
  if (params.ExStyle & WS_EX_CLIENTEDGE) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  } else if (params.Style & WS_BORDER) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
  } else {
    setFrameStyle(QFrame::NoFrame);
  }
  const bool leftBar = (params.ExStyle & WS_EX_LEFTSCROLLBAR) != 0;
  // A right-to-left area puts its vertical bar on the left; the viewport is set back to left to
  // right so the direction does not pass on to its contents.
  setLayoutDirection(leftBar ? Qt::RightToLeft : Qt::LeftToRight);
  viewport()->setLayoutDirection(Qt::LeftToRight);
  // A different frame changes the client size; the report waits for the event loop, so the control
  // is not called back from here.
  NoteClientSize(true);
}

void TQtWindowHost::AccessibleFocusChanged() { NotifyAccessibleFocus(this); }

void TQtWindowHost::ChildrenChanged() {
  // After detachment this does nothing, so the child widgets dropped then are not created again.
  if (control_) SyncChildWidgets(*control_, viewport(), childWidgets_);
}

void TQtWindowHost::ChildBoundsChanged(TControl* child) { PlaceChildWidget(child, childWidgets_); }

}  // namespace kd::qt
