#pragma once
// The key menu's commands and rules, without widgets: what Default, Macro Off and a macro item
// write into the current key, which item carries the check mark, which macro items exist.

#include <cstddef>
#include <cstdint>
#include <vector>

#include <QString>

namespace v72 {

struct KeyCfgState;

// The key number 1..15 of a key control from its objectName ("TntLabel7", "bsSkinButton12");
// 0 when the name has neither prefix or no number after it.
int KeyNumberOf(const QString& objectName);

// The macro number of a key menu item named "Macro" + number; 0 when it is not a number.
std::size_t MacroNumberOf(const QString& itemName);

// Default: the current key's default key, AssignCode 4, ModifiedLevel 3.
void ApplyDefault(KeyCfgState& state);

// Macro Off: the empty action, text 18, AssignCode 2, ModifiedLevel 3.
void ApplyMacroOff(KeyCfgState& state);

// Gives the current key library macro m (its name, its 34 bytes, AssignCode 10 + m),
// ModifiedLevel 3. False when there is no macro m.
bool AssignLibraryMacro(KeyCfgState& state, std::size_t m);

// The key menu item that carries the check mark for an AssignCode.
enum class KeyMenuItem { None, SingleKey, MacroOff, MouseButton, Default, Macro };
struct KeyMenuCheck {
  KeyMenuItem item = KeyMenuItem::None;
  std::size_t macro = 0;   // for KeyMenuItem::Macro
};
KeyMenuCheck CheckFor(std::int32_t assignCode, std::size_t macroCount);

// The macro section of the key menu for n macros: the items in list order (the first 256, and
// always the last twelve so that a long library still shows its newest macros), only the last
// twelve visible, and "More..." when there are more than twelve.
inline constexpr std::size_t MacroMenuLimit = 256;
inline constexpr std::size_t MacroMenuVisible = 12;
struct MacroMenuItem {
  std::size_t index;
  bool visible;
};
struct MacroMenuPlan {
  std::vector<MacroMenuItem> items;
  bool more = false;
};
MacroMenuPlan PlanMacroMenu(std::size_t macroCount);

// A profile text as a menu item caption: as ShownName shows it (one line: a tab, the shortcut
// column, and line breaks as their symbols) with "&" doubled (no mnemonic).
QString MenuItemText(const QString& text);

// A menu caption as a tool tip: without its mnemonic ("&Help" -> "Help", "ヘルプ(&H)" -> "ヘルプ").
QString HintText(const QString& caption);

}  // namespace v72
