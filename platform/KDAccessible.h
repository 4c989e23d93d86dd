// What assistive technology may ask of a control that shows a document (the viewer): its text,
// the selection in it, where its characters are, and the links in it. The Qt realisation
// (platform/qt/QtAccessible.cpp) offers this through the platform's accessibility interfaces.
//
// Offsets are byte offsets into AccessibleText() (UTF-8); they fall on character boundaries.
// Rectangles and points are client pixels of the control.
#pragma once

#include <cstdint>
#include <string>

#include "platform/KDTypes.h"

namespace kd {

class TKDAccessibleDocument {
 public:
  virtual ~TKDAccessibleDocument() = default;
  // The document's plain text, "\n" between lines.
  virtual std::string AccessibleText() const = 0;
  // The selection as offsets (Start < End), or false when nothing is selected.
  virtual bool AccessibleSelection(int32_t& Start, int32_t& End) const = 0;
  virtual void SetAccessibleSelection(int32_t Start, int32_t End) = 0;
  // The box of the character at Offset; empty when it is not laid out.
  virtual TRect CharacterRect(int32_t Offset) const = 0;
  // The offset of the character boundary nearest to the point, -1 when none.
  virtual int32_t OffsetAtPoint(TPoint P) const = 0;
  // Scrolls so that the text from Start to End comes into view.
  virtual void ScrollToOffsets(int32_t Start, int32_t End) = 0;
  // Links (hypertext items) in document order.
  virtual int32_t LinkCount() const = 0;
  virtual std::string LinkText(int32_t Index) const = 0;
  virtual TRect LinkRect(int32_t Index) const = 0;  // the box of its first drawn part
  // Offsets of the link's text (both at its place for a link without text).
  virtual void LinkOffsets(int32_t Index, int32_t& Start, int32_t& End) const = 0;
  // Activates the link as a click or Enter would.
  virtual void PressLink(int32_t Index) = 0;
  // The link with the keyboard focus, -1 when none.
  virtual int32_t FocusedLink() const = 0;
};

}  // namespace kd
