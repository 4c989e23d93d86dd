// Telling document files apart and reading them (KDDocumentFile.h).
#include "tools/kdformat/KDDocumentFile.h"

#include <cctype>
#include <filesystem>
#include <sstream>

#include "document/KDItemTab.h"
#include "format/KDFDocument.h"
#include "format/KDMarkdown.h"
#include "style/KDStyle.h"
#include "tools/kdformat/KDDescription.h"
#include "tools/kdformat/KDPaintView.h"

namespace kd {

namespace {

// Returns the extension with its dot and in lower case, so "NOTES.MD" gives ".md" and a name
// without an extension gives an empty string.
std::string Extension(const std::string& Path) {
  std::string ext = std::filesystem::path(Path).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

void ReadDescriptionFile(const std::string& Path, const std::string& Bytes, TKDViewData& Data,
                         TKDStyle& Style) {
  TKDBackgroundSettings background;
  // The background lines come out first and the picture is loaded last, so a mistake that
  // ReadDescription finds is raised before the picture file is opened.
  const std::string rest = ExtractBackgroundSettings(Bytes, background);
  ReadDescription(Path, rest, Data, Style);
  ApplyBackgroundSettings(background, Path, Data);
}

}  // namespace

TKDDocumentKind DocumentKind(const std::string& Path, std::string_view Bytes) {
  if (LooksLikeKDF(Bytes)) return kddkKDF;
  const std::string ext = Extension(Path);
  if (ext == ".md" || ext == ".markdown" || ext == ".mdown") return kddkMarkdown;
  if (ext == ".kdd") return kddkDescription;
  // The trial read goes into a throwaway style and document, so the caller's objects stay
  // untouched. It includes the background picture: under an unlisted extension, a description
  // whose picture can't be read counts as Markdown.
  try {
    TKDStyle style(nullptr);
    TKDViewData data;
    ReadDescriptionFile(Path, std::string(Bytes), data, style);
    return kddkDescription;
  } catch (const std::exception&) {
    return kddkMarkdown;
  }
}

void ReadDocumentFile(const std::string& Path, const std::string& Bytes, TKDViewData& Data,
                      TKDStyle& Style) {
  // Descriptions make tab items; registered, they also come back from KDF.
  RegisterItemKind<TKDTabItemInfo>(kdskTab);
  switch (DocumentKind(Path, Bytes)) {
    case kddkDescription:
      ReadDescriptionFile(Path, Bytes, Data, Style);
      break;
    case kddkKDF: {
      // Tags are read as texts: a link's address comes back as it was saved.
      Data.SetOptions(Data.GetOptions() + TKDOptions{kdoTagsArePChars});
      // The document keeps only a pointer, so Style has to live as long as Data formats with it.
      Data.View.Style = &Style;
      std::istringstream in(Bytes);
      LoadKDF(Data, in);
      break;
    }
    case kddkMarkdown: {
      Data.View.Style = &Style;
      MakeMarkdownStyle(Style);
      TKDMarkdownOptions options;
      // "docs/a.md" gives the folder "docs"; a bare "a.md" gives an empty one.
      options.BaseFolder = std::filesystem::path(Path).parent_path().string();
      ImportMarkdown(Data, Bytes, options);
      break;
    }
  }
}

}  // namespace kd
