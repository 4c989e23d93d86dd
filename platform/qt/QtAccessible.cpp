// Accessibility on Qt: a window host whose control shows a document (TWinControl::
// AccessibleDocument) is offered to assistive technology as an interface of role document with
// the text interface, and each link of the document as a child of role link with a press
// action. Offsets of the Qt interfaces count UTF-16 units of the text; the document's offsets
// are UTF-8 bytes, converted here.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "platform/KDAccessible.h"
#include "platform/qt/QtControls.h"

namespace kd::qt {

namespace {

// Presents a host's document to Qt's accessibility layer as one text interface with a child
// interface per link. Factory creates the document interface when Qt asks about a suitable host,
// and that interface creates and registers link children on demand. Neither kind caches content:
// each query goes back through the host to its control's current document and copes with there
// being none. Text offsets are converted between UTF-16 and UTF-8 on the way, and rectangles and
// points between viewport and screen coordinates. Focus changes are reported separately through
// NotifyAccessibleFocus.
QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

// UTF-16 index of UTF-8 byte offset in text, and back.
int Utf16Index(const std::string& text, int32_t byte) {
  // Out-of-range offsets are pulled to the nearest end. The index is the length of the decoded
  // prefix: in "aéb", byte 3 follows a one-byte and a two-byte character, so the result is 2.
  const size_t n = std::min<size_t>(static_cast<size_t>(std::max(byte, 0)), text.size());
  return static_cast<int>(QString::fromUtf8(text.data(), static_cast<qsizetype>(n)).size());
}
int32_t Utf8Offset(const QString& text, int index) {
  // Clamped first because left() returns the whole string for a negative count. A character
  // outside the BMP takes two units but four bytes, so index 3 after "a" and an emoji gives byte
  // 5.
  index = std::clamp(index, 0, static_cast<int>(text.size()));
  return static_cast<int32_t>(text.left(index).toUtf8().size());
}

class TQtDocumentAccessible;

// A link is known only by its index and reads everything else from the parent's document at the
// time of the call. The link members that use the parent are therefore defined after the parent's
// class.
class TQtLinkAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  TQtLinkAccessible(TQtDocumentAccessible* parent, int index) : parent_(parent), index_(index) {}
  bool isValid() const override;
  QObject* object() const override { return nullptr; }
  QWindow* window() const override;
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override;
  QAccessible::Role role() const override { return QAccessible::Link; }
  QAccessible::State state() const override;
  void* interface_cast(QAccessible::InterfaceType type) override {
    // The cast matters because the result is a void pointer: the action base sits at a different
    // address from the object's first base.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                : nullptr;
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override;
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  // Not owned; it stays valid because the parent deletes its links in its destructor.
  TQtDocumentAccessible* parent_;
  int index_;
};

class TQtDocumentAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit TQtDocumentAccessible(TQtWindowHost* host)
      : QAccessibleWidget(host, QAccessible::Document), host_(host) {}
  ~TQtDocumentAccessible() override {
    // Registration handed the links to Qt, so they are deleted through their ids. They must go
    // with this object, since each holds a raw pointer to it.
    for (QAccessible::Id id : links_) QAccessible::deleteAccessibleInterface(id);
  }

  // Looked up afresh on each call, so a control that is replaced or loses its document is noticed;
  // callers must handle null.
  TKDAccessibleDocument* Document() const {
    TWinControl* c = host_->Control();
    return c != nullptr ? c->AccessibleDocument() : nullptr;
  }
  // Document rectangles are relative to the viewport, whereas Qt's accessibility interfaces work
  // in screen coordinates.
  QPoint ClientOrigin() const { return host_->viewport()->mapToGlobal(QPoint(0, 0)); }
  QRect ClientRect(const TRect& r) const { return ToQRect(r).translated(ClientOrigin()); }

  // --- QAccessibleInterface
  bool isValid() const override { return QAccessibleWidget::isValid() && Document() != nullptr; }
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  // The live count, which can differ from the size of links_: links are registered late and are
  // not removed when the document gets fewer.
  int childCount() const override {
    TKDAccessibleDocument* doc = Document();
    return doc != nullptr ? doc->LinkCount() : 0;
  }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    auto& links = const_cast<std::vector<QAccessible::Id>&>(links_);
    // Fills every gap up to index so that a link's position in links_ equals its own index: a
    // first call of child(2) registers links 0, 1 and 2. The const_cast is needed because Qt
    // declares child() const.
    while (static_cast<int>(links.size()) <= index) {
      auto* link = new TQtLinkAccessible(const_cast<TQtDocumentAccessible*>(this),
                                         static_cast<int>(links.size()));
      links.push_back(QAccessible::registerAccessibleInterface(link));
    }
    return QAccessible::accessibleInterface(links[static_cast<size_t>(index)]);
  }
  // Searches registered links only, so it never creates any; an interface that did not come from
  // child() gives -1.
  int indexOfChild(const QAccessibleInterface* c) const override {
    for (size_t i = 0; i < links_.size(); ++i)
      if (QAccessible::accessibleInterface(links_[i]) == c) return static_cast<int>(i);
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    // Takes screen coordinates, as rect() returns them. Links up to the first hit get registered
    // on the way.
    for (int i = 0; i < childCount(); ++i)
      if (QAccessibleInterface* c = child(i); c->rect().contains(x, y)) return c;
    return nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    TKDAccessibleDocument* doc = Document();
    const int focused = doc != nullptr ? doc->FocusedLink() : -1;
    return focused >= 0 ? child(focused) : nullptr;
  }
  QString text(QAccessible::Text t) const override {
    // The document's whole text is offered as the widget's value; other kinds of text come from
    // the widget itself.
    if (t == QAccessible::Value) return Text();
    return QAccessibleWidget::text(t);
  }

  // --- QAccessibleTextInterface
  void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = 0;
    TKDAccessibleDocument* doc = Document();
    int32_t s = 0, e = 0;
    if (selectionIndex != 0 || doc == nullptr || !doc->AccessibleSelection(s, e)) return;
    // Fetched once so that both ends are converted against the same text.
    const std::string text = doc->AccessibleText();
    *startOffset = Utf16Index(text, s);
    *endOffset = Utf16Index(text, e);
  }
  int selectionCount() const override {
    TKDAccessibleDocument* doc = Document();
    int32_t s = 0, e = 0;
    return doc != nullptr && doc->AccessibleSelection(s, e) ? 1 : 0;
  }
  void addSelection(int startOffset, int endOffset) override {
    // There is at most one selection, so adding one replaces the current one.
    setSelection(0, startOffset, endOffset);
  }
  void removeSelection(int selectionIndex) override {
    // Removal is expressed as setting the empty range 0 to 0.
    if (selectionIndex == 0) setSelection(0, 0, 0);
  }
  void setSelection(int selectionIndex, int startOffset, int endOffset) override {
    TKDAccessibleDocument* doc = Document();
    if (selectionIndex != 0 || doc == nullptr) return;
    const QString text = Text();
    doc->SetAccessibleSelection(Utf8Offset(text, startOffset), Utf8Offset(text, endOffset));
  }
  // A viewer has no caret: the position is the end of the selection, or 0.
  int cursorPosition() const override {
    int s = 0, e = 0;
    selection(0, &s, &e);
    return e;
  }
  // Without a caret, moving the cursor sets an empty selection at that position.
  void setCursorPosition(int position) override { setSelection(0, position, position); }
  QString text(int startOffset, int endOffset) const override {
    // The end is exclusive and both offsets count UTF-16 units: text(2, 5) returns three units.
    return Text().mid(startOffset, endOffset - startOffset);
  }
  int characterCount() const override { return static_cast<int>(Text().size()); }
  QRect characterRect(int offset) const override {
    TKDAccessibleDocument* doc = Document();
    if (doc == nullptr) return {};
    const TRect r = doc->CharacterRect(Utf8Offset(Text(), offset));
    // An empty rectangle at 0,0 is taken as no position and must not be translated, or it would
    // appear at the viewport's corner. An empty one elsewhere still keeps its place on screen.
    return r.IsEmpty() && r.Left == 0 && r.Top == 0 ? QRect() : ClientRect(r);
  }
  int offsetAtPoint(const QPoint& point) const override {
    TKDAccessibleDocument* doc = Document();
    if (doc == nullptr) return -1;
    const QPoint p = point - ClientOrigin();
    const int32_t offset = doc->OffsetAtPoint({p.x(), p.y()});
    // The negative result is tested first because Utf16Index would clamp it to 0 and report a hit
    // on the first character.
    return offset < 0 ? -1 : Utf16Index(doc->AccessibleText(), offset);
  }
  void scrollToSubstring(int startIndex, int endIndex) override {
    TKDAccessibleDocument* doc = Document();
    if (doc == nullptr) return;
    const QString text = Text();
    doc->ScrollToOffsets(Utf8Offset(text, startIndex), Utf8Offset(text, endIndex));
  }
  QString attributes(int offset, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = offset;
    // No formatting is reported: the attribute string is empty and the run has zero length.
    return {};
  }

  QString Text() const {
    TKDAccessibleDocument* doc = Document();
    return doc != nullptr ? QString::fromUtf8(doc->AccessibleText()) : QString();
  }
  QWindow* Window() const { return QAccessibleWidget::window(); }

 private:
  TQtWindowHost* host_;
  std::vector<QAccessible::Id> links_;  // registered link interfaces, by link index
};

bool TQtLinkAccessible::isValid() const {
  // The index is checked again because a registered link outlives a drop in the document's link
  // count.
  return parent_->isValid() && index_ < parent_->childCount();
}
QWindow* TQtLinkAccessible::window() const { return parent_->Window(); }
QAccessibleInterface* TQtLinkAccessible::parent() const { return parent_; }
QString TQtLinkAccessible::text(QAccessible::Text t) const {
  TKDAccessibleDocument* doc = parent_->Document();
  // A link's name and description are both its text; other kinds are empty.
  if (doc == nullptr || (t != QAccessible::Name && t != QAccessible::Description)) return {};
  return QString::fromUtf8(doc->LinkText(index_));
}
QRect TQtLinkAccessible::rect() const {
  TKDAccessibleDocument* doc = parent_->Document();
  return doc != nullptr ? parent_->ClientRect(doc->LinkRect(index_)) : QRect();
}
QAccessible::State TQtLinkAccessible::state() const {
  QAccessible::State s;
  s.focusable = true;
  s.linked = true;
  TKDAccessibleDocument* doc = parent_->Document();
  s.focused = doc != nullptr && doc->FocusedLink() == index_;
  return s;
}
void TQtLinkAccessible::doAction(const QString& name) {
  TKDAccessibleDocument* doc = parent_->Document();
  if (doc != nullptr && name == pressAction()) doc->PressLink(index_);
}

// Qt calls this for objects of many kinds. Null declines the object and leaves it to other
// factories, so hosts without a document get Qt's ordinary widget interface.
QAccessibleInterface* Factory(const QString&, QObject* object) {
  auto* host = dynamic_cast<TQtWindowHost*>(object);
  if (host == nullptr || host->Control() == nullptr ||
      host->Control()->AccessibleDocument() == nullptr)
    return nullptr;
  return new TQtDocumentAccessible(host);
}

}  // namespace

void InstallAccessibility() { QAccessible::installFactory(Factory); }

void NotifyAccessibleFocus(TQtWindowHost* host) {
  if (!QAccessible::isActive()) return;  // no assistive technology listens
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(host);
  if (iface == nullptr) return;
  // Focus is reported on the focused link when there is one, otherwise on the host's own
  // interface.
  QAccessibleInterface* focused = iface->focusChild();
  QAccessibleEvent event(focused != nullptr ? focused : iface, QAccessible::Focus);
  QAccessible::updateAccessibility(&event);
}

}  // namespace kd::qt
