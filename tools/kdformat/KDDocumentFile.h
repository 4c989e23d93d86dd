// The kinds of document file the tools read, and reading one into a formatted document.
#pragma once

#include <string>
#include <string_view>

namespace kd {

class TKDStyle;
class TKDViewData;

enum TKDDocumentKind { kddkDescription, kddkKDF, kddkMarkdown };

// The kind of the file Path with contents Bytes: KDF by its header line whatever the name says;
// otherwise ".md" / ".markdown" Markdown and ".kdd" a description; other names (a ".kdf"
// without the KDF header among them) a description when it reads as one, else Markdown.
TKDDocumentKind DocumentKind(const std::string& Path, std::string_view Bytes);

// Reads the document file Path (contents Bytes) into Data, which formats with Style: a
// description as ReadDescription does (with its background), a KDF document (its style block
// into Style), or Markdown (Style becomes the Markdown sheet; images relative to the file).
// Raises EDescriptionError for a description, EKDFDocumentError for KDF.
void ReadDocumentFile(const std::string& Path, const std::string& Bytes, TKDViewData& Data,
                      TKDStyle& Style);

}  // namespace kd
