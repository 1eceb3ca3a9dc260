#pragma once
// The events of a YAML text through libfyaml's event parser, which streams: no document tree is
// built beside the profile. The bytes pass a UTF-8 check and the input guard on their way in.

#include <cstdint>
#include <memory>

#include "profiletext/TextEvents.h"

namespace v72 {

// More than `limit` bytes are refused: the parser keeps what it has read.
std::unique_ptr<TextEventSource> MakeYamlEvents(const TextSource& source, std::int64_t limit);

}  // namespace v72
