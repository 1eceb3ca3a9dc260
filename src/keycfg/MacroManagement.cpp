#include "keycfg/MacroManagement.h"

#include "keycfg/KeyCfgState.h"
#include "keycfg/KeyCommands.h"
#include "profile/LibraryOperations.h"

namespace v72 {

namespace {

constexpr int DisappearText = 41;

std::u16string Number(std::size_t n) {
  const std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace

std::vector<KeyUse> KeysUsingMacro(const ProfileState& profile, std::size_t i) {
  std::vector<KeyUse> uses;
  const std::int64_t code = AssignMacroBase + static_cast<std::int64_t>(i);
  for (std::size_t j = 0; j < profile.Profile.AssignCode.size(); ++j)
    if (profile.Profile.AssignCode[j] == code)
      uses.push_back({static_cast<int>(j / KeyCount), static_cast<int>(j % KeyCount)});
  return uses;
}

std::u16string DeleteQuestionText(const KeyCfgState& state, std::size_t i) {
  const ProfileState& p = state.Profile;
  std::u16string text = u"Delete the macro \"" + p.Library.At(i).name + u"\"?";
  const std::vector<KeyUse> uses = KeysUsingMacro(p, i);
  if (uses.empty()) return text + u"\nNo key uses it.";
  text += uses.size() == 1 ? u"\nThis key uses it and will do nothing: " : u"\nThese keys use it and will do nothing: ";
  for (std::size_t n = 0; n < uses.size(); ++n) {
    if (n > 0) text += u", ";
    text += u"key " + Number(static_cast<std::size_t>(uses[n].key) + 1);
    // Only mode A is shown and downloaded; a file may still use the others.
    if (uses[n].mode > 0) text += u" of mode " + std::u16string(1, static_cast<char16_t>(u'A' + uses[n].mode));
  }
  return text + u".";
}

bool DeleteMacro(KeyCfgState& state, std::size_t i) {
  if (!state.Profile.RemoveMacro(i, state.Text(DisappearText))) return false;
  state.SelectedMacro = -1;
  return true;
}

bool AssignMacro(KeyCfgState& state, std::size_t i) {
  ProfileState& p = state.Profile;
  if (i >= p.Library.Count()) return false;
  const MacroEntry macro = p.Library.At(i);
  const std::optional<std::size_t> t = MoveMacroToEnd(p, i, macro.name, macro.body);
  if (!t) return false;
  state.SelectedMacro = static_cast<std::int32_t>(*t);
  return AssignLibraryMacro(state, *t);
}

}  // namespace v72
