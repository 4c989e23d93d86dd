// A window host for logic tests: a client area of a set size, scroll bars that store and clamp
// their values as the platform does, and a log of what the control asked of its window.
//
// Log lines (one per request, in order):
//   SetScrollInfo V 0..99 page=30 pos=0        (H for the horizontal bar; values as stored)
//   ScrollClient 0,-20
//   Invalidate all | Invalidate l,t,r,b
//   UpdateNow
//   SetCursor -21
//   SetCapture 1
//   SetTimer 1 100 | KillTimer 1
//   SetFocus
//   ShowHint "text" 10,20
//   RecreateWindow
//   CreateParams style=0x... exstyle=0x...
// GetScrollInfo and the other queries are not logged.
//
// The screen position of the client area's top-left corner is ScreenOrigin; CursorPos and the
// keyboard state (SystemSettings().KeyDown while the host lives) are settable.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/KDControls.h"
#include "tests/support/FixedCanvas.h"

namespace kd {

class TFakeWindowHost : public TKDWindowHost {
 public:
  // Attaches itself to control (which runs the control's window creation).
  TFakeWindowHost(TWinControl& control, TSize clientSize);
  ~TFakeWindowHost() override;
  TFakeWindowHost(const TFakeWindowHost&) = delete;
  TFakeWindowHost& operator=(const TFakeWindowHost&) = delete;

  // --- test controls
  // Changes the client size and sends the control its size message.
  void Resize(TSize clientSize);
  // Delivers a tick of an active timer; false when the timer is not set.
  bool FireTimer(int32_t id);
  bool TimerActive(int32_t id) const { return timers_.count(id) != 0; }
  int32_t TimerInterval(int32_t id) const;
  void SetKeyDown(uint16_t vk, bool down);
  // Detaches from the control (its window destruction runs).
  void Detach();

  TPoint ScreenOrigin{100, 200};
  TPoint Cursor{0, 0};  // screen coordinates
  bool HasFocus = false;
  // What SetFocus tells the control: the focus moved here from another window (as with Tab).
  bool FocusFromWindow = true;
  TCursor CurrentCursor = crDefault;
  TCreateParams Params;  // the last creation parameters
  std::vector<std::string> Log;
  // The log lines that start with prefix.
  std::vector<std::string> LogOf(const std::string& prefix) const;
  // Whether a bar with the stored values is shown (the platform's page/range rule).
  bool BarShown(TScrollBarKind kind) const { return ScrollBarShown(bars_[kind]); }
  TFixedCanvas& MeasureCanvas() { return canvas_; }

  // --- TKDWindowHost
  TSize ClientSize() const override { return size_; }
  void SetScrollInfo(TScrollBarKind kind, const TScrollInfo& si, bool redraw) override;
  TScrollInfo GetScrollInfo(TScrollBarKind kind) const override { return bars_[kind]; }
  void ScrollClient(int32_t dx, int32_t dy) override;
  void Invalidate(const TRect* r) override;
  void UpdateNow() override;
  void SetCursor(TCursor c) override;
  void SetCapture(bool on) override;
  bool HasCapture() const override { return capture_; }
  void SetTimer(int32_t id, int32_t milliseconds) override;
  void KillTimer(int32_t id) override;
  void SetFocus() override;
  bool Focused() const override { return HasFocus; }
  TPoint ClientToScreen(TPoint p) const override;
  TPoint ScreenToClient(TPoint p) const override;
  TPoint CursorPos() const override { return Cursor; }
  void ShowHint(const std::string& text, TPoint screenPos) override;
  void RecreateWindow() override;
  TCanvas* Canvas() override { return &canvas_; }
  void ApplyCreateParams(const TCreateParams& params) override;
  void ControlDetached() override { control_ = nullptr; }

 private:
  TWinControl* control_;
  TSize size_;
  TScrollInfo bars_[2];
  bool capture_ = false;
  std::map<int32_t, int32_t> timers_;
  std::set<uint16_t> keysDown_;
  std::function<bool(uint16_t)> savedKeyDown_;
  TFixedCanvas canvas_;
};

}  // namespace kd
