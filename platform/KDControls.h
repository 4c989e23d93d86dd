// Controls of the platform layer: input types, the window host a control talks to, controls,
// windowed controls with scroll bars, forms, picture boxes and labels.
// The logic of a control (scrolling, painting, input) lives in classes derived from these; the
// window itself is a TKDWindowHost realised by platform/qt (a QAbstractScrollArea) or by a fake
// host in logic tests. Nothing here includes Qt.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/KDGraphics.h"
#include "platform/KDPersist.h"
#include "platform/KDSet.h"
#include "platform/KDTypes.h"

namespace kd {

// ---------------------------------------------------------------------------
// Input.

enum TShiftStateFlag { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateFlag, uint8_t>;
enum TMouseButton { mbLeft, mbRight, mbMiddle };

// Virtual key codes used by the viewer.
enum : uint16_t {
  VK_BACK = 8,
  VK_TAB = 9,
  VK_RETURN = 13,
  VK_SHIFT = 16,
  VK_CONTROL = 17,
  VK_MENU = 18,
  VK_ESCAPE = 27,
  VK_SPACE = 32,
  VK_PRIOR = 33,
  VK_NEXT = 34,
  VK_END = 35,
  VK_HOME = 36,
  VK_LEFT = 37,
  VK_UP = 38,
  VK_RIGHT = 39,
  VK_DOWN = 40,
  VK_INSERT = 45,
  VK_DELETE = 46,
  VK_LBUTTON = 1,
  VK_RBUTTON = 2,
  VK_MBUTTON = 4,
  VK_APPS = 93
};

// Cursor identifiers (the platform's numbering; the component family registers 101 and 106).
using TCursor = int16_t;
constexpr TCursor crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4,
                  crSizeNESW = -6, crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10,
                  crHourGlass = -11, crDrag = -12, crNoDrop = -13, crHSplit = -14, crVSplit = -15,
                  crMultiDrag = -16, crSQLWait = -17, crNo = -18, crAppStart = -19, crHelp = -20,
                  crHandPoint = -21, crSizeAll = -22;

// ---------------------------------------------------------------------------
// Scroll bars.

enum TScrollBarKind { sbHorizontal, sbVertical };
// Scroll-bar requests, as the platform numbers them.
enum TScrollCode {
  SB_LINEUP = 0,
  SB_LINEDOWN = 1,
  SB_PAGEUP = 2,
  SB_PAGEDOWN = 3,
  SB_THUMBPOSITION = 4,
  SB_THUMBTRACK = 5,
  SB_TOP = 6,
  SB_BOTTOM = 7,
  SB_ENDSCROLL = 8
};
struct TScrollInfo {
  int32_t Min = 0, Max = 0;
  int32_t Page = 0;  // a page larger than the range (Max - Min + 1) hides the bar
  int32_t Pos = 0;
  friend bool operator==(const TScrollInfo&, const TScrollInfo&) = default;
};
// The platform's scroll-bar rule: the position is clamped to Min .. max(Min, Max - Page + 1).
int32_t ClampScrollPos(const TScrollInfo& si, int32_t pos);

class TWinControl;

// ---------------------------------------------------------------------------
// The window behind a windowed control. Positions are client pixels.
class TKDWindowHost {
 public:
  virtual ~TKDWindowHost() = default;
  virtual TSize ClientSize() const = 0;
  // Scroll bars: setting clamps the position by the platform rule; reading gives the stored
  // (clamped) values.
  virtual void SetScrollInfo(TScrollBarKind kind, const TScrollInfo& si, bool redraw) = 0;
  virtual TScrollInfo GetScrollInfo(TScrollBarKind kind) const = 0;
  // Shifts the painted client pixels by (dx, dy) and invalidates the uncovered strip.
  virtual void ScrollClient(int32_t dx, int32_t dy) = 0;
  virtual void Invalidate(const TRect* r) = 0;  // nullptr: the whole client area
  virtual void UpdateNow() = 0;                 // paints the invalid region at once
  virtual void SetCursor(TCursor c) = 0;
  virtual void SetCapture(bool on) = 0;
  virtual bool HasCapture() const = 0;
  // A repeating window timer; ticks arrive as TWinControl::WMTimer(id).
  virtual void SetTimer(int32_t id, int32_t milliseconds) = 0;
  virtual void KillTimer(int32_t id) = 0;
  virtual void SetFocus() = 0;
  virtual bool Focused() const = 0;
  virtual TPoint ClientToScreen(TPoint p) const = 0;
  virtual TPoint ScreenToClient(TPoint p) const = 0;
  virtual TPoint CursorPos() const = 0;  // screen coordinates
  // Shows text as a tooltip at the screen point; an empty text hides it.
  virtual void ShowHint(const std::string& text, TPoint screenPos) = 0;
  // Recreates the native window (border or reading-order changes).
  virtual void RecreateWindow() = 0;
};

// Per-user and system settings the controls read.
struct TKDSystemSettings {
  // Lines per wheel notch; WHEEL_PAGESCROLL means one page per notch; -1 when unreadable.
  int32_t WheelScrollLines = 3;
  bool WheelScrollLinesReadable = true;
  // The keyboard state: true when the key (VK_SHIFT, VK_LBUTTON, ...) is down.
  std::function<bool(uint16_t vk)> KeyDown;
};
constexpr uint32_t WHEEL_PAGESCROLL = 0xFFFFFFFFu;
TKDSystemSettings& SystemSettings();

// ---------------------------------------------------------------------------
// Controls.

class TPopupMenu;

// A visual element with a position inside its parent's client area.
class TControl : public TComponent {
 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;
  const char* ClassName() const override { return "TControl"; }

  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* p);
  int32_t Left() const { return left_; }
  int32_t Top() const { return top_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  virtual void SetBounds(int32_t l, int32_t t, int32_t w, int32_t h);
  void SetLeft(int32_t v) { SetBounds(v, top_, width_, height_); }
  void SetTop(int32_t v) { SetBounds(left_, v, width_, height_); }
  void SetWidth(int32_t v) { SetBounds(left_, top_, v, height_); }
  void SetHeight(int32_t v) { SetBounds(left_, top_, width_, v); }
  virtual int32_t ClientWidth() const { return width_; }
  virtual int32_t ClientHeight() const { return height_; }

  bool Visible = true;
  bool Enabled = true;
  bool ShowHint = false;
  std::string Hint;
  TPopupMenu* PopupMenu = nullptr;  // not owned
  TColor Color = clBtnFace;
  TFont& Font() { return font_; }

  std::function<void(TObject*)> OnClick;
  std::function<void(TObject*)> OnResize;

 protected:
  // Called after the bounds changed.
  virtual void Resized() {}
  TFont font_;

 private:
  TWinControl* parent_ = nullptr;
  int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
};

// A control with a window: children, focus, keyboard and mouse input, scroll bars.
// Input arrives through the WM* handlers (called by the host); each first does the platform's
// own part (raising the On* events) where the name says so.
class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;
  const char* ClassName() const override { return "TWinControl"; }

  // The window: none until a host is attached (HandleAllocated false).
  TKDWindowHost* Host() const { return host_; }
  bool HandleAllocated() const { return host_ != nullptr; }
  // Attaches the window and runs CreateWnd; nullptr runs DestroyWnd and detaches.
  void AttachHost(TKDWindowHost* host);

  int32_t ClientWidth() const override;
  int32_t ClientHeight() const override;

  int32_t ControlCount() const { return static_cast<int32_t>(controls_.size()); }
  TControl* Controls(int32_t i) const { return controls_.at(static_cast<size_t>(i)); }
  bool TabStop = false;
  int32_t TabOrder = -1;
  bool Focused() const { return host_ && host_->Focused(); }
  void SetFocus() {
    if (host_) host_->SetFocus();
  }
  void Invalidate() {
    if (host_) host_->Invalidate(nullptr);
  }
  void InvalidateRect(const TRect& r) {
    if (host_) host_->Invalidate(&r);
  }
  void Repaint() {
    if (host_) {
      host_->Invalidate(nullptr);
      host_->UpdateNow();
    }
  }
  void DisableAlign() { ++alignDisabled_; }
  void EnableAlign() {
    if (alignDisabled_ > 0) --alignDisabled_;
  }

  // Platform events raised by the default handlers.
  std::function<void(TObject*, TMouseButton, TShiftState, int32_t, int32_t)> OnMouseDown, OnMouseUp;
  std::function<void(TObject*, TShiftState, int32_t, int32_t)> OnMouseMove;
  std::function<void(TObject*)> OnDblClick, OnEnter, OnExit;
  std::function<void(TObject*, uint16_t&key, TShiftState)> OnKeyDown, OnKeyUp;
  std::function<void(TObject*, char& key)> OnKeyPress;
  std::function<void(TObject*, TShiftState, TPoint, bool&handled)> OnMouseWheelDown, OnMouseWheelUp;
  std::function<void(TObject*, TPoint, bool& handled)> OnContextPopup;

  // --- window messages (called by the host)
  virtual void WMPaint(TCanvas& canvas, const TRect& clip) {
    (void)canvas;
    (void)clip;
  }
  virtual void WMSize() {
    if (OnResize) OnResize(this);
  }
  virtual void WMMouseDown(TMouseButton b, TShiftState s, int32_t x, int32_t y);
  virtual void WMMouseMove(TShiftState s, int32_t x, int32_t y);
  virtual void WMMouseUp(TMouseButton b, TShiftState s, int32_t x, int32_t y);
  virtual void WMDblClick(TShiftState s, int32_t x, int32_t y);
  virtual void WMMouseLeave() {}
  // Returns true when the wheel was handled.
  virtual bool WMMouseWheel(int32_t notches, TShiftState s, TPoint p);  // notches > 0: down
  virtual void WMKeyDown(uint16_t& key, TShiftState s);
  virtual void WMKeyUp(uint16_t& key, TShiftState s);
  virtual void WMChar(char& key);
  virtual void WMScroll(TScrollBarKind kind, TScrollCode code, int32_t thumbPos) {
    (void)kind;
    (void)code;
    (void)thumbPos;
  }
  virtual void WMTimer(int32_t id) { (void)id; }
  virtual void WMSetFocus() {
    if (OnEnter) OnEnter(this);
  }
  virtual void WMKillFocus() {
    if (OnExit) OnExit(this);
  }
  // Context menu request at a client point ((-1,-1) from the keyboard).
  virtual void WMContextMenu(TPoint p);
  // True when the control wants arrow keys and Tab itself (dialog-code query).
  virtual bool WantsKey(uint16_t key) const {
    (void)key;
    return false;
  }

 protected:
  virtual void CreateWnd() {}
  virtual void DestroyWnd() {}
  friend class TControl;
  void InsertControl(TControl* c);
  void RemoveControl(TControl* c);
  int32_t alignDisabled_ = 0;

 private:
  TKDWindowHost* host_ = nullptr;
  std::vector<TControl*> controls_;  // not owned (owned through TComponent ownership)
};

// A windowed control that paints itself on a canvas.
class TCustomControl : public TWinControl {
 public:
  using TWinControl::TWinControl;
  const char* ClassName() const override { return "TCustomControl"; }
};

// A popup menu of commands (the viewer only needs to know whether one exists and to show it).
class TPopupMenu : public TComponent {
 public:
  using TComponent::TComponent;
  const char* ClassName() const override { return "TPopupMenu"; }
  bool AutoPopup = true;
  TComponent* PopupComponent = nullptr;
  struct TItem {
    std::string Caption;
    std::function<void()> OnClick;
  };
  std::vector<TItem> Items;
  // Shows the menu at a screen point (realised by the host installed with SetPopupHandler).
  void Popup(int32_t x, int32_t y);
  static void SetPopupHandler(std::function<void(TPopupMenu&, TPoint)> h);
};

enum TFormBorderStyle {
  bsNoneForm,
  bsSingleForm,
  bsSizeable,
  bsDialog,
  bsToolWindow,
  bsSizeToolWin
};

// A top-level window: caption, fixed client size with a dialog border, colour and font.
class TForm : public TWinControl {
 public:
  explicit TForm(TComponent* owner);
  const char* ClassName() const override { return "TForm"; }
  std::string Caption;
  TFormBorderStyle BorderStyle = bsSizeable;
  int32_t ClientWidthValue = 0, ClientHeightValue = 0;
  std::function<void(TObject*)> OnCreate;
};

// A picture box; with AutoSize it takes its picture's size.
class TImage : public TControl {
 public:
  explicit TImage(TComponent* owner);
  const char* ClassName() const override { return "TImage"; }
  TPicture& Picture() { return picture_; }
  bool AutoSize = false;

 private:
  TPicture picture_;
};

// A text label.
class TLabel : public TControl {
 public:
  using TControl::TControl;
  const char* ClassName() const override { return "TLabel"; }
  std::string Caption;
};

// ---------------------------------------------------------------------------
// Services.

// The clipboard: registered format names, open/empty/close, 8-bit text, a picture.
class TKDClipboard {
 public:
  virtual ~TKDClipboard() = default;
  virtual uint32_t RegisterFormat(const std::string& name) = 0;
  virtual bool Open() = 0;
  virtual void Empty() = 0;
  virtual void Close() = 0;
  virtual void SetText(const std::string& text8bit) = 0;
  virtual void SetPicture(const TGraphic& g) = 0;
  virtual std::string Text() const = 0;
};
TKDClipboard* Clipboard();           // nullptr until a realisation is installed
void SetClipboard(TKDClipboard* c);  // not owned

// The system shell: performs "open" on an address. Returns false when it could not.
using TKDShellOpen = std::function<bool(const std::string& address)>;
void SetShellOpen(TKDShellOpen f);
bool ShellOpen(const std::string& address);

// The per-user settings store (read only): integer and Boolean values under a key.
class TKDSettingsStore {
 public:
  virtual ~TKDSettingsStore() = default;
  virtual bool OpenKeyReadOnly(const std::string& key) = 0;
  virtual bool ReadInteger(const std::string& name,
                           int32_t& value) = 0;  // false: missing/unreadable
  virtual bool ReadBool(const std::string& name, bool& value) = 0;
  virtual void CloseKey() = 0;
};
// Creates a store (the installed realisation; nullptr when none).
using TKDSettingsStoreFactory = std::function<std::unique_ptr<TKDSettingsStore>()>;
void SetSettingsStoreFactory(TKDSettingsStoreFactory f);
std::unique_ptr<TKDSettingsStore> CreateSettingsStore();

}  // namespace kd
