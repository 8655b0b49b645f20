// The day's tasks never depend on who reads the screen: with standard output
// a pipe whose reader reads one line or none at all, every task still runs
// and the program ends as if the screens had been read.
#include <string>

#include "tests/support/e2e_run.h"

namespace {

struct Reader {
  const char* name;
  const char* command;   // the pipeline's reader
  const char* wantText;  // in what the reader passed on
};

class OutputToAClosedPipe : public ::testing::TestWithParam<Reader> {};

TEST_P(OutputToAClosedPipe, EveryTaskRunsAndTheExitCodeIsZero) {
  const Reader& c = GetParam();
  e2e::Dir dir;
  // The first task waits until the reader is gone, so that every screen
  // after it meets a pipe without a reader.
  e2e::WriteDue(dir / "TARNWICK.CFG",
                "# Piped\n\n\n\n"
                "i=0; while [ ! -e gone ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done; echo one >> log\n"
                "echo two >> log\necho three >> log\n");
  // As typed at a shell, with the program's own exit code kept aside.
  e2e::Start start;
  start.program = "/bin/sh";
  start.args = {"-c", "{ \"$TARNWICK\" TARNWICK.CFG </dev/null; echo $? > code; } | { " + std::string(c.command) +
                          " > reader; exec <&-; : > gone; }"};
  start.cwd = dir.path;
  start.env = {{"TARNWICK", TARNWICK_BINARY}};
  const time_t started = time(nullptr);
  e2e::Outcome o = e2e::RunPlain(start);
  ASSERT_TRUE(o.ended);
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(e2e::Read(dir / "code"), "0\n") << "the program's own exit code";
  EXPECT_EQ(e2e::Read(dir / "log"), "one\ntwo\nthree\n");
  EXPECT_GE(e2e::Mtime(dir / "TARNWICK.CFG").tv_sec, started - 2) << "the day is marked";
  EXPECT_TRUE(e2e::Exists(dir / "gone"));
  EXPECT_NE(e2e::Read(dir / "reader").find(c.wantText), std::string::npos) << e2e::Read(dir / "reader");
}

INSTANTIATE_TEST_SUITE_P(Readers, OutputToAClosedPipe,
                         ::testing::Values(Reader{"HeadOne", "head -1", "Running under"}, Reader{"True", "true", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
