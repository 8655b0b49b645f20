// The day's mark on the real program: both file times set and read back, so
// a file system that keeps the old time is " Failed!", never " Done!"; and a
// stamp set for tasks put back when a signal ends the run before the first
// task has started, with the run lock held until then. (Which runs put it
// back, Quit & Update never, is in stamp_undo_test.)
// Runs as root (through sudo -n when the tests are not): a bindfs mount.
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/e2e_run.h"
#include "tests/support/pty_checks.h"
#include "tests/support/pty_session.h"

namespace {

using e2e::Dir;

const char kDone[] = "datestamp . . . Done!";
const char kFailed[] = "datestamp . . . Failed!";
const char kKept[] = "  the file system kept the old time";
const char kRunMessage[] = "Executing TarnWick Tasks (Datestamp updated) ...";

// The local date of a time, of the file's modification time, and of now.
std::string DateOf(time_t t) {
  struct tm tm {};
  localtime_r(&t, &tm);
  char buf[32];
  return std::string(buf, strftime(buf, sizeof buf, "%F", &tm));
}
std::string DateOfFile(const std::string& path) { return DateOf(e2e::Mtime(path).tv_sec); }
std::string Today() { return DateOf(time(nullptr)); }

std::string RecordOf(const Dir& dir) { return e2e::Read(dir / "record.log"); }

// The record's events, the time and the file's path left out: "stamp\tset ...".
std::vector<std::string> Events(const std::string& record) {
  std::vector<std::string> events;
  std::istringstream in(record);
  std::string line;
  while (std::getline(in, line)) {
    size_t time = line.find('\t');
    size_t path = time == std::string::npos ? time : line.find('\t', time + 1);
    if (path != std::string::npos) events.push_back(line.substr(path + 1));
  }
  return events;
}

bool HasEvent(const std::vector<std::string>& events, const std::string& prefix) {
  for (const auto& e : events)
    if (e.rfind(prefix, 0) == 0) return true;
  return false;
}

e2e::Start PlainStart(const Dir& dir, const std::string& cfg) {
  e2e::Start start;
  start.args = {cfg, "/D"};
  start.cwd = dir.path;
  start.env = {{"TARNWICK_LOG", dir / "record.log"}};
  return start;
}

// A file system that reports every change of a file's times as done and
// keeps the old ones: the stamp is " Failed!" with the reason, the run
// message says so, and the tasks still run.
TEST(StampReadBack, ATimeTheFileSystemKeptIsAFailedStampAndTheTasksStillRun) {
  Dir dir(true);
  const std::string cfg = dir / "TARNWICK.CFG";
  e2e::WriteDue(cfg, "# Daily\n\n\n\ntouch " + dir / "ran" + "\n");
  const timespec before = e2e::Mtime(cfg);
  e2e::Start start = PlainStart(dir, cfg);
  start.program = TIMES_IGNORED;
  start.args.insert(start.args.begin(), TARNWICK_BINARY);

  e2e::Outcome o = e2e::RunPlain(start);
  ASSERT_TRUE(o.ended);
  EXPECT_EQ(o.code, 0) << o.out << o.err;
  EXPECT_NE(o.out.find(kFailed), std::string::npos) << o.out;
  EXPECT_EQ(o.out.find(kDone), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("\n" + std::string(kKept) + "\n"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("Executing TarnWick Tasks (Datestamp not updated) ..."), std::string::npos) << o.out;
  EXPECT_TRUE(e2e::Exists(dir / "ran")) << "the tasks run all the same";
  EXPECT_TRUE(e2e::SameTime(e2e::Mtime(cfg), before));
  EXPECT_TRUE(HasEvent(Events(RecordOf(dir)), "stamp\tfailed the file system kept the old time")) << RecordOf(dir);
}

// A bindfs view of a folder: bindfs drops a change of the modification time
// alone and still reports success. Mounted for the test, unmounted after.
class BindfsView {
 public:
  BindfsView(const std::string& source, const std::string& view) : view_(view) {
    if (access("/dev/fuse", R_OK | W_OK) != 0) {
      ADD_FAILURE() << "/dev/fuse is missing or not usable here (ls -l /dev/fuse): the bindfs case cannot be shown";
      return;
    }
    if (std::system("command -v bindfs >/dev/null 2>&1") != 0) {
      ADD_FAILURE() << "bindfs is not installed (scripts/deps.sh --tests installs it)";
      return;
    }
    mkdir(view.c_str(), 0700);
    std::string command = "bindfs '" + source + "' '" + view + "'";
    mounted_ = std::system(command.c_str()) == 0;
    if (!mounted_) ADD_FAILURE() << "bindfs could not mount " << source << " on " << view;
  }
  ~BindfsView() {
    if (mounted_ && std::system(("fusermount3 -u '" + view_ + "' 2>/dev/null || umount -l '" + view_ + "'").c_str()) != 0)
      ADD_FAILURE() << "could not unmount " << view_;
    rmdir(view_.c_str());
  }
  BindfsView(const BindfsView&) = delete;
  BindfsView& operator=(const BindfsView&) = delete;
  bool Mounted() const { return mounted_; }

 private:
  std::string view_;
  bool mounted_ = false;
};

TEST(StampReadBack, OnABindfsViewBothTimesAreSetAndTheDayIsMarked) {
  Dir dir(true);
  const std::string source = dir / "src";
  ASSERT_EQ(mkdir(source.c_str(), 0700), 0);
  e2e::WriteDue(source + "/TARNWICK.CFG", "# Daily\n\n\n\necho ran >> " + dir / "ran" + "\n");
  // A short name, so that the progress line and its " Done!" fit one row.
  BindfsView view(source, dir / "v");
  ASSERT_TRUE(view.Mounted());
  const std::string cfg = dir / "v/TARNWICK.CFG";

  e2e::Outcome first = e2e::RunPlain(PlainStart(dir, cfg));
  ASSERT_TRUE(first.ended);
  EXPECT_EQ(first.code, 0) << first.out;
  EXPECT_NE(first.out.find(kDone), std::string::npos) << first.out;
  EXPECT_EQ(DateOfFile(source + "/TARNWICK.CFG"), Today()) << "the file itself is marked";

  // The next start finds the day run.
  e2e::Outcome second = e2e::RunPlain(PlainStart(dir, cfg));
  ASSERT_TRUE(second.ended);
  EXPECT_EQ(second.code, 0);
  EXPECT_NE(second.out.find("TarnWick has already been run today!"), std::string::npos) << second.out;
  EXPECT_EQ(e2e::Read(dir / "ran"), "ran\n") << "the tasks ran once";
}

// A closed terminal during the run message: the day is not marked with
// nothing run, and the next start runs it.
TEST(StampUndo, ASignalBeforeTheFirstTaskPutsTheOldStampBack) {
  Dir dir;
  const std::string cfg = dir / "TARNWICK.CFG";
  e2e::WriteDue(cfg, "# Daily\n\n\n\necho ran >> " + dir / "ran" + "\n");
  const timespec before = e2e::Mtime(cfg);
  PtyOptions o = StartInDir(dir.path, {cfg, "/D", "/W"});
  o.setEnv.push_back({"TARNWICK_LOG", dir / "record.log"});
  PtySession s(o);
  ASSERT_TRUE(s.WaitForText(kRunMessage, 15000)) << s.ScreenText();
  ASSERT_EQ(DateOfFile(cfg), Today()) << "the stamp is set before the run message";
  s.Pump(1000);
  s.Signal(SIGHUP);

  ExitStatus st = s.WaitForExit(5000);
  ASSERT_TRUE(st.ended);
  EXPECT_FALSE(st.exited) << "exit code " << st.code;
  EXPECT_EQ(st.signal, SIGHUP);
  EXPECT_FALSE(e2e::Exists(dir / "ran"));
  EXPECT_TRUE(e2e::SameTime(e2e::Mtime(cfg), before)) << "the stamp the file had is back, to the nanosecond";
  std::vector<std::string> events = Events(RecordOf(dir));
  ASSERT_GE(events.size(), 3u) << RecordOf(dir);
  EXPECT_EQ(events[events.size() - 3].rfind("stamp\tset ", 0), 0u) << RecordOf(dir);
  EXPECT_EQ(events[events.size() - 2], "stamp\trestored");
  EXPECT_EQ(events.back().rfind("end\tsignal HUP\ttasks 0\t", 0), 0u) << RecordOf(dir);
  ExpectTerminalGivenBack(s);

  e2e::Outcome next = e2e::RunPlain(PlainStart(dir, cfg));
  ASSERT_TRUE(next.ended);
  EXPECT_EQ(next.code, 0) << next.out;
  EXPECT_EQ(e2e::Read(dir / "ran"), "ran\n") << "the next start runs the day";
}

// A second start meets the lock until the first task has started, so it
// never reads a mark that a signal could still take back; then it finds the
// day run.
TEST(StampUndo, TheLockIsHeldUntilTheFirstTaskHasStarted) {
  Dir dir;
  const std::string cfg = dir / "TARNWICK.CFG";
  e2e::WriteDue(cfg, "# Daily\n*ALLNOCLEAR*\n\n\necho TASK' 'STARTED; sleep 1; echo ran >> " + dir / "ran" + "\n");
  PtySession first(StartInDir(dir.path, {cfg, "/D", "/W"}));
  ASSERT_TRUE(first.WaitForText(kRunMessage, 15000)) << first.ScreenText();

  int fd = open(cfg.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_NE(flock(fd, LOCK_EX | LOCK_NB), 0) << "the lock was let go before the first task";
  close(fd);
  PtySession second(StartInDir(dir.path, {cfg, "/D", "/W"}));
  ASSERT_TRUE(second.WaitForText(kWaitingForRun, 10000)) << second.ScreenText();
  ASSERT_TRUE(first.WaitForText("TASK STARTED", 10000)) << first.ScreenText();
  ASSERT_TRUE(second.WaitForText(kAlreadyRunToday, 10000)) << second.ScreenText();
  ExitStatus secondEnd = second.WaitForExit(10000);
  ASSERT_TRUE(secondEnd.ended);
  EXPECT_EQ(secondEnd.code, 0);

  ExitStatus st = first.WaitForExit(10000);
  ASSERT_TRUE(st.ended);
  EXPECT_EQ(st.code, 0);
  EXPECT_EQ(e2e::Read(dir / "ran"), "ran\n");
}

}  // namespace
