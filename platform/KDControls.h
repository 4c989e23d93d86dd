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
  VK_APPS = 93,
  VK_NUMPAD0 = 96,
  VK_ADD = 107,
  VK_SUBTRACT = 109,
  VK_OEM_PLUS = 187,  // the key of '=' and '+'
  VK_OEM_MINUS = 189  // the key of '-' and '_'
};

// Cursor identifiers (the platform's numbering; the component family registers 101 and 106).
using TCursor = int16_t;
constexpr TCursor crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4,
                  crSizeNESW = -6, crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10,
                  crHourGlass = -11, crDrag = -12, crNoDrop = -13, crHSplit = -14, crVSplit = -15,
                  crMultiDrag = -16, crSQLWait = -17, crNo = -18, crAppStart = -19, crHelp = -20,
                  crHandPoint = -21, crSizeAll = -22;

// ---------------------------------------------------------------------------
// Window creation parameters (the platform's style bits the controls ask for).

enum TBorderStyle { bsNone, bsSingle };
constexpr uint32_t WS_BORDER = 0x00800000u, WS_VSCROLL = 0x00200000u, WS_HSCROLL = 0x00100000u,
                   WS_CLIPCHILDREN = 0x02000000u;
constexpr uint32_t WS_EX_CLIENTEDGE = 0x00000200u, WS_EX_LEFTSCROLLBAR = 0x00004000u;
struct TCreateParams {
  uint32_t Style = 0;
  uint32_t ExStyle = 0;
};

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
  int32_t Page = 0;  // a page larger than Max - Min hides the bar
  int32_t Pos = 0;
  friend bool operator==(const TScrollInfo&, const TScrollInfo&) = default;
};
// The platform's scroll-bar rule: the position is clamped to
// Min .. max(Min, Max - max(Page - 1, 0)), so the last page is a full one.
int32_t ClampScrollPos(const TScrollInfo& si, int32_t pos);
// What a host stores when it is given si: Max at least Min, Page within 0 .. Max - Min + 1 and
// the position clamped.
TScrollInfo NormalizeScrollInfo(const TScrollInfo& si);
// Whether a bar with these values is shown: a range of one position or less, or a page larger
// than Max - Min, hides it.
bool ScrollBarShown(const TScrollInfo& si);

class TControl;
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
  // A canvas for measuring outside paint (fonts, text extents), valid while the host lives.
  virtual TCanvas* Canvas() = 0;
  // The control's creation parameters (border, client edge, scroll-bar side), given when the
  // host is attached and again whenever the window is re-created.
  virtual void ApplyCreateParams(const TCreateParams& params) { (void)params; }
  // Child controls (TControl children of the hosted control) were added or removed, or one of
  // them moved or changed size.
  virtual void ChildrenChanged() {}
  virtual void ChildBoundsChanged(TControl* child) { (void)child; }
  // The control let go of the host (AttachHost(nullptr) or its destruction): the host must not
  // call it any more.
  virtual void ControlDetached() {}
  // Accessibility: the keyboard focus moved to another part of the control's document (a link).
  virtual void AccessibleFocusChanged() {}
};

// Per-user and system settings the controls read.
struct TKDSystemSettings {
  // Lines per wheel notch; WHEEL_PAGESCROLL (negative read as a signed value) means one page
  // per notch. When the setting cannot be read, WheelScrollLinesReadable is false.
  int32_t WheelScrollLines = 3;
  bool WheelScrollLinesReadable = true;
  // The platform draws controls with the sunken client edge rather than a plain border.
  bool NewStyleControls = true;
  // The screen is palette-based (never here; tests switch it on to reach the palette paths).
  bool ScreenIsPaletteBased = false;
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
  TPopupMenu* PopupMenu = nullptr;  // not owned; cleared when the menu is destroyed
  // Sets PopupMenu and links the menu, so that it is forgotten when destroyed under any owner
  // (one under the control's own owner is forgotten either way).
  void SetPopupMenu(TPopupMenu* menu);
  TColor Color = clBtnFace;
  TFont& Font() { return font_; }

  std::function<void(TObject*)> OnClick;
  std::function<void(TObject*)> OnResize;

 protected:
  // Called after the bounds changed.
  virtual void Resized() {}
  void Notification(TComponent* component, TOperation operation) override;
  TFont font_;

 private:
  friend class TWinControl;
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
  // Attaches the window and runs CreateWnd; nullptr runs DestroyWnd and detaches. A control
  // destroyed while attached tells its host (ControlDetached) without running DestroyWnd, so a
  // derived control whose DestroyWnd does work detaches in its own destructor.
  void AttachHost(TKDWindowHost* host);

  int32_t ClientWidth() const override;
  int32_t ClientHeight() const override;
  // Both at once: one query of the host where the two accessors would make two.
  TSize ClientSize() const;

  int32_t ControlCount() const { return static_cast<int32_t>(controls_.size()); }
  TControl* Controls(int32_t i) const { return controls_.at(static_cast<size_t>(i)); }
  // The visible child whose bounds contain the client point (the last one inserted wins), or
  // nullptr.
  TControl* ControlAtPos(TPoint p) const;
  // Draws a three-dimensional border (on by default); a change tells Ctl3DChanged.
  bool Ctl3D() const { return ctl3D_; }
  void SetCtl3D(bool v);
  // The window's creation parameters; derived controls add their bits.
  virtual void CreateParams(TCreateParams& params) const { (void)params; }
  // Re-creates the window: DestroyWnd, the host's RecreateWindow and ApplyCreateParams, then
  // CreateWnd. Nothing without a window.
  void RecreateWnd();
  // The palette the window realises (0: none).
  virtual HPALETTE GetPalette() const { return 0; }
  // Hosts paint through this: it makes canvas the control's canvas during WMPaint.
  void PaintWindow(TCanvas& canvas, const TRect& clip);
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
  // wheelDelta: 120 per notch, positive when the wheel turns up (away from the user).
  std::function<void(TObject*, TShiftState, int32_t wheelDelta, TPoint, bool& handled)>
      OnMouseWheel;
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
  // The window now shows on a device of another resolution (moved to a screen of another
  // device pixel ratio); the host's canvas and client size already have it.
  virtual void WMDeviceChanged() {}
  virtual void WMMouseDown(TMouseButton b, TShiftState s, int32_t x, int32_t y);
  virtual void WMMouseMove(TShiftState s, int32_t x, int32_t y);
  virtual void WMMouseUp(TMouseButton b, TShiftState s, int32_t x, int32_t y);
  virtual void WMDblClick(TShiftState s, int32_t x, int32_t y);
  virtual void WMMouseLeave() {}
  // Returns true when the wheel was handled. Raises OnMouseWheel; unless that handles it, calls
  // DoMouseWheelDown (notches > 0) or DoMouseWheelUp once per notch. p is in client pixels.
  virtual bool WMMouseWheel(int32_t notches, TShiftState s, TPoint p);
  // One notch: raise OnMouseWheelDown / OnMouseWheelUp and answer whether it was handled.
  virtual bool DoMouseWheelDown(TShiftState s, TPoint p);
  virtual bool DoMouseWheelUp(TShiftState s, TPoint p);
  // The horizontal wheel: notches > 0 towards the right. Not handled by default.
  virtual bool WMMouseHWheel(int32_t notches, TShiftState s, TPoint p) {
    (void)notches;
    (void)s;
    (void)p;
    return false;
  }
  virtual void WMKeyDown(uint16_t& key, TShiftState s);
  virtual void WMKeyUp(uint16_t& key, TShiftState s);
  virtual void WMChar(char& key);
  virtual void WMScroll(TScrollBarKind kind, TScrollCode code, int32_t thumbPos) {
    (void)kind;
    (void)code;
    (void)thumbPos;
  }
  virtual void WMTimer(int32_t id) { (void)id; }
  // FocusFromWindow tells WMSetFocus whether the focus moved here from another window of the
  // program (Tab, a shortcut) rather than arriving with the activation of the top-level window,
  // a pointer press or a popup; the host sets it before each call.
  bool FocusFromWindow = false;
  virtual void WMSetFocus() {
    if (OnEnter) OnEnter(this);
  }
  virtual void WMKillFocus() {
    if (OnExit) OnExit(this);
  }
  // Context menu request at a client point ((-1,-1) from the keyboard).
  virtual void WMContextMenu(TPoint p);
  // The document the control shows, for assistive technology; nullptr for other controls.
  virtual class TKDAccessibleDocument* AccessibleDocument() { return nullptr; }
  // True when the control wants arrow keys and Tab itself (dialog-code query).
  virtual bool WantsKey(uint16_t key) const {
    (void)key;
    return false;
  }
  // The system asks the window to realise its palette / another window changed the palette.
  virtual void WMQueryNewPalette() {}
  virtual void WMPaletteChanged() {}

 protected:
  virtual void CreateWnd() {}
  virtual void DestroyWnd() {}
  virtual void Ctl3DChanged() {}
  // The canvas painting currently uses, else the host's measuring canvas (nullptr without a
  // window).
  TCanvas* CurrentCanvas() const;
  friend class TControl;
  void InsertControl(TControl* c);
  void RemoveControl(TControl* c);
  int32_t alignDisabled_ = 0;

 private:
  TKDWindowHost* host_ = nullptr;
  TCanvas* paintCanvas_ = nullptr;
  bool ctl3D_ = true;
  std::vector<TControl*> controls_;  // not owned (owned through TComponent ownership)
};

// A windowed control that paints itself on a canvas.
class TCustomControl : public TWinControl {
 public:
  using TWinControl::TWinControl;
  const char* ClassName() const override { return "TCustomControl"; }
  // The paint canvas during WMPaint, else a measuring canvas of the window; nullptr without a
  // window.
  TCanvas* Canvas() const { return CurrentCanvas(); }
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
    bool Enabled = true;  // a disabled item is shown greyed and cannot be chosen
  };
  std::vector<TItem> Items;
  // Shows the menu at a screen point (realised by the host installed with SetPopupHandler).
  void Popup(int32_t x, int32_t y);
  static void SetPopupHandler(std::function<void(TPopupMenu&, TPoint)> h);

 protected:
  // Forgets PopupComponent when it is destroyed.
  void Notification(TComponent* component, TOperation operation) override;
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
  // The desktop's primary selection (the text a middle click pastes), apart from the
  // clipboard: whether the platform has one, and offering 8-bit text there. Without one,
  // offering does nothing.
  virtual bool HasPrimarySelection() const { return false; }
  virtual void SetPrimaryText(const std::string& text8bit) { (void)text8bit; }
  virtual std::string PrimaryText() const { return {}; }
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
