// Semitransparent picture items: a bitmap mixed, pixel by pixel, with what the viewer has
// already painted beneath it (its background colour or picture).
//
// TKDBlendBitmapItemInfo (kind -50) paints with one fixed level; TKDHotBlendBitmapItemInfo
// (kind -51) is a hypertext item that uses a second level while the mouse is over it. Both are
// picture items whose graphic must be a bitmap; it is switched to 32 bits per pixel when the
// item is created. A level is the weight of the background in the mix: 0 paints the picture
// opaque, 255 leaves only the background (the item's box is still there and still reacts to
// the mouse).
//
// Linking this unit registers both kinds with the item-kind registry (RegisterBlendBitmapKinds
// does the same explicitly and may be called any number of times).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "document/KDItemPicture.h"

namespace kd {

class TKDBlendBitmapItemInfo : public TKDGraphicItemInfo {
 public:
  // CreateForDocument (the registry's constructor for records): no graphic yet, BlendLevel 0,
  // StyleNo -50. The reader of a record sets the graphic and calls AfterCreateOrLoad.
  explicit TKDBlendBitmapItemInfo(TCustomKDData* Data = nullptr);
  // CreateWithPicture: takes ownership of AGraphic. A graphic that is not a bitmap (or none)
  // raises EInvalidCast before anything else happens; the graphic is then freed.
  TKDBlendBitmapItemInfo(TCustomKDData* Data, std::unique_ptr<TGraphic> AGraphic, uint8_t AVAlign);
  explicit TKDBlendBitmapItemInfo(std::unique_ptr<TGraphic> AGraphic, uint8_t AVAlign = 0)
      : TKDBlendBitmapItemInfo(nullptr, std::move(AGraphic), AVAlign) {}
  ~TKDBlendBitmapItemInfo() override;
  const char* ClassName() const override { return "TKDBlendBitmapItemInfo"; }

  // Fields, in their order.
  std::unique_ptr<TBitmap> BlendBuffer;  // 32-bit work bitmap of the picture's size (owned)
  uint8_t BlendLevel = 0;                // weight of the background: 0 opaque .. 255 invisible

  // The level painting uses for State: BlendLevel.
  virtual uint8_t LevelForState(TKDPaintStates State) const;

  // Switches Graphic to 32 bits per pixel and makes a new BlendBuffer of its size. A graphic
  // that is not a bitmap raises EInvalidCast; without a graphic the buffer is empty.
  void AfterCreateOrLoad(TKDLoadFormat Format) override;
  // With a palette copy: as a picture item. Otherwise blends the picture at (X + 1, Y + 1) over
  // the canvas's pixels, then draws the current-item frame (kdpsCurrent with the sheet's
  // HoverColor) and the selection frame (kdpsSelected, the sheet's SelColor) as outlines in the
  // canvas's pen width.
  void PaintAt(int32_t X, int32_t Y, TCanvas& Canvas, TKDPaintStates State, TKDStyle* Style,
               TKDDrawLineInfo* DrawItem) override;
  // BlendLevel from any blend item, then as the picture item.
  void CopyPropertiesFrom(const TCustomKDItemInfo& Source) override;
  // The picture's tail (VAlign), a space and BlendLevel: "0 100".
  void KDFHeaderTail(TCustomKDData* Data, std::string& Text) const override;
  // The picture's tail, then the level, which is required: the end of the text fails. The low
  // 8 bits of the number are stored.
  bool ParseKDFHeaderTail(const char*& P, TCustomKDData* Data) override;
};

class TKDHotBlendBitmapItemInfo : public TKDBlendBitmapItemInfo {
 public:
  // CreateForDocument: as the blend item, StyleNo -51.
  explicit TKDHotBlendBitmapItemInfo(TCustomKDData* Data = nullptr);
  // CreateWithPicture: as the blend item, StyleNo -51.
  TKDHotBlendBitmapItemInfo(TCustomKDData* Data, std::unique_ptr<TGraphic> AGraphic,
                            uint8_t AVAlign);
  explicit TKDHotBlendBitmapItemInfo(std::unique_ptr<TGraphic> AGraphic, uint8_t AVAlign = 0)
      : TKDHotBlendBitmapItemInfo(nullptr, std::move(AGraphic), AVAlign) {}
  const char* ClassName() const override { return "TKDHotBlendBitmapItemInfo"; }

  uint8_t HotBlendLevel = 0;  // level while the mouse is over the item; not part of records

  // HotBlendLevel when State contains kdpsHover, else BlendLevel.
  uint8_t LevelForState(TKDPaintStates State) const override;
  // A hypertext item: kdbxHypertext, kdbxFocusable, kdbxHoverRepaint and kdbxHotForControl
  // are true; other questions as the picture item.
  bool QueryStyledFlag(uint8_t Prop, TKDStyle* Style) const override;
  // In a formatted document: raises the jump FirstJumpNo + JumpIndex.
  void ActivateHypertext(TCustomKDData* Data) override;
  // HotBlendLevel from a hot blend item, then as the blend item.
  void CopyPropertiesFrom(const TCustomKDItemInfo& Source) override;
};

// The blend: copies the Buffer-sized canvas rectangle at (X, Y) into Buffer, mixes Source into
// it (MixBlendPixels) and draws Buffer back at (X, Y).
void BlendBitmap(TCanvas& Canvas, int32_t X, int32_t Y, const TBitmap& Source, TBitmap& Buffer,
                 uint8_t Level);
// The mix on raw 32-bit rows: every Buffer pixel whose first three bytes differ from Source's
// pixel at the same place becomes (B * Level + S * (255 - Level)) div 255 per byte; equal
// pixels and every fourth byte stay as they are. Only the area both bitmaps cover is touched.
// Buffer must have 32 bits per pixel; Source of another depth is read through its 32-bit
// rendering.
void MixBlendPixels(TBitmap& Buffer, const TBitmap& Source, uint8_t Level);

// Registers -50 and -51 with the item-kind registry (unchanged when already registered).
void RegisterBlendBitmapKinds();

}  // namespace kd
