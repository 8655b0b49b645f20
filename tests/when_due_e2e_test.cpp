// "--when-due", the start for a shell's start-up file: on a day already run
// it ends with 0 and leaves the terminal exactly as it was (not a byte
// written, the settings untouched, no record, no stamp); a due day, a start
// that must wait and a file the run refuses all go the normal way; /R, which
// asks for the opposite, is refused.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/e2e_run.h"
#include "tests/support/pty_checks.h"
#include "tests/support/pty_session.h"

namespace {

const char kTasks[] = "#When due\n\n\n\necho ran >> ran.txt\n";

// The file marked today: a start finds the day run.
void WriteRunToday(const std::string& path, const std::string& content) {
  testfiles::WriteFile(path, content);
  e2e::SetMtime(path, time(nullptr) - 60);
}

PtyOptions Terminal(const e2e::Dir& dir, std::vector<std::string> args) {
  PtyOptions o = StartInDir(dir.path, std::move(args));
  o.setEnv.push_back({"TARNWICK_LOG", dir / "tarnwick.log"});
  return o;
}

TEST(WhenDue, AnAlreadyRunDayWritesNothingAndLeavesTheTerminalAsItWas) {
  e2e::Dir dir;
  WriteRunToday(dir / "T.CFG", kTasks);
  timespec before = e2e::Mtime(dir / "T.CFG");
  PtySession s(Terminal(dir, {"--when-due", dir / "T.CFG", "/D"}));
  ExitStatus st = s.WaitForExit();
  ASSERT_TRUE(st.ended);
  EXPECT_TRUE(st.exited);
  EXPECT_EQ(st.code, 0);
  EXPECT_EQ(s.BytesReceived(), 0u) << s.Output();
  EXPECT_TRUE(SameTermios(s.TermiosNow(), s.TermiosBefore()));
  EXPECT_TRUE(IsCookedMode(s.TermiosNow()));
  EXPECT_TRUE(e2e::SameTime(e2e::Mtime(dir / "T.CFG"), before));
  EXPECT_FALSE(e2e::Exists(dir / "ran.txt"));
  EXPECT_FALSE(e2e::Exists(dir / "tarnwick.log")) << e2e::Read(dir / "tarnwick.log");
}

// The default file found in the current directory, and the switch in
// capitals: the same silence.
TEST(WhenDue, TheDefaultFileAndAnyLetterCaseAreSilentToo) {
  e2e::Dir dir;
  WriteRunToday(dir / "TARNWICK.CFG", kTasks);
  PtySession s(Terminal(dir, {"--WHEN-DUE"}));
  ExitStatus st = s.WaitForExit();
  ASSERT_TRUE(st.ended);
  EXPECT_EQ(st.code, 0);
  EXPECT_EQ(s.BytesReceived(), 0u) << s.Output();
  EXPECT_TRUE(SameTermios(s.TermiosNow(), s.TermiosBefore()));
}

// A due day is the whole run, screens and all, with the lock the look took:
// the run never waits for itself.
TEST(WhenDue, ADueDayIsAFullRun) {
  e2e::Dir dir;
  e2e::WriteDue(dir / "T.CFG", kTasks);
  PtySession s(Terminal(dir, {"--when-due", dir / "T.CFG", "/D"}));
  ASSERT_TRUE(s.WaitForText("Tasks Completed!", 20000)) << s.ScreenText();
  ExitStatus st = s.WaitForExit();
  ASSERT_TRUE(st.ended);
  EXPECT_EQ(st.code, 0);
  EXPECT_FALSE(s.Term().Contains(kWaitingForRun)) << s.ScreenText();
  EXPECT_EQ(e2e::Read(dir / "ran.txt"), "ran\n");
  // Marked today.
  EXPECT_GT(e2e::Mtime(dir / "T.CFG").tv_sec, time(nullptr) - 120);
  EXPECT_NE(e2e::Read(dir / "tarnwick.log").find("\tstart\tdue\n"), std::string::npos);
  ExpectOnAFreshRow(s);
  ExpectTerminalGivenBack(s);
}

// Another start holds the day: this one goes the normal way, waits with its
// message, and then finds the day run.
TEST(WhenDue, AStartThatMustWaitShowsTheWaitThenTheDayRun) {
  e2e::Dir dir;
  WriteRunToday(dir / "T.CFG", kTasks);
  e2e::HeldLock other(dir / "T.CFG");
  PtySession s(Terminal(dir, {"--when-due", dir / "T.CFG", "/D"}));
  ASSERT_TRUE(s.WaitForText(kWaitingForRun)) << s.ScreenText();
  EXPECT_TRUE(s.Running());
  other.Release();
  ASSERT_TRUE(s.WaitForText(kAlreadyRunToday)) << s.ScreenText();
  ExitStatus st = s.WaitForExit();
  ASSERT_TRUE(st.ended);
  EXPECT_EQ(st.code, 0);
  EXPECT_FALSE(e2e::Exists(dir / "ran.txt"));
  ExpectTerminalGivenBack(s);
}

e2e::Outcome Plain(const e2e::Dir& dir, std::vector<std::string> args) {
  e2e::Start start;
  start.args = std::move(args);
  start.cwd = dir.path;
  start.env = {{"TARNWICK_LOG", dir / "tarnwick.log"}};
  return e2e::RunPlain(start);
}

struct RefusedCase {
  const char* name;
  std::vector<std::string> switches;
};

// Named in ctest's list and in a failure by its case, not by its bytes.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class WhenDueRefused : public testing::TestWithParam<RefusedCase> {};

// /R in any spelling and place: a clear line on standard error, exit 1 as
// for any refused command line, nothing drawn, run or marked.
TEST_P(WhenDueRefused, WithAReRunSwitch) {
  e2e::Dir dir;
  e2e::WriteDue(dir / "T.CFG", kTasks);
  timespec before = e2e::Mtime(dir / "T.CFG");
  std::vector<std::string> args{"--when-due", dir / "T.CFG"};
  args.insert(args.end(), GetParam().switches.begin(), GetParam().switches.end());
  e2e::Outcome o = Plain(dir, args);
  ASSERT_TRUE(o.ended);
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err,
            "tarnwick: --when-due runs only a day not yet run, and /R runs it again: give one or the other\n");
  EXPECT_FALSE(e2e::Exists(dir / "ran.txt"));
  EXPECT_TRUE(e2e::SameTime(e2e::Mtime(dir / "T.CFG"), before));
}

INSTANTIATE_TEST_SUITE_P(Switches, WhenDueRefused,
                         testing::Values(RefusedCase{"SlashR", {"/R"}}, RefusedCase{"DashLowerR", {"-r"}},
                                         RefusedCase{"AfterAnotherSwitch", {"/D", "/r"}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadCase {
  const char* name;
  std::string content;  // "" for no file at all
  mode_t mode;
  std::vector<std::string> extra;  // after the file's name
  int code;
  const char* seen;  // a line of the run's report
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class WhenDueBadInput : public testing::TestWithParam<BadCase> {};

// Whatever a run refuses, --when-due refuses the same way: the run's own
// report and exit code, on the screen it would draw; nothing runs.
TEST_P(WhenDueBadInput, EndsAsTheRunDoes) {
  const BadCase& c = GetParam();
  e2e::Dir dir;
  if (!c.content.empty()) {
    e2e::WriteDue(dir / "T.CFG", c.content);
    ASSERT_EQ(chmod((dir / "T.CFG").c_str(), c.mode), 0);
  }
  std::vector<std::string> args{dir / "T.CFG"};
  args.insert(args.end(), c.extra.begin(), c.extra.end());
  e2e::Outcome run = Plain(dir, args);
  args.insert(args.begin(), "--when-due");
  e2e::Outcome whenDue = Plain(dir, args);
  ASSERT_TRUE(run.ended && whenDue.ended);
  EXPECT_EQ(run.code, c.code) << run.out;
  EXPECT_EQ(whenDue.code, c.code) << whenDue.out;
  EXPECT_NE(whenDue.out.find(c.seen), std::string::npos) << whenDue.out;
  EXPECT_NE(run.out.find(c.seen), std::string::npos) << run.out;
  EXPECT_EQ(whenDue.err, "");
  EXPECT_FALSE(e2e::Exists(dir / "ran.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, WhenDueBadInput,
    testing::Values(BadCase{"Missing", "", 0600, {}, 2, "Missing Specified Configuration File:"},
                    BadCase{"OthersCanWrite", kTasks, 0602, {}, 2, "Not trusted: writable by group or others"},
                    BadCase{"NulByte", std::string("echo ran >> ran.txt\n\0\n", 22), 0600, {}, 6, "it holds a NUL byte"},
                    BadCase{"UnknownSwitch", kTasks, 0600, {"/X"}, 1, "Invalid command line parameter(s)!"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
