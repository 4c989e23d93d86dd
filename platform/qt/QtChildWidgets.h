// Private to platform/qt: child controls of a hosted control shown as child widgets.
#pragma once

#include <QWidget>

#include <map>

#include "platform/KDControls.h"

namespace kd::qt {

// Paints a windowless child control: a TImage its picture, a TLabel its caption, each over the
// control's colour.
class TQtControlWidget : public QWidget {
 public:
  TQtControlWidget(TControl& control, QWidget* parent);
  TControl* Control() const { return control_; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  TControl* control_;
};

// Makes the widgets of parent's child controls match its children: a widget for each new
// child (TImage, TLabel, or a window host for a windowed child; other kinds have none), none for
// children that went away, every widget at its child's bounds and visibility. An auto-sizing
// TImage takes its picture's size first.
void SyncChildWidgets(TWinControl& parent, QWidget* widgetParent,
                      std::map<TControl*, QWidget*>& widgets);
// Moves the widget of one child to its bounds.
void PlaceChildWidget(TControl* child, std::map<TControl*, QWidget*>& widgets);
// Qt's modifier and button state as a shift state.
TShiftState ShiftStateOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons);

}  // namespace kd::qt
