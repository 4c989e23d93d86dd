// Rectangle items and picture items.
//
// A rectangle item is a non-text item that occupies a box inside a line: it carries the box's
// vertical placement in the line, an optional vertical shift and the empty spacing around the
// content. The picture item (kind -3) owns a graphic, may show it at a fixed display size,
// paints it with the selection frames, offers it to the clipboard, keeps an optional
// palette-adjusted copy and can write itself as RTF.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/KDItemBase.h"

namespace kd {

// Vertical placement of a box in its line (VAlign); formatting performs it.
enum TKDVAlign : uint8_t {
  kdvaOnBaseline = 0,         // the box stands on the baseline, its descent hangs below
  kdvaCentredOnBaseline = 1,  // the middle of the box is on the baseline
  kdvaLineTop = 2,            // the box top is put at the top of the line
  kdvaLineBottom = 3,         // the box bottom is put at the bottom of the line
  kdvaLineMiddle = 4          // the box is centred between line top and bottom
};

// A non-text item occupying a rectangle inside a line.
class TKDRectItemInfo : public TKDNonTextItemInfo {
 public:
  // CreateForDocument: Spacing 1.
  explicit TKDRectItemInfo(TCustomKDData* Data = nullptr);
  const char* ClassName() const override { return "TKDRectItemInfo"; }

  // Fields, in their order.
  int32_t MinHeightOnPage = 0;  // smallest part height when split across pages; 0 = never split
  uint8_t VAlign = kdvaOnBaseline;
  int32_t VShift = 0;      // upward; pixels when VShiftAbs, else percent of the box height
  bool VShiftAbs = false;  // VShift is in pixels
  int32_t Spacing = 1;     // empty margin around the content on all four sides

  int32_t SpacingX() const override { return Spacing; }
  int32_t SpacingY() const override { return Spacing; }
  void CopyPropertiesFrom(const TCustomKDItemInfo& Source) override;
  // KDF header tail: VAlign in decimal.
  void KDFHeaderTail(TCustomKDData* Data, std::string& Text) const override;
  // An optional VAlign (low 8 bits of one number); the end of the text gives VAlign 0. Fails,
  // leaving the item and P unchanged, when the number cannot be read.
  bool ParseKDFHeaderTail(const char*& P, TCustomKDData* Data) override;
  // KDF property lines: those of every non-text item, then "vshift", "vshiftabs" and
  // "spacing" where they differ from their defaults.
  int32_t KDFPropertyLineCount() const override;
  void WriteKDFPropertyLines(std::ostream& Stream) const override;
  // 1 VShift, 2 VShiftAbs (non-zero sets it, reads back 0 or 1), 9 Spacing (negative -> 0);
  // others as the non-text item.
  bool WriteIntProperty(uint8_t No, int32_t Value) override;
  bool ReadIntProperty(uint8_t No, int32_t& Value) const override;

 protected:
  // The property lines this class adds (without line ends).
  std::vector<std::string> OwnKDFPropertyLines() const;
};

// A picture (kind -3).
class TKDGraphicItemInfo : public TKDRectItemInfo {
 public:
  // CreateForDocument: StyleNo -3, Resizable, no graphic.
  explicit TKDGraphicItemInfo(TCustomKDData* Data = nullptr);
  // CreateWithPicture: takes ownership of AGraphic and sets VAlign.
  TKDGraphicItemInfo(TCustomKDData* Data, std::unique_ptr<TGraphic> AGraphic, uint8_t AVAlign);
  explicit TKDGraphicItemInfo(std::unique_ptr<TGraphic> AGraphic, uint8_t AVAlign = 0)
      : TKDGraphicItemInfo(nullptr, std::move(AGraphic), AVAlign) {}
  ~TKDGraphicItemInfo() override;
  const char* ClassName() const override { return "TKDGraphicItemInfo"; }

  // Fields, in their order.
  bool Resizable = true;
  std::unique_ptr<TGraphic> Graphic;      // the picture (owned)
  std::unique_ptr<TGraphic> PaletteCopy;  // Graphic adjusted to the control's palette, or none
  int32_t DisplayWidth = 0;       // width to show the picture at; 0 or less = the graphic's own
  int32_t DisplayHeight = 0;      // height to show the picture at; 0 or less = the graphic's own
  int32_t AnimationInterval = 0;  // stored and written only
  bool NoHTMLSize = false;        // stored and written only
  std::string AltText;            // stored and written only
  std::string SourceFileName;     // the file the picture came from

  // --- sizes (screen pixels; 0 without a graphic)
  int32_t PictureWidth(TKDStyle* Style) const override;
  int32_t PictureHeight(TKDStyle* Style) const override;
  int32_t BoxWidth() const override;   // PictureWidth + 2 * Spacing
  int32_t BoxHeight() const override;  // PictureHeight + 2 * Spacing
  // BoxWidth, scaled horizontally to the device when R is given.
  int32_t MinimalWidth(const TKDResolution* R, TCanvas* Canvas, TCustomKDData* Data) override;

  TGraphic* GetImageForCopy() override { return Graphic.get(); }
  bool QueryFlag(uint8_t Prop) const override;
  bool QueryStyledFlag(uint8_t Prop, TKDStyle* Style) const override;

  // Draws the picture (or its palette copy) with its box at (X, Y), then the selection frame
  // and the current-item frame as State asks. Without a graphic nothing is drawn.
  void PaintAt(int32_t X, int32_t Y, TCanvas& Canvas, TKDPaintStates State, TKDStyle* Style,
               TKDDrawLineInfo* DrawItem) override;
  void ApplyPaletteMode(TKDPaletteAction Action, bool ForceRecreate, HPALETTE Palette,
                        const TLogPalette* LogPalette) override;
  // Releases PaletteCopy, then raises the base notification.
  void LeavingForUndo(int32_t ItemNo, TCustomKDData* Data) override;
  // Copies the picture fields and a new graphic of the class of Source's graphic (never
  // shared), then the rect fields.
  void CopyPropertiesFrom(const TCustomKDItemInfo& Source) override;

  // 3 DisplayWidth, 4 DisplayHeight, 5 transparency, 6 transparency mode, 7 transparent colour
  // (5 to 7 only for a bitmap Graphic, else they fail without change), 8 MinHeightOnPage,
  // 10 Resizable, 12 NoHTMLSize, 13 AnimationInterval; others as the rect item.
  bool WriteIntProperty(uint8_t No, int32_t Value) override;
  bool ReadIntProperty(uint8_t No, int32_t& Value) const override;
  // 2 AltText, 3 SourceFileName; others fail.
  bool WriteTextProperty(uint8_t No, const std::string& Value) override;
  bool ReadTextProperty(uint8_t No, std::string& Value) const override;
  // KDF property lines: those of the rect item, then the picture's settings that differ from
  // their defaults, the transparency of a transparent bitmap, the file name and the alt text.
  int32_t KDFPropertyLineCount() const override;
  void WriteKDFPropertyLines(std::ostream& Stream) const override;
  // The KDF record (format/KDFItemRecords.cpp): header, name line, then with the picture data
  // (kdfoSavePicturesBody) the class name line, the property lines and the data as hexadecimal
  // text or a raw block (kdfoSaveBinary); without it the property lines. A graphic that cannot
  // be saved is replaced in the record by the style sheet's invalid picture. With
  // JoinsPrevious, ParaNo is written as -1 and the flags as joining the previous item.
  void WriteKDFRecord(std::ostream& Stream, TCustomKDData* Data, int32_t ItemNo, int32_t ParaNo,
                      const std::string& Name, int32_t Part, bool JoinsPrevious) override;
  // Line 0 is the name; without picture data the application is asked for the picture by name
  // (and by SourceFileName when a property line sets it while there is still no graphic).
  // With data, line 1 is the graphic class name and the last line the data; the lines between
  // are property lines. A line that fails leaves the item unchanged.
  bool ParseKDFLine(const std::string& Line, TCustomKDData* Data, int32_t SaveType, int32_t LineNo,
                    int32_t LineCount, std::string& Name, int32_t& ReadState, bool& NextIsRawBlock,
                    bool Wide) override;

  // Writes Graphic as an RTF picture group using the document's RTF options.
  void WriteRTF(std::ostream& Stream, const std::string& Path, TCustomKDData* Data, int32_t ItemNo,
                const TKDIntegerList& ColorList, int32_t NestingLevel, double ScaleFactor) override;

  // --- printing support (no caller in this system)
  // A multi-part print item (TKDMultiImagePrintInfo, document/KDItemPrint.h) when the picture
  // may be split across pages, else a plain drawing item; sizes scaled to the device.
  std::unique_ptr<TKDDrawLineInfo> MakePrintDrawItem(TCustomKDData* Data,
                                                     const TKDResolution* R) override;
  // Draws the graphic (PaletteCopy in preview) stretched into Bitmap; for a page part of a
  // multi-part print item only the part's rows.
  bool RenderToBitmap(TBitmap& Bitmap, bool Preview, TControl* Control, TKDDrawLineInfo* DrawItem,
                      int32_t Part, int32_t Extra) override;
  // Stretches the graphic into the box scaled to the device, clipped to it.
  void RenderForPrinter(TCanvas& Canvas, int32_t X, int32_t Y, int32_t X2, bool Preview,
                        bool Correction, const TKDResolution& R, TControl* Control,
                        TKDDrawLineInfo* DrawItem, int32_t Part, TKDColorMode ColorMode,
                        TCustomKDData* Data) override;

 protected:
  std::vector<std::string> OwnKDFPropertyLines() const;
  // The graphic that painting shows: PaletteCopy when present, else Graphic.
  const TGraphic* GraphicToDraw() const { return PaletteCopy ? PaletteCopy.get() : Graphic.get(); }
};

}  // namespace kd
