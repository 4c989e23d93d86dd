// The viewer as a Qt widget: ownership of the viewer and its style sheet, the listener that
// turns the viewer's notifications into signals, and the size hint.
#include "widget/KeldocWidget.h"

#include <algorithm>
#include <utility>

#include "style/KDStyle.h"

namespace kd::qt {

namespace {

constexpr int DefaultWidth = 400;
constexpr int MaxHintHeight = 300;

}  // namespace

TKeldocWidget::TKeldocWidget(QWidget* parent)
    : TKeldocWidget(std::make_unique<TKeldoc>(nullptr), std::make_unique<TKDStyle>(nullptr),
                    parent) {}

TKeldocWidget::TKeldocWidget(std::unique_ptr<TKeldoc> viewer, std::unique_ptr<TKDStyle> style,
                             QWidget* parent)
    : TQtWindowHost(parent), ownedStyle_(std::move(style)), ownedViewer_(std::move(viewer)) {
  if (!ownedViewer_) ownedViewer_ = std::make_unique<TKeldoc>(nullptr);
  viewer_ = ownedViewer_.get();
  if (ownedStyle_) viewer_->SetStyle(ownedStyle_.get());
  Attach();
}

TKeldocWidget::TKeldocWidget(TKeldoc& viewer, QWidget* parent)
    : TQtWindowHost(parent), viewer_(&viewer) {
  Attach();
}

TKeldocWidget::~TKeldocWidget() {
  viewer_->SetListener(nullptr);
  // The window goes before the viewer it shows (and before the owned one is freed).
  viewer_->AttachHost(nullptr);
}

void TKeldocWidget::Attach() {
  AttachControl(*viewer_);
  // A widget in a layout takes the keyboard focus by Tab and by click, whatever the viewer's
  // TabStop says for windows built from descriptions.
  setFocusPolicy(Qt::StrongFocus);
  viewer_->SetListener(this);
}

TKDStyle* TKeldocWidget::kdStyle() const { return viewer_->Style(); }

void TKeldocWidget::setKDStyle(TKDStyle* style) {
  viewer_->SetStyle(style);
  if (ownedStyle_.get() != style) ownedStyle_.reset();
}

void TKeldocWidget::setKDStyle(std::unique_ptr<TKDStyle> style) {
  viewer_->SetStyle(style.get());
  ownedStyle_ = std::move(style);
}

bool TKeldocWidget::hasSelection() const { return viewer_->KDData().HasSelection(false); }

QString TKeldocWidget::selectedText() const {
  return QString::fromStdString(viewer_->KDData().SelectionText());
}

QSize TKeldocWidget::sizeHint() const {
  const TKeldoc& v = *viewer_;
  const int frame = 2 * frameWidth();
  const int width =
      v.MaxTextWidth > 0 ? v.MaxTextWidth + v.LeftMargin + v.RightMargin : DefaultWidth;
  const int32_t documentHeight = v.KDData().DocumentHeight;
  const int height = documentHeight > 0 ? std::min(documentHeight, MaxHintHeight) : MaxHintHeight;
  return QSize(width + frame, height + frame);
}

void TKeldocWidget::copy() { viewer_->CopySelection(); }

void TKeldocWidget::clearSelection() { viewer_->ClearSelection(); }

void TKeldocWidget::formatDocument() {
  viewer_->FormatDocument();
  updateGeometry();
}

void TKeldocWidget::JumpClicked(int32_t Id) {
  emit linkActivated(Id, QString::fromStdString(viewer_->JumpTarget(Id)));
}

void TKeldocWidget::JumpHovered(int32_t Id) {
  emit linkHovered(Id, Id < 0 ? QString() : QString::fromStdString(viewer_->JumpTarget(Id)));
}

void TKeldocWidget::SelectionChanged() {
  emit selectionChanged();
  const bool available = CopyAvailableNow();
  if (available == copyAvailable_) return;
  copyAvailable_ = available;
  emit copyAvailable(available);
}

bool TKeldocWidget::CopyAvailableNow() const {
  const TKDOptions o = viewer_->Options;
  const bool copying = o.Contains(kdoAutoCopyText) || o.Contains(kdoAutoCopyImage) ||
                       static_cast<bool>(viewer_->OnCopy);
  return copying && hasSelection();
}

}  // namespace kd::qt
