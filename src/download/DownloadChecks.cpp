/*
 * Checks, before a download, the bytes of mode 0's keys and turns the findings into lines for the
 * user. CheckDownload builds the same DeviceImage the download sends and copies each key's action
 * out of it. It adds the key's assignment findings (a deleted or missing macro) from the profile
 * and the options, then hands the action to CheckKey. CheckKey reports an unknown kind, then zero
 * or unplayable codes, then presses never released. FindingText, FindingsSummary and
 * FindingsQuestion word the findings with caller-given words, falling back to the defaults.
 */
#include "download/DownloadChecks.h"

#include <algorithm>
#include <array>
#include <optional>

#include "download/DeviceImage.h"
#include "macro/KeyCodes.h"
#include "macro/MacroEncoding.h"

namespace v72 {

namespace {

bool IsMacroKind(std::uint8_t kind) { return kind == PlayOnce || kind == RepeatWhileDown || kind == RepeatUntilPressed; }
bool IsKnownKind(std::uint8_t kind) { return IsMacroKind(kind) || kind == SingleKeyKind; }
bool IsMouseCode(std::uint8_t code) { return code >= LeftMouseCode && code <= RightMouseCode; }

// What the keypad plays for each kind: macros play keyboard keys only (the editor neither
// records nor shows anything else); a single assignment may also be a mouse button.
bool Playable(std::uint8_t kind, std::uint8_t code) {
  if (kind == SingleKeyKind) return IsKeyboardCode(code) || IsMouseCode(code);
  return IsKeyboardCode(code);
}

void CheckKey(int key, const KeyAction& action, std::vector<DownloadFinding>& out) {
  const std::uint8_t kind = action[KindByte];
  // The kind byte is reported in the code field with event 0. The scan goes on, and since an
  // unknown kind is not SingleKeyKind, only keyboard codes pass and stuck presses are still
  // checked.
  if (!IsKnownKind(kind)) out.push_back({DownloadCheck::UnknownPlayMode, key, 0, kind, false, -1});

  const int played = PlayedEventCount(action);
  // The press that left each code down, as an event number; 0 = up.
  std::array<int, 256> downSince{};
  for (int i = 0; i < played; ++i) {
    const MacroEvent e = EventAt(action, static_cast<std::size_t>(i));
    const int number = i + 1;
    // Zero and unplayable events are reported and skipped, so they never count as a press or a
    // release.
    if (e.code == 0) {
      out.push_back({DownloadCheck::ZeroCode, key, number, 0, e.Release(), -1});
      continue;
    }
    if (!Playable(kind, e.code)) {
      out.push_back({DownloadCheck::UnsendableCode, key, number, e.code, e.Release(), -1});
      continue;
    }
    // Only the first press while the code is up is kept. For example, A pressed at events 2 and 4
    // and never released is stuck since event 2. A release of a code that is not down leaves it at
    // 0.
    if (e.Release())
      downSince[e.code] = 0;
    else if (downSince[e.code] == 0)
      downSince[e.code] = number;
  }
  // A single assignment holds its key (or button) for as long as the keypad key is held;
  // only a macro's presses must be undone by the macro itself.
  if (kind == SingleKeyKind) return;
  // Each press event sets one code, so no two stuck codes share an event number; sorting by event
  // therefore gives one clear order.
  std::vector<DownloadFinding> stuck;
  for (int code = 1; code < 256; ++code)
    if (downSince[static_cast<std::size_t>(code)] != 0)
      stuck.push_back({DownloadCheck::StuckKey, key, downSince[static_cast<std::size_t>(code)],
                       static_cast<std::uint8_t>(code), false, -1});
  std::sort(stuck.begin(), stuck.end(), [](const DownloadFinding& a, const DownloadFinding& b) { return a.event < b.event; });
  out.insert(out.end(), stuck.begin(), stuck.end());
}

// The key's name followed by the press or release word, as the event list shows it.
QString EventLabel(const DownloadFinding& f, const KeyNameSource& names, const FindingLineWords& w) {
  return QString::fromStdU16String(
      EventLineText(CodeName(f.code, names, w).toStdU16String(), f.release ? ReleaseBit : EventFlags{0}, w.event));
}

}  // namespace

// Checks only the action bytes: no assignment code or display text is looked at.
std::vector<DownloadFinding> CheckKeyAction(int key, const KeyAction& action) {
  std::vector<DownloadFinding> out;
  CheckKey(key, action, out);
  return out;
}

// Stops at the first slot with the last-event bit and counts it. Without one, the count reaches
// the last non-empty slot, so zero slots in between are counted and later reported as ZeroCode.
// Example: slots 0–2 used, the rest zero → 3; the bit in slot 5 → 6.
int PlayedEventCount(const KeyAction& action) {
  int count = 0;
  for (int i = 0; i < static_cast<int>(MaxEvents); ++i) {
    const MacroEvent e = EventAt(action, static_cast<std::size_t>(i));
    if (e.Last()) return i + 1;
    if (e.code != 0 || e.flags != 0) count = i + 1;
  }
  return count;
}

std::vector<DownloadFinding> CheckDownload(const KeyProfile& profile, const DownloadCheckOptions& options) {
  // Read from the image the download sends, so the checks see exactly those bytes.
  const DeviceImage image = BuildDeviceImage(profile);
  std::vector<DownloadFinding> out;
  for (int k = 0; k < KeyCount; ++k) {
    const int key = k + 1;
    KeyAction action{};
    std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(k * static_cast<int>(KeyActionSize)), KeyActionSize,
                action.begin());
    const std::int32_t code = profile.AssignCode[static_cast<std::size_t>(SlotIndex(0, k))];
    const std::u16string& text = profile.Slot(0, k).displayText;
    // Only an exact match of a normal key's display text counts as deleted.
    if (code == AssignNormal &&
        std::find(options.disappearTexts.begin(), options.disappearTexts.end(), text) != options.disappearTexts.end())
      out.push_back({DownloadCheck::DeletedMacro, key, 0, 0, false, -1});
    // Example: code AssignMacroBase+3 with 3 entries is missing with macro 3, which FindingText
    // shows as "macro 4".
    if (code >= AssignMacroBase && options.macroCount &&
        static_cast<std::size_t>(code - AssignMacroBase) >= *options.macroCount)
      out.push_back({DownloadCheck::MissingMacro, key, 0, 0, false, code - AssignMacroBase});
    CheckKey(key, action, out);
  }
  return out;
}

// The mouse buttons are named by the words, then the key-name source, and otherwise "code N".
QString CodeName(std::uint8_t code, const KeyNameSource& names, const FindingLineWords& w) {
  switch (code) {
    case LeftMouseCode: return w.leftMouse;
    case MiddleMouseCode: return w.middleMouse;
    case RightMouseCode: return w.rightMouse;
  }
  if (const std::optional<std::u16string> name = KeyNameOfCode(code, names)) return QString::fromStdU16String(*name);
  return w.codeN.arg(code);
}

QString FindingText(const DownloadFinding& f, const KeyNameSource& names, const FindingLineWords& w) {
  const QString where =
      (f.event > 0 ? w.keyEvent.arg(f.key).arg(f.event).arg(EventLabel(f, names, w)) : w.key.arg(f.key)) + u' ';
  switch (f.check) {
    case DownloadCheck::StuckKey: return where + w.stuck.arg(CodeName(f.code, names, w));
    case DownloadCheck::DeletedMacro: return where + w.deleted;
    case DownloadCheck::MissingMacro: return where + w.missing.arg(f.macro + 1);
    case DownloadCheck::ZeroCode: return where + w.zero;
    case DownloadCheck::UnsendableCode: return where + w.unsendable.arg(f.code);
    // The kind byte is shown as two hex digits: 7 gives "play mode 0x07".
    case DownloadCheck::UnknownPlayMode: return where + w.playMode.arg(f.code, 2, 16, QLatin1Char('0'));
  }
  return where;
}

QStringList FindingTexts(const std::vector<DownloadFinding>& findings, const KeyNameSource& names) {
  QStringList out;
  out.reserve(static_cast<qsizetype>(findings.size()));
  // Uses the default line words, whatever the names source.
  for (const DownloadFinding& f : findings) out << FindingText(f, names);
  return out;
}

QString FindingsSummary(const std::vector<DownloadFinding>& findings, int shown, const KeyNameSource& names,
                        const FindingsWords& words) {
  const int n = static_cast<int>(findings.size());
  // Any count but one takes the many-heading, so no findings reads "0 things".
  QString text = (n == 1 ? words.oneHeading : words.manyHeading.arg(n)) + QStringLiteral("\n\n");
  for (int i = 0; i < n && i < shown; ++i) text += FindingText(findings[static_cast<std::size_t>(i)], names, words.line) + u'\n';
  // Example: 15 findings with shown 12 → 12 lines, then "... and 3 more".
  if (n > shown) text += words.more.arg(n - shown) + u'\n';
  return text;
}

QString FindingsQuestion(const std::vector<DownloadFinding>& findings, int shown, const KeyNameSource& names,
                         const FindingsWords& words) {
  return FindingsSummary(findings, shown, names, words) + u'\n' + words.question;
}

}  // namespace v72
