// The form host (a top-level QWidget for a TForm) and the widgets of windowless child controls.
#include <QApplication>
#include <QCursor>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QToolTip>

#include <algorithm>
#include <vector>

#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtChildWidgets.h"
#include "platform/qt/QtControls.h"
#include "platform/qt/QtFonts.h"

namespace kd::qt {

namespace {

// The red byte is the lowest one of the converted value: 0x00FF8000 gives red 0, green 128 and
// blue 255.
QColor ToQColor(TColor c) {
  const TColor rgb = ColorToRGB(c);
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// The form's client size: the stored client size when given, else its bounds.
QSize FormClientSize(const TForm& f) {
  // Width and height are chosen separately, and a stored value of 0 or less counts as not given: a
  // stored 400 x 0 with bounds of 500 x 300 gives 400 x 300.
  const int w = f.ClientWidthValue > 0 ? f.ClientWidthValue : f.Width();
  const int h = f.ClientHeightValue > 0 ? f.ClientHeightValue : f.Height();
  return QSize(std::max(w, 0), std::max(h, 0));
}

bool Resizable(TFormBorderStyle b) { return b == bsSizeable || b == bsSizeToolWin; }

}  // namespace

// ---------------------------------------------------------------------------
// Windowless children.

TQtControlWidget::TQtControlWidget(TControl& control, QWidget* parent)
    : QWidget(parent), control_(&control) {
  // Qt does not erase the background for this widget, so paintEvent has to cover every pixel it is
  // asked for.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_TransparentForMouseEvents);  // the parent's control gets the mouse
}

// Draws the whole control into an image filled with its colour first, then copies just the exposed
// rectangle. A missing or empty picture leaves the plain colour.
void TQtControlWidget::paintEvent(QPaintEvent* e) {
  if (width() <= 0 || height() <= 0) return;
  QImage img(size(), QImage::Format_RGB32);
  {
    // The inner scope ends the canvas before the painter reads img.
    TQtCanvas canvas(img);
    const TRect all{0, 0, width(), height()};
    canvas.Brush().Color = control_->Color;
    canvas.Brush().Style = bsSolid;
    canvas.FillRect(all);
    if (auto* image = dynamic_cast<TImage*>(control_)) {
      if (const TGraphic* g = image->Picture().Graphic(); g && !g->Empty()) canvas.Draw(0, 0, *g);
    } else if (auto* label = dynamic_cast<TLabel*>(control_)) {
      canvas.Font().Assign(label->Font());
      canvas.Brush().Style = bsClear;
      canvas.TextOut(0, 0, label->Caption);
    }
    canvas.FlushTarget();
  }
  QPainter p(this);
  p.drawImage(e->rect(), img, e->rect());
}

// A child without a widget is ignored, and negative sizes become 0.
void PlaceChildWidget(TControl* child, std::map<TControl*, QWidget*>& widgets) {
  auto it = widgets.find(child);
  if (it == widgets.end()) return;
  QWidget* w = it->second;
  w->setGeometry(child->Left(), child->Top(), std::max(0, child->Width()),
                 std::max(0, child->Height()));
  w->setVisible(child->Visible);
  // Setting an unchanged geometry repaints nothing, so this call is what shows new content at the
  // same bounds.
  w->update();
}

// Works in two passes: widgets whose child is no longer listed are deleted, then children without
// a widget get one. A child that already has a widget keeps it untouched.
void SyncChildWidgets(TWinControl& parent, QWidget* widgetParent,
                      std::map<TControl*, QWidget*>& widgets) {
  std::vector<TControl*> current;
  for (int32_t i = 0; i < parent.ControlCount(); ++i) current.push_back(parent.Controls(i));
  // Widgets of children that went away. A windowed child's host was already told when its
  // control was destroyed, so deleting the widget does not touch the control.
  for (auto it = widgets.begin(); it != widgets.end();) {
    // Compares addresses only; the old child may already be destroyed and must not be dereferenced
    // here.
    if (std::find(current.begin(), current.end(), it->first) == current.end()) {
      delete it->second;
      it = widgets.erase(it);
    } else {
      ++it;
    }
  }
  for (TControl* c : current) {
    if (widgets.count(c)) continue;
    QWidget* w = nullptr;
    if (auto* image = dynamic_cast<TImage*>(c)) {
      // Has to happen before PlaceChildWidget reads the bounds: a 64 x 48 picture makes the widget
      // 64 x 48. Without a picture the existing bounds stay.
      if (image->AutoSize && image->Picture().Width() > 0)
        image->SetBounds(image->Left(), image->Top(), image->Picture().Width(),
                         image->Picture().Height());
      w = new TQtControlWidget(*c, widgetParent);
    } else if (dynamic_cast<TLabel*>(c)) {
      w = new TQtControlWidget(*c, widgetParent);
    } else if (auto* windowed = dynamic_cast<TWinControl*>(c)) {
      w = new TQtWindowHost(*windowed, widgetParent);
    }
    if (!w) continue;
    // Entered before placing, because PlaceChildWidget finds the widget through this map.
    widgets[c] = w;
    PlaceChildWidget(c, widgets);
  }
}

// ---------------------------------------------------------------------------
// The form.

TQtFormHost::TQtFormHost(TForm& form) : QWidget(nullptr), form_(&form) {
  setWindowTitle(QString::fromUtf8(form.Caption));
  const QSize client = FormClientSize(form);
  if (Resizable(form.BorderStyle)) {
    resize(client);
  } else {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setFixedSize(client);
  }
  move(form.Left(), form.Top());  // the designed screen position of the window's frame
  QPalette pal = palette();
  pal.setColor(QPalette::Window, ToQColor(form.Color));
  setPalette(pal);
  // Without this a child widget or window would not reliably fill itself with the palette's Window
  // colour set above.
  setAutoFillBackground(true);
  setFont(RealiseFont(form.Font()).Font());
  // Comes last, so that calls the form makes back into its host find the size, colour and font
  // already set.
  form.AttachHost(this);
}

// If the form went first, ControlDetached has already cleared form_ and the form is not touched
// again.
TQtFormHost::~TQtFormHost() {
  for (auto& [id, qtId] : timers_) killTimer(qtId);
  timers_.clear();
  // Detaching drops the children's widgets; their window hosts detach their controls.
  if (form_) form_->AttachHost(nullptr);
  form_ = nullptr;
}

void TQtFormHost::ControlDetached() {
  // Cleared before the widgets are deleted: a ChildrenChanged call arriving meanwhile then does
  // nothing, so the map does not change under the loop below.
  form_ = nullptr;
  for (auto& [id, qtId] : timers_) killTimer(qtId);
  timers_.clear();
  // The children's widgets show controls of a control that is gone (or going): drop them
  // before they could paint a destroyed control.
  for (auto& [child, widget] : childWidgets_) delete widget;
  childWidgets_.clear();
}

QWidget* TQtFormHost::ChildWidget(TControl* c) const {
  auto it = childWidgets_.find(c);
  return it == childWidgets_.end() ? nullptr : it->second;
}

// In Qt's logical pixels, with no device pixel ratio applied, unlike the client area of
// TQtWindowHost.
TSize TQtFormHost::ClientSize() const { return TSize{width(), height()}; }

// Without a rectangle, QWidget::scroll moves the child widgets along with the pixels.
void TQtFormHost::ScrollClient(int32_t dx, int32_t dy) { scroll(dx, dy); }

void TQtFormHost::Invalidate(const TRect* r) {
  if (r)
    update(QRect(r->Left, r->Top, r->Width(), r->Height()));
  else
    update();
}

void TQtFormHost::SetCursor(TCursor c) { setCursor(CursorFor(c)); }

void TQtFormHost::SetTimer(int32_t id, int32_t milliseconds) {
  // Setting an id that is already running replaces its timer; otherwise the old Qt timer would run
  // on with no entry to stop it by.
  KillTimer(id);
  // At least 1 ms, since a Qt timer of 0 fires whenever the event loop is idle. A result of 0
  // means no timer was started, and nothing is recorded.
  const int qtId = startTimer(std::max(milliseconds, 1));
  if (qtId != 0) timers_[id] = qtId;
}

void TQtFormHost::KillTimer(int32_t id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  killTimer(it->second);
  timers_.erase(it);
}

// Translates Qt's timer id back to the form's own; an id not in the map goes to QWidget.
void TQtFormHost::timerEvent(QTimerEvent* e) {
  for (auto& [id, qtId] : timers_)
    if (qtId == e->timerId()) {
      if (form_) form_->WMTimer(id);
      // The loop must not continue after WMTimer: a handler that sets or kills timers changes
      // timers_ during the call.
      return;
    }
  QWidget::timerEvent(e);
}

void TQtFormHost::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (form_) form_->WMSize();
}

TPoint TQtFormHost::ClientToScreen(TPoint p) const {
  const QPoint q = mapToGlobal(QPoint(p.X, p.Y));
  return {q.x(), q.y()};
}

TPoint TQtFormHost::ScreenToClient(TPoint p) const {
  const QPoint q = mapFromGlobal(QPoint(p.X, p.Y));
  return {q.x(), q.y()};
}

TPoint TQtFormHost::CursorPos() const {
  const QPoint q = QCursor::pos();
  return {q.x(), q.y()};
}

void TQtFormHost::ShowHint(const std::string& text, TPoint screenPos) {
  if (text.empty())
    QToolTip::hideText();
  else
    QToolTip::showText(QPoint(screenPos.X, screenPos.Y), QString::fromUtf8(text), this);
}

// Made on first use over a 1 x 1 image, so it serves for measuring text and its drawing never
// reaches the window. The image is declared before the canvas in the class and therefore outlives
// it.
TCanvas* TQtFormHost::Canvas() {
  if (!measureCanvas_) {
    measureImage_ = QImage(1, 1, QImage::Format_RGB32);
    measureCanvas_ = std::make_unique<TQtCanvas>(measureImage_);
  }
  return measureCanvas_.get();
}

void TQtFormHost::ChildrenChanged() {
  // After ControlDetached there is no form to read children from, so the call is ignored.
  if (form_) SyncChildWidgets(*form_, this, childWidgets_);
}

void TQtFormHost::ChildBoundsChanged(TControl* child) { PlaceChildWidget(child, childWidgets_); }

}  // namespace kd::qt
