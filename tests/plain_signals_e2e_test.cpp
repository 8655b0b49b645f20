// Signals on a start with no terminal at all (cron, a script's pipe). An
// already-run start takes only the signals it must treat otherwise than the
// system would; a start that goes on, or waits, takes them all: an ending
// signal during the wait for another run's lock still writes the last screen
// out first, then ends the program by it (SIGINT: exit code 255).
#include <signal.h>
#include <time.h>

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/e2e_run.h"
#include "tests/support/pty_checks.h"

namespace {

struct WaitCase {
  const char* name;
  int sig;
  bool exits255;
};

class SignalAtAPlainLockWait : public ::testing::TestWithParam<WaitCase> {};

TEST_P(SignalAtAPlainLockWait, WritesTheLastScreenAndEndsAsDesigned) {
  const WaitCase& c = GetParam();
  e2e::Dir dir;
  const std::string cfg = dir / "TARNWICK.CFG";
  e2e::WriteDue(cfg, "# Plain\n\n\n\ntouch ran\n");
  const timespec stamp = e2e::Mtime(cfg);
  e2e::HeldLock lock(cfg);
  e2e::Start start;
  start.args = {"TARNWICK.CFG", "/D"};
  start.cwd = dir.path;
  start.outDir = dir.path;
  e2e::PlainRun run(start);
  // Past the half second it waits quietly: the wait is on the screen.
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  kill(run.Pid(), c.sig);
  e2e::Outcome o = run.Wait(10000);
  ASSERT_TRUE(o.ended);
  if (c.exits255) {
    EXPECT_TRUE(o.exited);
    EXPECT_EQ(o.code, 255);
  } else {
    EXPECT_FALSE(o.exited) << "exit code " << o.code;
    EXPECT_EQ(o.signal, c.sig);
  }
  EXPECT_NE(o.out.find(kWaitingForRun), std::string::npos) << "the last screen, written out first:\n" << o.out;
  EXPECT_FALSE(e2e::Exists(dir / "ran"));
  EXPECT_TRUE(e2e::SameTime(e2e::Mtime(cfg), stamp)) << "nothing marked";
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalAtAPlainLockWait,
                         ::testing::Values(WaitCase{"SIGTERM", SIGTERM, false}, WaitCase{"SIGUSR1", SIGUSR1, false},
                                           WaitCase{"SIGHUP", SIGHUP, false}, WaitCase{"SIGINT", SIGINT, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Its one write meets a pipe whose reader has gone: the output is dropped
// and the exit code is the start's own, not a death by SIGPIPE.
TEST(PlainAlreadyRunStart, ToAPipeWithNoReaderExitsWithZero) {
  e2e::Dir dir;
  testfiles::WriteFile(dir / "TARNWICK.CFG", "# Plain\n\n\n\ntouch ran\n");  // stamped now: already run
  e2e::Start start;
  start.program = "/bin/sh";
  start.args = {"-c", "{ sleep 0.3; \"$TARNWICK\" TARNWICK.CFG /D </dev/null; echo $? > code; } | true"};
  start.cwd = dir.path;
  start.env = {{"TARNWICK", TARNWICK_BINARY}};
  e2e::Outcome o = e2e::RunPlain(start);
  ASSERT_TRUE(o.ended);
  EXPECT_EQ(e2e::Read(dir / "code"), "0\n") << "the program's own exit code";
  EXPECT_FALSE(e2e::Exists(dir / "ran"));
}

}  // namespace
