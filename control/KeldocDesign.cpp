// The viewer control: naming, and the design-time defaults a viewer newly placed in a design
// environment takes from the per-user settings store under "Software\TKeldoc".
#include "control/Keldoc.h"

namespace kd {

void TCustomKeldoc::SetName(const std::string& NewName) {
  // Only a viewer being designed (not read from a form description) that was never named
  // before takes the defaults, so they apply once.
  const TComponentState state = ComponentState();
  if (state.Contains(csDesigning) && !state.Contains(csLoading) && Name().empty() &&
      !data_->DocState.Contains(dsNamed)) {
    if (std::unique_ptr<TKDSettingsStore> store = CreateSettingsStore()) {
      if (store->OpenKeyReadOnly("Software\\TKeldoc")) {
        struct TClose {
          TKDSettingsStore& Store;
          ~TClose() { Store.CloseKey(); }
        } close{*store};
        ReadDesignTimeDefaults(*store);
      }
    }
  }
  data_->DocState.Include(dsNamed);
  TKDScroller::SetName(NewName);
}

void TCustomKeldoc::ReadDesignTimeDefaults(TKDSettingsStore& Store) {
  int32_t value = 0;
  const bool haveStyles = Store.ReadInteger("Styles", value);
  if (haveStyles && value == 0) {
    KDFTextStylesReadMode = kdf_sInsertMap;
    KDFParaStylesReadMode = kdf_sInsertMap;
    KDFOptions.Exclude(kdfoSaveTextStyles).Exclude(kdfoSaveParaStyles);
    RTFReadProperties()->TextStyleMode = kdrsUseClosest;
    RTFReadProperties()->ParaStyleMode = kdrsUseClosest;
  } else if (!haveStyles || value == 1) {
    KDFTextStylesReadMode = kdf_sInsertMerge;
    KDFParaStylesReadMode = kdf_sInsertMerge;
    KDFOptions.Include(kdfoSaveTextStyles).Include(kdfoSaveParaStyles);
    RTFReadProperties()->TextStyleMode = kdrsAddIfNeeded;
    RTFReadProperties()->ParaStyleMode = kdrsAddIfNeeded;
  }

  if (Store.ReadInteger("Tags", value)) {
    if (value == 0)
      Options.Exclude(kdoTagsArePChars);
    else if (value == 1)
      Options.Include(kdoTagsArePChars);
  }

  // "kdf01" .. "kdf13" in order; the first value that cannot be read stops the reading.
  static constexpr TKDFOption kMembers[] = {kdfoSaveBack,
                                            kdfoSaveLayout,
                                            kdfoSaveBinary,
                                            kdfoSavePicturesBody,
                                            kdfoSaveControlsBody,
                                            kdfoLoadBack,
                                            kdfoLoadLayout,
                                            kdfoIgnoreUnknownPicFmt,
                                            kdfoIgnoreUnknownCtrls,
                                            kdfoConvUnknownStylesToZero,
                                            kdfoConvLargeImageIdxToZero,
                                            kdfoSaveDocProperties,
                                            kdfoLoadDocProperties};
  for (int32_t i = 0; i < 13; ++i) {
    char name[8];
    name[0] = 'k';
    name[1] = 'd';
    name[2] = 'f';
    name[3] = static_cast<char>('0' + (i + 1) / 10);
    name[4] = static_cast<char>('0' + (i + 1) % 10);
    name[5] = '\0';
    bool on = false;
    if (!Store.ReadBool(name, on)) break;
    KDFOptions.Set(kMembers[i], on);
  }
}

}  // namespace kd
