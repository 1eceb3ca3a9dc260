#pragma once
// What the dialogs ask of the main window. They change the profile through KeyCfgState and
// then call these; they never reach into the main window's widgets.

namespace v72 {

class MainWindowService {
 public:
  virtual ~MainWindowService() = default;
  // The 15 key labels show the display texts of mode 0.
  virtual void RefreshKeyLabels() = 0;
  // The key menu's macro section follows the MacroLibrary.
  virtual void RebuildMacroMenu() = 0;
  // The key menu's check marks follow the current key's AssignCode.
  virtual void UpdateKeyMenuChecks() = 0;
  // Shows "*" in the caption when the profile is modified; true when it added the mark.
  virtual bool MarkModified() = 0;
};

}  // namespace v72
