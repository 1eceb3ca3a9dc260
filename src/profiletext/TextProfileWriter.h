#pragma once
// Writes a profile in its text form (YAML, one canonical spelling): the same model always
// gives the same text, and reading that text gives the model back unit for unit.

#include <QByteArray>

#include "platform/SafeFile.h"
#include "profile/KeyProfile.h"
#include "profile/MacroLibrary.h"

namespace v72 {

// Streams the text through `write` in pieces of a fixed size. Every AssignCode must fit the
// .V72 file's 16 bits (FindCodeThatDoesNotFit), as for the binary writer.
bool WriteProfileText(const KeyProfile& profile, const MacroLibrary& library, const ChunkWriter& write);

QByteArray ProfileTextBytes(const KeyProfile& profile, const MacroLibrary& library);

}  // namespace v72
