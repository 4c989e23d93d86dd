// Types the viewer's settings and events carry: checkpoint event kinds, vertical placement of a
// short document, keyboard navigation kinds, and the enumerations and settings objects of the
// document formats (KDF, RTF, HTML) that the viewer only passes through between its document
// data and the application's handlers.
#pragma once

#include <cstdint>

#include "document/CKDData.h"
#include "platform/KDPersist.h"
#include "platform/KDSet.h"

namespace kd {

// When OnCheckpointVisible is raised.
enum TCPEventKind { cpeNone, cpeAsSectionStart, cpeWhenVisible };

// Vertical placement of a document shorter than the client area.
enum TTextLayout { tlTop, tlCenter, tlBottom };

// How Tab moves the keyboard focus between hypertext items.
enum TKDTabNavigationType { kdtnNone, kdtnTab, kdtnCtrlTab };

// Conveniences a reader expects of a document viewer, each of which a program can turn off (the
// viewer then behaves exactly without it):
// - kdroSelectAllKey: Ctrl+A selects the whole document (with kdoAllowSelection);
// - kdroShiftClickFromClick: Shift+click extends from the place of the last plain click even
//   when that click selected nothing yet (without it an empty selection is no anchor);
// - kdroContextMenu: a right click shows a standard menu (Copy, Select All, Copy Link Address
//   over a link) when no PopupMenu is found for the viewer;
// - kdroPrimarySelection: a selection made with the pointer is also offered as the desktop's
//   primary selection, where the platform has one;
// - kdroHorizontalWheel: the horizontal wheel, and the vertical one with Shift, scroll sideways;
// - kdroZoomKeys: Ctrl+wheel, Ctrl++ (or Ctrl+=), Ctrl+- and Ctrl+0 change Zoom.
enum TKDReaderOption {
  kdroSelectAllKey,
  kdroShiftClickFromClick,
  kdroContextMenu,
  kdroPrimarySelection,
  kdroHorizontalWheel,
  kdroZoomKeys
};
using TKDReaderOptions = TSet<TKDReaderOption, uint8_t>;
inline constexpr TKDReaderOptions KDDefaultReaderOptions{
    kdroSelectAllKey,     kdroShiftClickFromClick, kdroContextMenu,
    kdroPrimarySelection, kdroHorizontalWheel,     kdroZoomKeys};

// The checkpoint an OnCheckpointVisible event reports (nullptr: none).
using TCheckpointData = const TKDCPInfo*;

// Areas of an RTF / HTML output that an application may extend with code of its own.
enum TKDRTFSaveArea { kdrtfsaColorTable, kdrtfsaFontTable, kdrtfsaStyleSheet, kdrtfsaDocument };
enum TKDHTMLSaveArea { kdhtmlsaTitle, kdhtmlsaHead, kdhtmlsaBodyStart, kdhtmlsaBodyEnd };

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
