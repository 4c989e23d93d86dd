// The window services on Qt: clipboard, shell open, settings store, popup menus, keyboard
// state, wheel setting and the standard cursors.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

#include <map>
#include <memory>
#include <mutex>

#include "platform/KDCursors.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtChildWidgets.h"
#include "platform/qt/QtControls.h"

namespace kd::qt {

namespace {

// ---------------------------------------------------------------------------
// Clipboard: what is put between Open and Close is handed to QClipboard at Close.

// The documents break lines with CR LF; text on this desktop's clipboard breaks them with LF
// alone, or a paste shows a stray CR at every line end. Dropped in one pass over the bytes
// (QString::replace moves the rest of the text for every block of matches, which made copying
// a million paragraphs take seconds).
QString DesktopText(const std::string& text8bit) {
  std::string lf;
  lf.reserve(text8bit.size());
  size_t from = 0;
  for (size_t cr = text8bit.find("\r\n"); cr != std::string::npos;
       cr = text8bit.find("\r\n", from)) {
    lf.append(text8bit, from, cr - from);
    from = cr + 1;  // the LF starts the next piece
  }
  lf.append(text8bit, from, std::string::npos);
  return QString::fromUtf8(lf.data(), static_cast<qsizetype>(lf.size()));
}

class TQtClipboard : public TKDClipboard {
 public:
  uint32_t RegisterFormat(const std::string& name) override {
    auto it = formats_.find(name);
    if (it != formats_.end()) return it->second;
    const uint32_t id = 0xC000u + static_cast<uint32_t>(formats_.size());
    formats_.emplace(name, id);
    return id;
  }
  bool Open() override {
    if (open_ || !QGuiApplication::instance()) return false;
    open_ = true;
    emptied_ = false;
    data_.reset();
    return true;
  }
  void Empty() override {
    if (!open_) return;
    emptied_ = true;
    data_ = std::make_unique<QMimeData>();
  }
  void Close() override {
    if (!open_) return;
    open_ = false;
    if (data_) {
      QGuiApplication::clipboard()->setMimeData(data_.release());
    } else if (emptied_) {
      QGuiApplication::clipboard()->clear();
    }
  }
  void SetText(const std::string& text8bit) override {
    if (!open_) return;
    if (!data_) data_ = std::make_unique<QMimeData>();
    data_->setText(DesktopText(text8bit));
  }
  void SetPicture(const TGraphic& g) override {
    if (!open_ || g.Empty()) return;
    const TBitmap* bmp = g.AsBitmap32();
    if (!bmp) return;
    if (!data_) data_ = std::make_unique<QMimeData>();
    data_->setImageData(ToQImage(*bmp));
  }
  std::string Text() const override {
    if (!QGuiApplication::instance()) return {};
    return QGuiApplication::clipboard()->text().toUtf8().toStdString();
  }
  // X11's PRIMARY selection; other platforms have none.
  bool HasPrimarySelection() const override {
    return QGuiApplication::instance() && QGuiApplication::clipboard()->supportsSelection();
  }
  void SetPrimaryText(const std::string& text8bit) override {
    if (!HasPrimarySelection()) return;
    QGuiApplication::clipboard()->setText(DesktopText(text8bit), QClipboard::Selection);
  }
  std::string PrimaryText() const override {
    if (!HasPrimarySelection()) return {};
    return QGuiApplication::clipboard()->text(QClipboard::Selection).toUtf8().toStdString();
  }

 private:
  std::map<std::string, uint32_t> formats_;
  std::unique_ptr<QMimeData> data_;
  bool open_ = false;
  bool emptied_ = false;
};

// ---------------------------------------------------------------------------
// Shell: only web and mail addresses are opened, through the desktop's URL handling. No
// command line is built, and local files or programs are never started from an address.

bool OpenAddress(const std::string& address) {
  const QUrl url(QString::fromUtf8(address), QUrl::StrictMode);
  if (!url.isValid()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme != "http" && scheme != "https" && scheme != "mailto" && scheme != "ftp") return false;
  return QDesktopServices::openUrl(url);
}

// ---------------------------------------------------------------------------
// Settings store: an ini file; a key is a path of groups.

std::string& SettingsPath() {
  static std::string path;
  return path;
}

class TQtSettingsStore : public TKDSettingsStore {
 public:
  bool OpenKeyReadOnly(const std::string& key) override {
    CloseKey();
    auto s =
        std::make_unique<QSettings>(QString::fromStdString(SettingsFile()), QSettings::IniFormat);
    if (s->status() != QSettings::NoError) return false;
    const QStringList parts = QString::fromUtf8(key).split(QChar('\\'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
      if (!s->childGroups().contains(part)) return false;  // not created
      s->beginGroup(part);
    }
    settings_ = std::move(s);
    return true;
  }
  bool ReadInteger(const std::string& name, int32_t& value) override {
    if (!settings_) return false;
    const QVariant v = settings_->value(QString::fromUtf8(name));
    if (!v.isValid()) return false;
    bool ok = false;
    const int i = v.toString().trimmed().toInt(&ok, 0);
    if (!ok) return false;
    value = i;
    return true;
  }
  bool ReadBool(const std::string& name, bool& value) override {
    if (!settings_) return false;
    const QVariant v = settings_->value(QString::fromUtf8(name));
    if (!v.isValid()) return false;
    const QString s = v.toString().trimmed().toLower();
    if (s == "true") {
      value = true;
      return true;
    }
    if (s == "false") {
      value = false;
      return true;
    }
    bool ok = false;
    const int i = s.toInt(&ok, 0);
    if (!ok) return false;
    value = i != 0;
    return true;
  }
  void CloseKey() override { settings_.reset(); }

 private:
  std::unique_ptr<QSettings> settings_;
};

// ---------------------------------------------------------------------------
// Popup menus: a QMenu with the items' captions, deleted when it closes. The commands are
// copied, so a menu object destroyed while its popup is open leaves nothing dangling.

void ShowPopup(TPopupMenu& m, TPoint p) {
  if (!QApplication::instance()) return;
  auto* menu = new QMenu;
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (const TPopupMenu::TItem& item : m.Items) {
    QAction* a = menu->addAction(QString::fromUtf8(item.Caption));
    a->setEnabled(item.Enabled);
    std::function<void()> f = item.OnClick;
    QObject::connect(a, &QAction::triggered, menu, [f] {
      if (f) f();
    });
  }
  menu->popup(QPoint(p.X, p.Y));
}

bool KeyIsDown(uint16_t vk) {
  if (!QGuiApplication::instance()) return false;
  const TShiftState s =
      ShiftStateOf(QGuiApplication::queryKeyboardModifiers(), QGuiApplication::mouseButtons());
  switch (vk) {
    case VK_SHIFT:
      return s.Contains(ssShift);
    case VK_CONTROL:
      return s.Contains(ssCtrl);
    case VK_MENU:
      return s.Contains(ssAlt);
    case VK_LBUTTON:
      return s.Contains(ssLeft);
    case VK_RBUTTON:
      return s.Contains(ssRight);
    case VK_MBUTTON:
      return s.Contains(ssMiddle);
    default:
      return false;
  }
}

}  // namespace

void SetSettingsFile(const std::string& path) { SettingsPath() = path; }

std::string SettingsFile() {
  if (!SettingsPath().empty()) return SettingsPath();
  const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return QDir(dir).filePath("Keldoc/keldoc.ini").toStdString();
}

void InstallControls() {
  static std::once_flag once;
  std::call_once(once, [] {
    static TQtClipboard clipboard;
    SetClipboard(&clipboard);
    SetShellOpen(OpenAddress);
    SetSettingsStoreFactory(
        []() -> std::unique_ptr<TKDSettingsStore> { return std::make_unique<TQtSettingsStore>(); });
    TPopupMenu::SetPopupHandler(ShowPopup);
    InstallAccessibility();
    SystemSettings().KeyDown = KeyIsDown;
    SystemSettings().WheelScrollLines = QApplication::wheelScrollLines();
    SystemSettings().WheelScrollLinesReadable = true;
    for (TCursor c :
         {crArrow,     crNone,    crCross,     crIBeam,    crSizeNESW, crSizeNS,    crSizeNWSE,
          crSizeWE,    crUpArrow, crHourGlass, crDrag,     crNoDrop,   crHSplit,    crVSplit,
          crMultiDrag, crSQLWait, crNo,        crAppStart, crHelp,     crHandPoint, crSizeAll})
      SetHasStandardCursor(c, true);
  });
}

}  // namespace kd::qt
