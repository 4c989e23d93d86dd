// The viewer under event sequences on the fake window host with the fixed-metrics canvas. The
// bytes are a kdformat description, a line "%%", and then the events, a few bytes each: pointer
// moves, presses, releases and double clicks, keys, the wheel, scroll bars, resizes, the
// autoscroll timer, focus, copying, painting, and changes of the document and its styles between
// events (also from inside the hover event). After every event the viewer's state must hold.
#include <memory>
#include <string>

#include "control/Keldoc.h"
#include "fuzz/FuzzSupport.h"
#include "style/KDStyle.h"
#include "tests/support/FakeWindowHost.h"
#include "tests/support/FixedCanvas.h"
#include "tests/support/WindowInput.h"

namespace {

using namespace kd;

const uint16_t kKeys[] = {VK_LEFT, VK_RIGHT,  VK_UP,     VK_DOWN,   VK_PRIOR,  VK_NEXT,
                          VK_HOME, VK_END,    VK_TAB,    VK_RETURN, VK_SPACE,  'C',
                          'A',     VK_INSERT, VK_ESCAPE, VK_APPS,   VK_DELETE, VK_BACK};

TShiftState Shift(uint8_t b) {
  TShiftState s;
  if (b & 1) s.Include(ssShift);
  if (b & 2) s.Include(ssCtrl);
  if (b & 4) s.Include(ssAlt);
  if (b & 8) s.Include(ssLeft);
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitQtForFuzzing();
  InstallFixedBitmapCanvasFactory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Bytes, size_t Size) {
  const std::string all(reinterpret_cast<const char*>(Bytes), Size);
  const size_t split = all.find("\n%%\n");
  const std::string description = all.substr(0, split);
  const std::string events = split == std::string::npos ? std::string() : all.substr(split + 4);

  TKDSystemSettings saved = SystemSettings();
  TKDStyle style(nullptr);
  TKeldoc viewer(nullptr);
  viewer.SetName("Keldoc1");
  TSize client;
  if (!LoadViewerDescription(description, viewer, style, client)) return 0;
  TFakeWindowHost host(viewer, client);
  int hoverAction = 0;
  viewer.OnKDMouseMove = [&](TObject*, int32_t) {
    if (hoverAction == 1) viewer.FormatDocument();
    if (hoverAction == 2) {
      viewer.ClearDocument();
      viewer.AppendTextRun("replaced while hovered", 4, 0);
      viewer.FormatDocument();
    }
  };
  viewer.FormatDocument();
  CheckViewerState(viewer);

  TFuzzBytes in(reinterpret_cast<const uint8_t*>(events.data()), events.size());
  const auto x = [&] { return in.Range(-20, client.cx + 20); };
  const auto y = [&] { return in.Range(-20, client.cy + 20); };
  for (int step = 0; step < 200 && !in.Empty(); ++step) {
    const uint8_t op = in.Byte();
    switch (op % 20) {
      case 0:
      case 1: {
        const TShiftState s = Shift(in.Byte());
        const int32_t px = x(), py = y();
        Window(viewer).WMMouseMove(s, px, py);
        break;
      }
      case 2: {
        const TMouseButton b = TMouseButton(in.Range(0, 2));
        const TShiftState s = Shift(in.Byte());
        const int32_t px = x(), py = y();
        Window(viewer).WMMouseDown(b, s, px, py);
        break;
      }
      case 3: {
        const TMouseButton b = TMouseButton(in.Range(0, 2));
        const TShiftState s = Shift(in.Byte());
        const int32_t px = x(), py = y();
        Window(viewer).WMMouseUp(b, s, px, py);
        break;
      }
      case 4: {
        const TShiftState s = Shift(in.Byte());
        const int32_t px = x(), py = y();
        Window(viewer).WMDblClick(s, px, py);
        break;
      }
      case 5:
        Window(viewer).WMMouseLeave();
        break;
      case 6: {
        uint16_t key = kKeys[in.Byte() % (sizeof kKeys / sizeof kKeys[0])];
        const TShiftState s = Shift(in.Byte());
        host.SetKeyDown(VK_CONTROL, s.Contains(ssCtrl));
        host.SetKeyDown(VK_SHIFT, s.Contains(ssShift));
        Window(viewer).WMKeyDown(key, s);
        break;
      }
      case 7: {
        const int32_t notches = in.Range(-5, 5);
        const TShiftState s = Shift(in.Byte());
        const int32_t px = x(), py = y();
        Window(viewer).WMMouseWheel(notches, s, TPoint{px, py});
        break;
      }
      case 8: {
        const TScrollBarKind kind = in.Bool() ? sbVertical : sbHorizontal;
        const TScrollCode code = TScrollCode(in.Range(0, 8));
        Window(viewer).WMScroll(kind, code, in.Measure());
        break;
      }
      case 9:
        client = TSize{in.Range(0, 600), in.Range(0, 600)};
        host.Resize(client);
        break;
      case 10:
        host.FireTimer(1);
        break;
      case 11:
        host.HasFocus = in.Bool();
        if (host.HasFocus)
          Window(viewer).WMSetFocus();
        else
          Window(viewer).WMKillFocus();
        break;
      case 12:
        viewer.CopySelection();
        break;
      case 13: {
        const int32_t l = x(), t = y();
        TBitmap target(64, 64, pf32bit);
        TFixedCanvas canvas(target);
        Window(viewer).WMPaint(canvas, TRect{l, t, l + in.Range(0, 64), t + in.Range(0, 64)});
        break;
      }
      case 14:
        viewer.FormatDocument();
        break;
      case 15: {
        // A style changes; the document is formatted again.
        const int32_t n = style.TextStyles->Count();
        if (n > 0) {
          TFontInfo& f = *style.TextStyles->Items(in.Range(0, n - 1));
          f.Size = in.Range(1, 60);
        }
        viewer.FormatDocument();
        break;
      }
      case 16: {
        // One statement per value: the order in which arguments are evaluated differs between
        // compilers, and an input must mean the same events in the replay build as in the fuzzer.
        const int32_t paraNo = in.Range(-1, 3);
        const std::string text = in.Text(24);
        const int32_t styleNo = in.Range(-1, 6);
        viewer.AppendTextRun(text, styleNo, paraNo);
        if (in.Bool()) viewer.FormatDocument();
        break;
      }
      case 17:
        if (in.Bool()) viewer.ClearDocument();
        viewer.ClearSelection();
        break;
      case 18:
        hoverAction = in.Range(0, 2);
        break;
      case 19:
        viewer.SetFirstJumpNo(in.Measure());
        break;
    }
    CheckViewerState(viewer);
  }
  host.Detach();
  SystemSettings() = saved;
  return 0;
}
