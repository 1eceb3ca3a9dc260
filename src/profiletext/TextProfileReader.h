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

// Hands the parser the next bytes: how many were put into `data` (0 at the end), or -1 when
// reading failed, with the system's reason in `error`.
using TextSource = std::function<std::int64_t(char* data, std::int64_t max, QString& error)>;

// Reads a whole text profile. With `macros` null the library is read and checked but not kept.
// The parser keeps what it has read, so more than `limit` bytes are refused.
std::optional<TextReadFailure> ReadProfileText(const TextSource& source, KeyProfile& profile,
                                               std::vector<MacroEntry>* macros,
                                               std::int64_t limit = MaxProfileTextSize);
std::optional<TextReadFailure> ParseProfileText(QByteArrayView text, KeyProfile& profile,
                                                std::vector<MacroEntry>* macros);

}  // namespace v72
