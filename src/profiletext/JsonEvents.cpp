/*
 * A strict JSON reader that turns a TextSource into the same TextEvent stream the YAML path gives:
 * stream start, one document start, mapping, sequence and scalar events, document end and stream
 * end. Next is a state machine over Phase. Inside the document, a stack of Level records what each
 * open object or array expects, so Value picks the next event from one byte of lookahead. Bytes
 * arrive in chunks through Peek, Take and Fill, which keep line and column, and every broken rule
 * goes to RefuseText with its position. Each call returns a reference to one member event, which
 * the next call overwrites.
 */
#include "profiletext/JsonEvents.h"

#include <string>
#include <vector>

#include "profiletext/InputGuard.h"

namespace v72 {

namespace {

// Each Fill asks the source for at most this many bytes; the buffer is sized to match.
constexpr std::int64_t ChunkSize = 64 * 1024;

class JsonEvents final : public TextEventSource {
 public:
  // `source_` is kept as a reference, so the source must outlive the reader.
  JsonEvents(const TextSource& source, std::int64_t limit) : source_(source), limit_(limit), buffer_(ChunkSize) {}

  // Input that is empty or only white space gives StreamEnd with no document; after the document
  // ends, every later call gives StreamEnd.
  const TextEvent& Next() override {
    current_ = TextEvent{};
    switch (phase_) {
      case Phase::Stream:
        phase_ = Phase::Document;
        return Emit(TextEventType::StreamStart);
      case Phase::Document:
        SkipSpace();
        if (Peek() < 0) return Emit(TextEventType::StreamEnd);
        // 0xEF here is the first byte of a UTF-8 byte order mark, refused before any value.
        if (Peek() == 0xEF) NotJson("a byte order mark; JSON has none");
        phase_ = Phase::Values;
        return Emit(TextEventType::DocumentStart);
      case Phase::Values: return Value();
      case Phase::End:
        phase_ = Phase::Done;
        return Emit(TextEventType::StreamEnd);
      case Phase::Done: break;
    }
    return Emit(TextEventType::StreamEnd);
  }

 private:
  enum class Phase { Stream, Document, Values, End, Done };
  // What a collection expects next.
  enum class Want { FirstKeyOrEnd, Key, Colon, Value, FirstValueOrEnd, CommaOrEnd };
  // `object` is true for "{...}", and `want` is what that collection accepts next.
  struct Level {
    bool object;
    Want want;
  };

  // Events are emitted before their first byte is taken, so `at` is where the token begins.
  const TextEvent& Emit(TextEventType type) {
    current_.type = type;
    current_.at = {line_, column_};
    return current_;
  }

  // Prefixes every message so that the refusal says the text is not JSON.
  [[noreturn]] void NotJson(const std::string& why) { RefuseText({line_, column_}, "not JSON: " + why); }

  // The next byte without taking it, or -1 at the end.
  int Peek() {
    // Refills only when the buffer is used up; a Fill that gets nothing means the end.
    if (at_ == end_ && !Fill()) return -1;
    return static_cast<unsigned char>(buffer_[static_cast<std::size_t>(at_)]);
  }
  // Only called after Peek has shown a byte. UTF-8 continuation bytes do not advance the column,
  // so "é" (two bytes) counts as one column.
  void Take() {
    const auto c = static_cast<unsigned char>(buffer_[static_cast<std::size_t>(at_++)]);
    if (c == '\n') ++line_, column_ = 1;
    else if ((c & 0xC0) != 0x80) ++column_;
  }
  // A negative count from the source is a read failure, thrown with its third field true so the
  // caller treats it as unreadable. The total is checked after each read, so the chunk holding the
  // first byte past `limit` is refused. Once a read gives 0, `ended_` stops later Peeks from
  // asking again.
  bool Fill() {
    if (ended_) return false;
    QString error;
    const std::int64_t got = source_(buffer_.data(), ChunkSize, error);
    if (got < 0) throw TextRefusal{{line_, column_}, error.toStdString(), true};
    total_ += got;
    if (total_ > limit_) RefuseText({line_, column_}, "the file is larger than " + std::to_string(limit_) + " bytes");
    at_ = 0;
    end_ = got;
    ended_ = got == 0;
    return got > 0;
  }

  void SkipSpace() {
    for (int c = Peek(); c == ' ' || c == '\t' || c == '\n' || c == '\r'; c = Peek()) Take();
  }

  // Loops without an event only after a colon or a comma, which give no event of their own.
  const TextEvent& Value() {
    for (;;) {
      SkipSpace();
      const int c = Peek();
      // With nothing open, the first visit reads the root value and the second visit requires the
      // end of input.
      if (levels_.empty()) {
        if (rootDone_) {
          if (c >= 0) NotJson("more after the end of the document");
          phase_ = Phase::End;
          return Emit(TextEventType::DocumentEnd);
        }
        rootDone_ = true;
        return Item(c);
      }
      Level& level = levels_.back();
      if (c < 0) NotJson(level.object ? "the file ends inside an object; expected }" : "the file ends inside an array; expected ]");
      switch (level.want) {
        case Want::FirstKeyOrEnd:
          if (c == '}') return Close();
          [[fallthrough]];
        // "{}" closes at FirstKeyOrEnd, but after a comma Key refuses "}": `{"a":1,}` is a
        // trailing comma.
        case Want::Key:
          if (c == '}') NotJson("a comma before }");
          if (c != '"') Unexpected(c, "a member name in double quotes");
          level.want = Want::Colon;
          return String();
        case Want::Colon:
          if (c != ':') Unexpected(c, "a colon after the member name");
          Take();
          level.want = Want::Value;
          continue;
        case Want::FirstValueOrEnd:
          if (c == ']') return Close();
          [[fallthrough]];
        // In an array after a comma, "]" is refused as a trailing comma. In an object, "]" goes on
        // to Item and is refused there as not a value.
        case Want::Value:
          if (c == ']' && !level.object) NotJson("a comma before ]");
          level.want = Want::CommaOrEnd;
          return Item(c);
        case Want::CommaOrEnd:
          if (c == ',') {
            Take();
            level.want = level.object ? Want::Key : Want::Value;
            continue;
          }
          if (c == (level.object ? '}' : ']')) return Close();
          Unexpected(c, level.object ? "a comma or }" : "a comma or ]");
      }
    }
  }

  // The end event is positioned at the closing bracket, which is taken after the emit.
  const TextEvent& Close() {
    const bool object = levels_.back().object;
    Emit(object ? TextEventType::MappingEnd : TextEventType::SequenceEnd);
    Take();
    levels_.pop_back();
    return current_;
  }

  // levels_.size() + 1 > 32 lets 32 levels open and refuses the 33rd, the same bound the YAML
  // input guard uses.
  const TextEvent& Item(int c) {
    if (c == '{' || c == '[') {
      if (static_cast<int>(levels_.size()) + 1 > InputGuard::MaxNesting)
        RefuseText({line_, column_}, "nesting deeper than " + std::to_string(InputGuard::MaxNesting) +
                                         " levels of brackets; a profile needs at most 5");
      Emit(c == '{' ? TextEventType::MappingStart : TextEventType::SequenceStart);
      Take();
      levels_.push_back({c == '{', c == '{' ? Want::FirstKeyOrEnd : Want::FirstValueOrEnd});
      return current_;
    }
    if (c == '"') return String();
    if (c == '-' || (c >= '0' && c <= '9')) return Number();
    // Bare letters go to Word, so the refusal can quote the word itself.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return Word();
    Unexpected(c, "a value");
  }

  // The first byte picks the message: end of input, a single quote, a comment sign, a word, or
  // anything else quoted.
  [[noreturn]] void Unexpected(int c, const std::string& expected) {
    if (c < 0) NotJson("the file ends; expected " + expected);
    if (c == '\'') NotJson("a string in single quotes; JSON strings are in double quotes");
    if (c == '#' || c == '/') NotJson("a comment; JSON has none");
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80)
      NotJson("a word without quotes; expected " + expected);
    NotJson("expected " + expected + ", found " + QuoteText(std::string(1, static_cast<char>(c))));
  }

  // Takes up to 40 letters, digits or underscores, and only true, false and null pass: "True" is
  // refused, and the message points at the start of the word.
  const TextEvent& Word() {
    Emit(TextEventType::Scalar);
    text_.clear();
    // Enough of the word to say it; a literal is at most five letters.
    for (int c = Peek(); text_.size() < 40 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                               (c >= '0' && c <= '9') || c == '_');
         c = Peek()) {
      text_ += static_cast<char>(c);
      Take();
    }
    if (text_ != "true" && text_ != "false" && text_ != "null")
      RefuseText(current_.at, "not JSON: the word " + QuoteText(text_) +
                                  " without quotes; JSON strings are in double quotes");
    current_.text = text_;
    current_.plain = true;
    return current_;
  }

  // Returns whether at least one digit was taken; the digits are added to text_.
  bool Digits() {
    bool any = false;
    for (int c = Peek(); c >= '0' && c <= '9'; c = Peek(), any = true) {
      text_ += static_cast<char>(c);
      Take();
    }
    return any;
  }

  // Follows the JSON number grammar and keeps the text as written, without converting it.
  // "-0.5e+3" passes; "01" is refused at the 1, and "-", "1." and "1e" are refused for missing
  // digits.
  const TextEvent& Number() {
    Emit(TextEventType::Scalar);
    text_.clear();
    if (Peek() == '-') {
      text_ += '-';
      Take();
    }
    if (Peek() == '0') {
      text_ += '0';
      Take();
      if (Peek() >= '0' && Peek() <= '9') NotJson("a number with a leading zero");
    } else if (!Digits()) {
      NotJson("a minus sign without digits");
    }
    if (Peek() == '.') {
      text_ += '.';
      Take();
      if (!Digits()) NotJson("a decimal point without digits after it");
    }
    if (Peek() == 'e' || Peek() == 'E') {
      text_ += static_cast<char>(Peek());
      Take();
      if (Peek() == '+' || Peek() == '-') {
        text_ += static_cast<char>(Peek());
        Take();
      }
      if (!Digits()) NotJson("an exponent without digits");
    }
    current_.text = text_;
    current_.plain = true;
    return current_;
  }

  int HexDigitAhead() {
    const int c = Peek();
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    NotJson("\\u needs four hex digits");
  }

  // Four hex digits, most significant first: "00e9" gives 0xE9.
  unsigned Unit() {
    unsigned v = 0;
    for (int i = 0; i < 4; ++i) {
      v = v * 16 + static_cast<unsigned>(HexDigitAhead());
      Take();
    }
    return v;
  }

  // Code points as UTF-8; a lone surrogate in its three-byte form, which the reader refuses
  // with the words that say how a profile keeps one.
  void Append(char32_t c) {
    // Standard UTF-8 by range: 0xE9 gives C3 A9, and a lone 0xD800 gives ED A0 80.
    if (c < 0x80) {
      text_ += static_cast<char>(c);
    } else if (c < 0x800) {
      text_ += static_cast<char>(0xC0 | (c >> 6));
      text_ += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      text_ += static_cast<char>(0xE0 | (c >> 12));
      text_ += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      text_ += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      text_ += static_cast<char>(0xF0 | (c >> 18));
      text_ += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      text_ += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      text_ += static_cast<char>(0x80 | (c & 0x3F));
    }
  }

  // After a backslash: the escape's character or code unit. A high surrogate waits for the
  // escape after it, which joins it when it is the low half of the pair.
  void Escape() {
    const int c = Peek();
    if (c == 'u') {
      Take();
      const char32_t u = Unit();
      if (u >= 0xDC00 && u <= 0xDFFF && pendingHigh_) {
        Append(0x10000 + ((pendingHigh_ - 0xD800) << 10) + (u - 0xDC00));
        pendingHigh_ = 0;
        return;
      }
      FlushHigh();
      if (u >= 0xD800 && u <= 0xDBFF) pendingHigh_ = u;
      else Append(u);
      return;
    }
    FlushHigh();
    // `from[i]` maps to `to[i]` for the eight escapes; any other character after a backslash is
    // refused.
    static constexpr char from[] = "\"\\/bfnrt";
    static constexpr char to[] = "\"\\/\b\f\n\r\t";
    for (int i = 0; i < 8; ++i) {
      if (c == from[i]) {
        text_ += to[i];
        Take();
        return;
      }
    }
    if (c < 0) NotJson("the file ends inside a string");
    NotJson("an escape JSON does not have: \\" + std::string(1, static_cast<char>(c)));
  }
  void FlushHigh() {
    if (pendingHigh_) Append(pendingHigh_);
    pendingHigh_ = 0;
  }

  // Accepts only well-formed UTF-8: a lead byte from C2 to DF takes one continuation byte, E0 to
  // EF two, and F0 to F4 three. The first continuation range is narrowed to shut out overlong
  // forms (E0, F0), encoded surrogates (ED) and code points above 10FFFF (F4). A bad continuation
  // is refused at the lead byte's position.
  void Utf8Sequence(int lead) {
    int n;
    int low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) n = 1;
    else if (lead >= 0xE0 && lead <= 0xEF) n = 2, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    else if (lead >= 0xF0 && lead <= 0xF4) n = 3, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    else RefuseText({line_, column_}, "not UTF-8 text");
    const TextPos at{line_, column_};
    text_ += static_cast<char>(lead);
    Take();
    for (int i = 0; i < n; ++i) {
      const int c = Peek();
      if (c < low || c > high) RefuseText(at, "not UTF-8 text");
      low = 0x80, high = 0xBF;
      text_ += static_cast<char>(c);
      Take();
    }
  }

  const TextEvent& String() {
    Emit(TextEventType::Scalar);
    Take();   // the quote
    text_.clear();
    for (;;) {
      const int c = Peek();
      if (c < 0) RefuseText(current_.at, "not JSON: the file ends inside this string");
      if (c == '\\') {
        Take();
        Escape();
        continue;
      }
      FlushHigh();
      if (c == '"') {
        Take();
        break;
      }
      // Raw bytes below 0x20, tab and newline included, must be written as escapes.
      if (c < 0x20) NotJson("a control character in a string; write it as an escape such as \\n or \\u0001");
      else if (c >= 0x80) Utf8Sequence(c);
      else {
        text_ += static_cast<char>(c);
        Take();
      }
    }
    current_.text = text_;
    return current_;
  }

  const TextSource& source_;
  const std::int64_t limit_;
  std::vector<char> buffer_;
  std::int64_t at_ = 0, end_ = 0, total_ = 0;
  bool ended_ = false;
  int line_ = 1, column_ = 1;
  Phase phase_ = Phase::Stream;
  std::vector<Level> levels_;
  bool rootDone_ = false;
  std::string text_;
  // Zero means no high surrogate is waiting; no high surrogate has that value.
  char32_t pendingHigh_ = 0;
  TextEvent current_;
};

}  // namespace

// The source is held by reference and must outlive the returned reader.
std::unique_ptr<TextEventSource> MakeJsonEvents(const TextSource& source, std::int64_t limit) {
  return std::make_unique<JsonEvents>(source, limit);
}

}  // namespace v72
