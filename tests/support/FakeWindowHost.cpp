/*
 * Plays the window for one control in tests. Calls from the test, such as a resize, a timer tick
 * or a focus change, are passed to the control's message methods; what the control asks for in
 * return updates the stored state or adds a line to Log. Once the control is detached from either
 * side, the pointer to it is null and nothing more is sent. The key state is a global hook held
 * for the host's lifetime, so hosts that overlap must be destroyed in reverse order of creation.
 */
#include "tests/support/FakeWindowHost.h"

#include <cstdio>

namespace kd {

namespace {
std::string Hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%X", v);
  return buf;
}
}  // namespace

TFakeWindowHost::TFakeWindowHost(TWinControl& control, TSize clientSize)
    : control_(&control), size_(clientSize) {
  savedKeyDown_ = SystemSettings().KeyDown;
  SystemSettings().KeyDown = [this](uint16_t vk) { return keysDown_.count(vk) != 0; };
  // Attached last, because the control may call back at once and then needs the key hook in place.
  control.AttachHost(this);
}

TFakeWindowHost::~TFakeWindowHost() {
  // Detached first, so that the control can still ask for key states while its window goes away.
  Detach();
  SystemSettings().KeyDown = savedKeyDown_;
}

void TFakeWindowHost::Detach() {
  if (control_) control_->AttachHost(nullptr);
  control_ = nullptr;
}

void TFakeWindowHost::Resize(TSize clientSize) {
  size_ = clientSize;
  if (control_) control_->WMSize();
}

bool TFakeWindowHost::FireTimer(int32_t id) {
  if (!TimerActive(id) || !control_) return false;
  control_->WMTimer(id);
  return true;
}

int32_t TFakeWindowHost::TimerInterval(int32_t id) const {
  auto it = timers_.find(id);
  return it == timers_.end() ? 0 : it->second;
}

void TFakeWindowHost::SetKeyDown(uint16_t vk, bool down) {
  if (down)
    keysDown_.insert(vk);
  else
    keysDown_.erase(vk);
}

std::vector<std::string> TFakeWindowHost::LogOf(const std::string& prefix) const {
  std::vector<std::string> out;
  // A plain prefix test: "SetTimer 1" also finds "SetTimer 10 50".
  for (const std::string& line : Log)
    if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
  return out;
}

void TFakeWindowHost::SetScrollInfo(TScrollBarKind kind, const TScrollInfo& si, bool) {
  TScrollInfo& bar = bars_[kind];
  // The normalized values are stored, so the log line and GetScrollInfo show these and not the
  // ones passed in.
  bar = NormalizeScrollInfo(si);
  Log.push_back(std::string("SetScrollInfo ") + (kind == sbVertical ? "V " : "H ") +
                std::to_string(bar.Min) + ".." + std::to_string(bar.Max) +
                " page=" + std::to_string(bar.Page) + " pos=" + std::to_string(bar.Pos));
}

void TFakeWindowHost::ScrollClient(int32_t dx, int32_t dy) {
  Log.push_back("ScrollClient " + std::to_string(dx) + "," + std::to_string(dy));
}

void TFakeWindowHost::Invalidate(const TRect* r) {
  if (!r) {
    Log.push_back("Invalidate all");
    return;
  }
  Log.push_back("Invalidate " + std::to_string(r->Left) + "," + std::to_string(r->Top) + "," +
                std::to_string(r->Right) + "," + std::to_string(r->Bottom));
}

void TFakeWindowHost::UpdateNow() { Log.push_back("UpdateNow"); }

void TFakeWindowHost::SetCursor(TCursor c) {
  CurrentCursor = c;
  Log.push_back("SetCursor " + std::to_string(c));
}

void TFakeWindowHost::SetCapture(bool on) {
  capture_ = on;
  Log.push_back(std::string("SetCapture ") + (on ? "1" : "0"));
}

void TFakeWindowHost::SetTimer(int32_t id, int32_t milliseconds) {
  timers_[id] = milliseconds;
  Log.push_back("SetTimer " + std::to_string(id) + " " + std::to_string(milliseconds));
}

void TFakeWindowHost::KillTimer(int32_t id) {
  timers_.erase(id);
  Log.push_back("KillTimer " + std::to_string(id));
}

void TFakeWindowHost::SetFocus() {
  Log.push_back("SetFocus");
  if (HasFocus) return;
  // Set before the control is told, so that Focused() is already true in WMSetFocus and a nested
  // SetFocus ends at the check above.
  HasFocus = true;
  if (control_) {
    control_->FocusFromWindow = FocusFromWindow;
    control_->WMSetFocus();
  }
}

TPoint TFakeWindowHost::ClientToScreen(TPoint p) const {
  return {p.X + ScreenOrigin.X, p.Y + ScreenOrigin.Y};
}

TPoint TFakeWindowHost::ScreenToClient(TPoint p) const {
  return {p.X - ScreenOrigin.X, p.Y - ScreenOrigin.Y};
}

void TFakeWindowHost::ShowHint(const std::string& text, TPoint screenPos) {
  Log.push_back("ShowHint \"" + text + "\" " + std::to_string(screenPos.X) + "," +
                std::to_string(screenPos.Y));
}

void TFakeWindowHost::RecreateWindow() { Log.push_back("RecreateWindow"); }

void TFakeWindowHost::ApplyCreateParams(const TCreateParams& params) {
  Params = params;
  Log.push_back("CreateParams style=" + Hex(params.Style) + " exstyle=" + Hex(params.ExStyle));
}

}  // namespace kd
