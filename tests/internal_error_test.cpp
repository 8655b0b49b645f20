// A failure of the program itself, an exception that no phase expected: the
// run ends with the fatal-error report, saying "internal error: " and what is
// known of it, with the record's error and end lines and exit code 6, the
// lock let go and the terminal's colours and cursor given back.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/display/screen.h"
#include "run/run_sequence.h"
#include "run/run_state.h"
#include "tests/support/config_files.h"
#include "tests/support/scripted_platform.h"

namespace {

// Fails at the first task as a real failure of the program would: an
// exception out of the platform.
class FailingPlatform : public ScriptedPlatform {
 public:
  bool standard = true;
  TaskResult RunProgram(const std::string& path, const std::string& line) override {
    ScriptedPlatform::RunProgram(path, line);
    if (standard) throw std::length_error("no room for the task line");
    throw 42;
  }
};

struct Case {
  const char* name;
  bool standard;
  const char* reason;
};

class InternalFailure : public ::testing::TestWithParam<Case> {};

TEST_P(InternalFailure, EndsWithTheFatalErrorReportItsRecordLinesAndExitSix) {
  const Case& c = GetParam();
  ScriptedRun run;
  FailingPlatform p;
  p.standard = c.standard;
  SetPlatform(&p);
  // Shown under a fixed folder, so that the report fits its rows.
  p.cwd = "/home/me";
  const std::string shown = "/home/me/TARNWICK.CFG";
  TempDir dir;
  const std::string cfg = dir.path + "/TARNWICK.CFG";
  WriteFile(cfg, "# Daily\n\n\n\necho one\necho two\n");
  SetStamp(cfg, {1990, 2, 10, 6}, {7, 30, 0, 0});

  EXPECT_EQ(RunTarnWick({"TARNWICK.CFG", "/d"}), 6);

  ASSERT_EQ(p.shellCalls.size(), 1u) << "nothing runs after the failure";
  const Screen& s = TheScreen();
  int row = RowWith(s, "■ Fatal error reading configuration file:  " + shown);
  ASSERT_GT(row, 0);
  EXPECT_EQ(Trimmed(RowText(s, row + 1)), std::string("  ") + c.reason);
  EXPECT_EQ(s.console, Attr{});
  EXPECT_TRUE(s.cursorVisible);
  EXPECT_TRUE(RunLockFree(cfg));
  // The first task had started: the day stays marked.
  EXPECT_NE(StampOf(cfg), PackFat({1990, 2, 10, 6}, {7, 30, 0, 0}));

  ASSERT_GE(p.record.size(), 2u);
  EXPECT_EQ(p.record[p.record.size() - 2],
            shown + "\terror\texit 6\tFatal error reading configuration file:  " + shown + "\t" + c.reason);
  EXPECT_EQ(p.record.back().rfind(shown + "\tend\texit 6\ttasks 0\tfailed 0\t", 0), 0u) << p.record.back();
  SetPlatform(&run.platform);
}

INSTANTIATE_TEST_SUITE_P(
    Exceptions, InternalFailure,
    ::testing::Values(Case{"StandardException", true, "internal error: no room for the task line"},
                      Case{"AnythingElse", false, "internal error: an unknown exception"}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
