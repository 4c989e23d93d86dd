// The viewer's documents in files: KDF documents saved from and loaded into its document data.
// The document is read completely before the viewer's document is touched, so a failed load
// leaves the viewer as it was.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "control/Keldoc.h"
#include "format/KDFDocument.h"
#include "format/KDMarkdown.h"

namespace kd {

void TCustomKeldoc::SaveKDF(std::ostream& Stream, bool SelectionOnly) {
  kd::SaveKDF(*data_, Stream, SelectionOnly);
}

void TCustomKeldoc::SaveKDFFile(const std::string& Path, bool SelectionOnly) {
  kd::SaveKDFFile(*data_, Path, SelectionOnly);
}

void TCustomKeldoc::LoadKDF(std::istream& Stream, bool Append) {
  TKDFDocumentReader reader(*data_);
  reader.Read(Stream, Append);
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

void TCustomKeldoc::LoadMarkdown(std::string_view Text, const std::string& BaseFolder,
                                 bool Append) {
  if (Append)
    DropFormatting();
  else
    ClearDocument();
  TKDMarkdownOptions options;
  options.BaseFolder = BaseFolder;
  ImportMarkdown(*data_, Text, options);
  FormatDocument();
}

void TCustomKeldoc::LoadMarkdownFile(const std::string& Path, bool Append) {
  std::ifstream in(Path, std::ios::binary | std::ios::ate);
  if (!in) throw EStreamError("Cannot open file \"" + Path + "\"");
  // One read into a string of the file's size.
  std::string text(static_cast<size_t>(std::max<std::streamoff>(0, in.tellg())), '\0');
  in.seekg(0);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  LoadMarkdown(text, std::filesystem::path(Path).parent_path().string(), Append);
}

}  // namespace kd
