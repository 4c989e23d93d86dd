// A document without a control that records the requests it receives and lets a test set the
// answers a control's document would give.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "document/CKDData.h"

namespace kd::test {

struct RecordedAction {
  TKDItemAction Action;
  TCustomKDItemInfo* Item;
  std::string Text;
  bool Clearing;  // dsClearing was set when the notification arrived
  int32_t Count;  // CountItems() at that moment
};

class RecordingData : public TCustomKDData {
 public:
  ~RecordingData() override = default;

  TKDStyle* Style = nullptr;
  std::vector<RecordedAction> Actions;
  // Optional: changes the text of a notification (kdiaInserting takes the change over).
  std::function<void(TKDItemAction, std::string&)> OnAction;
  // Optional save-item hook: return true to supply Out.
  std::function<bool(int32_t ItemNo, std::string& Out)> OnSaveItem;
  std::vector<std::string> Hints;
  std::vector<int32_t> Jumps;
  int32_t SelStartNo = -1, SelStartOffs = 0, SelEndNo = -1, SelEndOffs = 0;

  TKDStyle* GetStyle() const override { return Style; }
  void DoItemAction(TKDItemAction Action, TCustomKDItemInfo* Item, std::string& Text) override {
    if (OnAction) OnAction(Action, Text);
    Actions.push_back({Action, Item, Text, DocState.Contains(dsClearing), CountItems()});
  }
  bool SaveItemToFile(const std::string&, TCustomKDData*, int32_t ItemNo, TKDSaveFormat, bool,
                      std::string& Out) override {
    return OnSaveItem && OnSaveItem(ItemNo, Out);
  }
  std::string GetItemHint(TCustomKDData*, int32_t ItemNo, const std::string&) override {
    return "hint " + std::to_string(ItemNo);
  }
  void SetControlHint(const std::string& Hint) override { Hints.push_back(Hint); }
  void DoJump(int32_t JumpId) override { Jumps.push_back(JumpId); }
  void GetSelectionBounds(int32_t& StartNo, int32_t& StartOffs, int32_t& EndNo,
                          int32_t& EndOffs) const override {
    StartNo = SelStartNo;
    StartOffs = SelStartOffs;
    EndNo = SelEndNo;
    EndOffs = SelEndOffs;
  }

  // The item texts, for failure messages.
  std::string Dump() const {
    std::string s;
    for (int32_t i = 0; i < CountItems(); ++i) {
      const TCustomKDItemInfo* it = ItemAt(i);
      s += "[" + std::to_string(i) + " style " + std::to_string(it->StyleNo) + " para " +
           std::to_string(it->ParaNo) + " flags " + std::to_string(it->ItemFlags.Value()) + " '" +
           it->TextOrName + "'] ";
    }
    return s;
  }
};

}  // namespace kd::test
