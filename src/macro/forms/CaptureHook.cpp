/*
 * Capture is one flag in the shared state: beginning sets it, ending clears it.
 */
#include "CaptureHook.h"

#include "KeyCfgState.h"

namespace v72 {

void BeginCapture(KeyCfgState& state, QObject* target) {
  (void)target;
  state.Capture.CaptureOn = true;
}

void EndCapture(KeyCfgState& state) { state.Capture.CaptureOn = false; }

}  // namespace v72
