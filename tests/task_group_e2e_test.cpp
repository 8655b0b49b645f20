// Each task in a process group of its own, as a job-control shell runs a
// job: the terminal's foreground while it runs when the program's group had
// it, whatever standard output is; a Ctrl-Z stops the task and then the
// program, a continue goes on with both; an ending signal from outside ends
// the task's whole group, a subshell of it included.
#include <signal.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/e2e_run.h"
#include "tests/support/pty_checks.h"
#include "tests/support/pty_session.h"

namespace {

using e2e::Dir;

const char kHeader[] = "*ALLNOCLEAR*\n\n\n\n";
// The task's shell writes its pid, its process group and its terminal's
// foreground group (fields 1, 5 and 8 of /proc/PID/stat; "sh" has no blank).
const char kGroups[] = "cut -d' ' -f1,5,8 /proc/$$/stat > ";

struct Groups {
  long pid = -1, group = -2, foreground = -3;
};

Groups ReadGroups(const std::string& path) {
  Groups g;
  std::istringstream in(e2e::Read(path));
  in >> g.pid >> g.group >> g.foreground;
  return g;
}

// The foreground group of the program's terminal, from /proc.
long TerminalForeground(pid_t pid) {
  std::string stat = e2e::Read("/proc/" + std::to_string(pid) + "/stat");
  size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream in(stat.substr(close + 2));
  std::string state;
  long ppid, pgrp, session, tty, tpgid;
  in >> state >> ppid >> pgrp >> session >> tty >> tpgid;
  return in ? tpgid : -1;
}

struct OutputCase {
  const char* name;
  bool toFile;     // standard output to a file: plain text, the terminal still the controlling one
  bool inputNull;  // standard input from /dev/null too: only /dev/tty names the terminal
};

class TaskGroupInATerminal : public ::testing::TestWithParam<OutputCase> {};

TEST_P(TaskGroupInATerminal, IsItsOwnAndTheTerminalsForegroundWhileItRuns) {
  Dir dir;
  const std::string cfg = dir / "TARNWICK.CFG";
  e2e::WriteDue(cfg, std::string(kHeader) + kGroups + dir / "groups" + "\n");
  PtyOptions o = StartInDir(dir.path, {cfg, "/D", "/W"});
  if (GetParam().toFile) o.stdoutPath = dir / "out";
  if (GetParam().inputNull) o.stdinPath = "/dev/null";
  PtySession s(o);
  ExitStatus st = s.WaitForExit(15000);
  ASSERT_TRUE(st.ended);
  EXPECT_EQ(st.code, 0);
  Groups g = ReadGroups(dir / "groups");
  EXPECT_EQ(g.group, g.pid) << "the task leads a group of its own";
  EXPECT_NE(g.group, s.Pid()) << "not the program's group";
  EXPECT_EQ(g.foreground, g.group) << "the task's group has the terminal";
  EXPECT_TRUE(SameTermios(s.TermiosNow(), s.TermiosBefore()));
}

INSTANTIATE_TEST_SUITE_P(Outputs, TaskGroupInATerminal,
                         ::testing::Values(OutputCase{"ToTheTerminal", false, false}, OutputCase{"ToAFile", true, false},
                                           OutputCase{"BothStreamsFromFiles", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Started from cron or with &: the group is made, the foreground left alone.
TEST(TaskGroupWithoutTheForeground, IsItsOwnAndTakesNoTerminal) {
  Dir dir;
  const std::string cfg = dir / "TARNWICK.CFG";
  e2e::WriteDue(cfg, std::string(kHeader) + kGroups + dir / "groups" + "\n");
  e2e::Start start;
  start.args = {cfg, "/D"};
  start.cwd = dir.path;
  e2e::PlainRun run(start);
  const pid_t program = run.Pid();
  e2e::Outcome o = run.Wait();
  ASSERT_TRUE(o.ended);
  EXPECT_EQ(o.code, 0) << o.out;
  Groups g = ReadGroups(dir / "groups");
  EXPECT_EQ(g.group, g.pid);
  EXPECT_NE(g.group, program);
  EXPECT_NE(g.foreground, g.group) << "a terminal was given to a task of a start without one";
}

// SIGTERM reaches the task's subshell too: it never writes its line. Started
// as from a shell that stays (no terminal whose end would hang up what is
// left), and nothing else ends the subshell until it is looked for.
TEST(EndingSignalToTheTaskGroup, EndsASubshellOfTheTask) {
  Dir dir;
  const std::string cfg = dir / "TARNWICK.CFG";
  e2e::WriteDue(cfg, std::string(kHeader) + "touch " + dir / "started" + "; (sleep 4; echo late >> " + dir / "late" +
                         ")\n");
  e2e::Start start;
  start.args = {cfg, "/D"};
  start.cwd = dir.path;
  e2e::PlainRun run(start);
  for (int i = 0; i < 500 && !e2e::Exists(dir / "started"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(e2e::Exists(dir / "started")) << "the task did not start";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // into the subshell's sleep
  ASSERT_EQ(kill(run.Pid(), SIGTERM), 0);
  int status = 0;
  pid_t ended = 0;
  for (int i = 0; i < 150 && ended == 0; ++i) {
    ended = waitpid(run.Pid(), &status, WNOHANG);
    if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(ended, run.Pid()) << "the program did not end";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
  std::this_thread::sleep_for(std::chrono::milliseconds(4500));  // past the subshell's sleep
  EXPECT_FALSE(e2e::Exists(dir / "late")) << "the subshell went on after the program ended";
}

// Ctrl-Z on the terminal stops the task's group; the program takes the
// terminal back and stops too, so its shell sees the job stopped. Continued
// as by fg, it gives the terminal to the task again and the run goes on.
TEST(CtrlZDuringATask, StopsTheTaskAndTheProgramAndFgGoesOn) {
  Dir dir;
  const std::string cfg = dir / "TARNWICK.CFG";
  const std::string mode = dir / "mode";
  e2e::WriteDue(cfg, std::string(kHeader) + "echo TASK' 'READY; sleep 1; " + kGroups + dir / "groups" + "; stty -a > " +
                         mode + "\n");
  PtySession s(StartInDir(dir.path, {cfg, "/D", "/W"}));
  ASSERT_TRUE(s.WaitForText("TASK READY", 15000)) << s.ScreenText();
  s.Pump(300);  // into the sleep
  s.Send("\x1a");
  ASSERT_TRUE(s.WaitForStop()) << "the program did not stop with its task";
  EXPECT_EQ(TerminalForeground(s.Pid()), s.Pid()) << "the terminal was not taken back from the stopped task";
  EXPECT_TRUE(IsCookedMode(s.TermiosNow()));
  EXPECT_FALSE(e2e::Exists(mode)) << "the task went on while stopped";

  ASSERT_EQ(kill(-s.Pid(), SIGCONT), 0);  // fg: the shell continues the program's group
  ExitStatus st = s.WaitForExit(10000);
  ASSERT_TRUE(st.ended) << s.ScreenText();
  EXPECT_TRUE(st.exited);
  EXPECT_EQ(st.code, 0);
  Groups g = ReadGroups(dir / "groups");
  EXPECT_EQ(g.foreground, g.group) << "the terminal was not handed to the task again";
  EXPECT_NE(g.group, s.Pid());
  const std::string stty = e2e::Read(mode);
  // The task's terminal in the mode found: line editing and signal keys on.
  ASSERT_NE(stty.find("icanon"), std::string::npos) << stty;
  EXPECT_EQ(stty.find("-icanon"), std::string::npos) << stty;
  ASSERT_NE(stty.find("isig"), std::string::npos) << stty;
  EXPECT_EQ(stty.find("-isig"), std::string::npos) << stty;
  EXPECT_TRUE(s.Term().Contains("1 TarnWick Task(s) Done.")) << s.ScreenText();
  ExpectOnAFreshRow(s);
  ExpectTerminalGivenBack(s);
}

// A shell's kill of the stopped job: SIGTERM, then a continue. The task's
// group gets the signal and ends; the program ends by it.
TEST(CtrlZDuringATask, AKillOfTheStoppedJobEndsTheTaskAndTheProgram) {
  Dir dir;
  const std::string cfg = dir / "TARNWICK.CFG";
  e2e::WriteDue(cfg, std::string(kHeader) + "echo TASK' 'READY; sleep 2; echo late > " + dir / "late" + "\n");
  PtySession s(StartInDir(dir.path, {cfg, "/D", "/W"}));
  ASSERT_TRUE(s.WaitForText("TASK READY", 15000)) << s.ScreenText();
  s.Pump(300);  // into the sleep
  s.Send("\x1a");
  ASSERT_TRUE(s.WaitForStop()) << "the program did not stop with its task";
  ASSERT_EQ(kill(s.Pid(), SIGTERM), 0);
  ASSERT_EQ(kill(-s.Pid(), SIGCONT), 0);
  ExitStatus st = s.WaitForExit(3000);
  ASSERT_TRUE(st.ended) << s.ScreenText();
  EXPECT_EQ(st.signal, SIGTERM);
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // past the task's sleep
  EXPECT_FALSE(e2e::Exists(dir / "late")) << "the task went on after the kill";
  ExpectTerminalGivenBack(s);
}

}  // namespace
