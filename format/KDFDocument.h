// Whole KDF documents: writing a document (or its selection) and reading one back.
//
// A document is a header line, an optional style-sheet block, then one record per item in
// document order (format/README.md gives the layout field by field):
//
//   KDF 1 ITEMCOUNT
//   styles LINECOUNT [text] [para]          the style sheet as a form description
//   checkpoint RAISEEVENT TAG "NAME"        marks the item of the record that follows
//   StyleNo LineCount ParaNo Flags SaveType Tag [Tail]
//   ...
//
// Non-text items write and read their own records (KDFRecord.h); a text item's record has the
// same six leading fields and one line with the text, escaped so that it stays one line.
//
// Reading builds the new items apart from the document and hands them over only when the whole
// stream has been read, so a document that fails to read leaves the target exactly as it was.
// Memory stays bounded by the input: nothing is allocated from a count the input announces.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "format/KDFRecord.h"
#include "platform/KDTypes.h"

namespace kd {

class TCustomKDData;
class TKDStyle;

// A document that does not read: Line is the 1-based line of the stream (a raw picture block
// counts as one line), Reason what is wrong there. what() is "line LINE: REASON".
class EKDFDocumentError : public EKeldocError {
 public:
  EKDFDocumentError(int32_t ALine, const std::string& AReason);
  int32_t Line;
  std::string Reason;
};

// The largest measure (display size, spacing, vertical shift, minimal height on a page) a reader
// accepts in a picture record, in pixels or percent; larger values are refused with the line.
constexpr int32_t KDFMaxMeasure = 32767;

// Escapes a text item's text for its record line: backslash as \\, carriage return \r, line
// feed \n, every other byte below 32 and 127 as \xHH; all other bytes stay as they are.
std::string EscapeKDFText(std::string_view Text);
// The reverse; false on an unknown escape or a backslash at the end.
bool UnescapeKDFText(std::string_view Line, std::string& Text);

// Writes Data (or, with SelectionOnly, its selection; nothing is written for an empty one
// beyond the header) as a KDF document. The style block is written when Data's KDF options
// contain kdfoSaveTextStyles or kdfoSaveParaStyles and Data has a style sheet. Pictures carry
// their data as Data's KDF options say. Reports kdloSaving progress
// through Data.DoProgress. Raises EStreamError when the stream fails.
void SaveKDF(TCustomKDData& Data, std::ostream& Stream, bool SelectionOnly = false);
// SaveKDF into a file (written in binary mode); EStreamError when it cannot be written.
void SaveKDFFile(TCustomKDData& Data, const std::string& Path, bool SelectionOnly = false);

// A document read from a stream, not yet handed to its target.
class TKDFDocumentReader {
 public:
  // Reads for Data: its options (tags as texts, style names, picture options), style sheet and
  // picture requests are those of Data, which is not changed until Commit.
  explicit TKDFDocumentReader(TCustomKDData& Data);
  ~TKDFDocumentReader();
  TKDFDocumentReader(const TKDFDocumentReader&) = delete;
  TKDFDocumentReader& operator=(const TKDFDocumentReader&) = delete;

  // Reads the whole stream; raises EKDFDocumentError for the first problem (then nothing read
  // is kept). Reports kdloLoading progress through Data.DoProgress. Append says how the items
  // will be committed: unless Append, a style block with paragraph styles replaces Data's, so
  // the records' quoted paragraph style names are looked up in the block (once it is read);
  // with Append they are looked up in Data's style sheet.
  void Read(std::istream& Stream, bool Append = false);
  // Hands the items (and checkpoints) to the document: appended at its end. Unless Append, the
  // style block's parts replace those of Data's style sheet (with Append the block is not
  // used: the items keep their style numbers). The caller clears Data first to replace it.
  void Commit(bool Append);

  int32_t ItemCount() const;
  bool HasStyles() const { return styles_ != nullptr; }

 private:
  struct TPendingItem;
  void ReadStyles(std::istream& Stream, const std::string& Line);
  void ReadCheckpoint(const std::string& Line);
  void ReadRecord(std::istream& Stream, const std::string& Line);
  std::unique_ptr<TCustomKDItemInfo> ReadTextRecord(std::istream& Stream,
                                                    const TKDFRecordHeader& Header,
                                                    const char* Tail);
  [[noreturn]] void Fail(int32_t Line, const std::string& Reason) const;
  void FreeTagText(intptr_t Tag) const;

  TCustomKDData& data_;
  bool tagsAreTexts_;
  int32_t line_ = 0;  // the number of the last line read
  std::vector<TPendingItem> items_;
  std::unique_ptr<TPendingItem> pendingCheckpoint_;  // one that marks the next item
  std::unique_ptr<TKDStyle> styles_;
  bool textStyles_ = false, paraStyles_ = false;
  bool append_ = false;
};

// Reads a KDF document into Data: replacing its contents (Data.Clear, then Commit) or appended
// at its end. EKDFDocumentError leaves Data as it was.
void LoadKDF(TCustomKDData& Data, std::istream& Stream, bool Append = false);
// LoadKDF from a file; a file that cannot be opened raises EKDFDocumentError with line 0.
void LoadKDFFile(TCustomKDData& Data, const std::string& Path, bool Append = false);

// Whether Bytes begin like a KDF document (its header line).
bool LooksLikeKDF(std::string_view Bytes);

}  // namespace kd
