// Running a task: the program given exactly "-c" and the line, with the
// environment, the directory and the standard streams, default signal
// dispositions, and the terminal as the user had it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/child_process.h"
#include "platform/terminal/terminal.h"
#include "tests/support/pty_session.h"
#include "tests/support/temp_files.h"

namespace {

namespace fs = std::filesystem;

// As the real platform runs a task: the terminal's owner around it.
TaskResult RunCommand(const std::string& path, const std::string& line) {
  static constexpr TaskHandOver kHandOver{&TerminalBeforeTask,  &TerminalTaskStarted, &TerminalDuringTask,
                                          &TerminalTaskStopped, &TerminalAfterTask,   &TerminalForTask,
                                          &TerminalIgnoredSignals};
  return ::RunCommand(path, line, kHandOver);
}

struct TempDir : testfiles::ScratchDir {
  TempDir() : ScratchDir("/tmp/tarnwick-run-XXXXXX") {}
};

// A stand-in for the command processor that writes down what it was given.
std::string WriteRecorder(const TempDir& dir) {
  std::string path = dir.path + "/recorder";
  std::ofstream(path) << "#!/bin/sh\n"
                         "out=\"" + dir.path + "/record\"\n"
                         "{\n"
                         "  printf 'argc=%s\\n' \"$#\"\n"
                         "  for a in \"$@\"; do printf 'arg=[%s]\\n' \"$a\"; done\n"
                         "  printf 'env=[%s]\\n' \"$TARNWICK_RECORD_VAR\"\n"
                         "  printf 'cwd=[%s]\\n' \"$(pwd)\"\n"
                         // Read by the shell itself: a child's reading races
                         // with the shell's own blocking around its forks.
                         "  while read -r k v; do case $k in SigIgn:|SigBlk:) printf '%s\\t%s\\n' \"$k\" \"$v\";; esac; done < /proc/self/status\n"
                         "  if [ -t 0 ]; then stty -a; fi\n"
                         "} > \"$out\" 2>&1\n";
  chmod(path.c_str(), 0700);
  return path;
}

// The record's line that begins with key.
std::string Field(const std::string& record, const std::string& key) {
  std::istringstream in(record);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return line.substr(key.size());
  return "<none>";
}

std::vector<std::string> Args(const std::string& record) {
  std::vector<std::string> args;
  size_t at = 0;
  while ((at = record.find("arg=[", at)) != std::string::npos) {
    size_t end = record.find("]\n", at);
    args.push_back(record.substr(at + 5, end - at - 5));
    at = end;
  }
  return args;
}

// Bit n-1 of a /proc status mask for signal n.
bool MaskHas(const std::string& hexMask, int sig) {
  unsigned long long mask = std::stoull(hexMask, nullptr, 16);
  return (mask >> (sig - 1)) & 1ULL;
}

class RunCommandTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string recorder = WriteRecorder(dir);
  std::string Run(const std::string& line) {
    fs::remove(dir.path + "/record");
    RunCommand(recorder, line);
    return testfiles::ReadWhole(dir.path + "/record");
  }
};

TEST_F(RunCommandTest, TheLineReachesTheProgramWholeAfterDashC) {
  std::string longLine;
  for (int i = 0; longLine.size() < 300; ++i) longLine += "Word" + std::to_string(i) + " ";
  longLine.resize(300);
  const std::vector<std::string> lines = {
      "echo hello",
      "  Two  Blanks   Inside  and trailing  ",
      "echo 'single' \"double\" `back` $HOME \\ ; | & > <",
      "MiXeD CaSe Dir /W",
      longLine,
  };
  for (const std::string& line : lines) {
    std::string record = Run(line);
    EXPECT_EQ(Field(record, "argc="), "2") << line;
    std::vector<std::string> args = Args(record);
    ASSERT_EQ(args.size(), 2u) << record;
    EXPECT_EQ(args[0], "-c");
    EXPECT_EQ(args[1], line);
  }
}

TEST_F(RunCommandTest, TheTaskInheritsEnvironmentAndDirectory) {
  setenv("TARNWICK_RECORD_VAR", "a value  with blanks", 1);
  fs::path before = fs::current_path();
  fs::create_directory(dir.path + "/Work Dir");
  fs::current_path(dir.path + "/Work Dir");
  std::string record = Run("x");
  fs::current_path(before);
  unsetenv("TARNWICK_RECORD_VAR");
  EXPECT_EQ(Field(record, "env="), "[a value  with blanks]");
  EXPECT_EQ(Field(record, "cwd="), "[" + dir.path + "/Work Dir]");
}

TEST_F(RunCommandTest, TheTaskStartsWithDefaultSignalsNothingBlocked) {
  // The program ignores SIGINT and SIGQUIT while it waits; the task must not.
  sigset_t blocked, old;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR1);
  sigprocmask(SIG_BLOCK, &blocked, &old);
  std::string record = Run("x");
  sigprocmask(SIG_SETMASK, &old, nullptr);
  std::string ign = Field(record, "SigIgn:\t");
  std::string blk = Field(record, "SigBlk:\t");
  ASSERT_NE(blk, "<none>") << record;
  ASSERT_NE(ign, "<none>") << record;
  EXPECT_FALSE(MaskHas(ign, SIGINT)) << record;
  EXPECT_FALSE(MaskHas(ign, SIGQUIT));
  EXPECT_FALSE(MaskHas(ign, SIGTERM));
  EXPECT_FALSE(MaskHas(blk, SIGUSR1));
  EXPECT_FALSE(MaskHas(blk, SIGTERM));
  // And the program's own dispositions are back afterwards.
  struct sigaction sa {};
  sigaction(SIGINT, nullptr, &sa);
  EXPECT_NE(sa.sa_handler, SIG_IGN);
  sigaction(SIGQUIT, nullptr, &sa);
  EXPECT_NE(sa.sa_handler, SIG_IGN);
}

TEST_F(RunCommandTest, AProgramThatCannotStartIsToldFromAShellThatExited127) {
  std::string noHashBang = dir.path + "/no-hash-bang";
  std::ofstream(noHashBang) << "echo hello\n";
  chmod(noHashBang.c_str(), 0700);
  std::string noInterpreter = dir.path + "/no-interpreter";
  std::ofstream(noInterpreter) << "#!/no/such/interpreter\necho hello\n";
  chmod(noInterpreter.c_str(), 0700);
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  TaskResult missing = RunCommand(dir.path + "/no such program", "echo x");
  TaskResult script = RunCommand(noHashBang, "echo x");
  TaskResult interpreter = RunCommand(noInterpreter, "echo x");
  TaskResult exited127 = RunCommand("/bin/sh", "exit 127");
  TaskResult failing = RunCommand("/bin/sh", "exit 7");
  std::string err = testing::internal::GetCapturedStderr();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(err, "") << "nothing reported";
  EXPECT_EQ(out, "");
  EXPECT_EQ(missing.startError, ENOENT);
  EXPECT_EQ(script.startError, ENOEXEC);
  EXPECT_EQ(interpreter.startError, ENOENT);
  // The statuses are the tasks' own.
  EXPECT_FALSE(exited127.NotStarted());
  ASSERT_TRUE(WIFEXITED(exited127.waitStatus));
  EXPECT_EQ(WEXITSTATUS(exited127.waitStatus), 127);
  EXPECT_FALSE(failing.NotStarted());
  ASSERT_TRUE(WIFEXITED(failing.waitStatus));
  EXPECT_EQ(WEXITSTATUS(failing.waitStatus), 7);
  // Still able to run the next one.
  std::string record = Run("after");
  EXPECT_EQ(Args(record).back(), "after");
}

TEST(RunCommandPty, TheTaskHasTheTerminalInCookedModeAndRawModeComesBack) {
  TempDir dir;
  std::string recorder = WriteRecorder(dir);
  PtyOptions o;
  o.program = TERMINAL_PROBE;
  o.args = {"run", recorder, "Task Line"};
  PtySession s(o);
  ASSERT_TRUE(s.WaitForText("after the task")) << s.ScreenText();
  std::string record = testfiles::ReadWhole(dir.path + "/record");
  std::string stty = record.substr(record.find("speed") == std::string::npos ? 0 : record.find("speed"));
  EXPECT_NE(stty.find(" icanon"), std::string::npos) << record;
  EXPECT_EQ(stty.find("-icanon"), std::string::npos);
  EXPECT_EQ(stty.find("-echo "), std::string::npos);
  EXPECT_EQ(stty.find("-isig"), std::string::npos);
  EXPECT_EQ(stty.find("-icrnl"), std::string::npos);
  EXPECT_EQ(Args(record).back(), "Task Line");
  for (int i = 0; i < 100 && (s.TermiosNow().c_lflag & ICANON); ++i) s.Pump(20);
  EXPECT_FALSE(s.TermiosNow().c_lflag & ICANON) << "raw mode after the task";
  s.Send("q");
  ExitStatus st = s.WaitForExit();
  EXPECT_EQ(st.code, 0);
  EXPECT_TRUE(SameTermios(s.TermiosBefore(), s.TermiosNow()));
}

TEST(RunCommandPty, TheTaskSeesTheCursorAndColoursAsTheUserHadThem) {
  PtyOptions o;
  o.program = TERMINAL_PROBE;
  // The probe's screen has the cursor hidden and colours in force.
  o.args = {"run", "/bin/sh", "printf 'plain text here'; sleep 0.3"};
  PtySession s(o);
  ASSERT_TRUE(s.WaitForText("plain text here"));
  EXPECT_TRUE(s.CursorVisible());
  int row = s.CursorRow();
  CellLook look = s.Look(1, row);
  EXPECT_TRUE(look.fgDefault && look.bgDefault && !look.blink) << "default colours for the task's text";
  ASSERT_TRUE(s.WaitForText("after the task"));
  s.Send("q");
  EXPECT_EQ(s.WaitForExit().code, 0);
}

TEST(RunCommandPty, SigintToTheProgramWhileTheTaskRunsIsIgnored) {
  PtyOptions o;
  o.program = TERMINAL_PROBE;
  o.args = {"run", "/bin/sh", "echo task-running; sleep 1; echo task-done"};
  PtySession s(o);
  ASSERT_TRUE(s.WaitForText("task-running"));
  s.Signal(SIGINT);
  s.Signal(SIGQUIT);
  ASSERT_TRUE(s.WaitForText("after the task")) << s.ScreenText();
  EXPECT_TRUE(s.Term().Contains("task-done")) << "the task was not stopped either";
  EXPECT_TRUE(s.Running());
  // Outside the task SIGINT ends the program again, with exit code 255.
  s.Signal(SIGINT);
  ExitStatus st = s.WaitForExit();
  EXPECT_TRUE(st.exited);
  EXPECT_EQ(st.code, 255);
}

TEST(RunCommandPty, AStopWhileTheTaskRunsLeavesTheTerminalModeAlone) {
  PtyOptions o;
  o.program = TERMINAL_PROBE;
  // The task outlasts a reader that is slow to see its first line on a
  // loaded machine, so the stop always comes while it runs.
  o.args = {"run", "/bin/sh", "echo task-running; sleep 5; echo task-done"};
  PtySession s(o);
  ASSERT_TRUE(s.WaitForText("task-running"));
  termios during = s.TermiosNow();
  ASSERT_TRUE(IsCookedMode(during));
  s.Signal(SIGTSTP);
  ASSERT_TRUE(s.WaitForStop(10000));
  EXPECT_TRUE(SameTermios(during, s.TermiosNow()));
  s.Signal(SIGCONT);
  s.Pump(100);
  EXPECT_TRUE(SameTermios(during, s.TermiosNow())) << "raw mode only after the task";
  ASSERT_TRUE(s.WaitForText("after the task"));
  for (int i = 0; i < 100 && (s.TermiosNow().c_lflag & ICANON); ++i) s.Pump(20);
  EXPECT_FALSE(s.TermiosNow().c_lflag & ICANON);
  s.Send("q");
  EXPECT_EQ(s.WaitForExit().code, 0);
}

// With the program's handlers in place: what it catches (SIGPIPE always,
// SIGINT and SIGQUIT while the task runs, the ending signals) is at its
// default in the task, and so is what it was started to ignore (a launcher
// that ignores SIGPIPE and SIGXFSZ), SIGTERM included, which the program
// itself still takes.
TEST_F(RunCommandTest, AfterTheStartEverySignalIsDefaultInTheTaskWhateverWasIgnored) {
  for (int sig : {SIGUSR2, SIGHUP, SIGTERM, SIGPIPE, SIGXFSZ, SIGURG, SIGTTIN, SIGCHLD}) signal(sig, SIG_IGN);
  int null = open("/dev/null", O_RDWR);
  ASSERT_GE(null, 0);
  TerminalStart(null, null);
  std::string record = Run("x");
  std::string ign = Field(record, "SigIgn:\t");
  std::string blk = Field(record, "SigBlk:\t");
  ASSERT_NE(ign, "<none>") << record;
  for (int sig : {SIGUSR2, SIGHUP, SIGTERM, SIGPIPE, SIGXFSZ, SIGURG, SIGTTIN, SIGCHLD, SIGINT, SIGQUIT, SIGUSR1,
                  SIGALRM, SIGTSTP, SIGWINCH, SIGRTMIN})
    EXPECT_FALSE(MaskHas(ign, sig)) << sigabbrev_np(sig);
  EXPECT_EQ(std::stoull(blk, nullptr, 16), 0u) << "nothing blocked";
  // The program still takes SIGTERM itself.
  struct sigaction sa {};
  for (int sig : {SIGTERM, SIGINT}) {
    sigaction(sig, nullptr, &sa);
    EXPECT_TRUE(sa.sa_flags & SA_SIGINFO) << sigabbrev_np(sig);
  }
  sigaction(SIGUSR2, nullptr, &sa);
  EXPECT_EQ(sa.sa_handler, SIG_IGN);
}

}  // namespace
