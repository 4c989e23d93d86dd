// The benchmark document (bench/KDBenchDocument.h) as a QTextDocument, for the benchmarks that
// set Keldoc beside QTextDocument: "Arial" 10 pt without kerning (as the Qt canvas measures),
// no margin, one block a paragraph, the jump runs as green underlined anchors.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <string>
#include <vector>

#include "bench/KDBenchDocument.h"

namespace kd::bench {

// Sets a document up as the benchmarks compare it: "Arial" 10 pt without kerning, no margin, no
// undo; answers the font.
inline QFont SetUpQtDocument(QTextDocument& doc) {
  QFont font("Arial");
  font.setPointSize(10);
  font.setKerning(false);
  doc.setDefaultFont(font);
  doc.setDocumentMargin(0);
  doc.setUndoRedoEnabled(false);
  return font;
}

inline void BuildQtDocument(QTextDocument& doc, const std::vector<TBenchParagraph>& paras) {
  const QFont font = SetUpQtDocument(doc);
  QTextCharFormat normal;
  normal.setFont(font);
  QTextCharFormat jump = normal;
  jump.setAnchor(true);
  jump.setAnchorHref("jump");
  jump.setFontUnderline(true);
  jump.setForeground(QColor(0, 128, 0));
  const auto q = [](const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
  };
  QTextCursor cursor(&doc);
  cursor.beginEditBlock();
  bool first = true;
  for (const TBenchParagraph& p : paras) {
    if (!first) cursor.insertBlock();
    first = false;
    cursor.insertText(q(p.Before), normal);
    if (!p.Jump.empty()) {
      cursor.insertText(q(p.Jump), jump);
      cursor.insertText(q(p.After), normal);
    }
  }
  cursor.endEditBlock();
}

}  // namespace kd::bench
