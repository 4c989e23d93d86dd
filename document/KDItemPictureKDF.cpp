// KDF property lines of rectangle and picture items: "keyword=value" for every setting that
// differs from its default, in the fixed order of the record format.
#include <ostream>

#include "document/KDItemPicture.h"
#include "format/KDFTokens.h"

namespace kd {

namespace {

void WriteLines(std::ostream& Stream, const std::vector<std::string>& Lines) {
  for (const std::string& line : Lines) WriteLine(Stream, line);
}

}  // namespace

// Each setting is compared with its default here and nowhere else, so the line count and the
// written lines cannot disagree. The order of the pushes is the order in the record.
std::vector<std::string> TKDRectItemInfo::OwnKDFPropertyLines() const {
  std::vector<std::string> lines;
  if (VShift != 0) lines.push_back(KDFIntPropertyLine(kdepVShift, VShift));
  if (VShiftAbs) lines.push_back(KDFIntPropertyLine(kdepVShiftAbs, 1));
  // The default is 1, so a Spacing of 0 is written as a line of its own.
  if (Spacing != 1) lines.push_back(KDFIntPropertyLine(kdepSpacing, Spacing));
  return lines;
}

// The qualified call keeps to the rectangle's own list even when the object is a graphic item,
// whose lines TKDGraphicItemInfo adds to this sum. An unremovable item with VShift 3 and Spacing 1
// gives 1 + 1 = 2.
int32_t TKDRectItemInfo::KDFPropertyLineCount() const {
  return TKDNonTextItemInfo::KDFPropertyLineCount() +
         static_cast<int32_t>(TKDRectItemInfo::OwnKDFPropertyLines().size());
}

// Base lines go first, so a picture's record runs from "unremovable" through the rectangle
// settings to the graphic ones.
void TKDRectItemInfo::WriteKDFPropertyLines(std::ostream& Stream) const {
  TKDNonTextItemInfo::WriteKDFPropertyLines(Stream);
  WriteLines(Stream, TKDRectItemInfo::OwnKDFPropertyLines());
}

std::vector<std::string> TKDGraphicItemInfo::OwnKDFPropertyLines() const {
  std::vector<std::string> lines;
  if (!Resizable) lines.push_back(KDFIntPropertyLine(kdepResizable, 0));
  if (DisplayWidth > 0) lines.push_back(KDFIntPropertyLine(kdepWidth, DisplayWidth));
  if (DisplayHeight > 0) lines.push_back(KDFIntPropertyLine(kdepHeight, DisplayHeight));
  if (MinHeightOnPage > 0)
    lines.push_back(KDFIntPropertyLine(kdepMinHeightOnPage, MinHeightOnPage));
  if (NoHTMLSize) lines.push_back(KDFIntPropertyLine(kdepNoHTMLSize, 1));
  if (AnimationInterval > 0) lines.push_back(KDFIntPropertyLine(kdepAInterval, AnimationInterval));
  // The cast yields null for a missing Graphic as well as for other kinds, so only transparent
  // bitmaps get these lines.
  if (auto* bmp = dynamic_cast<const TBitmap*>(Graphic.get()); bmp && bmp->Transparent()) {
    lines.push_back(KDFIntPropertyLine(kdepTransparent, 1));
    lines.push_back(KDFIntPropertyLine(kdepTMode, bmp->TransparentMode));
    // The colour is written only in tmFixed mode; in other modes the record holds just the flag
    // and the mode.
    if (bmp->TransparentMode == tmFixed)
      lines.push_back(KDFIntPropertyLine(kdepTColor, bmp->TransparentColor()));
  }
  if (!SourceFileName.empty()) lines.push_back(KDFTextPropertyLine(kdespFileName, SourceFileName));
  if (!AltText.empty()) lines.push_back(KDFTextPropertyLine(kdespAlt, AltText));
  return lines;
}

int32_t TKDGraphicItemInfo::KDFPropertyLineCount() const {
  return TKDRectItemInfo::KDFPropertyLineCount() +
         static_cast<int32_t>(TKDGraphicItemInfo::OwnKDFPropertyLines().size());
}

void TKDGraphicItemInfo::WriteKDFPropertyLines(std::ostream& Stream) const {
  TKDRectItemInfo::WriteKDFPropertyLines(Stream);
  WriteLines(Stream, TKDGraphicItemInfo::OwnKDFPropertyLines());
}

}  // namespace kd
