// The viewer as a Qt widget: a QAbstractScrollArea that a program puts into a layout.
//
// The widget shows one viewer (TKeldoc) and the style sheet (TKDStyle) the viewer uses. It owns
// them, or borrows them from the program, which then keeps them alive longer than the widget.
// Jumps, hovering and the selection come out as Qt signals; the viewer's own events (OnJump,
// OnKDMouseMove, OnSelect, ...) keep working beside them. Everything else - building and
// formatting the document, the viewer's settings - goes through viewer().
//
// While the widget lives the viewer's host listener is the widget's (TKeldocListener); a viewer
// with a listener treats jumps as handled, so clicks on links are reported even when OnJump is
// not assigned.
#pragma once

#include <QSize>
#include <QString>

#include <memory>

#include "control/Keldoc.h"
#include "platform/qt/QtControls.h"

namespace kd {

class TKDStyle;

namespace qt {

class TKeldocWidget : public TQtWindowHost, private TKeldocListener {
  Q_OBJECT

 public:
  // A new viewer and a new style sheet with the default styles, both owned by the widget.
  explicit TKeldocWidget(QWidget* parent = nullptr);
  // Takes over viewer and style; a null viewer is replaced by a new one. A given style becomes
  // the viewer's style sheet; without one the viewer keeps the sheet it has (if any).
  TKeldocWidget(std::unique_ptr<TKeldoc> viewer, std::unique_ptr<TKDStyle> style,
                QWidget* parent = nullptr);
  // Shows viewer, which stays the caller's, with the style sheet it has.
  explicit TKeldocWidget(TKeldoc& viewer, QWidget* parent = nullptr);
  // Detaches from the viewer (a borrowed one stays usable, without a window), then frees what
  // the widget owns.
  ~TKeldocWidget() override;

  TKeldoc& viewer() const { return *viewer_; }
  // The viewer's style sheet (nullptr when it has none).
  TKDStyle* kdStyle() const;
  // A style sheet the caller keeps; the viewer uses it from now on.
  void setKDStyle(TKDStyle* style);
  // A style sheet the widget takes over.
  void setKDStyle(std::unique_ptr<TKDStyle> style);

  bool hasSelection() const;
  // The selection as the clipboard receives its text (lines end in CR LF).
  QString selectedText() const;

  // The width the viewer asks for (MaxTextWidth and its margins when set, else 400 pixels) and
  // the height of the formatted document when it is below 300 pixels (else 300), with the frame.
  QSize sizeHint() const override;

 public slots:
  // Copies the selection to the clipboard (as Ctrl+C does).
  void copy();
  void clearSelection();
  // Formats the document anew for the current width (TKeldoc::FormatDocument), then asks the
  // layout for a new size hint.
  void formatDocument();

 signals:
  // A left click on a jump: its number (FirstJumpNo + its index) and address (JumpTarget).
  void linkActivated(int jumpNo, const QString& target);
  // The pointer went onto a jump, or off every jump (-1 and an empty address).
  void linkHovered(int jumpNo, const QString& target);
  void selectionChanged();
  // Whether copying would put something on the clipboard now: a non-empty selection with
  // copying enabled (kdoAutoCopyText, kdoAutoCopyImage or an OnCopy handler).
  void copyAvailable(bool available);

 private:
  void Attach();
  void JumpClicked(int32_t Id) override;
  void JumpHovered(int32_t Id) override;
  void SelectionChanged() override;
  bool CopyAvailableNow() const;

  // The style sheet goes after the viewer that uses it.
  std::unique_ptr<TKDStyle> ownedStyle_;
  std::unique_ptr<TKeldoc> ownedViewer_;
  TKeldoc* viewer_ = nullptr;
  bool copyAvailable_ = false;
};

}  // namespace qt
}  // namespace kd
