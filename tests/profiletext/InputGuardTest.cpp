// The guard in front of the YAML parser: it stops hostile nesting and endless values where they
// begin, and never a file a person or the writer makes, however its strings, comments and
// quotes fall.

#include <gtest/gtest.h>

#include <string>

#include "profiletext/InputGuard.h"

using namespace v72;

namespace {

struct Scanned {
  std::int64_t passed;
  InputGuard::Trip trip;
  int line, column;
};

// Scans `text` in pieces of `piece` bytes, as the reader hands it over.
Scanned Scan(const std::string& text, std::size_t piece = 4096) {
  InputGuard guard;
  std::int64_t passed = 0;
  for (std::size_t at = 0; at < text.size(); at += piece) {
    const std::int64_t n = static_cast<std::int64_t>(std::min(piece, text.size() - at));
    const std::int64_t got = guard.Scan(text.data() + at, n);
    passed += got;
    if (got < n) break;
  }
  return {passed, guard.Tripped(), guard.Line(), guard.Column()};
}

std::string Many(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(InputGuard, HostileNestingStopsAtTheFirstBracketTooDeep) {
  struct Case {
    const char* what;
    std::string text;
    int line, column;
  };
  const Case cases[] = {
      {"brackets after a key", "veltrain712: 1\nevents: " + std::string(1000000, '[') + std::string(1000000, ']'), 2, 41},
      {"braces after a key", "a: " + Many("{a: ", 100000), 1, 4 + 32 * 4},
      {"a JSON document", "{\"macros\": " + std::string(100000, '['), 1, 12 + 31},
      {"brackets behind a plain word with a quote", "x: a \"b\ny: " + std::string(1000, '['), 2, 4 + 32},
      {"brackets behind a closed single quote", "x: 'it''s'\ny: " + std::string(1000, '['), 2, 4 + 32},
      {"a JSON string that ends in an escaped quote", "[\"\\\"\", " + std::string(1000, '['), 1, 8 + 31},
      {"flow plain word with a quote, then brackets", "[a \"b, " + std::string(1000, '['), 1, 8 + 31},
      {"a colon inside a flow word", "{a:\"b, c: " + std::string(1000, '['), 1, 11 + 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
      const Scanned s = Scan(c.text, piece);
      EXPECT_EQ(s.trip, InputGuard::Trip::TooDeep);
      EXPECT_EQ(s.line, c.line);
      EXPECT_EQ(s.column, c.column);
      EXPECT_LT(s.passed, 4096);
    }
  }
}

TEST(InputGuard, AValueThatRunsOnStopsWhereItBegins) {
  struct Case {
    const char* what;
    std::string text;
    int line, column;
  };
  const Case cases[] = {
      {"a quoted name of 8 MiB", "veltrain712: 1\nmacros:\n  - name: \"" + std::string(8 << 20, 'y') + "\"\n", 3, 11},
      {"a flow list of a hundred thousand words", "x:\n  y: [" + Many("a, ", 100000) + "]\n", 2, 6},
      {"one plain word of 1 MiB", "x: " + std::string(1 << 20, 'w'), 1, 2 + static_cast<int>(InputGuard::MaxValueBytes)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Scanned s = Scan(c.text);
    EXPECT_EQ(s.trip, InputGuard::Trip::TooLong);
    EXPECT_EQ(s.line, c.line);
    EXPECT_EQ(s.column, c.column);
    // White space is not counted: a list of one-letter words passes half as much again.
    EXPECT_LE(s.passed, 2 * InputGuard::MaxValueBytes);
  }
}

TEST(InputGuard, ProfilesAsPeopleAndTheWriterMakeThemPass) {
  const std::string cases[] = {
      // Brackets inside strings and comments are text.
      "veltrain712: 1\n# [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[\nmacros:\n  - name: \"" + std::string(40, '[') +
          "\"\n  - name: '" + std::string(40, '{') + "'\n  - name: 'it''s " + std::string(40, '[') + "'\n",
      "{\"veltrain712\": 1, \"macros\": [{\"name\": \"" + std::string(100, '[') + "\\\"" + std::string(100, '{') +
          "\", \"events\": [[\"A\", \"press\", 0.1]]}]}\n",
      // A JSON profile is one collection from start to end, however long.
      "{\"veltrain712\": 1, \"macros\": [" + Many("{\"name\": \"m\", \"events\": [[\"A\", \"press\"]]}, ", 50000) +
          "{\"name\": \"m\"}]}\n",
      // A byte order mark, CRLF and a quoted key at the start of a line.
      "\xef\xbb\xbf{\"veltrain712\": 1,\r\n \"modes\": {\"A\": {\"1\": {\"key\": \"A\"}}}}\r\n",
      "veltrain712: 1\r\n\"modes\": {A: {1: {key: A}}}\r\n",
      // Long runs of comments and blank lines hold no value.
      "veltrain712: 1\n" + Many("# a note the parser skips\n\n", 20000) + "macros: []\n",
      "x: [a, [b, [c, [d, [e, [f]]]]]]\n",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 60));
    for (const std::size_t piece : {std::size_t{1}, std::size_t{4096}}) {
      if (piece == 1 && text.size() > 100000) continue;
      const Scanned s = Scan(text, piece);
      EXPECT_EQ(s.trip, InputGuard::Trip::None) << s.line << ":" << s.column;
      EXPECT_EQ(s.passed, static_cast<std::int64_t>(text.size()));
    }
  }
}

// The reader tells the guard of every event; a long profile in block style is many short values.
TEST(InputGuard, EventsEndAValue) {
  InputGuard guard;
  const std::string line = "  - {name: \"m\", events: [[A, press, 0.1], [A, release]]}\n";
  for (int i = 0; i < 10000; ++i) {
    ASSERT_EQ(guard.Scan(line.data(), static_cast<std::int64_t>(line.size())), static_cast<std::int64_t>(line.size()));
    guard.EventSeen();
  }
  EXPECT_EQ(guard.Tripped(), InputGuard::Trip::None);
}

}  // namespace
