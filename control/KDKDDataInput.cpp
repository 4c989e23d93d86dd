// The viewer's document data: which of the viewer's pointer and keyboard events have handlers.
#include "control/KDKDData.h"
#include "control/Keldoc.h"

namespace kd {

TKDReaderOptions TKeldocKDData::GetReaderOptions() const { return Viewer->ReaderOptions; }

double TKeldocKDData::GetViewScale() const { return Viewer->Zoom() / 100.0; }

bool TKeldocKDData::EventAssigned(TKDDataEvent Event) const {
  switch (Event) {
    case kddeJump:
      return Viewer->OnJump || Viewer->Listener();
    case kddeKDDblClick:
      return static_cast<bool>(Viewer->OnKDDblClick);
    case kddeKDRightClick:
      return static_cast<bool>(Viewer->OnKDRightClick);
    case kddeCopy:
      return static_cast<bool>(Viewer->OnCopy);
  }
  return false;
}

}  // namespace kd
