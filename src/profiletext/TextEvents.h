#pragma once
// What the text profile's reader sees of a file, whichever its syntax: a stream of events (as a
// YAML event parser gives them) with the place of each, and the refusal that ends a read.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <QString>

namespace v72 {

// Hands the parser the next bytes: how many were put into `data` (0 at the end), or -1 when
// reading failed, with the system's reason in `error`.
using TextSource = std::function<std::int64_t(char* data, std::int64_t max, QString& error)>;

struct TextPos {
  int line = 1;     // from 1
  int column = 1;   // from 1, in characters
};

// Thrown by the event sources and the reader, caught where the read began.
struct TextRefusal {
  TextPos at;
  std::string message;
  bool unreadable = false;   // reading the bytes failed (not what they say)
};

[[noreturn]] inline void RefuseText(TextPos at, std::string message) {
  throw TextRefusal{at, std::move(message), false};
}

enum class TextEventType {
  StreamStart, DocumentStart, MappingStart, MappingEnd, SequenceStart, SequenceEnd, Scalar, Alias,
  DocumentEnd, StreamEnd
};

struct TextEvent {
  TextEventType type = TextEventType::StreamStart;
  std::string_view text;   // a scalar's value, escapes resolved; valid until the next event
  bool plain = false;      // a scalar written without quotes
  TextPos at;
};

class TextEventSource {
 public:
  virtual ~TextEventSource() = default;
  // The next event; refuses (throws TextRefusal) where the file breaks its syntax.
  virtual const TextEvent& Next() = 0;
};

// "not JSON" / "not valid YAML" words and a quoted sample of a file's text, for messages.
std::string QuoteText(std::string_view s);

}  // namespace v72
