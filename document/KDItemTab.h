// The tab item kind (kdskTab): a box whose width formatting sets to reach the next tab stop of its
// paragraph. Formatting stores the stop's leader text in it for painting.
#pragma once

#include <string>

#include "document/KDItemPicture.h"

namespace kd {

class TKDTabItemInfo : public TKDRectItemInfo {
 public:
  explicit TKDTabItemInfo(TCustomKDData* Data = nullptr) : TKDRectItemInfo(Data) {
    StyleNo = kdskTab;
    Spacing = 0;
  }
  const char* ClassName() const override { return "TKDTabItemInfo"; }

  std::string Leader;  // characters filling the space before the stop (set by formatting)
};

}  // namespace kd
