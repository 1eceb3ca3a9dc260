/*
 * Widget-free rules behind the key menu. It reads key and macro numbers from object names.
 * Default, Macro Off and a library macro each record one undo step that writes the current slot
 * and its AssignCode. It also picks the checked item for an AssignCode, plans which macro items
 * exist and are visible, and turns captions into menu item texts and tool tips.
 */
#include "keycfg/KeyCommands.h"

#include <algorithm>

#include <QRegularExpression>

#include "profile/DefaultKeys.h"
#include "keycfg/KeyCfgState.h"
#include "platform/PlainText.h"
#include "keycfg/ProfileHistory.h"
#include "lang/TextTable.h"

namespace v72 {

namespace {

// Returns the int after `prefix`, or -1 when the prefix is absent, nothing follows it, any
// character is not a digit, or toInt overflows. For example, "Macro12" gives 12 and "Macro+1"
// gives -1.
int NumberAfter(const QString& name, QLatin1StringView prefix) {
  if (!name.startsWith(prefix)) return -1;
  const QStringView rest = QStringView(name).mid(prefix.size());
  // The digit test comes first so that only plain digits count; toInt alone would accept a sign.
  if (rest.isEmpty() || !std::all_of(rest.begin(), rest.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
    return -1;
  bool ok = false;
  const int n = rest.toInt(&ok);
  return ok ? n : -1;
}

}  // namespace

int KeyNumberOf(const QString& objectName) {
  for (const auto prefix : {QLatin1StringView("TntLabel"), QLatin1StringView("bsSkinButton")}) {
    const int n = NumberAfter(objectName, prefix);
    // A number outside 1..KeyCount under one prefix falls through to the next prefix; "TntLabel0"
    // ends as 0.
    if (n >= 1 && n <= KeyCount) return n;
  }
  return 0;
}

std::size_t MacroNumberOf(const QString& itemName) {
  const int n = NumberAfter(itemName, QLatin1StringView("Macro"));
  // A name that fails to parse gives 0, the same as "Macro0".
  return n < 0 ? 0 : static_cast<std::size_t>(n);
}

void ApplyDefault(KeyCfgState& state) {
  RecordStep(state, {KeyStepText, {CurrentKeyNumber(state)}, 20}, [&state] {
    ProfileState& p = state.Profile;
    // The remainder by KeyCount keeps the index within the key range used to read DefaultKeys.
    const int key = p.CurrentIndex() % KeyCount;
    const DefaultKey& d = DefaultKeys[static_cast<std::size_t>(key)];
    p.WriteCurrentSlot(SingleKeyAction(d.code), d.name);
    p.SetAssignCode(AssignDefault);
    p.ModifiedLevel = KeyChangedLevel;
    return true;
  });
}

void ApplyMacroOff(KeyCfgState& state) {
  RecordStep(state, {KeyStepText, {CurrentKeyNumber(state)}, 18}, [&state] {
    ProfileState& p = state.Profile;
    // The label is text 18 in the current language, the same text that names the undo step.
    p.WriteCurrentSlot(EmptyAction(), state.Text(18));
    p.SetAssignCode(AssignMacroOff);
    p.ModifiedLevel = KeyChangedLevel;
    return true;
  });
}

bool AssignLibraryMacro(KeyCfgState& state, std::size_t m) {
  ProfileState& p = state.Profile;
  // Tested before RecordStep, so a missing macro records no step.
  if (m >= p.Library.Count()) return false;
  const QString name = QString::fromStdU16String(p.Library.At(m).name.Units());
  return RecordStep(state, {KeyStepText, {CurrentKeyNumber(state), ShownName(name)}}, [&p, m] {
    const MacroEntry& macro = p.Library.At(m);
    p.WriteCurrentSlot(macro.body, macro.name.Units());
    p.SetAssignCode(AssignMacroBase + static_cast<std::int32_t>(m));
    p.ModifiedLevel = KeyChangedLevel;
    return true;
  });
}

KeyMenuCheck CheckFor(std::int32_t code, std::size_t macroCount) {
  // Macro codes are checked against the library size: a code past the end checks no item.
  if (code >= AssignMacroBase) {
    const auto m = static_cast<std::size_t>(code - AssignMacroBase);
    if (m < macroCount) return {KeyMenuItem::Macro, m};
    return {};
  }
  switch (code) {
    case AssignSingleKey: return {KeyMenuItem::SingleKey};
    case AssignMacroOff: return {KeyMenuItem::MacroOff};
    case AssignMouseButton: return {KeyMenuItem::MouseButton};
    case AssignDefault: return {KeyMenuItem::Default};
    default: return {};
  }
}

MacroMenuPlan PlanMacroMenu(std::size_t n) {
  MacroMenuPlan plan;
  // Example with n = 20: firstVisible is 8 and head is 20, so items 0..7 are hidden, 8..19 are
  // visible and "More..." is shown. With n = 300, items 0..255 are hidden, 288..299 are added
  // visible, and 256..287 are left out.
  plan.more = n > MacroMenuVisible;
  const std::size_t firstVisible = n > MacroMenuVisible ? n - MacroMenuVisible : 0;
  const std::size_t head = std::min(n, MacroMenuLimit);
  for (std::size_t i = 0; i < head; ++i) plan.items.push_back({i, i >= firstVisible});
  // Starting at the larger of head and firstVisible keeps any index from being added twice.
  for (std::size_t i = std::max(head, firstVisible); i < n; ++i) plan.items.push_back({i, true});
  return plan;
}

QString MenuItemText(const QString& text) {
  QString t = ShownName(text);
  // Doubling each "&" makes Qt show it literally instead of taking it as a mnemonic marker.
  t.replace(u'&', QStringLiteral("&&"));
  return t;
}

QString HintText(const QString& caption) {
  QString t = caption;
  // Removes a whole bracketed mnemonic, a "(&" plus one character plus ")", as in "ヘルプ(&H)".
  static const QRegularExpression bracketed(QStringLiteral("\\(&[^&()]\\)"));
  t.remove(bracketed);
  QString out;
  for (qsizetype i = 0; i < t.size(); ++i) {
    // Each "&" is dropped and the character after it is kept unchanged, so "&Help" gives "Help". A
    // lone "&" at the very end is kept.
    if (t[i] == u'&' && i + 1 < t.size()) ++i;   // "&&" stands for one "&"
    out += t[i];
  }
  return out.trimmed();
}

}  // namespace v72
