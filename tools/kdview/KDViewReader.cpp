// kdview's reader tools: the find bar and the zoom keys (KDViewReader.h).
#include "tools/kdview/KDViewReader.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWidget>

#include "control/Keldoc.h"

namespace kdview {

namespace {

// Enter and Shift+Enter in the field find forward and backward.
class TFindField : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;
  // Receives true when Shift is held, else false. While it is unset, keyPressEvent passes Enter on
  // to QLineEdit.
  std::function<void(bool backward)> OnFind;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    // Covers both the main Enter key and the keypad's. The handled key stops here, so QLineEdit
    // does not emit returnPressed for it.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && OnFind) {
      OnFind((e->modifiers() & Qt::ShiftModifier) != 0);
      return;
    }
    QLineEdit::keyPressEvent(e);
  }
};

}  // namespace

void AddFindBar(QWidget& window, QVBoxLayout& layout, kd::TKeldoc& viewer, QWidget& viewerWidget) {
  auto* bar = new QWidget(&window);
  bar->setObjectName("findBar");
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(6, 4, 6, 4);
  auto* label = new QLabel("Find:", bar);
  auto* field = new TFindField(bar);
  field->setObjectName("findField");
  field->setClearButtonEnabled(true);
  field->setMinimumWidth(180);
  auto* previous = new QPushButton("Previous", bar);
  auto* next = new QPushButton("Next", bar);
  auto* matchCase = new QCheckBox("Match case", bar);
  auto* wholeWords = new QCheckBox("Whole words", bar);
  auto* status = new QLabel(bar);
  status->setObjectName("findStatus");
  for (QWidget* w : std::initializer_list<QWidget*>{previous, next, matchCase, wholeWords})
    w->setFocusPolicy(Qt::NoFocus);  // the field keeps the focus, so Enter goes on finding
  row->addWidget(label);
  row->addWidget(field, 1);
  row->addWidget(previous);
  row->addWidget(next);
  row->addWidget(matchCase);
  row->addWidget(wholeWords);
  row->addWidget(status);
  layout.addWidget(bar);
  bar->hide();

  // The widget pointers are captured by value because the handlers below keep copies of this
  // function after AddFindBar returns. The viewer is held by reference and must outlive any
  // search.
  const auto find = [=, &viewer](bool backward) {
    const std::string text = field->text().toStdString();
    // An empty field searches for nothing and also removes a "Not found" left by an earlier
    // search.
    if (text.empty()) {
      status->clear();
      return;
    }
    // Options are rebuilt for each search, so a changed check box counts from the next one.
    // Shift+Enter with "Match case" ticked gives kdsoWrap, kdsoBackward and kdsoMatchCase.
    kd::TKDSearchOptions options{kd::kdsoWrap};
    if (backward) options.Include(kd::kdsoBackward);
    if (matchCase->isChecked()) options.Include(kd::kdsoMatchCase);
    if (wholeWords->isChecked()) options.Include(kd::kdsoWholeWord);
    status->setText(viewer.Find(text, options) ? QString() : QString("Not found"));
  };
  field->OnFind = find;
  // The lambda takes no argument, so the button's checked flag is dropped and cannot be mistaken
  // for the direction.
  QObject::connect(next, &QPushButton::clicked, bar, [find] { find(false); });
  QObject::connect(previous, &QPushButton::clicked, bar, [find] { find(true); });

  // Window context lets the keys work whether the viewer or the field has the focus.
  const auto shortcut = [&window](const QKeySequence& keys, auto f) {
    auto* s = new QShortcut(keys, &window);
    s->setContext(Qt::WindowShortcut);
    QObject::connect(s, &QShortcut::activated, &window, f);
  };
  shortcut(QKeySequence::Find, [bar, field] {
    bar->show();
    field->setFocus(Qt::ShortcutFocusReason);
    // With the old text selected, typing replaces it and Enter searches for it again.
    field->selectAll();
  });
  shortcut(QKeySequence(Qt::Key_F3), [bar, find] {
    // The field keeps its text while hidden, but F3 does not search with it until the bar is shown
    // again.
    if (bar->isVisible()) find(false);
  });
  shortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), [bar, find] {
    if (bar->isVisible()) find(true);
  });
  shortcut(QKeySequence(Qt::Key_Escape), [bar, status, &viewerWidget] {
    if (!bar->isVisible()) return;
    bar->hide();
    status->clear();
    viewerWidget.setFocus(Qt::OtherFocusReason);
  });
}

}  // namespace kdview
