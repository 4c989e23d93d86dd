// The document: an ordered list of items with the operations that build it, clear it, answer
// questions about items by number, walk lines and paragraphs, export a range as plain text and
// keep the chain of checkpoints.
//
// A document knows nothing of layout. Settings of the owning control (options, style sheet,
// palette, delimiters) are read through virtual queries; a document without a control answers
// them with the control's defaults (and the option setters store the values locally).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/KDItemBase.h"
#include "document/KDOptions.h"
#include "platform/KDControls.h"
#include "platform/KDGraphics.h"
#include "style/KDStyleTypes.h"

namespace kd {

class TKDStyle;

// A checkpoint: a named mark on an item. Owned by the document's checkpoint chain (or, before
// the item is added, by the item that carries it).
struct TKDCPInfo {
  std::string Name;
  TKDCPInfo* Next = nullptr;
  TKDCPInfo* Prev = nullptr;
  bool RaiseEvent = false;
  TCustomKDItemInfo* Item = nullptr;
  int32_t ItemNo = -1;
  TKDTag Tag = 0;  // an owned tag text (MakeTagText) when kdoTagsArePChars is set
};

// The ordered item references of a document (index = ItemNo, from 0). The text of an entry is
// the item's TextOrName. The list does not free items; the document does.
class TKDItemList {
 public:
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // The item at i; an index outside 0..Count-1 raises EListError.
  TCustomKDItemInfo* Items(int32_t i) const { return items_[Check(i)]; }
  TCustomKDItemInfo* operator[](int32_t i) const { return Items(i); }
  const std::string& Strings(int32_t i) const { return Items(i)->TextOrName; }
  void SetString(int32_t i, const std::string& Text) { Items(i)->TextOrName = Text; }
  // Stores Text in Item's TextOrName and appends / inserts the reference.
  int32_t AddObject(const std::string& Text, TCustomKDItemInfo* Item);
  int32_t AddObject(std::string&& Text, TCustomKDItemInfo* Item);
  void InsertObject(int32_t i, const std::string& Text, TCustomKDItemInfo* Item);
  // Removes entries without freeing the items.
  void Delete(int32_t i);
  void DeleteRange(int32_t i, int32_t Count);
  void Clear() { items_.clear(); }
  int32_t IndexOf(const TCustomKDItemInfo* Item) const;
  // Room for Capacity entries, so that a reader that knows about how many items come appends
  // them without moving the list; ShrinkToFit gives back what was not used.
  void Reserve(size_t Capacity) { items_.reserve(Capacity); }
  size_t Capacity() const { return items_.capacity(); }
  void ShrinkToFit() { items_.shrink_to_fit(); }

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  size_t Check(int32_t i) const {
    if (i < 0 || i >= Count()) RaiseListIndexError(i);
    return static_cast<size_t>(i);
  }
  std::vector<TCustomKDItemInfo*> items_;
};

// Long operations that report their progress, and the stages of the report.
enum TKDLongOperation { kdloLoading, kdloSaving, kdloFormatting };
enum TKDProgressStage { kdpsStarting, kdpsRunning, kdpsEnding };

// Process-wide: plain-text export writes a form feed before an item with kdifStartsNewPage.
// False; nothing in this system sets it.
extern bool TextExportFormFeeds;

class TCustomKDData {
 public:
  TCustomKDData();
  // Clears the items and checkpoints. A derived document that extends Clear calls its own Clear
  // in its destructor (a base destructor cannot reach the derived one).
  virtual ~TCustomKDData();
  TCustomKDData(const TCustomKDData&) = delete;
  TCustomKDData& operator=(const TCustomKDData&) = delete;

  // Fields, in their order.
  int32_t FirstJumpNo = 0;
  TKDItemList ItemList;
  bool NewParasAllowed = true;
  TKDCPInfo* FirstCheckpoint = nullptr;
  TKDCPInfo* LastCheckpoint = nullptr;
  TKDCPInfo* PendingCheckpoint = nullptr;
  TKDDocState DocState;
  int32_t CheckpointCount = 0;

  // --- Building ----------------------------------------------------------------------------

  // A text item of DefaultTextItemClass; a negative StyleNo becomes kdskParaDefault; tabs are
  // expanded to the style sheet's SpacesInTab spaces (8 without a style sheet).
  void AppendTextRun(const std::string& Text, int32_t StyleNo, int32_t ParaNo, TKDTag Tag = 0);
  // A configured item (any kind; ParaNo -1 continues the previous paragraph) named Name.
  void AppendItem(const std::string& Name, std::unique_ptr<TCustomKDItemInfo> Item);
  void AppendItem(std::string&& Name, std::unique_ptr<TCustomKDItemInfo> Item);
  // A horizontal line starting a paragraph of style 0.
  void AppendLine(uint8_t Thickness, uint8_t LineStyle, TColor Color, TKDTag Tag = 0);
  // AppendLine(1, 0, clNone, Tag).
  void AppendDefaultLine(TKDTag Tag = 0);
  // Removes and destroys every item and checkpoint.
  virtual void Clear();
  // Destroys Count items from StartNo on (clamped to the end; nothing when StartNo is past it).
  void RemoveItems(int32_t StartNo, int32_t Count);
  // BeforeInsert (may change Text), insert at ItemNo with Text, AfterInsert. ItemNo outside
  // 0..CountItems raises EListError and Item is freed.
  bool InsertItemAt(int32_t ItemNo, std::string& Text, std::unique_ptr<TCustomKDItemInfo> Item);
  // Creates the pending checkpoint unless one is pending; returns its number.
  int32_t SetPendingCheckpoint(const std::string& Name, bool RaiseEvent, TKDTag Tag);

  // --- Queries by item number (an index outside the list raises EListError) -----------------

  TCustomKDItemInfo* ItemAt(int32_t ItemNo) const { return ItemList.Items(ItemNo); }
  int32_t CountItems() const { return ItemList.Count(); }
  const std::string& TextOf(int32_t ItemNo) const { return ItemList.Strings(ItemNo); }
  // EffectiveStyleNo for text items; the (negative) StyleNo of non-text items.
  int32_t ActualStyleOf(int32_t ItemNo) const;
  int32_t ParaOf(int32_t ItemNo) const { return ItemAt(ItemNo)->ParaNo; }
  TKDItemFlags FlagsOf(int32_t ItemNo) const { return ItemAt(ItemNo)->ItemFlags; }
  bool StartsLine(int32_t ItemNo) const { return !ItemAt(ItemNo)->JoinsPrevious(); }
  bool StartsParagraph(int32_t ItemNo) const { return ItemAt(ItemNo)->IsParagraphStart(); }
  int32_t FirstPositionOf(int32_t ItemNo) const;
  int32_t LastPositionOf(int32_t ItemNo) const;
  int32_t LengthOf(int32_t ItemNo) const;
  // The first item whose HoldsControl answers true, or -1.
  int32_t ItemOwningControl(const TControl* Control) const;
  TKDBiDiMode BiDiModeOfItem(int32_t ItemNo) const;
  TKDBiDiMode BiDiModeOfPara(int32_t ParaNo) const;
  // 0 without a style sheet; the sheet's DefCodePage for a negative StyleNo or a style of the
  // default character set; otherwise the code page of the style's character set.
  TKDCodePage CodePageOfStyle(int32_t StyleNo) const;
  // Whether Ch (one character, UTF-8 for non-ASCII) occurs in the Delimiters text.
  bool IsWordDelimiter(std::string_view Ch) const;
  bool IsWordDelimiter(char Ch) const { return IsWordDelimiter(std::string_view(&Ch, 1)); }

  // --- Walking lines and paragraphs --------------------------------------------------------

  int32_t LineStartOf(int32_t ItemNo) const;
  int32_t ParaStartOf(int32_t ItemNo) const;
  // StartNo becomes the first item of its line, EndNo the last item before the next line start.
  void ExpandToWholeLines(int32_t& StartNo, int32_t& EndNo) const;

  // --- Text export -------------------------------------------------------------------------

  // Writes the whole document, or the selection, as plain text to Stream. True on success;
  // false when a step failed (Stream may then hold part of the text).
  bool WriteRangeAsText(const std::string& Path, std::ostream& Stream, int32_t LineWidth,
                        bool SelectionOnly, bool TextOnly, bool Wide);

  // --- Settings of the owning control (virtual) -------------------------------------------

  virtual TKDOptions GetOptions() const { return options_; }
  virtual void SetOptions(TKDOptions Value) { options_ = Value; }
  virtual TKDFOptions GetKDFOptions() const { return kdfOptions_; }
  virtual void SetKDFOptions(TKDFOptions Value) { kdfOptions_ = Value; }
  virtual TKDRTFOptions GetRTFOptions() const { return rtfOptions_; }
  virtual void SetRTFOptions(TKDRTFOptions Value) { rtfOptions_ = Value; }
  virtual TKDFWarnings GetKDFWarnings() const { return kdfWarnings_; }
  virtual void SetKDFWarnings(TKDFWarnings Value) { kdfWarnings_ = Value; }
  virtual TKDFReaderStyleMode GetKDFTextStylesReadMode() const { return kdf_sInsertMerge; }
  virtual TKDFReaderStyleMode GetKDFParaStylesReadMode() const { return kdf_sInsertMerge; }
  virtual TKDControlFlags GetControlFlags() const { return controlFlags_; }
  virtual void SetControlFlags(TKDControlFlags Value) { controlFlags_ = Value; }
  virtual int32_t GetMaxLength() const { return 0; }
  virtual TKDStyle* GetStyle() const { return nullptr; }
  virtual HPALETTE GetPalette() const { return 0; }
  virtual const TLogPalette* GetLogPalette() const { return nullptr; }
  virtual TKDPaletteAction GetDoInPaletteMode() const { return kdpaCreateCopies; }
  virtual TKDBiDiMode GetBiDiMode() const { return kdbdUnspecified; }
  virtual bool GetWordWrap() const { return true; }
  // The control's Color, or the style sheet's Color when that is clNone (the window colour
  // without a style sheet).
  virtual TColor GetColor() const;
  virtual std::string GetDelimiters() const;
  // Width of the document area; 0 for a document without a control.
  virtual int32_t GetAreaWidth() const { return 0; }
  // The document this one is nested in, and the top document; both are this document here.
  virtual TCustomKDData* GetParentData() { return this; }
  virtual TCustomKDData* GetRootData() { return this; }

  // --- Requests items and the export make of the control ---------------------------------

  // The item notification (the control's OnItemAction); the handler may change Text.
  virtual void DoItemAction(TKDItemAction Action, TCustomKDItemInfo* Item, std::string& Text);
  // Whether DoItemAction reaches anyone; when not, freeing items skips making the text the
  // notification is given. A document that overrides DoItemAction answers true.
  virtual bool ReportsItemActions() const { return true; }
  // The save-item hook: true when it supplied OutText for item ItemNo of Data.
  virtual bool SaveItemToFile(const std::string& Path, TCustomKDData* Data, int32_t ItemNo,
                              TKDSaveFormat Format, bool Unicode, std::string& OutText);
  // Hint text for item ItemNo of Data (the control's OnItemHint); Default when none.
  virtual std::string GetItemHint(TCustomKDData* Data, int32_t ItemNo, const std::string& Default);
  // Shows Hint as the control's hint; an empty text cancels a shown hint.
  virtual void SetControlHint(const std::string& Hint);
  // Raises the jump with identifier JumpId (a formatted document does).
  virtual void DoJump(int32_t JumpId);
  // The picture for a KDF record read without picture data, asked by the picture's name (or
  // file name) and tag (the control's OnKDFPictureNeeded); none when nobody supplies one.
  virtual std::unique_ptr<TGraphic> KDFPictureNeeded(const std::string& Name, int32_t Tag) {
    return (void)Name, (void)Tag, nullptr;
  }
  // Progress of a long operation (document loading and saving); the control's document raises
  // the viewer's OnProgress. Nothing happens for a document without a control.
  virtual void DoProgress(TKDLongOperation Operation, TKDProgressStage Stage, uint8_t PercentDone) {
    (void)Operation, (void)Stage, (void)PercentDone;
  }
  // An item that owns an embedded control is going away.
  virtual void ControlRemoving(TCustomKDItemInfo* Item);
  // The selection in item positions for the export; StartNo -1 when there is none.
  virtual void GetSelectionBounds(int32_t& StartNo, int32_t& StartOffs, int32_t& EndNo,
                                  int32_t& EndOffs) const;

 protected:
  // The common path of all adding operations; takes ownership of Item, and Text (after the
  // kdiaInserting handler has seen it) moves into the item.
  void Add(std::string& Text, std::unique_ptr<TCustomKDItemInfo> Item);
  // Frees item ItemNo: kdiaDestroying, the embedded-control notice, then ReleaseItem. Derived
  // documents add their own clean-up before ReleaseItem. Does not remove the list entry.
  virtual void FreeItem(int32_t ItemNo, bool Clearing);
  // Removes Item's checkpoint from the chain, frees its tag text (when its tag is one) and
  // destroys it.
  void ReleaseItem(TCustomKDItemInfo* Item);
  // Unlinks a checkpoint from the chain (fixing the ends and neighbours) and clears its Item.
  void UnlinkCheckpoint(TKDCPInfo* CP);
  // Frees a checkpoint record (and its tag text when its tag is one).
  void FreeCheckpoint(TKDCPInfo* CP);
  // Whether the items belong to another document; never in this system.
  virtual bool SharesItems() const { return false; }

 private:
  void ClearItems();
  void FreeItemRange(int32_t StartNo, int32_t Count, bool Clearing);
  std::string ItemTextRange(int32_t ItemNo, int32_t From, int32_t To, const std::string& Path,
                            int32_t LineWidth, bool TextOnly, bool Wide);
  std::string SeparatorBefore(int32_t ItemNo) const;

  TKDOptions options_ = KDDefaultOptions;
  TKDFOptions kdfOptions_ = KDDefaultKDFOptions;
  TKDRTFOptions rtfOptions_ = KDDefaultRTFOptions;
  TKDFWarnings kdfWarnings_;
  TKDControlFlags controlFlags_ = KDDefaultControlFlags;
  // While ClearItems runs on a long document: the plain items it frees on the freeing thread.
  std::vector<TCustomKDItemInfo*>* freeLater_ = nullptr;
};

}  // namespace kd
