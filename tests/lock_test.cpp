// The run lock: two starts at once must not both run the day. The lock file
// lives in a directory of the user's own; a start that cannot take it waits,
// says so after half a second, and can be left with Escape.
#include <sys/file.h>
#include <sys/wait.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/display/console.h"
#include "platform/terminal/keys.h"
#include "platform/host/lock.h"
#include "platform/display/screen.h"
#include "run/datestamp.h"
#include "run/run_sequence.h"
#include "run/run_state.h"
#include "screens/presentation.h"
#include "tests/config_files.h"
#include "tests/support/golden.h"
#include "tests/support/scripted_platform.h"

namespace {

class LockDir : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(mkdir((tmp.path + "/run").c_str(), 0700), 0);
    run.platform.SetEnv("XDG_RUNTIME_DIR", tmp.path + "/run");
  }
  ScriptedRun run;
  TempDir tmp;
};

TEST_F(LockDir, IsMadePrivateAndHoldsOneFileForEachConfigurationFile) {
  RunLock lock = OpenRunLock(801, 4711);
  ASSERT_GE(lock.fd, 0);
  EXPECT_NE(fcntl(lock.fd, F_GETFD) & FD_CLOEXEC, 0);  // a task never inherits it
  std::string dir = tmp.path + "/run/tarnwick";
  EXPECT_EQ(RunLockDir(), dir);
  struct stat st {};
  ASSERT_EQ(lstat(dir.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  ASSERT_EQ(lstat((dir + "/tarnwick-801-4711.lock").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 077, 0u);
  EXPECT_TRUE(TryRunLock(lock));
  ReleaseRunLock(&lock);
  EXPECT_EQ(lock.fd, -1);
  ReleaseRunLock(&lock);  // twice is harmless
}

TEST_F(LockDir, WithoutXdgRuntimeDirTheUsersTmpDirectoryIsUsed) {
  run.platform.UnsetEnv("XDG_RUNTIME_DIR");
  std::string expected = "/tmp/tarnwick-" + std::to_string(geteuid());
  std::string dir = RunLockDir();
  // Someone else may have taken the name first; then there is no lock dir.
  struct stat st {};
  if (lstat(expected.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
      !(st.st_mode & 022))
    EXPECT_EQ(dir, expected);
  else
    EXPECT_EQ(dir, "");
}

struct UnsafeCase {
  const char* name;
  int kind;  // 0 symlink to a private dir, 1 mode 0777, 2 a file of that name, 3 another owner
};

class UnsafeDir : public testing::TestWithParam<UnsafeCase> {};

// Where no safe lock file can be had the run goes on without one.
TEST_P(UnsafeDir, IsNotUsed) {
  ScriptedRun run;
  TempDir tmp;
  run.platform.SetEnv("XDG_RUNTIME_DIR", tmp.path);
  std::string dir = tmp.path + "/tarnwick";
  switch (GetParam().kind) {
    case 0:
      ASSERT_EQ(mkdir((tmp.path + "/elsewhere").c_str(), 0700), 0);
      ASSERT_EQ(symlink("elsewhere", dir.c_str()), 0);
      break;
    case 1:
      ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
      ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
      break;
    case 2:
      WriteFile(dir, "");
      break;
    case 3:
      if (geteuid() != 0) GTEST_SKIP() << "needs root to give the directory away";
      ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
      ASSERT_EQ(chown(dir.c_str(), 65534, 65534), 0);
      break;
  }
  EXPECT_EQ(RunLockDir(), "");
  RunLock lock = OpenRunLock(1, 2);
  EXPECT_EQ(lock.fd, -1);
  EXPECT_TRUE(TryRunLock(lock));
  EXPECT_FALSE(std::filesystem::exists(tmp.path + "/elsewhere/tarnwick-1-2.lock"));
}

INSTANTIATE_TEST_SUITE_P(Cases, UnsafeDir,
                         testing::Values(UnsafeCase{"symlink", 0}, UnsafeCase{"open_to_all", 1},
                                         UnsafeCase{"a_file", 2}, UnsafeCase{"another_owner", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two processes: the second cannot take the lock until the first lets go.
TEST_F(LockDir, SecondProcessWaitsForTheFirst) {
  RunLock mine = OpenRunLock(7, 9);
  ASSERT_TRUE(TryRunLock(mine));
  ASSERT_GE(mine.fd, 0);
  int toChild[2], toParent[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(toParent), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(mine.fd);  // the child's copy of the parent's lock is not its own
    RunLock theirs = OpenRunLock(7, 9);
    RunLock other = OpenRunLock(7, 10);
    char got[3] = {TryRunLock(theirs) ? 'y' : 'n', TryRunLock(other) ? 'y' : 'n', 0};
    char go;
    if (write(toParent[1], got, 2) != 2 || read(toChild[0], &go, 1) != 1) _exit(2);
    got[2] = TryRunLock(theirs) ? 'y' : 'n';
    if (write(toParent[1], got + 2, 1) != 1) _exit(2);
    _exit(0);
  }
  char first[2] = {};
  ASSERT_EQ(read(toParent[0], first, 2), 2);
  EXPECT_EQ(first[0], 'n') << "taken while the first process held it";
  EXPECT_EQ(first[1], 'y') << "another configuration file has a lock of its own";
  ReleaseRunLock(&mine);
  ASSERT_EQ(write(toChild[1], "g", 1), 1);
  char second = 0;
  ASSERT_EQ(read(toParent[0], &second, 1), 1);
  EXPECT_EQ(second, 'y') << "not taken after the first process let go";
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]}) close(fd);
}

// A platform whose waits let the test act at a given moment, as another run
// would.
struct TimedPlatform : ScriptedPlatform {
  std::function<void(TimedPlatform&)> onWait;
  void Wait(int ms) override {
    ScriptedPlatform::Wait(ms);
    if (onWait) onWait(*this);
  }
};

const char kWaiting[] = "Waiting for another TarnWick run to finish ...";

// Runs with its own platform and a configuration file whose lock another
// holder has taken.
class LockWait : public testing::Test {
 protected:
  void SetUp() override {
    SetPlatform(&platform);
    platform.cwd = "/home/me";
    platform.SetEnv("XDG_RUNTIME_DIR", tmp.path);
    WriteFile("TARNWICK.CFG", "# Daily\n\n\n\necho one\n");
    SetStamp("TARNWICK.CFG", DosDate{1990, 2, 10, 6}, DosTime{7, 30, 0, 0});
    struct stat st {};
    ASSERT_EQ(stat("TARNWICK.CFG", &st), 0);
    holder = OpenRunLock(st.st_dev, st.st_ino);
    ASSERT_GE(holder.fd, 0);
    ASSERT_TRUE(TryRunLock(holder));
  }
  void TearDown() override {
    ReleaseRunLock(&holder);
    SetPlatform(&run.platform);
  }

  ScriptedRun run;
  TempDir tmp;
  TimedPlatform platform;
  RunLock holder;
};

TEST_F(LockWait, MessageAfterHalfASecondIsWipedWhenTheLockIsGot) {
  State.ConfigPath = "TARNWICK.CFG";
  struct stat st {};
  ASSERT_EQ(stat("TARNWICK.CFG", &st), 0);
  State.ConfigDev = st.st_dev;
  State.ConfigIno = st.st_ino;
  MoveCursor(1, 9);
  int64_t shownAt = -1;
  platform.onWait = [&](TimedPlatform& p) {
    if (shownAt < 0 && RowWith(TheScreen(), kWaiting) == 10) {
      shownAt = p.waitedMs - kLockStepMs;  // the message stood before this step began
      EXPECT_EQ(TheScreen().At(1, 10).attr.fg, 11);
    }
    if (p.waitedMs >= 1500) ReleaseRunLock(&holder);
  };
  TakeRunLock();
  EXPECT_EQ(shownAt, kLockQuietWaitMs);
  const Screen& s = TheScreen();
  EXPECT_EQ(Trimmed(RowText(s, 10)), "");
  EXPECT_EQ(s.cursorCol, 1);
  EXPECT_EQ(s.cursorRow, 9);
  EXPECT_TRUE(s.cursorVisible);
  // Tried at every lock step, then wiped a wipe step a character.
  EXPECT_EQ(platform.waitedMs, 1500 + 46 * kWipeStepMs);
  ReleaseRunLock();
}

TEST_F(LockWait, LockGotWithinHalfASecondShowsNothing) {
  State.ConfigPath = "TARNWICK.CFG";
  struct stat st {};
  ASSERT_EQ(stat("TARNWICK.CFG", &st), 0);
  State.ConfigDev = st.st_dev;
  State.ConfigIno = st.st_ino;
  platform.onWait = [&](TimedPlatform& p) {
    if (p.waitedMs >= 300) ReleaseRunLock(&holder);
  };
  TakeRunLock();
  EXPECT_EQ(RowWith(TheScreen(), "Waiting"), 0);
  EXPECT_EQ(platform.waitedMs, 300);
  ReleaseRunLock();
}

// The stamp is read only under the lock: a start that waited sees the day
// the other run marked, and runs nothing.
TEST_F(LockWait, StartThatWaitedSeesTheDayTheOtherRunMarked) {
  platform.onWait = [&](TimedPlatform& p) {
    if (holder.fd >= 0 && p.waitedMs >= 3000) {
      SetStamp(tmp.path + "/TARNWICK.CFG", DosDate{1990, 2, 11, 0}, DosTime{9, 5, 2, 0});
      ReleaseRunLock(&holder);
    }
  };
  EXPECT_EQ(RunTarnWick({}), 0);
  EXPECT_TRUE(platform.shellCalls.empty());
  EXPECT_NE(RowWith(TheScreen(), "TarnWick has already been run today!"), 0);
  EXPECT_EQ(RowWith(TheScreen(), kWaiting), 0);
}

TEST_F(LockWait, EscapeWhileWaitingEndsTheRunLikeAbort) {
  platform.inputEnded = false;
  platform.AddKey('x');  // any other key is passed over
  platform.AddKey(kKeyEscape);
  uint32_t stamp = StampOf("TARNWICK.CFG");
  EXPECT_EQ(RunTarnWick({}), 0);
  EXPECT_TRUE(platform.shellCalls.empty());
  EXPECT_EQ(StampOf("TARNWICK.CFG"), stamp);
  EXPECT_EQ(State.ConfigFile, -1);
  ExpectGolden(TheScreen(), "datestamp_lock_abort");
  // The waiting run gave up nothing of the other's: it still holds its lock.
  RunLock again = OpenRunLock(State.ConfigDev, State.ConfigIno);
  EXPECT_FALSE(TryRunLock(again));
  ReleaseRunLock(&again);
}

}  // namespace
