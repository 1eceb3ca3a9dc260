#pragma once
// The events of a JSON text, read as strict JSON (RFC 8259): what a JSON reader refuses (a
// trailing comma, single quotes, a bare word, a comment, a byte order mark, a control character
// in a string) is refused at its line and column with words that say it is not JSON. It streams:
// it holds one string at a time and its nesting, which it bounds as the YAML reader does.

#include <cstdint>
#include <memory>

#include "profiletext/TextEvents.h"

namespace v72 {

// More than `limit` bytes are refused.
std::unique_ptr<TextEventSource> MakeJsonEvents(const TextSource& source, std::int64_t limit);

}  // namespace v72
