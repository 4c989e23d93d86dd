// Identifier tables of the style enumerations and sets, as form descriptions write them.
// Private to the style sheet's streaming files.
#pragma once

#include <memory>

#include "platform/KDStream.h"
#include "style/KDStyle.h"

namespace kd::detail {

inline std::shared_ptr<const TKDIdents> MakeIdents(TKDIdents ids) {
  return std::make_shared<const TKDIdents>(std::move(ids));
}

inline const std::shared_ptr<const TKDIdents>& BiDiModeIdents() {
  static const auto ids =
      MakeIdents({KD_IDENT(kdbdUnspecified), KD_IDENT(kdbdLeftToRight), KD_IDENT(kdbdRightToLeft)});
  return ids;
}

inline const std::shared_ptr<const TKDIdents>& FontStyleIdents() {
  static const auto ids = MakeIdents(
      {KD_IDENT(fsBold), KD_IDENT(fsItalic), KD_IDENT(fsUnderline), KD_IDENT(fsStrikeOut)});
  return ids;
}

// TKDParaInfoProperty members 0 to 26 (bit n) or 27 to 34 (bit n - 24).
const std::shared_ptr<const TKDIdents>& ParaProperties1Idents();
const std::shared_ptr<const TKDIdents>& ParaProperties2Idents();
const std::shared_ptr<const TKDIdents>& FontInfoPropertyIdents();

}  // namespace kd::detail
