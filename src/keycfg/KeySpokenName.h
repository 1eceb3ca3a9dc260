#pragma once
// What a screen reader says for a key of the keypad: its number, what kind of thing it holds
// and its text, so that a macro named "G" is not heard as the key G.

#include <cstddef>

#include <QString>

#include "profile/KeyProfile.h"

namespace v72 {

struct KeyCfgState;

// The words, in the pack's language; each %1 is the key's number, %2 its text or button.
struct KeySpokenWords {
  QString plain = QStringLiteral("Key %1: %2");   // nothing assigned, or a macro no longer there
  QString single = QStringLiteral("Key %1: single key %2");
  QString macro = QStringLiteral("Key %1: macro %2");
  QString mouse = QStringLiteral("Key %1: mouse button %2");
  QString left = QStringLiteral("left");
  QString middle = QStringLiteral("middle");
  QString right = QStringLiteral("right");
  QString byDefault = QStringLiteral("Key %1: default key %2");
  QString macroOff = QStringLiteral("Key %1: macro off");
};
KeySpokenWords KeySpokenWordsOf(const KeyCfgState& state);

// Key `key` (from 0) of mode 0, told by its AssignCode; `shownText` is the text as its label
// shows it. A mouse button is named by its code, so a renamed one still says which button.
QString KeySpokenName(const KeyProfile& profile, std::size_t macroCount, int key, const QString& shownText,
                      const KeySpokenWords& words);

// What a dialog opened for the current key says of it ("For key 3"), in the pack's language.
QString DialogForKeyText(const KeyCfgState& state);

}  // namespace v72
