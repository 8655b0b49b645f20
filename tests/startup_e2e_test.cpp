// The start of a run against the real system: the title box and the clock
// stamp are on the terminal before the disk is asked anything, a removed
// current directory reads as the failure it is, and a switch is "/" and one
// character however many bytes that character takes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "tests/support/e2e_run.h"
#include "tests/support/pty_checks.h"
#include "tests/support/pty_session.h"

namespace {

bool StraceCanTrace() { return std::system("strace -qq -o /dev/null true >/dev/null 2>&1") == 0; }

TEST(StartupOrder, TheTitleBoxAndStampAreOnTheTerminalBeforeTheDiskAnswers) {
  if (!StraceCanTrace()) GTEST_FAIL() << "strace cannot trace here (scripts/deps.sh installs it; ptrace must be allowed)";
  e2e::Dir dir;
  e2e::WriteDue(dir / "daily.cfg", "#Slow disk\n\n\n\necho ran\n");
  // The first question about the disk (statfs of the current directory)
  // takes far longer than the test waits: a hung network mount.
  PtyOptions o = StartInDir(dir.path, {});
  o.program = "/usr/bin/env";
  o.args = {"strace", "-f",  "-qq", "-o", "/dev/null", "-e", "trace=statfs", "-e",
            "inject=statfs:delay_enter=300s:when=1", TARNWICK_BINARY, dir / "daily.cfg"};
  PtySession s(o);
  ASSERT_TRUE(s.WaitForText("TarnWick v3.14 - Daily Task Execution Control", 30000)) << s.ScreenText();
  const std::regex stamp(R"(\d?\d:\d\d [ap]m)");
  bool stamped = false;
  for (int i = 0; i < 100 && !stamped; ++i) {
    stamped = std::regex_search(s.RowText(8), stamp);
    if (!stamped) s.Pump(50);
  }
  EXPECT_TRUE(stamped) << s.ScreenText();
  // Still waiting for the answer: no figure has been drawn yet.
  EXPECT_EQ(RowWith(s, "Free bytes"), 0) << s.ScreenText();
  EXPECT_TRUE(s.Running());
}

// A shell that removes its own directory and then starts the program there.
e2e::Outcome RunInRemovedDirectory(const e2e::Dir& dir, const std::string& cfg) {
  EXPECT_EQ(mkdir((dir / "gone").c_str(), 0700), 0);
  e2e::Start start;
  start.program = "/bin/sh";
  start.args = {"-c", "cd gone && rmdir ../gone && exec \"$0\" \"$1\"", TARNWICK_BINARY, cfg};
  start.cwd = dir.path;
  start.outDir = dir.path;
  start.env = {{"COMSPEC", ""}};
  return e2e::RunPlain(start);
}

TEST(RemovedDirectory, ARelativeFileCannotBeOpenedAndTheDiskFiguresAreMinusOne) {
  e2e::Dir dir;
  e2e::Outcome o = RunInRemovedDirectory(dir, "x.cfg");
  ASSERT_TRUE(o.ended);
  EXPECT_EQ(o.code, 2);
  EXPECT_NE(o.out.find("Free bytes (/) = -1 \u2666 Total bytes (/) = -1"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("\u25A0 Missing Specified Configuration File:  x.cfg\n"), std::string::npos) << o.out;
  EXPECT_EQ(o.out.find("/x.cfg"), std::string::npos) << o.out;
}

TEST(RemovedDirectory, AFileNamedByItsPathStillRuns) {
  e2e::Dir dir;
  e2e::WriteDue(dir / "daily.cfg", "#Elsewhere\n\n\n\necho ran > " + (dir / "ran.txt") + "\n");
  e2e::Outcome o = RunInRemovedDirectory(dir, dir / "daily.cfg");
  ASSERT_TRUE(o.ended);
  EXPECT_EQ(o.code, 0) << o.out;
  EXPECT_EQ(e2e::Read(dir / "ran.txt"), "ran\n");
  EXPECT_NE(o.out.find("Free bytes (/) = -1"), std::string::npos) << o.out;
}

TEST(CommandLine, SlashAndOneUtf8LetterIsARefusedSwitch) {
  e2e::Dir dir;
  e2e::Start start;
  start.args = {"/\xc3\xa4"};
  start.cwd = dir.path;
  e2e::Outcome o = e2e::RunPlain(start);
  ASSERT_TRUE(o.ended);
  EXPECT_EQ(o.code, 1);
  EXPECT_NE(o.out.find("Invalid command line parameter(s)!"), std::string::npos) << o.out;
}

}  // namespace
