// A clipboard for logic tests that logs what a copy does ("Open", "Empty", "Text ...",
// "Picture WxH", "Close") and can be told to fail a text or a picture write.
#pragma once

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/KDControls.h"

namespace kd {

class TRecordingClipboard : public TKDClipboard {
 public:
  std::vector<std::string> Log, Names;
  bool FailText = false, FailPicture = false;
  bool IsOpen = false;

  uint32_t RegisterFormat(const std::string& name) override {
    Names.push_back(name);
    return 0xC000u + static_cast<uint32_t>(Names.size()) - 1;
  }
  bool Open() override {
    if (IsOpen) return false;
    IsOpen = true;
    Log.push_back("Open");
    return true;
  }
  void Empty() override { Log.push_back("Empty"); }
  void Close() override {
    IsOpen = false;
    Log.push_back("Close");
  }
  void SetText(const std::string& t) override {
    if (FailText) throw std::bad_alloc();
    Log.push_back("Text " + t);
  }
  void SetPicture(const TGraphic& g) override {
    if (FailPicture) throw std::runtime_error("refused");
    Log.push_back("Picture " + std::to_string(g.Width()) + "x" + std::to_string(g.Height()));
  }
  std::string Text() const override { return {}; }
  // A primary selection when HasPrimary is set; what was offered there is kept in Primary.
  bool HasPrimary = false;
  std::vector<std::string> Primary;
  bool HasPrimarySelection() const override { return HasPrimary; }
  void SetPrimaryText(const std::string& t) override { Primary.push_back(t); }
};

}  // namespace kd
