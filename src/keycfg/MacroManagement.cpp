/*
 * Finds the keys that refer to a library macro by scanning the flat AssignCode array, and builds
 * two texts from that list: the manager's "used by" line and DELETE's question. It also carries
 * out DELETE and ASSIGN, each as one recorded undo step. All words come from the state's numbered
 * language texts. Keys are shown numbered from 1, with mode letter B or C for modes 1 and 2. Both
 * commands check the index against the library count before recording anything.
 */
#include "keycfg/MacroManagement.h"

#include <QStringList>

#include "keycfg/KeyCfgState.h"
#include "platform/PlainText.h"
#include "keycfg/KeyCommands.h"
#include "profile/LibraryOperations.h"
#include "keycfg/ProfileHistory.h"
#include "lang/TextTable.h"

namespace v72 {

namespace {

constexpr int DisappearText = 41;

}  // namespace

std::vector<KeyUse> KeysUsingMacro(const ProfileState& profile, std::size_t i) {
  std::vector<KeyUse> uses;
  // A key refers to macro i by holding AssignMacroBase + i, so macro 2 is found as AssignMacroBase
  // + 2.
  const std::int64_t code = AssignMacroBase + static_cast<std::int64_t>(i);
  // AssignCode is laid out mode after mode: position j is key j % KeyCount of mode j / KeyCount,
  // so j = KeyCount + 2 is key 2 of mode 1.
  for (std::size_t j = 0; j < profile.Profile.AssignCode.size(); ++j)
    if (profile.Profile.AssignCode[j] == code)
      uses.push_back({static_cast<int>(j / KeyCount), static_cast<int>(j % KeyCount)});
  return uses;
}

std::u16string UsedByText(const KeyCfgState& state, std::size_t i) {
  const std::vector<KeyUse> uses = KeysUsingMacro(state.Profile, i);
  if (uses.empty()) return state.Text(UsedByNoKeyText);
  QStringList keys;
  for (const KeyUse& use : uses) {
    const QString number = QString::number(use.key + 1);
    // The mode letter is 'A' + mode, so mode 1 shows B and mode 2 shows C; mode 0 shows the bare
    // number.
    keys << (use.mode == 0 ? number : state.QText(KeyOfModeText).arg(number, QChar(u'A' + use.mode)));
  }
  // Exactly one key picks the singular text; several keys are joined as "3, 7".
  return state.QText(uses.size() == 1 ? UsedByKeyText : UsedByKeysText).arg(keys.join(QStringLiteral(", "))).toStdU16String();
}

std::u16string DeleteQuestionText(const KeyCfgState& state, std::size_t i) {
  const ProfileState& p = state.Profile;
  QString text = state.QText(DeleteMacroQuestionText).arg(ShownName(QString::fromStdU16String(p.Library.At(i).name.Units())));
  const std::vector<KeyUse> uses = KeysUsingMacro(p, i);
  // Without users, the question gets the no-key line instead of a key list.
  if (uses.empty()) return (text + u'\n' + state.QText(NoKeyUsesText)).toStdU16String();
  QStringList keys;
  for (const KeyUse& use : uses) {
    const QString number = QString::number(use.key + 1);
    // Only mode A is shown and downloaded; a file may still use the others.
    keys << (use.mode == 0 ? state.QText(UsingKeyText).arg(number)
                           : state.QText(UsingKeyOfModeText).arg(number, QChar(u'A' + use.mode)));
  }
  text += u'\n' + state.QText(uses.size() == 1 ? OneKeyUsesText : KeysUseText).arg(keys.join(QStringLiteral(", ")));
  return text.toStdU16String();
}

bool DeleteMacro(KeyCfgState& state, std::size_t i) {
  if (i >= state.Profile.Library.Count()) return false;
  const QString name = ShownName(QString::fromStdU16String(state.Profile.Library.At(i).name.Units()));
  // The name is taken before the removal because the step is named after a macro that will be
  // gone; RemoveMacro gets the language's text for the keys that lose it.
  if (!RecordStep(state, {DeleteMacroStepText, {name}}, [&state, i] { return state.Profile.RemoveMacro(i, state.Text(DisappearText)); }))
    return false;
  // Later macros have moved down one place, so any kept selection could point at a different
  // macro.
  state.SelectedMacro = -1;
  return true;
}

bool AssignMacro(KeyCfgState& state, std::size_t i) {
  ProfileState& p = state.Profile;
  if (i >= p.Library.Count()) return false;
  // The entry is held by value before the move changes positions; the lambda's reference to it
  // stays valid because RecordStep runs the lambda before returning.
  const MacroEntry macro = p.Library.At(i);
  const QString name = ShownName(QString::fromStdU16String(macro.name.Units()));
  return RecordStep(state, {KeyStepText, {CurrentKeyNumber(state), name}}, [&state, &p, &macro, i] {
    const std::optional<std::size_t> t = MoveMacroToEnd(p, i, macro.name.Units(), macro.body);
    // Without a new position the step ends here and ASSIGN reports false.
    if (!t) return false;
    state.SelectedMacro = static_cast<std::int32_t>(*t);
    // The move and the assignment happen inside one op, so RecordStep keeps them as a single step
    // that undoes together.
    return AssignLibraryMacro(state, *t);
  });
}

}  // namespace v72
