// kdview's documents and links (KDViewDocument.h).
#include "tools/kdview/KDViewDocument.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "control/Keldoc.h"
#include "document/KDItemTab.h"
#include "format/KDFDocument.h"
#include "format/KDMarkdown.h"
#include "platform/KDControls.h"
#include "style/KDStyle.h"
#include "tools/kdformat/KDDescription.h"
#include "tools/kdformat/KDDocumentFile.h"
#include "tools/kdformat/KDPaintView.h"

namespace kdview {

namespace {

// Documents larger than this are not opened.
constexpr std::uintmax_t kMaxDocumentBytes = std::uintmax_t{1} << 30;

// Fills Bytes with the whole file, or returns false with a message in Error. The file system calls
// take an error code, so their failures end up in that message instead of as exceptions.
bool ReadFile(const std::string& Path, std::string& Bytes, std::string& Error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(Path, ec)) {
    Error = Path + ": no such document";
    return false;
  }
  const std::uintmax_t size = std::filesystem::file_size(Path, ec);
  // After a failed call size holds no usable value, so ec is tested first and also picks the
  // message.
  if (ec || size > kMaxDocumentBytes) {
    Error = Path + (ec ? ": cannot be read" : ": too large to open");
    return false;
  }
  // One read into a string of the file's size (a stream copy would grow and copy it).
  std::ifstream in(Path, std::ios::binary);
  Bytes.assign(static_cast<size_t>(size), '\0');
  in.read(Bytes.data(), static_cast<std::streamsize>(size));
  // A file that shrank since its size was taken ends the read early with both the fail and the
  // end-of-file flag set. That is accepted, and the resize below cuts Bytes to what was really
  // read. A file that couldn't be opened has no end-of-file flag and is an error.
  if (!in && !in.eof()) {
    Error = Path + ": cannot be read";
    return false;
  }
  Bytes.resize(static_cast<size_t>(in.gcount()));
  return true;
}

// Moves a description's background to the viewer (its settings go through
// ApplyViewSettings).
void TakeBackground(kd::TKeldoc& viewer, const kd::TKDViewData& background) {
  viewer.Color = background.Color;
  viewer.SetBackgroundBitmap(background.Background.Image.get());
  viewer.SetBackgroundStyle(background.Background.Style);
}

// Reads a description into Data with Style; raises EDescriptionError.
void ReadDescriptionInto(const std::string& Path, const std::string& Bytes,
                         kd::TCustomKDFormattedData& Data, kd::TKDStyle& Style,
                         kd::TKDViewData& Background) {
  // Data receives the settings and items, while the colour and picture go to Background, because a
  // plain TCustomKDFormattedData has no fields for them.
  kd::TKDBackgroundSettings settings;
  const std::string rest = kd::ExtractBackgroundSettings(Bytes, settings);
  kd::ReadDescription(Path, rest, Data, Style);
  kd::ApplyBackgroundSettings(settings, Path, Background);
}

// Builds the place in front of the message, as in "a.kdd:4:9: ...".
std::string DescriptionError(const std::string& Path, const kd::EDescriptionError& e) {
  return Path + ":" + std::to_string(e.Line) + ":" + std::to_string(e.Column) + ": " + e.what();
}

// The viewer's settings for documents that bring none of their own. Lines wrap at the window's
// width, also beside a code block wider than that (kdoClientTextWidth); whether tags are texts
// stays as the document's reader set it.
void DocumentDefaults(kd::TKeldoc& Viewer) {
  // The next line replaces the whole option set, so the flag must be saved before it and put back
  // after.
  const bool tagTexts = Viewer.Options.Contains(kd::kdoTagsArePChars);
  Viewer.Options = kd::KDDefaultOptions;
  Viewer.Options.Include(kd::kdoClientTextWidth);
  Viewer.Options.Set(kd::kdoTagsArePChars, tagTexts);
  kd::TKDViewSettings v;
  v.LeftMargin = v.RightMargin = 12;
  v.TopMargin = v.BottomMargin = 10;
  kd::ApplyViewSettings(Viewer, v);
  Viewer.Color = kd::clNone;
  Viewer.SetBackgroundBitmap(nullptr);
  Viewer.SetBackgroundStyle(kd::bsNoBitmap);
  Viewer.KDData().View.ClientWidth = 720;
  Viewer.KDData().View.ClientHeight = 540;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// "%20" and the like in a relative link.
std::string PercentDecoded(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // "my%20file.md" becomes "my file.md": the two digits are skipped here and the '%' by the
    // loop. A '%' without two hexadecimal digits behind it, as in "100%", is kept as it is.
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The scheme of an address ("https" of "https://..."), "" for none.
std::string SchemeOf(const std::string& Target) {
  size_t i = 0;
  while (i < Target.size() && (std::isalnum(static_cast<unsigned char>(Target[i])) ||
                               Target[i] == '+' || Target[i] == '-' || Target[i] == '.'))
    ++i;
  // The run of scheme characters must end at a ':' and start with a letter. "docs/a.md" stops at
  // the slash and "a.md" at the end, so both have no scheme. Lower case lets callers compare
  // "HTTPS:" with "https".
  if (i == 0 || i >= Target.size() || Target[i] != ':' ||
      !std::isalpha(static_cast<unsigned char>(Target[0])))
    return {};
  return Lower(Target.substr(0, i));
}

bool HasControlOrSpace(const std::string& s) {
  // The cast matters where char is signed: without it the bytes of UTF-8 characters would be
  // negative and count as control characters.
  return std::any_of(s.begin(), s.end(),
                     [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 127; });
}

}  // namespace

bool LoadDocument(kd::TKeldoc& Viewer, kd::TKDStyle& Style, const std::string& Path,
                  std::string& Error) {
  std::string bytes;
  if (!ReadFile(Path, bytes, Error)) return false;
  // A NUL byte is taken as the sign of a file that isn't text; only KDF may contain one.
  if (bytes.find('\0') != std::string::npos && !kd::LooksLikeKDF(bytes)) {
    Error = Path + ": not a document kdview reads (KDF, Markdown or a description)";
    return false;
  }
  kd::RegisterItemKind<kd::TKDTabItemInfo>(kd::kdskTab);  // descriptions make tabs
  switch (kd::DocumentKind(Path, bytes)) {
    case kd::kddkKDF: {
      kd::TKDStyle fresh(nullptr);  // the default sheet, which the style block may change
      // The caller's style object is refilled in place instead of being replaced, so styles left
      // by the previous document don't show through.
      Style.TextStyles->Assign(*fresh.TextStyles);
      Style.ParaStyles->Assign(*fresh.ParaStyles);
      Style.ListStyles->Assign(*fresh.ListStyles);
      // Tags are read as texts: links carry their addresses.
      const kd::TKDOptions options = Viewer.Options;
      Viewer.Options.Include(kd::kdoTagsArePChars);
      try {
        std::istringstream in(bytes);
        kd::TKDFDocumentReader reader(Viewer.KDData());
        // Reading comes before ClearDocument, so when it raises an error the old document hasn't
        // been cleared yet. The defaults are set between clearing and Commit, and they keep the
        // tag option switched on above.
        reader.Read(in);
        Viewer.ClearDocument();
        DocumentDefaults(Viewer);
        reader.Commit(false);
      } catch (const kd::EKDFDocumentError& e) {
        Viewer.Options = options;
        Error = Path + ": " + e.what();
        return false;
      }
      break;
    }
    case kd::kddkMarkdown: {
      Viewer.ClearDocument();
      DocumentDefaults(Viewer);
      kd::MakeMarkdownStyle(Style);
      kd::TKDMarkdownOptions options;
      options.BaseFolder = std::filesystem::path(Path).parent_path().string();
      kd::ImportMarkdown(Viewer.KDData(), bytes, options);
      break;
    }
    case kd::kddkDescription: {
      // Read once apart from the viewer, so a description with a mistake changes nothing.
      try {
        // The trial has its own style, document and background. The style is declared first and so
        // outlives the document that points to it.
        kd::TKDStyle style(nullptr);
        kd::TKDViewData data, background;
        data.View.Style = &style;
        ReadDescriptionInto(Path, bytes, data, style, background);
      } catch (const kd::EDescriptionError& e) {
        Error = DescriptionError(Path, e);
        return false;
      }
      Viewer.ClearDocument();
      // The reset comes before the second read; after it, it would wipe out the options the
      // description sets.
      Viewer.Options = kd::KDDefaultOptions;  // a description sets its own
      kd::TKDStyle fresh(nullptr);
      Style.TextStyles->Assign(*fresh.TextStyles);
      Style.ParaStyles->Assign(*fresh.ParaStyles);
      Style.ListStyles->Assign(*fresh.ListStyles);
      kd::TKeldocKDData& data = Viewer.KDData();
      kd::TKDViewData background;
      ReadDescriptionInto(Path, bytes, data, Style, background);
      // The read only filled the document's view record and the separate background object; these
      // two calls pass both on to the viewer.
      kd::ApplyViewSettings(Viewer, data.View);
      TakeBackground(Viewer, background);
      break;
    }
  }
  // Reached by all three kinds once their content is in place; a failed load returns earlier and
  // doesn't reformat.
  Viewer.FormatDocument();
  return true;
}

// ---------------------------------------------------------------------------
// Links and history.

TNavigator::TNavigator(kd::TKeldoc& Viewer, kd::TKDStyle& Style,
                       std::function<void(const std::string&)> Report,
                       std::function<void(const std::string&)> Title)
    : viewer_(Viewer), style_(Style), report_(std::move(Report)), title_(std::move(Title)) {}

const std::string& TNavigator::CurrentPath() const {
  // The result is a reference, so the case without a current entry needs a string that outlives
  // the call.
  static const std::string none;
  return index_ >= 0 ? history_[static_cast<size_t>(index_)].Path : none;
}

void TNavigator::RememberScroll() {
  // Must run before the viewer scrolls or index_ moves; otherwise the position would be lost or
  // stored with the wrong entry.
  if (index_ >= 0) history_[static_cast<size_t>(index_)].ScrollUnits = viewer_.VertPosition;
}

bool TNavigator::Show(const TEntry& Entry) {
  // A path that is already shown isn't loaded again, only scrolled, which makes steps between
  // anchors of one document cheap. shown_ changes only after a successful load, and the history is
  // left to the callers.
  if (Entry.Path != shown_) {
    std::string error;
    if (!LoadDocument(viewer_, style_, Entry.Path, error)) {
      report_(error);
      return false;
    }
    shown_ = Entry.Path;
    if (title_) title_(std::filesystem::path(Entry.Path).filename().string());
  }
  viewer_.ScrollVertTo(Entry.ScrollUnits);
  return true;
}

void TNavigator::Push(const std::string& Path) {
  // Drops the entries ahead of the current one: with four entries and index_ 1, two stay, the new
  // one becomes the third and index_ is 2. The current entry survives the cut, so Path may refer
  // to it, as it does when Activate pushes CurrentPath().
  history_.resize(static_cast<size_t>(index_ + 1));
  history_.push_back({Path, 0});
  ++index_;
}

bool TNavigator::Open(const std::string& Path) {
  RememberScroll();
  TEntry entry{Path, 0};
  // A document that fails to load gets no history entry, and index_ stays where it was.
  if (!Show(entry)) return false;
  Push(Path);
  return true;
}

// Records Path as the document shown without loading or scrolling, for a viewer that already holds
// it.
void TNavigator::Adopt(const std::string& Path) {
  RememberScroll();
  shown_ = Path;
  Push(Path);
  if (title_) title_(std::filesystem::path(Path).filename().string());
}

bool TNavigator::ScrollToAnchor(const std::string& Name) {
  const kd::TKeldocKDData& data = viewer_.KDData();
  for (const kd::TKDCPInfo* cp = data.FirstCheckpoint; cp; cp = cp->Next) {
    if (cp->Name != Name || !cp->Item) continue;
    const int32_t drawItem = cp->Item->FirstDrawItemNo;
    // The checkpoint's item leads to its first drawing item, whose index is checked because only a
    // formatted document has a usable one. The first checkpoint with the name decides.
    if (drawItem < 0 || drawItem >= data.DrawItems.Count()) return false;
    // Converts pixels to scroll units: a Top of 605 with a unit size of 10 scrolls to 60. The max
    // prevents a division by zero.
    viewer_.ScrollVertTo(data.DrawItems[drawItem]->Top / std::max(1, viewer_.VertUnitSize));
    return true;
  }
  return false;
}

void TNavigator::Activate(const std::string& Target) {
  if (Target.empty()) {
    report_("the link has no address");
    return;
  }
  if (Target[0] == '#') {
    const std::string name = PercentDecoded(Target.substr(1));
    const int32_t before = viewer_.VertPosition;
    if (!ScrollToAnchor(name)) {
      report_("no heading \"" + name + "\" in this document");
      return;
    }
    // An entry of its own, so Back returns to where the link was.
    const int32_t at = viewer_.VertPosition;
    // The viewer goes back for a moment so that RememberScroll stores the link's position in the
    // old entry. With the link at 40 and the heading at 200, the old entry keeps 40 and the viewer
    // ends at 200.
    viewer_.ScrollVertTo(before);
    RememberScroll();
    Push(CurrentPath());
    viewer_.ScrollVertTo(at);
    return;
  }
  const std::string scheme = SchemeOf(Target);
  if (scheme == "http" || scheme == "https" || scheme == "mailto") {
    // "mailto:" is 7 characters long, so something must follow it; for the web schemes "://" must
    // come directly after the name, which refuses "http:/x". Only an address that passes reaches
    // ShellOpen.
    const bool wellFormed =
        !HasControlOrSpace(Target) &&
        (scheme == "mailto" ? Target.size() > 7 : Target.find("://") == scheme.size());
    if (!wellFormed || !kd::ShellOpen(Target)) report_("cannot open " + Target);
    return;
  }
  if (!scheme.empty()) {
    report_("not opened: " + scheme + ": addresses are not followed (" + Target + ")");
    return;
  }
  // A local document, relative to the one shown.
  const size_t hash = Target.find('#');
  // The target is split at '#' before decoding, so an encoded one stays part of the name:
  // "a%23b.md#top" gives the file "a#b.md" and the anchor "top".
  const std::string file = PercentDecoded(Target.substr(0, hash));
  const std::string anchor =
      hash == std::string::npos ? std::string() : PercentDecoded(Target.substr(hash + 1));
  // Tested on the decoded name, so a leading "%2F" counts as a slash too.
  if (file.empty() || file[0] == '/') {
    report_("not opened: only relative links to local documents are followed (" + Target + ")");
    return;
  }
  // From "docs/a.md" the link "../img/b.md" leads to "img/b.md". Normalizing also lets Show
  // recognise the current document under another spelling, provided its own path is in normal
  // form.
  const std::string path =
      (std::filesystem::path(CurrentPath()).parent_path() / file).lexically_normal().string();
  RememberScroll();
  if (!Show(TEntry{path, 0})) return;
  Push(path);
  // The document is already open and in the history here, so a missing anchor is only reported and
  // the view stays at the top.
  if (!anchor.empty() && !ScrollToAnchor(anchor))
    report_("no heading \"" + anchor + "\" in " + file);
}

bool TNavigator::Back() {
  if (index_ <= 0) return false;
  RememberScroll();
  // index_ moves only after Show succeeds, so if the earlier document can't be loaded any more,
  // the current entry stays current.
  if (!Show(history_[static_cast<size_t>(index_ - 1)])) return false;
  --index_;
  return true;
}

bool TNavigator::Forward() {
  // At the newest entry, or with an empty history where index_ is -1, there is nothing to go
  // forward to.
  if (index_ + 1 >= HistorySize()) return false;
  RememberScroll();
  if (!Show(history_[static_cast<size_t>(index_ + 1)])) return false;
  ++index_;
  return true;
}

}  // namespace kdview
