// Faults and bad input on the real program and real files: a stamp that
// cannot be set, a file replaced while a start waits, tasks killed by
// signals, files the program must refuse, no keyboard at the ask menu, and
// big files. Each test shows that nothing is lost: the stamp is set only
// when the day really was run, and nothing is run that should not be.
// Runs as root (through sudo -n when the tests are not): a read-only mount, a shared group.
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/e2e_run.h"
#include "tests/support/pty_checks.h"
#include "tests/support/pty_session.h"

namespace {

using e2e::Dir;
using e2e::Outcome;
using e2e::Start;

// The program in plain-text mode with these arguments, working in dir, its
// lock files under dir.
Start PlainInDir(const Dir& dir, std::vector<std::string> args) {
  Start start;
  start.args = std::move(args);
  start.cwd = dir.path;
  return start;
}

// A private mount namespace for this test process, with a tmpfs that holds
// the configuration file and is then made read-only. Skipped where the test
// may not make one.
class ReadOnlyMount {
 public:
  explicit ReadOnlyMount(const std::string& at) : at_(at) {}
  ~ReadOnlyMount() {
    if (mounted_) umount2(at_.c_str(), MNT_DETACH);
  }
  std::string Mount() {
    if (unshare(CLONE_NEWNS) != 0) return std::string("unshare: ") + std::strerror(errno);
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return std::string("private mounts: ") + std::strerror(errno);
    if (mount("tarnwick-ro", at_.c_str(), "tmpfs", 0, "mode=0700,size=64k") != 0)
      return std::string("tmpfs: ") + std::strerror(errno);
    mounted_ = true;
    return "";
  }
  std::string MakeReadOnly() {
    if (mount("tarnwick-ro", at_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "mode=0700,size=64k") != 0)
      return std::string("remount: ") + std::strerror(errno);
    return "";
  }

 private:
  std::string at_;
  bool mounted_ = false;
};

TEST(StampFault, ReadOnlyFileSystemSaysSoAndTheTasksStillRunButTheDayStaysDue) {
  Dir dir(true);
  Dir outside;
  ReadOnlyMount ro(dir.path);
  std::string why = ro.Mount();
  if (!why.empty()) GTEST_SKIP() << "no private read-only mount here: " << why;
  const std::string cfg = dir / "T.CFG";
  const std::string ran = outside / "ran";
  e2e::WriteDue(cfg, "*ALLNOCLEAR*\n\n\n\necho ran >> " + ran + "\n");
  why = ro.MakeReadOnly();
  if (!why.empty()) GTEST_SKIP() << why;
  const timespec before = e2e::Mtime(cfg);

  PtyOptions o = StartInDir(outside.path, {cfg, "/D", "/W"});
  o.cwd = dir.path;
  PtySession s(o);
  ASSERT_TRUE(s.Started());
  ASSERT_TRUE(s.WaitForText(" Failed!")) << s.ScreenText();
  int row = RowWith(s, "Updating Configuration File (" + cfg + ") datestamp . . . Failed!");
  ASSERT_NE(row, 0) << s.ScreenText();
  // " Failed!" where " Done!" would stand, in the same blinking light red.
  int col = static_cast<int>(s.RowText(row).size()) - 6;  // the "F"
  EXPECT_EQ(s.CellText(col, row), "F");
  EXPECT_EQ(s.Look(col, row).fg, 12);
  EXPECT_TRUE(s.Look(col, row).blink);
  // The system's reason on the next row, in white.
  ASSERT_TRUE(s.WaitForText("  Read-only file system"));
  EXPECT_EQ(s.RowText(row + 1), "  Read-only file system");
  EXPECT_EQ(s.Look(3, row + 1).fg, 15);
  EXPECT_FALSE(s.Look(3, row + 1).blink);
  ASSERT_TRUE(s.WaitForText("Executing TarnWick Tasks (Datestamp not updated) ...")) << s.ScreenText();
  EXPECT_FALSE(s.Term().Contains("(Datestamp updated)"));

  ExitStatus st = s.WaitForExit(15000);
  ASSERT_TRUE(st.ended);
  EXPECT_TRUE(st.exited);
  EXPECT_EQ(st.code, 0);
  EXPECT_TRUE(s.Term().Contains("1 TarnWick Task(s) Done.")) << s.ScreenText();
  EXPECT_EQ(e2e::Read(ran), "ran\n");
  EXPECT_TRUE(e2e::SameTime(e2e::Mtime(cfg), before));
  ExpectTerminalGivenBack(s);

  // The day was not marked, so the next start runs it again.
  Start again;
  again.args = {cfg, "/D", "/W"};
  again.cwd = dir.path;
  again.outDir = outside.path;
  Outcome next = e2e::RunPlain(again);
  ASSERT_TRUE(next.ended);
  EXPECT_EQ(next.code, 0);
  EXPECT_NE(next.out.find(" Failed!"), std::string::npos) << next.out;
  EXPECT_EQ(next.out.find("already been run"), std::string::npos) << next.out;
  EXPECT_EQ(e2e::Read(ran), "ran\nran\n");
  EXPECT_TRUE(e2e::SameTime(e2e::Mtime(cfg), before));
}

// A start that waits for another run's lock has already opened and trusted
// its file; whatever is renamed over the name meanwhile is never run.
struct ReplacedCase {
  const char* name;
  const char* header;   // before the task line
  bool fatal;           // the rewind finds another file: exit 6
};

class FileReplaced : public ::testing::TestWithParam<ReplacedCase> {};

TEST_P(FileReplaced, WhileWaitingForTheLockNothingOfTheNewFileRuns) {
  const ReplacedCase& c = GetParam();
  Dir dir(true);
  const std::string cfg = dir / "J.cfg";
  const std::string other = dir / "O.cfg";
  e2e::WriteDue(cfg, std::string(c.header) + "echo first > " + dir / "first" + "\n");
  e2e::WriteDue(other, std::string(c.header) + "echo second > " + dir / "second" + "\n");
  const timespec otherBefore = e2e::Mtime(other);
  const timespec cfgBefore = e2e::Mtime(cfg);

  e2e::HeldLock lock(cfg);
  PtySession s(StartInDir(dir.path, {cfg, "/D", "/W"}));
  ASSERT_TRUE(s.Started());
  ASSERT_TRUE(s.WaitForText("Waiting for another TarnWick run to finish ...")) << s.ScreenText();
  // The file first opened, kept so its stamp can be read after the rename.
  int original = open(cfg.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(original, 0);
  ASSERT_EQ(std::rename(other.c_str(), cfg.c_str()), 0);
  lock.Release();

  ExitStatus st = s.WaitForExit(15000);
  ASSERT_TRUE(st.ended) << s.ScreenText();
  ASSERT_TRUE(st.exited);
  EXPECT_FALSE(e2e::Exists(dir / "second"));
  EXPECT_TRUE(e2e::SameTime(e2e::Mtime(cfg), otherBefore)) << "the new file's stamp was touched";
  struct stat orig {};
  ASSERT_EQ(fstat(original, &orig), 0);
  close(original);
  if (c.fatal) {
    EXPECT_EQ(st.code, 6);
    int row = RowWith(s, "\u25A0 Fatal error reading configuration file:  " + cfg);
    ASSERT_NE(row, 0) << s.ScreenText();
    EXPECT_EQ(s.RowText(row + 1), "  it was replaced while being read");
    EXPECT_FALSE(e2e::Exists(dir / "first"));
    EXPECT_TRUE(e2e::SameTime(orig.st_mtim, cfgBefore));
  } else {
    // With a header nothing is read again by name: the file trusted at the
    // open is the one run and marked.
    EXPECT_EQ(st.code, 0) << s.ScreenText();
    EXPECT_EQ(e2e::Read(dir / "first"), "first\n");
    EXPECT_GT(orig.st_mtim.tv_sec, cfgBefore.tv_sec);
  }
  ExpectTerminalGivenBack(s);
}

INSTANTIATE_TEST_SUITE_P(Cases, FileReplaced,
                         ::testing::Values(ReplacedCase{"NoHeaderSoTheRewindRefusesIt", "", true},
                                           ReplacedCase{"HeaderSoTheOpenFileRuns", "*ALLNOCLEAR*\n\n\n\n", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A task that dies by a signal is not examined: the run goes on.
class TaskKilled : public ::testing::TestWithParam<const char*> {};

TEST_P(TaskKilled, BySignalTheRunGoesOnToTheNextTask) {
  Dir dir(true);
  const std::string cfg = dir / "K.cfg";
  e2e::WriteDue(cfg, std::string("*ALLNOCLEAR*\n\n\n\nkill -") + GetParam() + " $$\necho after > " + dir / "after" + "\n");
  const time_t started = time(nullptr);
  Start start = PlainInDir(dir, {cfg});
  Outcome o = e2e::RunPlain(start);
  ASSERT_TRUE(o.ended);
  ASSERT_TRUE(o.exited) << "the program died by signal " << o.signal;
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(e2e::Read(dir / "after"), "after\n");
  EXPECT_NE(o.out.find("2 TarnWick Task(s) Done."), std::string::npos) << o.out;
  EXPECT_NE(o.out.find(" Tasks Completed! "), std::string::npos) << o.out;
  EXPECT_GE(e2e::Mtime(cfg).tv_sec, started - 2);  // marked before the tasks
  EXPECT_EQ(o.err, "");
}

INSTANTIATE_TEST_SUITE_P(Signals, TaskKilled, ::testing::Values("KILL", "INT", "TERM", "HUP", "SEGV", "QUIT"),
                         [](const auto& info) { return std::string(info.param); });

// Files that are not to be run: refused before any line runs and before the
// stamp is read or touched; the report is on the screen, nothing on stderr.
struct RefusedCase {
  const char* name;
  int code;
  const char* line2;  // the report's second line; "%s" stands for the path
};

class Refused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(Refused, NothingRunsAndTheStampStays) {
  const RefusedCase& c = GetParam();
  Dir dir(true);
  const std::string cfg = dir / "R.cfg";
  const std::string name = c.name;
  const std::string task = "touch " + dir / "ran" + "\n";
  if (name == "NulByte") {
    e2e::WriteDue(cfg, task + std::string("echo \0 >> ", 10) + dir / "ran" + "\n");
  } else if (name == "OverlongLine") {
    e2e::WriteDue(cfg, task + "echo " + std::string(70000, 'x') + "\n");
  } else if (name == "GroupWritable") {
    e2e::WriteDue(cfg, task);
    ASSERT_EQ(chmod(cfg.c_str(), 0620), 0);
    // A group of others: the user's private group may write.
    if (!testfiles::GiveSharedGroup(cfg)) GTEST_FAIL() << "needs root to give the file a group of others";
  } else if (name == "OthersWritable") {
    e2e::WriteDue(cfg, task);
    ASSERT_EQ(chmod(cfg.c_str(), 0602), 0);
  } else if (name == "Fifo") {
    ASSERT_EQ(mkfifo(cfg.c_str(), 0600), 0);
  } else if (name == "Directory") {
    ASSERT_EQ(mkdir(cfg.c_str(), 0700), 0);
  }  // "Missing": no file at all
  const timespec before = e2e::Mtime(cfg);

  Start start = PlainInDir(dir, {cfg, "/D"});
  Outcome o = e2e::RunPlain(start, 10000);
  ASSERT_TRUE(o.ended) << "the program hung";
  ASSERT_TRUE(o.exited);
  EXPECT_EQ(o.code, c.code);
  if (c.code == 6) {
    EXPECT_NE(o.out.find("\u25A0 Fatal error reading configuration file:  " + cfg + "\n"), std::string::npos) << o.out;
  } else {
    EXPECT_NE(o.out.find(" Cannot read configuration file!"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("\u25A0 Missing Specified Configuration File:  " + cfg + "\n"), std::string::npos) << o.out;
  }
  std::string line2 = c.line2;
  if (size_t at = line2.find("%s"); at != std::string::npos) line2.replace(at, 2, cfg);
  if (!line2.empty()) {
    EXPECT_NE(o.out.find("\n" + line2 + "\n"), std::string::npos) << o.out;
  }
  EXPECT_FALSE(e2e::Exists(dir / "ran"));
  EXPECT_TRUE(e2e::SameTime(e2e::Mtime(cfg), before));
  EXPECT_EQ(o.out.find("Datestamp on Configuration File"), std::string::npos) << "the stamp was looked at";
  EXPECT_EQ(o.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Files, Refused,
    ::testing::Values(RefusedCase{"NulByte", 6, "  it holds a NUL byte"},
                      RefusedCase{"OverlongLine", 6, "  line 2 is longer than 65,536 bytes"},
                      RefusedCase{"GroupWritable", 2, "  Not trusted: writable by group or others (chmod go-w %s)"},
                      RefusedCase{"OthersWritable", 2, "  Not trusted: writable by group or others (chmod go-w %s)"},
                      RefusedCase{"Fifo", 2, "  Not trusted: not a regular file"},
                      RefusedCase{"Directory", 2, "  Not trusted: not a regular file"},
                      RefusedCase{"Missing", 2, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Started from a script with no keyboard: the ask menu is left as with
// Escape, so nothing runs and the day stays due.
TEST(NoKeyboard, AskMenuAtTheEndOfInputRunsNothingAndMarksNothing) {
  Dir dir(true);
  const std::string cfg = dir / "A.cfg";
  e2e::WriteDue(cfg, "*ASK*\n\n\n\ntouch " + dir / "ran" + "\n");
  const timespec before = e2e::Mtime(cfg);
  Start start = PlainInDir(dir, {cfg, "/D"});
  Outcome o = e2e::RunPlain(start, 10000);
  ASSERT_TRUE(o.ended) << "the menu waited for a key that never comes";
  EXPECT_EQ(o.code, 0);
  EXPECT_NE(o.out.find("What do you want to do?"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find(" Datestamp Not Updated!  TarnWick v3.14 done! "), std::string::npos) << o.out;
  EXPECT_FALSE(e2e::Exists(dir / "ran"));
  EXPECT_TRUE(e2e::SameTime(e2e::Mtime(cfg), before));
}

// A start run from cron while an interactive one holds the day's lock waits
// for it, asleep, then sees the day as the other run left it.
TEST(LockWait, PlainTextStartSleepsWhileWaitingAndGoesOnWhenTheLockIsFree) {
  Dir dir(true);
  const std::string cfg = dir / "L.cfg";
  e2e::WriteDue(cfg, "*ALLNOCLEAR*\n\n\n\necho ran >> " + dir / "ran" + "\n");
  e2e::HeldLock lock(cfg);
  Start start = PlainInDir(dir, {cfg, "/D"});
  e2e::PlainRun run(start);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(waitpid(run.Pid(), nullptr, WNOHANG), 0) << "it did not wait for the lock";
  EXPECT_FALSE(e2e::Exists(dir / "ran"));
  lock.Release();
  Outcome o = run.Wait(10000);
  ASSERT_TRUE(o.ended);
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(e2e::Read(dir / "ran"), "ran\n");
  // 1.5 s of waiting: a sleeping wait uses next to no processor time.
  EXPECT_LT(o.cpuSeconds, 0.3) << "the wait for the lock is a busy loop";
}

// Big files: nothing is timed here, only that they complete correctly.
TEST(BigInput, HundredThousandCommentLinesAndOneTask) {
  Dir dir(true);
  const std::string cfg = dir / "C.cfg";
  std::string content = "# Many comments\n\n\n\n";
  for (int i = 0; i < 100000; ++i) content += (i % 2 ? "; comment line " : " indented comment ") + std::to_string(i) + "\n";
  content += "echo end > " + dir / "end" + "\n";
  e2e::WriteDue(cfg, content);
  Start start = PlainInDir(dir, {cfg, "/D", "/W"});
  Outcome o = e2e::RunPlain(start, 60000);
  ASSERT_TRUE(o.ended);
  EXPECT_EQ(o.code, 0);
  EXPECT_NE(o.out.find("1 TarnWick Task(s) Done."), std::string::npos);
  EXPECT_NE(o.out.find(" Tasks Completed! "), std::string::npos);
  EXPECT_EQ(e2e::Read(dir / "end"), "end\n");
}

struct ManyTasks {
  int tasks;
  int code;
  int ran;
};

class TaskCount : public ::testing::TestWithParam<ManyTasks> {};

TEST_P(TaskCount, EveryAllowedTaskRunsAndTheMarkStays) {
  const ManyTasks& c = GetParam();
  Dir dir(true);
  const std::string cfg = dir / "N.cfg";
  const std::string count = dir / "n";
  std::string content = "*ALLNOCLEAR*\n\n\n\n";
  for (int i = 0; i < c.tasks; ++i) content += (i % 100 == 0 ? "; a comment between\n" : "") + ("echo >> " + count + "\n");
  e2e::WriteDue(cfg, content);
  const time_t started = time(nullptr);
  Start start = PlainInDir(dir, {cfg, "/D", "/W"});
  Outcome o = e2e::RunPlain(start, 60000);
  ASSERT_TRUE(o.ended);
  EXPECT_EQ(o.code, c.code);
  EXPECT_EQ(e2e::Read(count), std::string(static_cast<size_t>(c.ran), '\n'));
  if (c.code == 0) {
    EXPECT_NE(o.out.find(std::to_string(c.ran) + " TarnWick Task(s) Done."), std::string::npos) << o.out.substr(0, 4000);
  } else {
    EXPECT_NE(o.out.find("\u25A0 Too many tasks!  Limit is 999.  Try splitting\n"), std::string::npos);
    EXPECT_NE(o.out.find("  up your tasks into several configuration files.\n"), std::string::npos);
  }
  // Marked before the first task, and an exit 4 does not take it back.
  EXPECT_GE(e2e::Mtime(cfg).tv_sec, started - 2);
}

INSTANTIATE_TEST_SUITE_P(Limits, TaskCount,
                         ::testing::Values(ManyTasks{999, 0, 999}, ManyTasks{1000, 4, 999}),
                         [](const auto& info) { return std::to_string(info.param.tasks) + "Tasks"; });

}  // namespace
