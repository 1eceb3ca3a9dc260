#pragma once
// A profile in readable form for the terminal, and as JSON for scripts.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include <QByteArray>

#include "macro/KeyNames.h"
#include "profile/KeyProfile.h"
#include "profile/MacroLibrary.h"
#include "platform/TerminalText.h"

namespace v72 {

struct ListedEvent {
  std::uint8_t code;
  bool release;
  bool last;
  int delay;   // tenths of a second
};

// Event slots 0 up to the last one whose two bytes are not both zero.
std::vector<ListedEvent> ListedEvents(const KeyAction& action);

// QuotedText and TerminalText (TerminalText.h) show the profile's texts.

// The play mode of byte 32 as a short phrase ("play once", "single key", ...).
QByteArray KindName(std::uint8_t kind);

class JsonWriter;

// One action as the text form lists it, each line starting with `indent`.
void AppendActionText(QByteArray& out, const KeyAction& action, const char* indent, const KeyNameSource& names = UsKeyNames());
// The action's events as a JSON array.
void AppendEventsJson(JsonWriter& w, const KeyAction& action, const KeyNameSource& names = UsKeyNames());

// The 15 keys of mode `mode`: the text form (each key's line starting with `indent`), and
// the JSON array of key objects.
void AppendModeText(QByteArray& out, const KeyProfile& profile, int mode, const char* indent, const KeyNameSource& names = UsKeyNames());
void AppendModeJson(JsonWriter& w, const KeyProfile& profile, int mode, const KeyNameSource& names = UsKeyNames());

QByteArray ProfileText(const KeyProfile& profile, const MacroLibrary& library, const KeyNameSource& names = UsKeyNames());
QByteArray ProfileJson(const KeyProfile& profile, const MacroLibrary& library, const KeyNameSource& names = UsKeyNames());

}  // namespace v72
