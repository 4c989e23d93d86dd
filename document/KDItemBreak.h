// Break items: horizontal lines across the whole width of the document (kind -1).
//
// A break is a full-line item: the formatter gives it a line of its own, 11 screen pixels high
// (5 + 1 + 5), and painting draws it through PaintAcross over the full formatted width.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "document/KDItemBase.h"

namespace kd {

// Drawing styles of a horizontal line (LineStyle); other values draw only the selection frame.
enum TKDBreakStyle : uint8_t {
  kdbsSolid = 0,      // solid line
  kdbsRectangle = 1,  // rectangle outline of the line's height
  kdbs3D = 2,         // one-pixel three-dimensional frame of the line's height
  kdbsDotted = 3,     // squares (circles when thicker than 2) every 2 x Thickness
  kdbsDashed = 4      // dashes 2 x Thickness long every 3 x Thickness
};

class TKDBreakItemInfo : public TKDFullLineItemInfo {
 public:
  // CreateForDocument: StyleNo -1 and the default line (Thickness 1, solid, colour none).
  explicit TKDBreakItemInfo(TCustomKDData* Data = nullptr);
  // CreateWithLine.
  TKDBreakItemInfo(TCustomKDData* Data, uint8_t AThickness, uint8_t ALineStyle, TColor AColor);
  TKDBreakItemInfo(uint8_t AThickness, uint8_t ALineStyle, TColor AColor)
      : TKDBreakItemInfo(nullptr, AThickness, ALineStyle, AColor) {}
  const char* ClassName() const override { return "TKDBreakItemInfo"; }

  // Fields, in their order.
  uint8_t Thickness = 1;  // pixels
  uint8_t LineStyle = kdbsSolid;
  TColor BreakColor = clNone;  // none = the colour of text style 0

  void CopyPropertiesFrom(const TCustomKDItemInfo& Source) override;
  bool QueryFlag(uint8_t Prop) const override;
  bool QueryStyledFlag(uint8_t Prop, TKDStyle* Style) const override;
  // Draws the line across Left..Right of the drawing item whose top is Top (5-pixel margins),
  // and the selection frame.
  void PaintAcross(int32_t Left, int32_t Right, int32_t Top, TCanvas& Canvas, TKDPaintStates State,
                   TKDStyle* Style, const TRect& ClipRect, TKDDrawLineInfo* DrawItem,
                   int32_t ExtraX, int32_t ExtraY) override;
  // As painting, with margins and thickness scaled to the device and colours passed through
  // the output's colour mode.
  void RenderForPrinter(TCanvas& Canvas, int32_t X, int32_t Y, int32_t X2, bool Preview,
                        bool Correction, const TKDResolution& R, TControl* Control,
                        TKDDrawLineInfo* DrawItem, int32_t Part, TKDColorMode ColorMode,
                        TCustomKDData* Data) override;
  // LineWidth characters (1 when LineWidth <= 0): '-' for thin lines, '=' from thickness 2.
  void PlainTextForm(int32_t LineWidth, TCustomKDData* Data, std::string& Text,
                     const std::string& Path, bool TextOnly, bool Wide) override;
  // KDF header tail: "colour style thickness".
  void KDFHeaderTail(TCustomKDData* Data, std::string& Text) const override;
  // Three numbers (colour, style, thickness), or the default line at the end of the text.
  // Fails, leaving the item and P unchanged, when fewer than three numbers can be read.
  bool ParseKDFHeaderTail(const char*& P, TCustomKDData* Data) override;
  // The KDF record (format/KDFItemRecords.cpp): the header with SaveType 0, ParaNo and flags as
  // they are, then the property lines; no name line.
  void WriteKDFRecord(std::ostream& Stream, TCustomKDData* Data, int32_t ItemNo, int32_t ParaNo,
                      const std::string& Name, int32_t Part, bool JoinsPrevious) override;
  // A paragraph with a bottom border of Thickness x ScaleFactor in BreakColor.
  void WriteRTF(std::ostream& Stream, const std::string& Path, TCustomKDData* Data, int32_t ItemNo,
                const TKDIntegerList& ColorList, int32_t NestingLevel, double ScaleFactor) override;
  // Adds BreakColor unless it is none or already listed.
  void CollectRTFColors(TKDIntegerList& ColorList) const override;

  // Colour the line is drawn in: BreakColor, or the colour of text style 0 when it is none.
  TColor LineColor(const TKDStyle* Style) const;
};

}  // namespace kd
