// kdview's documents: opening a file of any kind it reads into the viewer, and following links
// with a history.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kd {
class TKeldoc;
class TKDStyle;
}  // namespace kd

namespace kdview {

// Reads the file Path (of a kind kd::DocumentKind tells) into the viewer and formats it; the
// style sheet Style is set up for the kind (the Markdown sheet, the default sheet with the KDF
// document's style block, or the description's). On failure the viewer
// keeps the document it had and the message says why ("FILE:LINE:COLUMN: ..." for a
// description, "FILE: line N: ..." for KDF).
bool LoadDocument(kd::TKeldoc& Viewer, kd::TKDStyle& Style, const std::string& Path,
                  std::string& Error);

// Following links. The addresses a link may carry:
//   "#name"                  scrolls to the heading (checkpoint) of that name
//   "http:", "https:", "mailto:" addresses   handed to the desktop's browser through the
//                            platform's shell service, and nothing else ever is
//   a relative path, optionally "#name"      opens that local document in the same viewer
// Everything else (other schemes, absolute paths) is refused with a message.
class TNavigator {
 public:
  // Report shows a message (the window's status line and standard error); Title is told the
  // document's name after every change of document.
  TNavigator(kd::TKeldoc& Viewer, kd::TKDStyle& Style,
             std::function<void(const std::string&)> Report,
             std::function<void(const std::string&)> Title);

  // Opens Path as a new history entry; false (with a report) when it cannot be read.
  bool Open(const std::string& Path);
  // Makes Path, which the viewer already shows, the first history entry.
  void Adopt(const std::string& Path);
  // Follows the link address Target (the text of the activated jump's tag).
  void Activate(const std::string& Target);
  // Alt+Left, Alt+Right: the previous / next entry, its scroll position restored.
  bool Back();
  bool Forward();
  // Scrolls to the checkpoint named Name; false when the document has none of that name.
  bool ScrollToAnchor(const std::string& Name);

  const std::string& CurrentPath() const;
  int32_t HistoryIndex() const { return index_; }
  int32_t HistorySize() const { return static_cast<int32_t>(history_.size()); }

 private:
  struct TEntry {
    std::string Path;
    int32_t ScrollUnits = 0;
  };
  void RememberScroll();
  bool Show(const TEntry& Entry);
  void Push(const std::string& Path);

  kd::TKeldoc& viewer_;
  kd::TKDStyle& style_;
  std::function<void(const std::string&)> report_, title_;
  std::vector<TEntry> history_;
  int32_t index_ = -1;
  std::string shown_;  // the document the viewer holds
};

}  // namespace kdview
