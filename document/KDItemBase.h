// Item classes of a document and the registry of item kinds.
//
// A document is a flat list of items. The kind of an item is told by its StyleNo: 0 and above is
// a text style (a text item), negative numbers are non-text kinds. Formatting, painting, mouse
// handling, text export and the KDF record format talk to items only through the virtual
// operations declared here; each has a neutral default, so a kind overrides only what it needs.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <typeinfo>

#include "document/KDItemStorage.h"
#include "document/KDOptions.h"
#include "layout/DLines.h"
#include "platform/KDControls.h"
#include "platform/KDGraphics.h"
#include "platform/KDLists.h"
#include "platform/KDPersist.h"
#include "platform/KDSet.h"
#include "platform/KDTypes.h"
#include "render/KDFuncs.h"

namespace kd {

class TCustomKDData;
class TKDStyle;
class TKDDrawLineInfo;
struct TKDCPInfo;
class TCustomKDItemInfo;

// ---------------------------------------------------------------------------
// Item kinds by StyleNo.

constexpr int32_t kdskParaDefault = INT32_MAX;  // the default text style of the paragraph
constexpr int32_t kdskBreak = -1;               // horizontal line
constexpr int32_t kdskPicture = -3;
constexpr int32_t kdskTab = -12;  // a tab; no class of this system creates one
constexpr int32_t kdskBlendPicture = -50;
constexpr int32_t kdskHotBlendPicture = -51;

// ---------------------------------------------------------------------------
// Item flags (one byte).

enum TKDItemFlag {
  kdifJoinsPrevious,  // continues the line and paragraph of the previous item
  kdifStartsNewPage,  // a page break stands before the item
  kdifNewLine,        // starts a new line inside the paragraph of the previous item
  kdifWideText        // the text is 16-bit text; carried along only
};
using TKDItemFlags = TSet<TKDItemFlag, uint8_t>;

// Paint states passed to the painting operations (16 bits).
enum TKDPaintState {
  kdpsSelected = 0,
  kdpsCurrent = 1,
  kdpsHover = 2,
  kdpsFocused = 6,
  kdpsDocFlag = 7,
  kdpsRightToLeft = 8,
  kdpsShowSpecial = 9,
  kdpsPreview = 10,
  kdpsPrinting = 11
};
using TKDPaintStates = TSet<TKDPaintState, uint16_t>;

// Numbered yes/no questions of QueryFlag (no style sheet needed).
enum : uint8_t {
  kdbpOccupiesLine = 0,
  kdbpUsable = 1,
  kdbpFixedBox = 3,  // the current text font must be selected again after this item
  kdbpTextInPlainOutput = 5,
  kdbpOwnsControl = 6,
  kdbpResizable = 7,
  kdbpResizeOutside = 8
};

// Numbered yes/no questions of QueryStyledFlag (style sheet given).
enum : uint8_t {
  kdbxIsImage = 0,
  kdbxPrintViaBitmap = 1,
  kdbxHypertext = 2,
  kdbxFocusable = 3,
  kdbxHoverRepaint = 4,
  kdbxHotForControl = 5,
  kdbxKeepsDrawSize = 6
};

// Numbered integer properties of non-text items; their keywords are used in item records.
enum : uint8_t {
  kdepNone = 0,
  kdepVShift = 1,
  kdepVShiftAbs = 2,
  kdepWidth = 3,
  kdepHeight = 4,
  kdepTransparent = 5,
  kdepTMode = 6,
  kdepTColor = 7,
  kdepMinHeightOnPage = 8,
  kdepSpacing = 9,
  kdepResizable = 10,
  kdepUnremovable = 11,
  kdepNoHTMLSize = 12,
  kdepAInterval = 13,
  kdepVisible = 14
};
constexpr uint8_t KDLastIntProperty = 14;

// Numbered string properties.
enum : uint8_t { kdespNone = 0, kdespHint = 1, kdespAlt = 2, kdespFileName = 3 };
constexpr uint8_t KDLastTextProperty = 3;

// Keyword of an integer / string property ("" for 0 and unknown numbers), and the number of a
// keyword (0 when none matches; comparison is exact, letter case included).
const char* IntPropertyKeyword(uint8_t No);
const char* TextPropertyKeyword(uint8_t No);
uint8_t IntPropertyByKeyword(const std::string& Keyword);
uint8_t TextPropertyByKeyword(const std::string& Keyword);

// Item notifications raised through the document.
enum TKDItemAction {
  kdiaInserting,        // the text about to be stored; the handler may change it
  kdiaInserted,         // empty text
  kdiaTextModifying,    // not raised by this system
  kdiaDestroying,       // the item's text
  kdiaMovingToUndoList  // the item's text
};

// Document formats named in item and event interfaces.
enum TKDLoadFormat { kdlfText, kdlfHTML, kdlfRTF, kdlfKDF };
enum TKDSaveFormat { kdsfText, kdsfHTML, kdsfRTF, kdsfKDF };

// The application tag of an item. With the control option kdoTagsArePChars it holds a
// zero-terminated text owned by the item (see MakeTagText); otherwise an integer.
using TKDTag = intptr_t;

// Allocates an owned tag text. A tag text stays known as one until FreeTagText releases it, so
// the document frees the tags of its items and checkpoints by what they are, not by what the
// option kdoTagsArePChars says at that moment: turning the option on or off between adding
// and freeing neither leaks a text nor frees an integer. FreeTagText ignores a tag that is no
// live tag text (0, an integer, a text already freed). TagText reads a tag text; "" for any
// other tag.
TKDTag MakeTagText(const std::string& Text);
void FreeTagText(TKDTag Tag);
bool IsTagText(TKDTag Tag);
const char* TagText(TKDTag Tag);

// Style usage record: one entry per text, paragraph and list style of a style sheet.
struct TKDStyleUsage {
  TKDIntegerList TextStyles, ParaStyles, ListStyles;
};

// ---------------------------------------------------------------------------
// Class references: the class of an item kind, used by the registry and by
// DefaultTextItemClass. Compare references by address: one descriptor per class.

struct TKDItemClass {
  const std::type_info& Type;
  std::unique_ptr<TCustomKDItemInfo> (*Create)(TCustomKDData* Data);
  // Creates an item of this class for Data (the virtual constructor).
  std::unique_ptr<TCustomKDItemInfo> CreateForDocument(TCustomKDData* Data) const {
    return Create(Data);
  }
};

template <class T>
const TKDItemClass& KDItemClassOf() {
  static const TKDItemClass cls{typeid(T),
                                [](TCustomKDData* d) -> std::unique_ptr<TCustomKDItemInfo> {
                                  return std::make_unique<T>(d);
                                }};
  return cls;
}

// ---------------------------------------------------------------------------
// The base of every item.

// An item belongs to the document it is appended to (AppendItem, InsertItemAt); it is made
// without one. The Data parameter of the constructors is kept for the registry's virtual
// constructor and older callers, and binds nothing: pass nullptr or leave it out.
class TCustomKDItemInfo : public TPersistent {
 public:
  explicit TCustomKDItemInfo(TCustomKDData* Data = nullptr);
  ~TCustomKDItemInfo() override;
  TCustomKDItemInfo(const TCustomKDItemInfo&) = delete;
  TCustomKDItemInfo& operator=(const TCustomKDItemInfo&) = delete;
  const char* ClassName() const override { return "TCustomKDItemInfo"; }

  // Item objects are stored in slot pools (document/KDItemStorage.h): a document holds one
  // per text run.
  static void* operator new(std::size_t Size) { return AllocateItemStorage(Size); }
  static void operator delete(void* Block, std::size_t Size) noexcept {
    FreeItemStorage(Block, Size);
  }

  // Fields. Laid out by size, the flags byte last, so that a text item has no padding inside
  // (80 bytes).
  std::string TextOrName;
  TKDCPInfo* AttachedCheckpoint = nullptr;  // owned by the document's checkpoint chain
  TKDTag Tag = 0;
  int32_t StyleNo = 0;
  int32_t ParaNo = 0;  // -1 while waiting to be added: continue the previous paragraph
  int32_t JumpIndex = 0;
  int32_t FirstDrawItemNo = -1;
  TKDItemFlags ItemFlags;

  // Flags with their invariants: joining the previous item clears kdifStartsNewPage and
  // kdifNewLine; a new line clears kdifJoinsPrevious and is never set on an item that occupies
  // a whole line.
  void SetJoinsPrevious(bool Value);
  void SetNewLine(bool Value);
  bool HasNewLine() const { return ItemFlags.Contains(kdifNewLine); }
  bool JoinsPrevious() const { return ItemFlags.Contains(kdifJoinsPrevious); }
  bool StartsNewPage() const { return ItemFlags.Contains(kdifStartsNewPage); }
  bool IsParagraphStart() const {
    return !ItemFlags.Contains(kdifJoinsPrevious) && !ItemFlags.Contains(kdifNewLine);
  }
  // StyleNo, or for kdskParaDefault the DefStyleNo of paragraph style ParaNo (0 when that is
  // negative or there is no style sheet).
  int32_t EffectiveStyleNo(const TKDStyle* Style) const;
  // Parses "keyword=value" into a numbered or named property (KDF property lines).
  void ParsePropertyLine(const std::string& Line, bool Wide);

  // --- Virtual operations --------------------------------------------------------------------

  // Text style whose font metrics give the item's vertical offset; -1 for none.
  virtual int32_t GetTextStyleForMetrics() const { return -1; }
  // Smallest width the item needs: 20 screen pixels, scaled when R is given.
  virtual int32_t MinimalWidth(const TKDResolution* R, TCanvas* Canvas, TCustomKDData* Data);
  virtual TGraphic* GetImageForCopy() { return nullptr; }
  virtual bool QueryFlag(uint8_t Prop) const;
  virtual bool QueryStyledFlag(uint8_t Prop, TKDStyle* Style) const;
  virtual void PaintAcross(int32_t Left, int32_t Right, int32_t Top, TCanvas& Canvas,
                           TKDPaintStates State, TKDStyle* Style, const TRect& ClipRect,
                           TKDDrawLineInfo* DrawItem, int32_t ExtraX, int32_t ExtraY);
  virtual void PaintAt(int32_t X, int32_t Y, TCanvas& Canvas, TKDPaintStates State, TKDStyle* Style,
                       TKDDrawLineInfo* DrawItem);
  // Draws the item (or page part Part, -1 = whole item) into Bitmap for printing.
  virtual bool RenderToBitmap(TBitmap& Bitmap, bool Preview, TControl* Control,
                              TKDDrawLineInfo* DrawItem, int32_t Part, int32_t Extra);
  // Prints the item on a device canvas; no caller in this system.
  virtual void RenderForPrinter(TCanvas& Canvas, int32_t X, int32_t Y, int32_t X2, bool Preview,
                                bool Correction, const TKDResolution& R, TControl* Control,
                                TKDDrawLineInfo* DrawItem, int32_t Part, TKDColorMode ColorMode,
                                TCustomKDData* Data);
  virtual int32_t PictureWidth(TKDStyle* Style) const;
  virtual int32_t PictureHeight(TKDStyle* Style) const;
  virtual int32_t SpacingX() const { return 0; }
  virtual int32_t SpacingY() const { return 0; }
  // A new drawing item for printing; the base makes a plain one.
  virtual std::unique_ptr<TKDDrawLineInfo> MakePrintDrawItem(TCustomKDData* Data,
                                                             const TKDResolution* R);
  // Raise kdiaInserting (the handler may change Text) / kdiaInserted through Data.
  virtual void BeforeInsert(TCustomKDData* Data, std::string& Text, bool Safe);
  virtual void AfterInsert(TCustomKDData* Data, int32_t ItemNo);
  virtual void FitDocumentWidth(int32_t DocWidth, TKDDrawLineInfo* DrawItem, bool Flag1, bool Flag2,
                                int32_t& Shift, int32_t& Descent, const TKDResolution* R,
                                TCustomKDData* Data, TCanvas* Canvas, bool NoCaching);

  // --- Sparsely overridden operations ------------------------------------------------------

  // KDF records.
  virtual void KDFHeaderTail(TCustomKDData* Data, std::string& Text) const;
  virtual int32_t KDFPropertyLineCount() const { return 0; }
  virtual void WriteKDFPropertyLines(std::ostream& Stream) const;
  // Copies the fields of every class that Source is an instance of (most derived first); the
  // base copies StyleNo only from an item of exactly the same class, always ParaNo and
  // ItemFlags. TextOrName, Tag, AttachedCheckpoint and JumpIndex are never copied.
  virtual void CopyPropertiesFrom(const TCustomKDItemInfo& Source);
  virtual TCustomKDData* NestedDocumentAt(int32_t X, int32_t Y);
  virtual bool HoldsControl(const TControl* Control) const;
  // Plain-text form of a non-text item in text export.
  virtual void PlainTextForm(int32_t LineWidth, TCustomKDData* Data, std::string& Text,
                             const std::string& Path, bool TextOnly, bool Wide);
  virtual void ApplyPaletteMode(TKDPaletteAction Action, bool ForceRecreate, HPALETTE Palette,
                                const TLogPalette* LogPalette);
  // Reads the kind-specific tail of a KDF header from P (a zero-terminated text); the base
  // consumes nothing.
  virtual bool ParseKDFHeaderTail(const char*& P, TCustomKDData* Data);
  // Reads line LineNo (from 0 after the header) of the item's KDF record.
  virtual bool ParseKDFLine(const std::string& Line, TCustomKDData* Data, int32_t SaveType,
                            int32_t LineNo, int32_t LineCount, std::string& Name,
                            int32_t& ReadState, bool& NextIsRawBlock, bool Wide);
  virtual void WriteKDFRecord(std::ostream& Stream, TCustomKDData* Data, int32_t ItemNo,
                              int32_t ParaNo, const std::string& Name, int32_t Part,
                              bool JoinsPrevious);
  virtual void WriteRTF(std::ostream& Stream, const std::string& Path, TCustomKDData* Data,
                        int32_t ItemNo, const TKDIntegerList& ColorList, int32_t NestingLevel,
                        double ScaleFactor);
  virtual void CollectRTFColors(TKDIntegerList& ColorList) const;
  // Raises kdiaMovingToUndoList with the item's text.
  virtual void LeavingForUndo(int32_t ItemNo, TCustomKDData* Data);
  // The item hint (with kdoShowItemHints); answers whether the item set the cursor.
  virtual bool HandleMouseMove(TShiftState Shift, int32_t X, int32_t Y, int32_t ItemNo,
                               TCustomKDData* Data);
  virtual bool HandleMouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y,
                               int32_t ItemNo, TCustomKDData* Data);
  virtual bool HandleMouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y,
                             int32_t ItemNo, TCustomKDData* Data);
  virtual void AfterCreateOrLoad(TKDLoadFormat Format);
  // The style sheet's JumpCursor (crDefault without a style sheet).
  virtual TCursor CursorForHypertext(const TKDStyle* Style) const;
  virtual void ContributeJumpAreas(int32_t Left, int32_t Top, TKDJumpList& JumpList,
                                   int32_t& NextJumpNo);
  virtual void FocusByClick() {}
  virtual bool FindFocusableInside(bool Backward, TCustomKDData* Data, int32_t& ItemNo);
  virtual void DropFocus() {}
  // Keyboard activation of a focused hypertext item.
  virtual void ActivateHypertext(TCustomKDData* Data);
  virtual void MarkUsedStyles(TKDStyleUsage& Usage) const;
  virtual void RenumberStyles(const TKDStyleUsage& Usage);
  virtual bool WriteIntProperty(uint8_t No, int32_t Value);
  virtual bool ReadIntProperty(uint8_t No, int32_t& Value) const;
  virtual bool WriteTextProperty(uint8_t No, const std::string& Value);
  virtual bool ReadTextProperty(uint8_t No, std::string& Value) const;
  virtual bool WriteNamedProperty(const std::string& Name, const std::string& Value);
};

// A text run.
class TKDTextItemInfo : public TCustomKDItemInfo {
 public:
  using TCustomKDItemInfo::TCustomKDItemInfo;
  const char* ClassName() const override { return "TKDTextItemInfo"; }
  bool QueryStyledFlag(uint8_t Prop, TKDStyle* Style) const override;
  bool ParseKDFHeaderTail(const char*& P, TCustomKDData* Data) override;
  void ActivateHypertext(TCustomKDData* Data) override;
  void MarkUsedStyles(TKDStyleUsage& Usage) const override;
  void RenumberStyles(const TKDStyleUsage& Usage) override;
};

// Base of every non-text kind.
class TKDNonTextItemInfo : public TCustomKDItemInfo {
 public:
  using TCustomKDItemInfo::TCustomKDItemInfo;
  const char* ClassName() const override { return "TKDNonTextItemInfo"; }

  bool Unremovable = false;  // keyword "unremovable"

  virtual int32_t BoxHeight() const { return 0; }
  virtual int32_t BoxWidth() const { return 0; }
  virtual int32_t BoxDescent() const { return 0; }
  virtual void PlaceAt(int32_t X, int32_t Y, bool Adjusted);

  void CopyPropertiesFrom(const TCustomKDItemInfo& Source) override;
  int32_t KDFPropertyLineCount() const override;
  void WriteKDFPropertyLines(std::ostream& Stream) const override;
  bool WriteIntProperty(uint8_t No, int32_t Value) override;
  bool ReadIntProperty(uint8_t No, int32_t& Value) const override;
};

// Base of kinds that occupy a whole line.
class TKDFullLineItemInfo : public TKDNonTextItemInfo {
 public:
  using TKDNonTextItemInfo::TKDNonTextItemInfo;
  const char* ClassName() const override { return "TKDFullLineItemInfo"; }
  bool QueryFlag(uint8_t Prop) const override;
};

// The class used to create text items; TKDTextItemInfo unless an application replaces it.
extern const TKDItemClass* DefaultTextItemClass;

// ---------------------------------------------------------------------------
// Registry of item kinds (process-wide, in registration order).

struct TKeldocItemTypeInfo {
  int32_t StyleNo = 0;
  const TKDItemClass* KindClass = nullptr;
};

// Binds StyleNo (-10 and below) to ItemClass. Registering the same number with the same class
// again changes nothing; -9 and above, or a number bound to another class, raise EKeldocError
// "Can't register Keldoc item type - this StyleNo is already registered".
void RegisterItemKind(int32_t StyleNo, const TKDItemClass& ItemClass);
template <class T>
void RegisterItemKind(int32_t StyleNo) {
  RegisterItemKind(StyleNo, KDItemClassOf<T>());
}
// The class registered under StyleNo, or nullptr.
const TKDItemClass* FindItemKind(int32_t StyleNo);
// Number of registered kinds and entry i (for listing).
int32_t ItemKindCount();
const TKeldocItemTypeInfo& ItemKindAt(int32_t i);

}  // namespace kd
