#include "profiletext/InputGuard.h"

namespace v72 {

std::int64_t InputGuard::Scan(const char* bytes, std::int64_t n) {
  if (trip_ != Trip::None) return 0;
  for (std::int64_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (!Step(c)) return i;
    if (c == '\n') {
      ++line_;
      column_ = 1;
    } else if ((c & 0xC0) != 0x80) {
      ++column_;
    }
    ++offset_;
  }
  return n;
}

bool InputGuard::Stop(Trip trip, int line, int column) {
  trip_ = trip;
  tripLine_ = line;
  tripColumn_ = column;
  return false;
}

// A quote begins a string only where a token may begin; elsewhere it is part of a plain word
// ("don't", `a "b`), as the parser reads it.
bool InputGuard::QuoteMayStart() const {
  switch (lastSignificant_) {
    case 0:
    case '[':
    case '{':
    case ',':
    case '?': return true;
    case ':': return spaceSince_ || colonAfterJsonLike_;
    case '-': return kind_ != Kind::Flow && spaceSince_;
    default: return kind_ != Kind::Flow && !lineHasContent_;
  }
}

void InputGuard::Significant(unsigned char c) {
  if (c == ':')
    colonAfterJsonLike_ = !spaceSince_ && (lastSignificant_ == '"' || lastSignificant_ == '\'' ||
                                           lastSignificant_ == ']' || lastSignificant_ == '}');
  lastSignificant_ = c;
  spaceSince_ = false;
  lineHasContent_ = true;
}

bool InputGuard::Step(unsigned char c) {
  switch (state_) {
    case State::Comment:
      if (c == '\n') {
        state_ = State::Normal;
        spaceSince_ = true;
        lineHasContent_ = false;
      }
      return true;
    case State::Double:
      if (c == '\\') {
        state_ = State::DoubleEscape;
        escapeAfterBackslash_ = offset_ == escapedBackslashAt_ + 1;
      } else if (c == '"') {
        state_ = State::Normal;
        Significant(c);
      }
      break;
    case State::DoubleEscape:
      // libfyaml misreads an escaped backslash right before a line continuation (it drops a
      // character and adds a space): refused rather than read as another text.
      if ((c == '\n' || c == '\r') && escapeAfterBackslash_) return Stop(Trip::Misread, pairLine_, pairColumn_);
      if (c == '\\') {
        escapedBackslashAt_ = offset_;
        pairLine_ = line_, pairColumn_ = column_ - 1;
      }
      state_ = State::Double;
      break;
    case State::Single:
      if (c == '\'') state_ = State::SingleMaybeEnd;
      break;
    case State::SingleMaybeEnd:
      if (c == '\'') {
        state_ = State::Single;   // '' is a quote inside the string
        break;
      }
      state_ = State::Normal;
      Significant('\'');
      [[fallthrough]];
    case State::Normal:
      switch (c) {
        case ' ':
        case '\t':
        case '\r':
          spaceSince_ = true;
          return true;
        case '\n':
          spaceSince_ = true;
          lineHasContent_ = false;
          return true;
        case '#':
          if (spaceSince_ || lastSignificant_ == 0) {
            state_ = State::Comment;
            return true;
          }
          break;
        case '"':
        case '\'':
          if (QuoteMayStart()) {
            state_ = c == '"' ? State::Double : State::Single;
            quoteLine_ = line_, quoteColumn_ = column_;
            lineHasContent_ = true;
            if (kind_ == Kind::Undecided) kind_ = Kind::Block;
            break;
          }
          Significant(c);
          break;
        case '[':
        case '{':
          if (kind_ == Kind::Undecided) kind_ = Kind::Flow;
          if (++depth_ > MaxNesting) return Stop(Trip::TooDeep, line_, column_);
          if (depth_ == 1) outerLine_ = line_, outerColumn_ = column_;
          Significant(c);
          break;
        case ']':
        case '}':
          if (depth_ > 0 && --depth_ == 0 && kind_ == Kind::Flow) {
            // What follows a document's one collection is read as any other text.
            kind_ = Kind::Block;
            valueBytes_ = 0;
          }
          Significant(c);
          break;
        default:
          // A byte order mark before the document decides nothing.
          if (kind_ == Kind::Undecided && !(offset_ < 3 && c >= 0x80)) kind_ = Kind::Block;
          Significant(c);
          break;
      }
      break;
  }
  // Never inside a UTF-8 sequence: the parser must not see one cut.
  if (kind_ != Kind::Flow && ++valueBytes_ > MaxValueBytes && (c & 0xC0) != 0x80)
  {
    if (depth_ > 0) return Stop(Trip::TooLong, outerLine_, outerColumn_);
    if (state_ != State::Normal) return Stop(Trip::TooLong, quoteLine_, quoteColumn_);
    return Stop(Trip::TooLong, line_, column_);
  }
  return true;
}

}  // namespace v72
