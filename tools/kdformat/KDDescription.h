// The document description read by kdformat: viewer settings and a list of items, one per line.
// The format is documented in tools/README.md.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace kd {

class TCustomKDFormattedData;
class TKDStyle;
class TKeldoc;
struct TKDViewSettings;

// A mistake in a description, with its place (1-based line and column).
class EDescriptionError : public std::runtime_error {
 public:
  EDescriptionError(int32_t line, int32_t column, const std::string& message)
      : std::runtime_error(message), Line(line), Column(column) {}
  int32_t Line, Column;
};

// Reads Text (the contents of the file FileName; pictures are found relative to its folder)
// into Data: the settings into Data.View and the options, the items through the document's
// adding operations. Style is the style sheet the document formats with. Raises
// EDescriptionError for the first mistake.
void ReadDescription(const std::string& FileName, const std::string& Text,
                     TCustomKDFormattedData& Data, TKDStyle& Style);

// Gives a viewer the settings a description read into a document's view record (margins, text
// widths, wrapping, line length, reading order).
void ApplyViewSettings(TKeldoc& Viewer, const TKDViewSettings& View);

// The formatting result as JSON: DocumentWidth, TextWidth, DocumentHeight, the drawing items
// (with the text they show) and the hypertext areas.
std::string FormatResultJson(const TCustomKDFormattedData& Data);

}  // namespace kd
