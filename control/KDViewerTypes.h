// Types the viewer's settings and events carry: checkpoint event kinds, vertical placement of a
// short document, keyboard navigation kinds, and the enumerations and settings objects of the
// document formats (KDF, RTF, HTML) that the viewer only passes through between its document
// data and the application's handlers.
#pragma once

#include <cstdint>

#include "document/CKDData.h"
#include "platform/KDPersist.h"

namespace kd {

// When OnCheckpointVisible is raised.
enum TCPEventKind { cpeNone, cpeAsSectionStart, cpeWhenVisible };

// Vertical placement of a document shorter than the client area.
enum TTextLayout { tlTop, tlCenter, tlBottom };

// How Tab moves the keyboard focus between hypertext items.
enum TKDTabNavigationType { kdtnNone, kdtnTab, kdtnCtrlTab };

// The checkpoint an OnCheckpointVisible event reports (nullptr: none).
using TCheckpointData = const TKDCPInfo*;

// Areas of an RTF / HTML output that an application may extend with code of its own.
enum TKDRTFSaveArea { kdrtfsaColorTable, kdrtfsaFontTable, kdrtfsaStyleSheet, kdrtfsaDocument };
enum TKDHTMLSaveArea { kdhtmlsaTitle, kdhtmlsaHead, kdhtmlsaBodyStart, kdhtmlsaBodyEnd };

// Long operations that report their progress, and the stages of the report.
enum TKDLongOperation { kdloLoading, kdloSaving, kdloFormatting };
enum TKDProgressStage { kdpsStarting, kdpsRunning, kdpsEnding };

// What the document data asks the application to do with an embedded control.
enum TKDControlAction { kdcaAfterInsert, kdcaBeforeRemove, kdcaRemoved };

// An image list referred to by KDF documents; no image list class is part of this system, so
// the viewer only hands such references between the KDF reader and the application.
class TCustomImageList;

// How RTF reading maps the styles of a document onto the viewer's style sheet.
enum TKDRTFReaderStyleMode { kdrsUseSpecified, kdrsUseClosest, kdrsAddIfNeeded };

// RTF reading settings. No RTF reader is part of this system; the viewer keeps the settings so
// that they are stored with it and set by its design-time defaults.
class TKDRTFReaderProperties : public TPersistent {
 public:
  const char* ClassName() const override { return "TKDRTFReaderProperties"; }
  void Assign(const TPersistent& source) override {
    if (auto* p = dynamic_cast<const TKDRTFReaderProperties*>(&source)) {
      TextStyleMode = p->TextStyleMode;
      ParaStyleMode = p->ParaStyleMode;
      return;
    }
    TPersistent::Assign(source);
  }
  TKDRTFReaderStyleMode TextStyleMode = kdrsAddIfNeeded;
  TKDRTFReaderStyleMode ParaStyleMode = kdrsAddIfNeeded;
};

}  // namespace kd
