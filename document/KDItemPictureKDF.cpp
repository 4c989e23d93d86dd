// KDF property lines of rectangle and picture items: "keyword=value" for every setting that
// differs from its default, in the fixed order of the record format.
#include <ostream>

#include "document/KDItemPicture.h"

namespace kd {

namespace {

std::string IntLine(uint8_t No, int32_t Value) {
  return std::string(IntPropertyKeyword(No)) + "=" + std::to_string(Value);
}

// Text values carry their line breaks as the codes 1 (carriage return) and 2 (line feed).
std::string TextLine(uint8_t No, const std::string& Value) {
  std::string s = std::string(TextPropertyKeyword(No)) + "=";
  for (char c : Value) s += c == '\r' ? '\x01' : c == '\n' ? '\x02' : c;
  return s;
}

void WriteLines(std::ostream& Stream, const std::vector<std::string>& Lines) {
  for (const std::string& line : Lines) Stream << line << "\r\n";
}

}  // namespace

std::vector<std::string> TKDRectItemInfo::OwnKDFPropertyLines() const {
  std::vector<std::string> lines;
  if (VShift != 0) lines.push_back(IntLine(kdepVShift, VShift));
  if (VShiftAbs) lines.push_back(IntLine(kdepVShiftAbs, 1));
  if (Spacing != 1) lines.push_back(IntLine(kdepSpacing, Spacing));
  return lines;
}

int32_t TKDRectItemInfo::KDFPropertyLineCount() const {
  return TKDNonTextItemInfo::KDFPropertyLineCount() +
         static_cast<int32_t>(TKDRectItemInfo::OwnKDFPropertyLines().size());
}

void TKDRectItemInfo::WriteKDFPropertyLines(std::ostream& Stream) const {
  TKDNonTextItemInfo::WriteKDFPropertyLines(Stream);
  WriteLines(Stream, TKDRectItemInfo::OwnKDFPropertyLines());
}

std::vector<std::string> TKDGraphicItemInfo::OwnKDFPropertyLines() const {
  std::vector<std::string> lines;
  if (!Resizable) lines.push_back(IntLine(kdepResizable, 0));
  if (DisplayWidth > 0) lines.push_back(IntLine(kdepWidth, DisplayWidth));
  if (DisplayHeight > 0) lines.push_back(IntLine(kdepHeight, DisplayHeight));
  if (MinHeightOnPage > 0) lines.push_back(IntLine(kdepMinHeightOnPage, MinHeightOnPage));
  if (NoHTMLSize) lines.push_back(IntLine(kdepNoHTMLSize, 1));
  if (AnimationInterval > 0) lines.push_back(IntLine(kdepAInterval, AnimationInterval));
  if (auto* bmp = dynamic_cast<const TBitmap*>(Graphic.get()); bmp && bmp->Transparent()) {
    lines.push_back(IntLine(kdepTransparent, 1));
    lines.push_back(IntLine(kdepTMode, bmp->TransparentMode));
    if (bmp->TransparentMode == tmFixed)
      lines.push_back(IntLine(kdepTColor, bmp->TransparentColor()));
  }
  if (!SourceFileName.empty()) lines.push_back(TextLine(kdespFileName, SourceFileName));
  if (!AltText.empty()) lines.push_back(TextLine(kdespAlt, AltText));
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
