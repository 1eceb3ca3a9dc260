#include "forms/CaptureHook.h"

#include <QCoreApplication>
#include <QWidget>

#include "keycfg/KeyCfgState.h"
#include "keyhook/KeyHook.h"

namespace v72 {

namespace {

// One hook for the program: only one dialog captures at a time.
KeyHook& Hook() {
  static KeyHook* hook = new KeyHook(QCoreApplication::instance());
  return *hook;
}

}  // namespace

void BeginCapture(KeyCfgState& state, QObject* target) {
  if (!Hook().Installed()) Hook().InstallKeyHook(target, qobject_cast<QWidget*>(target));
  state.Capture.CaptureOn = Hook().Installed();
}

void EndCapture(KeyCfgState& state) {
  Hook().RemoveKeyHook();
  state.Capture.CaptureOn = false;
}

std::uint32_t CaptureNowTick() { return Hook().NowTick(); }

bool SystemKeysReachDesktop() { return Hook().SystemKeysReachDesktop(); }

}  // namespace v72
