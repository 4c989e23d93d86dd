// Keldoc: everything a program needs to show hypertext documents in its Qt windows.
//
//   #include <keldoc/Keldoc.h>
//
//   QApplication app(argc, argv);
//   kd::qt::Install();                      // once, after the QApplication exists
//   kd::qt::TKeldocWidget view;             // a QAbstractScrollArea with its own viewer and
//                                           // style sheet (the default styles)
//   kd::TKeldoc& viewer = view.viewer();
//   viewer.LoadKDFFile("document.kdf");     // a KDF document, formatted when read
//   viewer.AppendTextRun("Hello", 0, 0);    // or built item by item (text style 0, paragraph
//   view.formatDocument();                  // style 0); appending never formats
//   QObject::connect(&view, &kd::qt::TKeldocWidget::linkActivated, ...);
//
// What comes with it:
// - the viewer TKeldoc and its events (control/Keldoc.h), the style sheet TKDStyle with its
//   text, paragraph and list styles (style/KDStyle.h);
// - the item kinds a document holds: text runs, pictures, horizontal lines and breaks, and the
//   registry for a program's own kinds (document/KDItem.h);
// - documents in files: the viewer's LoadKDF / SaveKDF and the KDF reader's error
//   EKDFDocumentError (format/KDFDocument.h, format/README.md);
// - the Qt realisation: Install(), the Qt widget (widget/KeldocWidget.h) and, for a viewer
//   placed in a form of the platform layer, its window host (platform/qt/QtControls.h).
#pragma once

#include "control/Keldoc.h"
#include "document/KDItem.h"
#include "format/KDFDocument.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtControls.h"
#include "style/KDStyle.h"
#include "widget/KeldocWidget.h"
