#include "profiletext/YamlEvents.h"

#include <libfyaml.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "profiletext/InputGuard.h"

namespace v72 {

namespace {



// The parser's events, one at a time; the previous one is freed when the next is taken.
class YamlEvents final : public TextEventSource {
 public:
  YamlEvents(const TextSource& source, std::int64_t limit) : source_(source), limit_(limit) {
    // Errors are collected with their place, never printed.
    fy_diag_cfg dc;
    fy_diag_cfg_default(&dc);
    dc.fp = nullptr;
    dc.output_fn = nullptr;
    diag_ = fy_diag_create(&dc);
    if (diag_) fy_diag_set_collect_errors(diag_, true);
    fy_parse_cfg cfg{};
    cfg.flags = static_cast<fy_parse_cfg_flags>(FYPCF_QUIET | FYPCF_DEFAULT_VERSION_1_2);
    cfg.diag = diag_;
    parser_ = diag_ ? fy_parser_create(&cfg) : nullptr;
    if (parser_) fy_parser_set_input_callback(parser_, this, &YamlEvents::Read);
  }
  ~YamlEvents() override {
    if (event_) fy_parser_event_free(parser_, event_);
    if (parser_) fy_parser_destroy(parser_);
    if (diag_) fy_diag_destroy(diag_);
  }
  YamlEvents(const YamlEvents&) = delete;
  YamlEvents& operator=(const YamlEvents&) = delete;

  const TextEvent& Next() override {
    if (event_) fy_parser_event_free(parser_, event_);
    event_ = parser_ ? fy_parser_parse(parser_) : nullptr;
    if (!event_ || readFailed_ || tooLarge_ || stopped_ != Stop::None) Broken();
    guard_.EventSeen();
    RefuseTag(event_);
    // An empty value has no token of its own: it is said at its key.
    const TextPos key = current_.at;
    current_ = TextEvent{};
    current_.at = At(event_, key);
    last_ = current_.at;
    switch (event_->type) {
      case FYET_STREAM_START: current_.type = TextEventType::StreamStart; break;
      case FYET_DOCUMENT_START: current_.type = TextEventType::DocumentStart; break;
      case FYET_MAPPING_START: current_.type = TextEventType::MappingStart; break;
      case FYET_MAPPING_END: current_.type = TextEventType::MappingEnd; break;
      case FYET_SEQUENCE_START: current_.type = TextEventType::SequenceStart; break;
      case FYET_SEQUENCE_END: current_.type = TextEventType::SequenceEnd; break;
      case FYET_ALIAS: current_.type = TextEventType::Alias; break;
      case FYET_DOCUMENT_END: current_.type = TextEventType::DocumentEnd; break;
      case FYET_STREAM_END: current_.type = TextEventType::StreamEnd; break;
      case FYET_SCALAR: {
        current_.type = TextEventType::Scalar;
        std::size_t len = 0;
        const char* t = fy_token_get_text(event_->scalar.value, &len);
        current_.text = t ? std::string_view(t, len) : std::string_view();
        current_.plain = fy_token_scalar_style(event_->scalar.value) == FYSS_PLAIN;
        break;
      }
      default: Broken();
    }
    return current_;
  }

 private:
  static TextPos At(fy_event* e, TextPos fallback) {
    const fy_mark* m = fy_event_start_mark(e);
    if (!m) return fallback;
    // An alias's mark is its name's, one past the star.
    if (e->type == FYET_ALIAS && m->column > 0) return TextPos{m->line + 1, m->column};
    return TextPos{m->line + 1, m->column + 1};
  }

  // A profile has no tags: a reader that honours them may do anything a tag names.
  void RefuseTag(fy_event* e) const {
    fy_token* tag = e->type == FYET_SCALAR           ? e->scalar.tag
                    : e->type == FYET_MAPPING_START  ? e->mapping_start.tag
                    : e->type == FYET_SEQUENCE_START ? e->sequence_start.tag
                                                     : nullptr;
    if (!tag) return;
    const fy_mark* m = fy_token_start_mark(tag);
    std::size_t len = 0;
    const char* text = fy_token_get_text(tag, &len);
    RefuseText(m ? TextPos{m->line + 1, m->column + 1} : At(e, current_.at),
               "a tag" + (text ? " " + QuoteText(std::string_view(text, len)) : std::string()) + "; a profile has none");
  }

  static ssize_t Read(void* user, void* buf, size_t count) {
    return static_cast<ssize_t>(static_cast<YamlEvents*>(user)->Give(static_cast<char*>(buf), static_cast<std::int64_t>(count)));
  }

  // Hands the parser at most `max` bytes, never the first bytes of a sequence whose rest has
  // not been read and checked: the parser spins for ever on a sequence cut by the end of its
  // input, and it asks for as little as one byte when its buffer is nearly full. Bytes that are
  // not UTF-8 end the input (it spins on those too, in a directive) once the parser has every
  // byte before them, so what it finds there comes first whatever pieces the file is read in;
  // the next event refuses the file. A failed read ends the input at once: the parser does not
  // take one well.
  std::int64_t Give(char* out, std::int64_t max) {
    if (readFailed_ || tooLarge_ || stopped_ != Stop::None || max <= 0) return 0;
    if (held_.empty()) {
      if (ahead_ != Stop::None) return Stopped();
      const std::int64_t got = Take(out, max);
      if (got < 0) return 0;
      if (got == 0) return ahead_ != Stop::None ? Stopped() : 0;
      const std::int64_t open = OpenBytes();
      if (open < got) {
        held_.assign(out + got - open, out + got);
        return got - open;
      }
      held_.assign(out, out + got);
    }
    // What is held may be only the start of a sequence: its rest is read first.
    while (static_cast<std::int64_t>(held_.size()) == OpenBytes()) {
      char more[4096];
      const std::int64_t got = Take(more, sizeof more);
      if (got < 0) return 0;
      // The input ends inside the sequence, or the sequence is not UTF-8.
      if (got == 0) {
        if (ahead_ == Stop::None) ahead_ = Stop::NotUtf8;
        return Stopped();
      }
      held_.append(more, static_cast<std::size_t>(got));
    }
    const std::int64_t whole = static_cast<std::int64_t>(held_.size()) - OpenBytes();
    const std::int64_t n = std::min(max, whole);
    std::memcpy(out, held_.data(), static_cast<std::size_t>(n));
    held_.erase(0, static_cast<std::size_t>(n));
    return n;
  }

  // Up to `max` bytes from the source into `to`: how many of them are UTF-8 and within the
  // guard's bounds (the rest is dropped), or -1 when the input is refused.
  std::int64_t Take(char* to, std::int64_t max) {
    const std::int64_t got = source_(to, max, readError_);
    if (got < 0) {
      readFailed_ = true;
      return -1;
    }
    total_ += got;
    if (total_ > limit_) {
      tooLarge_ = true;
      return -1;
    }
    const std::int64_t good = CheckUtf8(reinterpret_cast<const unsigned char*>(to), got);
    const std::int64_t guarded = guard_.Scan(to, good);
    // The guard's stop comes before any bytes that are not UTF-8 after it.
    if (guarded < good || guard_.Tripped() != InputGuard::Trip::None) {
      ahead_ = Stop::Guard;
      pending_ = 0;   // the guard stops before a sequence's first byte, never inside it
    }
    return guarded;
  }

  // The bytes read so far of a sequence that is not whole yet.
  std::int64_t OpenBytes() const { return pending_ > 0 ? openBytes_ : 0; }

  // Follows the UTF-8 sequences across reads, counting lines and columns for the refusal. The
  // bytes before the first sequence that is not UTF-8 are good; 0 when that sequence began in
  // an earlier read.
  std::int64_t CheckUtf8(const unsigned char* p, std::int64_t n) {
    for (std::int64_t i = 0; i < n; ++i) {
      const unsigned char c = p[i];
      if (pending_ > 0) {
        // The second byte's range also refuses overlong forms, surrogates and code points past U+10FFFF.
        if (c < low_ || c > high_) return BadAhead(std::max<std::int64_t>(i - openBytes_, 0));
        low_ = 0x80, high_ = 0xBF;
        ++openBytes_;
        if (--pending_ == 0) ++column_;
        continue;
      }
      if (c < 0x80) {
        if (c == '\n') ++line_, column_ = 1;
        else ++column_;
        continue;
      }
      if (c >= 0xC2 && c <= 0xDF) {
        pending_ = 1;
      } else if (c >= 0xE0 && c <= 0xEF) {
        pending_ = 2;
        low_ = c == 0xE0 ? 0xA0 : 0x80, high_ = c == 0xED ? 0x9F : 0xBF;
      } else if (c >= 0xF0 && c <= 0xF4) {
        pending_ = 3;
        low_ = c == 0xF0 ? 0x90 : 0x80, high_ = c == 0xF4 ? 0x8F : 0xBF;
      } else {
        return BadAhead(i);
      }
      openBytes_ = 1;
    }
    return n;
  }
  std::int64_t BadAhead(std::int64_t good) {
    ahead_ = Stop::NotUtf8;
    pending_ = 0;
    return good;
  }
  std::int64_t Stopped() {
    stopped_ = ahead_;
    return 0;
  }

  // The parser stopped: a read failure, bytes that are not UTF-8, or the first error it collected.
  [[noreturn]] void Broken() {
    if (readFailed_) throw TextRefusal{last_, readError_.toStdString(), true};
    if (stopped_ == Stop::NotUtf8) RefuseText(TextPos{line_, column_}, "not UTF-8 text");
    if (stopped_ == Stop::Guard) {
      const TextPos at{guard_.Line(), guard_.Column()};
      if (guard_.Tripped() == InputGuard::Trip::Misread)
        RefuseText(at, "a backslash (\\\\) right before a line's closing backslash in a quoted text, which the "
                       "YAML parser would read as another text; write the text on one line");
      if (guard_.Tripped() == InputGuard::Trip::TooDeep)
        RefuseText(at, "nesting deeper than " + std::to_string(InputGuard::MaxNesting) +
                       " levels of brackets; a profile needs at most 5");
      RefuseText(at, "a value that runs on for more than " + std::to_string(InputGuard::MaxValueBytes) +
                     " bytes; no value of a profile is that long");
    }
    if (tooLarge_) RefuseText(last_, "the file is larger than " + std::to_string(limit_) + " bytes");
    if (diag_) {
      void* iter = nullptr;
      if (fy_diag_error* err = fy_diag_errors_iterate(diag_, &iter))
        RefuseText(TextPos{std::max(err->line, 1), std::max(err->column, 1)},
               std::string("not valid YAML: ") + (err->msg ? err->msg : "?"));
    }
    RefuseText(last_, "not valid YAML");
  }

  const TextSource& source_;
  const std::int64_t limit_;
  fy_diag* diag_ = nullptr;
  fy_parser* parser_ = nullptr;
  fy_event* event_ = nullptr;
  TextPos last_;
  TextEvent current_;
  QString readError_;
  std::int64_t total_ = 0;
  // Why the input ends early: bytes that are not UTF-8 or the guard's bound, found ahead of
  // what the parser has (ahead_), then reached by it (stopped_).
  enum class Stop { None, NotUtf8, Guard };
  Stop ahead_ = Stop::None;
  Stop stopped_ = Stop::None;
  InputGuard guard_;
  std::string held_;   // read and checked, not yet handed to the parser
  int pending_ = 0, openBytes_ = 0, line_ = 1, column_ = 1;
  unsigned char low_ = 0x80, high_ = 0xBF;
  bool readFailed_ = false;
  bool tooLarge_ = false;
};

}  // namespace

std::unique_ptr<TextEventSource> MakeYamlEvents(const TextSource& source, std::int64_t limit) {
  return std::make_unique<YamlEvents>(source, limit);
}

}  // namespace v72
