#pragma once
// Looks at what a download will write before the first report goes out: the 15 key actions
// of mode 0. The keypad cannot be read back, so a macro that leaves a key down, a key whose
// macro was deleted or events the keypad cannot play are said now or not at all.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

#include "macro/KeyNames.h"
#include "profile/KeyProfile.h"
#include "macro/MacroEncoding.h"

namespace v72 {

enum class DownloadCheck {
  StuckKey,         // a macro presses a key (or button) and never releases it
  DeletedMacro,     // the key's macro was deleted from the library; the key does nothing
  MissingMacro,     // the key is set to a library entry the profile does not hold
  ZeroCode,         // an event with key code 0: no key at all
  UnsendableCode,   // a code outside what the keypad plays in this kind of action
  UnknownPlayMode,  // byte 32 is none of the kinds the keypad knows
};

struct DownloadFinding {
  DownloadCheck check;
  int key = 0;             // 1..15, as on the keypad
  int event = 0;           // 1..16; 0 when the finding is about the whole key
  std::uint8_t code = 0;   // the event's key code (UnknownPlayMode: the kind byte)
  bool release = false;    // the event is a release
  int macro = -1;          // MissingMacro: the library entry the key is set to

  bool operator==(const DownloadFinding&) const = default;
};

struct DownloadCheckOptions {
  // Display texts that mark a key left on a deleted macro (a language pack has its own).
  std::vector<std::u16string> disappearTexts{u"Macro Disappear"};
  // Entries of the macro library; unknown (the loader skips the library) checks no codes.
  std::optional<std::size_t> macroCount;
};

// Mode 0, keys 1..15 in order, each key's findings in event order.
std::vector<DownloadFinding> CheckDownload(const KeyProfile& profile, const DownloadCheckOptions& options = {});

// The findings of one key action alone, as key `key` (1..15).
std::vector<DownloadFinding> CheckKeyAction(int key, const KeyAction& action);

// The events of one action the keypad plays: slot 0 up to the one carrying the last-event
// bit, or without one up to the last slot that is not all zero.
int PlayedEventCount(const KeyAction& action);

// The words of one finding line; KeyCfgTool passes its language's, V72CmdLoader these.
struct FindingLineWords {
  // A pack's values lose their end blanks: the space after these is put in by the line.
  QString keyEvent = QStringLiteral("Key %1, event %2 (%3):");
  QString key = QStringLiteral("Key %1:");
  QString stuck = QStringLiteral("%1 is pressed and never released; it would stay down on the computer");
  QString deleted = QStringLiteral("its macro was deleted; the key does nothing");
  QString missing = QStringLiteral("it is set to macro %1 of the macro list, which the profile does not hold");
  QString zero = QStringLiteral("key code 0 is no key; the keypad has nothing to send for it");
  QString unsendable = QStringLiteral("code %1 is not one the keypad can play here (keys 1-114; mouse buttons "
                                      "115-117 only as a key's single assignment)");
  QString playMode = QStringLiteral("play mode 0x%1 is none the keypad knows (0xa0-0xa3)");
  QString leftMouse = QStringLiteral("left mouse button");
  QString middleMouse = QStringLiteral("middle mouse button");
  QString rightMouse = QStringLiteral("right mouse button");
  QString codeN = QStringLiteral("code %1");
  EventWords event;   // "press", "release" after the key's name
};

// The key's name as the lists show it ("A", "Num Enter", "left mouse button", "code 200").
QString CodeName(std::uint8_t code, const KeyNameSource& names = UsKeyNames(), const FindingLineWords& words = {});

// One line for the user, naming the key and the event: "Key 3, event 2 (A  press): ...".
QString FindingText(const DownloadFinding& finding, const KeyNameSource& names = UsKeyNames(),
                    const FindingLineWords& words = {});
QStringList FindingTexts(const std::vector<DownloadFinding>& findings, const KeyNameSource& names = UsKeyNames());

// The question before a download with findings, answered "Download anyway" or "Cancel".
// Lists at most `shown` findings and counts the rest.
inline constexpr char DownloadAnywayText[] = "Download anyway";
inline constexpr char CancelDownloadText[] = "Cancel";
// The words around the findings; KeyCfgTool passes its language's.
struct FindingsWords {
  QString oneHeading = QStringLiteral("This profile has a key that may not work as meant:");
  QString manyHeading = QStringLiteral("This profile has %1 things that may not work as meant:");
  QString more = QStringLiteral("... and %1 more");
  QString question = QStringLiteral("The keypad cannot be read back: what is sent now is what its keys will do. "
                                    "Download anyway?");
  FindingLineWords line;
};
QString FindingsQuestion(const std::vector<DownloadFinding>& findings, int shown = 12,
                         const KeyNameSource& names = UsKeyNames(), const FindingsWords& words = {});
// The findings alone: a heading line, then one line each (at most `shown`, the rest counted).
QString FindingsSummary(const std::vector<DownloadFinding>& findings, int shown = 12,
                        const KeyNameSource& names = UsKeyNames(), const FindingsWords& words = {});

}  // namespace v72
