// The programs' entry: whatever escapes the run ends it with a status that is not success,
// said on standard error and to the user.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>

#include "platform/GuardedRun.h"

using namespace v72;

namespace {

struct GuardCase {
  const char* name;
  std::function<int()> body;
  int status;
  std::string said;   // on standard error and to `show`; empty: nothing
};

void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }

std::string ReadBack(std::FILE* f) {
  std::rewind(f);
  std::string text;
  char buffer[256];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, f)) text.append(buffer, n);
  return text;
}

class GuardedRunTable : public testing::TestWithParam<GuardCase> {};

TEST_P(GuardedRunTable, EndsWithTheBodysStatusOrAFailureThatIsSaid) {
  const GuardCase& c = GetParam();
  std::FILE* err = std::tmpfile();
  ASSERT_NE(err, nullptr);
  std::vector<std::string> shown;
  const int status = RunGuarded("KeyCfgTool", c.body, err, [&](const std::string& what) { shown.push_back(what); });
  EXPECT_EQ(status, c.status);
  if (c.said.empty()) {
    EXPECT_EQ(ReadBack(err), "");
    EXPECT_TRUE(shown.empty());
  } else {
    EXPECT_NE(status, 0);
    EXPECT_EQ(ReadBack(err), "KeyCfgTool: unexpected error: " + c.said + "\n");
    ASSERT_EQ(shown.size(), 1u);
  }
  std::fclose(err);
}

INSTANTIATE_TEST_SUITE_P(
    GuardedRun, GuardedRunTable,
    testing::Values(
        GuardCase{"ABodyThatEndsKeepsItsStatus", [] { return 6; }, 6, ""},
        GuardCase{"ACleanEndStaysSuccess", [] { return 0; }, 0, ""},
        // What an index past an array's end throws, as a recording past its room once did.
        GuardCase{"AStandardExceptionIsAFailure",
                  []() -> int { throw std::out_of_range("array::at: __n (which is 32) >= _Nm (which is 32)"); },
                  ExitUnexpectedError, "array::at: __n (which is 32) >= _Nm (which is 32)"},
        GuardCase{"AnExceptionOfAnotherTypeIsAFailureToo", []() -> int { throw 42; }, ExitUnexpectedError,
                  "an exception of unknown type"},
        GuardCase{"AnOutOfMemoryIsAFailure", []() -> int { throw std::bad_alloc(); }, ExitUnexpectedError,
                  "std::bad_alloc"},
        // The text may carry a name from outside: on the terminal it cannot act.
        GuardCase{"ControlsInTheTextAreEscaped", []() -> int { throw std::runtime_error("bad \x1b[2J\nname"); },
                  ExitUnexpectedError, "bad \\u001b[2J\\u000aname"}),
    [](const testing::TestParamInfo<GuardCase>& i) { return std::string(i.param.name); });

}  // namespace
