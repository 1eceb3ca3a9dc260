/*
 * Writes a captured single key or a mouse button into the profile's current key. Each write is one
 * undo step through RecordStep, named by the key number and the shown text. The step's lambda
 * writes the slot, sets the AssignCode and marks the profile as changed.
 */
#include "keycfg/KeyAssignments.h"

#include "keycfg/KeyCfgState.h"
#include "macro/KeyCodes.h"
#include "macro/Recorder.h"
#include "keycfg/ProfileHistory.h"
#include "lang/TextTable.h"
#include "platform/PlainText.h"

namespace v72 {

bool StoreSingleKey(KeyCfgState& state, const std::u16string& text) {
  const CaptureState& capture = state.Capture;
  // Tested outside RecordStep, so a refused capture records no step and writes nothing.
  if (!SingleKeySendable(capture)) return false;
  const std::u16string shown = text.empty() ? capture.LastKeyEvent.name : text;
  return RecordStep(state, {KeyStepText, {CurrentKeyNumber(state), ShownName(QString::fromStdU16String(shown))}},
                    [&state, &capture, &shown] {
                      ProfileState& p = state.Profile;
                      // The interval byte is read before WriteCurrentSlot replaces the action, so
                      // the new action carries the key's old interval.
                      const std::uint8_t interval = p.CurrentSlot().action[IntervalByte];
                      p.WriteCurrentSlot(SingleKeyActionOf(capture, interval), shown);
                      p.SetAssignCode(AssignSingleKey);
                      p.ModifiedLevel = KeyChangedLevel;
                      return true;
                    });
}

void StoreMouseButton(KeyCfgState& state, int button) {
  struct Button {
    std::uint8_t code;
    const char16_t* text;
  };
  static constexpr Button Buttons[] = {
      {LeftMouseCode, u"L-Mouse"}, {MiddleMouseCode, u"M-Mouse"}, {RightMouseCode, u"R-Mouse"}};
  // Any value other than 1 or 2, including negative numbers and 3, selects entry 0, the left
  // button.
  const Button& b = Buttons[button == 1 ? 1 : button == 2 ? 2 : 0];
  // Value-initialised, so every byte except the code and the kind is 0.
  KeyAction action{};
  action[0] = b.code;
  action[KindByte] = SingleKeyKind;
  RecordStep(state, {KeyStepText, {CurrentKeyNumber(state), QString::fromUtf16(b.text)}}, [&state, &action, &b] {
    ProfileState& p = state.Profile;
    p.WriteCurrentSlot(action, b.text);
    p.SetAssignCode(AssignMouseButton);
    p.ModifiedLevel = KeyChangedLevel;
    return true;
  });
}

}  // namespace v72
