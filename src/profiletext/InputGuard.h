#pragma once
// Watches a text profile's bytes before the YAML parser takes them. The parser holds every
// token of a flow collection ("[...]", "{...}") until the collection ends, hundreds of bytes for
// each byte of input, so a file of nothing but brackets would cost hundreds of times its size.
// The guard stops the input at the first byte past a bound no profile comes near:
// - nesting deeper than MaxNesting levels of brackets (a profile needs 5);
// - in a document that does not begin with a bracket, more than MaxValueBytes bytes of values
//   taken without the parser giving one event (a profile's longest value is a few KiB).
// A document that begins with a bracket (JSON) is one collection from start to end; the nesting
// bound alone holds there, and the guard reads it as exactly as the parser does: strings,
// escapes and comments are flow context's and nothing else.
// It also refuses the one spelling the parser is known to misread (Misread): an escaped
// backslash right before a line continuation in a double-quoted string.

#include <cstdint>

namespace v72 {

class InputGuard {
 public:
  static constexpr int MaxNesting = 32;
  static constexpr std::int64_t MaxValueBytes = 64 * 1024;

  enum class Trip { None, TooDeep, TooLong, Misread };

  // Looks at the next `n` bytes; returns how many of them the parser may have (all of them
  // until the guard trips, then the bytes before the one that tripped it).
  std::int64_t Scan(const char* bytes, std::int64_t n);
  // The parser gave an event: what it had taken is a value.
  void EventSeen() { valueBytes_ = 0; }

  Trip Tripped() const { return trip_; }
  // Where the guard tripped: the bracket one level too deep, or where the value that runs on
  // begins (its outermost bracket or its quote). Lines and columns from 1; columns count characters.
  int Line() const { return tripLine_; }
  int Column() const { return tripColumn_; }

 private:
  enum class State { Normal, Comment, Double, DoubleEscape, Single, SingleMaybeEnd };
  enum class Kind { Undecided, Flow, Block };

  bool Step(unsigned char c);
  bool QuoteMayStart() const;
  void Significant(unsigned char c);
  bool Stop(Trip trip, int line, int column);

  State state_ = State::Normal;
  Kind kind_ = Kind::Undecided;
  int depth_ = 0;
  std::int64_t valueBytes_ = 0;
  std::int64_t offset_ = 0;   // bytes seen, for the byte order mark at the start
  int line_ = 1, column_ = 1;
  int outerLine_ = 1, outerColumn_ = 1;   // the outermost open bracket
  int quoteLine_ = 1, quoteColumn_ = 1;   // the open quote
  std::int64_t escapedBackslashAt_ = -2;   // the second byte of the last "\\" in a string
  int pairLine_ = 1, pairColumn_ = 1;      // and where that pair begins
  bool escapeAfterBackslash_ = false;      // the escape being read follows such a pair
  unsigned char lastSignificant_ = 0;   // 0 at the start of the document
  bool spaceSince_ = true;              // white space or a line break since that character
  bool colonAfterJsonLike_ = false;     // `"a":` — a quoted key's colon, which needs no space
  bool lineHasContent_ = false;
  Trip trip_ = Trip::None;
  int tripLine_ = 1, tripColumn_ = 1;
};

}  // namespace v72
