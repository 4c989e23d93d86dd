// KDF records of the picture and horizontal-line items: writing them, and reading a picture
// record's lines (the horizontal line's lines are property lines, read by the base).
#include <exception>
#include <sstream>

#include "document/CKDData.h"
#include "document/KDItem.h"
#include "format/KDFRecord.h"
#include "style/KDStyle.h"

namespace kd {

namespace {

TKDFOptions KDFOptionsOf(const TCustomKDData* Data) {
  return Data ? Data->GetKDFOptions() : KDDefaultKDFOptions;
}

void AddWarning(TCustomKDData* Data, TKDFWarning Warning) {
  if (!Data) return;
  TKDFWarnings w = Data->GetKDFWarnings();
  w.Include(Warning);
  Data->SetKDFWarnings(w);
}

// The style sheet's invalid picture. A document without a sheet uses that of a default sheet,
// made here and kept in Owned for as long as the graphic is used.
const TGraphic* InvalidGraphic(TCustomKDData* Data, std::unique_ptr<TKDStyle>& Owned) {
  TKDStyle* style = Data ? Data->GetStyle() : nullptr;
  if (!style) {
    Owned = std::make_unique<TKDStyle>(nullptr);
    style = Owned.get();
  }
  return style->InvalidPicture()->Graphic();
}

std::unique_ptr<TGraphic> InvalidGraphicCopy(TCustomKDData* Data) {
  std::unique_ptr<TKDStyle> owned;
  const TGraphic* g = InvalidGraphic(Data, owned);
  return g ? g->Clone() : nullptr;
}

// The class name and saved bytes of G; false when there is no graphic or saving it fails.
bool SaveGraphic(const TGraphic* G, std::string& ClassName, std::string& Bytes) {
  if (!G) return false;
  try {
    Bytes = SavedGraphicBytes(*G);
  } catch (const std::exception&) {
    return false;
  }
  ClassName = G->ClassName();
  return true;
}

// The tag handed to the picture request: the number; a tag text has no number (0).
int32_t RequestTag(const TCustomKDData* Data, TKDTag Tag) {
  if (Data && Data->GetOptions().Contains(kdoTagsArePChars)) return 0;
  return static_cast<int32_t>(Tag);
}

}  // namespace

// ---------------------------------------------------------------------------
// Pictures.

void TKDGraphicItemInfo::WriteKDFRecord(std::ostream& Stream, TCustomKDData* Data,
                                        int32_t /*ItemNo*/, int32_t AParaNo,
                                        const std::string& Name, int32_t /*Part*/,
                                        bool AJoinsPrevious) {
  const TKDFOptions options = KDFOptionsOf(Data);
  const int32_t saveType = !options.Contains(kdfoSavePicturesBody) ? kdfstNoData
                           : options.Contains(kdfoSaveBinary)      ? kdfstRaw
                                                                   : kdfstHex;
  const int32_t propertyLines = KDFPropertyLineCount();
  const int32_t lineCount = (saveType == kdfstNoData ? 1 : 3) + propertyLines;
  TKDItemFlags flags = ItemFlags;
  int32_t paraNo = AParaNo;
  if (AJoinsPrevious) {
    paraNo = -1;
    flags.Include(kdifJoinsPrevious);
    flags.Exclude(kdifStartsNewPage);
    flags.Exclude(kdifNewLine);
  }
  std::string tail;
  KDFHeaderTail(Data, tail);
  WriteLine(Stream, KDFHeaderLine(StyleNo, lineCount, KDFParaField(Data, paraNo), flags, saveType,
                                  KDFTagField(Data, Tag), tail));
  // The name is written as stored, except that its line breaks are encoded: a raw one would
  // end the line early and shift every later line of the record.
  WriteLine(Stream, EncodeLineBreaks(Name));
  if (saveType == kdfstNoData) {
    WriteKDFPropertyLines(Stream);
    return;
  }

  // The picture is saved before any of its lines is written, so a graphic that cannot be saved
  // (or none) is replaced by the invalid picture without leaving part of it in the stream.
  std::string className, bytes;
  if (!SaveGraphic(Graphic.get(), className, bytes)) {
    std::unique_ptr<TKDStyle> owned;
    if (!SaveGraphic(InvalidGraphic(Data, owned), className, bytes)) {
      // Not even the invalid picture saves: an empty bitmap keeps the record's layout, and a
      // reader gets the invalid picture for it.
      className = "TBitmap";
      bytes.clear();
    }
  }
  WriteLine(Stream, className);
  WriteKDFPropertyLines(Stream);
  if (saveType == kdfstRaw)
    WriteRawBlock(Stream, bytes);
  else
    WriteLine(Stream, HexOfStream(bytes));
}

bool TKDGraphicItemInfo::ParseKDFLine(const std::string& Line, TCustomKDData* Data,
                                      int32_t SaveType, int32_t LineNo, int32_t LineCount,
                                      std::string& Name, int32_t& ReadState, bool& NextIsRawBlock,
                                      bool Wide) {
  const bool withData = SaveType != kdfstNoData;
  // A record too short for its own layout (name, class name and data) cannot be read.
  if (LineCount < (withData ? 3 : 1) || LineNo < 0 || LineNo >= LineCount) return false;

  if (LineNo == 0) {
    Name = DecodeLineBreaks(Line);
    if (!withData) {
      Graphic = Data ? Data->KDFPictureNeeded(Name, RequestTag(Data, Tag)) : nullptr;
      PaletteCopy.reset();
    }
  } else if (withData && LineNo == 1) {
    std::unique_ptr<TGraphic> g = CreateGraphic(Line);
    if (!g) {
      AddWarning(Data, kdfwUnknownPicFormat);
      if (!KDFOptionsOf(Data).Contains(kdfoIgnoreUnknownPicFmt)) return false;
    } else {
      Graphic = std::move(g);
      PaletteCopy.reset();
    }
  } else if (withData && LineNo == LineCount - 1) {
    if (Graphic) {
      std::string bytes;
      if (SaveType == kdfstRaw)
        bytes = Line;
      else if (!StreamOfHex(Line, bytes))
        return false;
      try {
        std::istringstream in(bytes);
        Graphic->LoadFromStream(in);
      } catch (const std::exception&) {
        Graphic = InvalidGraphicCopy(Data);
        AddWarning(Data, kdfwInvalidPicture);
      }
    }
    ReadState = 2;  // the record is complete
  } else {
    const std::string fileName = SourceFileName;
    ParsePropertyLine(Line, Wide);
    if (!withData && !Graphic && !SourceFileName.empty() && SourceFileName != fileName && Data)
      Graphic = Data->KDFPictureNeeded(SourceFileName, RequestTag(Data, Tag));
  }
  if (SaveType == kdfstRaw && LineNo == LineCount - 2) NextIsRawBlock = true;
  return true;
}

// ---------------------------------------------------------------------------
// Horizontal lines.

void TKDBreakItemInfo::WriteKDFRecord(std::ostream& Stream, TCustomKDData* Data, int32_t /*ItemNo*/,
                                      int32_t AParaNo, const std::string& /*Name*/,
                                      int32_t /*Part*/, bool /*JoinsPrevious*/) {
  std::string tail;
  KDFHeaderTail(Data, tail);
  WriteLine(Stream, KDFHeaderLine(StyleNo, KDFPropertyLineCount(), KDFParaField(Data, AParaNo),
                                  ItemFlags, kdfstHex, KDFTagField(Data, Tag), tail));
  WriteKDFPropertyLines(Stream);
}

}  // namespace kd
