#pragma once
// Reads the text form of a profile (YAML, or JSON of the same schema) through libfyaml's
// event parser, so no document tree is built beside the profile. All or nothing: a file that breaks a
// rule of YAML or of the model is refused with its line and column and changes nothing.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QByteArrayView>
#include <QString>

#include "profile/KeyProfile.h"
#include "profile/MacroLibrary.h"
#include "profiletext/TextEvents.h"
#include "profiletext/TextSyntax.h"

namespace v72 {

// The largest text profile read: the canonical text of 65,535 macros with the longest names
// written out in escapes stays well below it.
inline constexpr std::int64_t MaxProfileTextSize = 256ll * 1024 * 1024;

struct TextReadFailure {
  int line = 1;     // from 1
  int column = 1;   // from 1
  QString message;  // what was expected there
  bool unreadable = false;   // reading the bytes failed (not what they say)
};

// "line 3, column 7: <message>"
QString TextFailureReason(const TextReadFailure& failure);

// Reads a whole text profile. With `macros` null the library is read and checked but not kept.
// The parser keeps what it has read, so more than `limit` bytes are refused. JSON is read as
// strict JSON: what is YAML but not JSON is refused.
std::optional<TextReadFailure> ReadProfileText(const TextSource& source, KeyProfile& profile,
                                               std::vector<MacroEntry>* macros,
                                               std::int64_t limit = MaxProfileTextSize,
                                               TextSyntax syntax = TextSyntax::Yaml);
std::optional<TextReadFailure> ParseProfileText(QByteArrayView text, KeyProfile& profile,
                                                std::vector<MacroEntry>* macros,
                                                TextSyntax syntax = TextSyntax::Yaml);

}  // namespace v72
