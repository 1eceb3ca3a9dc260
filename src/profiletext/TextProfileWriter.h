#pragma once
// Writes a profile in its text form (YAML or JSON, one canonical spelling each): the same model
// always gives the same text, and reading that text gives the model back unit for unit.

#include <QByteArray>

#include "platform/SafeFile.h"
#include "profile/KeyProfile.h"
#include "profile/MacroLibrary.h"
#include "profiletext/TextSyntax.h"

namespace v72 {

// Streams the text through `write` in pieces of a fixed size. Every AssignCode must fit the
// .V72 file's 16 bits (FindCodeThatDoesNotFit), as for the binary writer.
// JSON is strict JSON (RFC 8259) of the same schema, its schema named in a "$schema" member.
bool WriteProfileText(const KeyProfile& profile, const MacroLibrary& library, const ChunkWriter& write,
                      TextSyntax syntax = TextSyntax::Yaml);

QByteArray ProfileTextBytes(const KeyProfile& profile, const MacroLibrary& library,
                            TextSyntax syntax = TextSyntax::Yaml);

}  // namespace v72
