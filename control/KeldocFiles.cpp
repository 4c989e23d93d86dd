// The viewer's documents in files: KDF documents saved from and loaded into its document data.
// The document is read completely before the viewer's document is touched, so a failed load
// leaves the viewer as it was.
#include <fstream>

#include "control/Keldoc.h"
#include "format/KDFDocument.h"

namespace kd {

void TCustomKeldoc::SaveKDF(std::ostream& Stream, bool SelectionOnly) {
  kd::SaveKDF(*data_, Stream, SelectionOnly);
}

void TCustomKeldoc::SaveKDFFile(const std::string& Path, bool SelectionOnly) {
  kd::SaveKDFFile(*data_, Path, SelectionOnly);
}

void TCustomKeldoc::LoadKDF(std::istream& Stream, bool Append) {
  TKDFDocumentReader reader(*data_);
  reader.Read(Stream);
  if (Append)
    DropFormatting();
  else
    ClearDocument();
  reader.Commit(Append);
  FormatDocument();
}

void TCustomKeldoc::LoadKDFFile(const std::string& Path, bool Append) {
  std::ifstream in(Path, std::ios::binary);
  if (!in) throw EKDFDocumentError(0, "cannot open \"" + Path + "\"");
  LoadKDF(in, Append);
}

}  // namespace kd
