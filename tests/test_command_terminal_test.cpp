// The test command typed in a terminal: scripts/ctest_detached.sh, which runs
// its suites, started in a pseudo-terminal of its own as that terminal. The
// suite must end and leave the terminal's settings as they were, even for a
// case that hands the program its standard input and kills it if it waits.
#include <signal.h>

#include "tests/support/e2e_run.h"
#include "tests/support/pty_session.h"

namespace {

const std::string kDetached = std::string(TARNWICK_SOURCE_DIR) + "/scripts/ctest_detached.sh";

// A ctest directory of its own (so the suite running this one keeps its
// logs) with the tests given as add_test lines.
std::string SuiteDir(const e2e::Dir& dir, const std::string& tests) {
  testfiles::WriteFile(dir / "CTestTestfile.cmake", tests, 0644);
  return dir.path;
}

PtyOptions Detached(const std::string& suite) {
  PtyOptions o;
  o.program = "/bin/sh";
  o.args = {kDetached, "--test-dir", suite, "--output-on-failure"};
  return o;
}

TEST(TestCommandTerminal, TheClosedStreamsCasesPassAndTheTerminalIsLeftAsItWas) {
  e2e::Dir dir;
  std::string suite = SuiteDir(dir, std::string("add_test(closed_streams \"") + CLOSED_STREAMS_TEST +
                                        "\" \"--gtest_filter=*ClosedStreams*\")\n"
                                        "add_test(no_terminal sh -c \"! test -t 0 && ! true 2>/dev/null </dev/tty\")\n");
  PtySession s(Detached(suite));
  ASSERT_TRUE(s.Started());
  ExitStatus st = s.WaitForExit(120000);
  ASSERT_TRUE(st.ended) << s.Output();
  EXPECT_TRUE(st.exited);
  EXPECT_EQ(st.code, 0) << s.Output();
  EXPECT_NE(s.Output().find("100% tests passed"), std::string::npos) << s.Output();
  EXPECT_TRUE(SameTermios(s.TermiosBefore(), s.TermiosNow()));
}

TEST(TestCommandTerminal, CtrlCEndsTheWholeSuite) {
  e2e::Dir dir;
  std::string pidFile = dir / "case.pid";
  std::string suite = SuiteDir(dir, "add_test(waits sh -c \"echo $$ > '" + pidFile + "'; exec sleep 120\")\n");
  PtySession s(Detached(suite));
  ASSERT_TRUE(s.Started());
  for (int i = 0; i < 1000 && e2e::Read(pidFile).empty(); ++i) s.Pump(10);
  std::string casePid = e2e::Read(pidFile);
  ASSERT_FALSE(casePid.empty()) << s.Output();
  s.Send("\x03");
  ExitStatus st = s.WaitForExit(15000);
  ASSERT_TRUE(st.ended) << s.Output();
  EXPECT_TRUE(st.exited);
  EXPECT_EQ(st.code, 130);
  // The case is gone with the suite, not left running in its own session.
  bool gone = false;
  for (int i = 0; i < 500 && !gone; ++i) {
    gone = kill(std::stoi(casePid), 0) != 0;
    if (!gone) s.Pump(10);
  }
  EXPECT_TRUE(gone) << "the case " << casePid << " still runs";
  EXPECT_TRUE(SameTermios(s.TermiosBefore(), s.TermiosNow()));
}

}  // namespace
