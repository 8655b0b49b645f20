// The run lock: an exclusive flock on the configuration file itself, so two
// starts on one file meet whatever name they gave it and whatever their
// environments. Where the file system refuses that lock, a lock file in a
// folder of the user's own stands in. A start that cannot take the lock
// waits, says so after half a second, and can be left with Escape.
// Runs as root (through sudo -n when the tests are not): folders given to another user.
#include <sys/file.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "platform/display/console.h"
#include "platform/display/screen.h"
#include "platform/host/lock.h"
#include "platform/terminal/keys.h"
#include "run/datestamp.h"
#include "run/lock_wait_lines.h"
#include "run/run_record.h"
#include "run/run_sequence.h"
#include "run/run_state.h"
#include "screens/presentation.h"
#include "tests/support/config_files.h"
#include "tests/support/golden.h"
#include "tests/support/scripted_platform.h"

namespace {

// Another start on the file by this name: opened anew, its lock tried.
struct OtherStart {
  explicit OtherStart(const std::string& path) : fd(open(path.c_str(), O_RDONLY | O_CLOEXEC)), lock(OpenRunLock(fd)) {}
  ~OtherStart() {
    ReleaseRunLock(&lock);
    if (fd >= 0) close(fd);
  }
  bool Take() { return fd >= 0 && TryRunLock(&lock) && lock.missing.empty(); }
  int fd;
  RunLock lock;
};

size_t EntriesIn(const std::string& dir) {
  size_t n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) n += e.path().empty() ? 0 : 1;
  return n;
}

TEST(FileLock, IsTheFileItselfByEveryNameAndNothingIsMadeForIt) {
  ScriptedRun run;
  TempDir tmp;
  WriteFile("real/T.CFG", "task\n");
  ASSERT_EQ(link("real/T.CFG", "Hard.cfg"), 0);
  ASSERT_EQ(symlink("real/T.CFG", "Soft.cfg"), 0);
  int reader = open("real/T.CFG", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  RunLock lock = OpenRunLock(reader);
  ASSERT_TRUE(TryRunLock(&lock));
  EXPECT_TRUE(lock.held);
  EXPECT_EQ(lock.missing, "");
  // A descriptor of its own, above the standard streams, never a task's.
  EXPECT_GE(lock.fd, 3);
  EXPECT_NE(lock.fd, reader);
  EXPECT_NE(fcntl(lock.fd, F_GETFD) & FD_CLOEXEC, 0);
  // The reader's descriptor may go (the header scan opens the file anew):
  // the lock stays.
  close(reader);
  for (const char* name : {"real/T.CFG", "Hard.cfg", "Soft.cfg"}) EXPECT_FALSE(OtherStart(name).Take()) << name;
  ReleaseRunLock(&lock);
  EXPECT_EQ(lock.fd, -1);
  ReleaseRunLock(&lock);  // twice is harmless
  EXPECT_TRUE(OtherStart("Soft.cfg").Take());
  EXPECT_EQ(EntriesIn(tmp.path + "/real"), 1u);
}

// Two processes: the second cannot take the lock until the first lets go;
// another file has a lock of its own.
TEST(FileLock, SecondProcessWaitsForTheFirst) {
  ScriptedRun run;
  TempDir tmp;
  WriteFile("A.cfg", "task\n");
  WriteFile("B.cfg", "task\n");
  int reader = open("A.cfg", O_RDONLY | O_CLOEXEC);
  RunLock mine = OpenRunLock(reader);
  ASSERT_TRUE(TryRunLock(&mine));
  ASSERT_TRUE(mine.held);
  int toChild[2], toParent[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(toParent), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    OtherStart theirs("A.cfg"), other("B.cfg");
    char got[3] = {theirs.Take() ? 'y' : 'n', other.Take() ? 'y' : 'n', 0};
    char go;
    if (write(toParent[1], got, 2) != 2 || read(toChild[0], &go, 1) != 1) _exit(2);
    got[2] = theirs.Take() ? 'y' : 'n';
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
  for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1], reader}) close(fd);
}

// The stand-in's folder, in the home the password database gives.
class LockFolder : public testing::Test {
 protected:
  void SetUp() override {
    home = tmp.path + "/home";
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    WritePasswd(home);
  }
  void WritePasswd(const std::string& homeField) {
    // The test's own user alone: never a real home (root's, when run as root).
    WriteFile(passwd, "me:x:" + std::to_string(geteuid()) + ":" + std::to_string(getegid()) + "::" + homeField +
                          ":/bin/sh\n");
  }
  std::string Folder() const { return home + "/.local/state/tarnwick"; }
  // A stand-in lock, as the run lock makes one for the file (dev 1, ino 2).
  RunLock StandIn() {
    RunLock lock;
    std::string reason;
    lock.dir = OpenLockFolder(&reason, passwd.c_str());
    EXPECT_GE(lock.dir, 0) << reason;
    lock.name = "tarnwick-1-2.lock";
    return lock;
  }

  ScriptedRun run;
  TempDir tmp;
  std::string home;
  std::string passwd = tmp.path + "/passwd";
};

TEST_F(LockFolder, IsMadePrivateInTheHomeOfThePasswordDatabase) {
  run.platform.SetEnv("HOME", tmp.path + "/elsewhere");
  std::string reason;
  int dir = OpenLockFolder(&reason, passwd.c_str());
  ASSERT_GE(dir, 0) << reason;
  close(dir);
  for (const std::string& made : {home + "/.local", home + "/.local/state", Folder()}) {
    struct stat st {};
    ASSERT_EQ(lstat(made.c_str(), &st), 0) << made;
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << made;
    EXPECT_EQ(st.st_mode & 07777, 0700u) << made;
    EXPECT_EQ(st.st_uid, geteuid()) << made;
  }
  EXPECT_FALSE(std::filesystem::exists(tmp.path + "/elsewhere"));
}

struct UnsafeCase {
  const char* name;
  int kind;
  const char* reason;  // "%s" stands for the folder, "%h" for the home
};

class UnsafeFolder : public LockFolder, public testing::WithParamInterface<UnsafeCase> {};

// Where no safe folder can be had, none is used and nothing is made.
TEST_P(UnsafeFolder, IsNotUsed) {
  const UnsafeCase& c = GetParam();
  std::string state = home + "/.local/state";
  std::filesystem::create_directories(state);
  switch (c.kind) {
    case 0:
      ASSERT_EQ(mkdir((tmp.path + "/private").c_str(), 0700), 0);
      ASSERT_EQ(symlink((tmp.path + "/private").c_str(), Folder().c_str()), 0);
      break;
    case 1:
      ASSERT_EQ(mkdir(Folder().c_str(), 0700), 0);
      ASSERT_EQ(chmod(Folder().c_str(), 0777), 0);
      break;
    case 2:
      WriteFile(Folder(), "");
      break;
    case 3:
      ASSERT_EQ(mkdir(Folder().c_str(), 0700), 0);
      ASSERT_EQ(chown(Folder().c_str(), 65534, 65534), 0) << "needs root to give the folder away";
      break;
    case 4:
      std::filesystem::remove_all(home + "/.local");
      ASSERT_EQ(chown(home.c_str(), 65534, 65534), 0) << "needs root to give the home away";
      break;
    case 5:
      WritePasswd("");
      break;
  }
  std::string reason;
  EXPECT_EQ(OpenLockFolder(&reason, passwd.c_str()), -1);
  std::string expected = c.reason;
  if (size_t at = expected.find("%s"); at != std::string::npos) expected.replace(at, 2, Folder());
  if (size_t at = expected.find("%h"); at != std::string::npos) expected.replace(at, 2, home);
  if (size_t at = expected.find("%p"); at != std::string::npos) expected.replace(at, 2, passwd);
  EXPECT_EQ(reason, expected);
  EXPECT_FALSE(std::filesystem::exists(tmp.path + "/private/tarnwick-1-2.lock"));
  if (c.kind == 4) {
    EXPECT_FALSE(std::filesystem::exists(home + "/.local"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnsafeFolder,
    testing::Values(UnsafeCase{"SymbolicLink", 0, "%s: Not a directory"},
                    UnsafeCase{"OpenToAll", 1, "%s is writable by others"},
                    UnsafeCase{"AFile", 2, "%s: Not a directory"},
                    UnsafeCase{"AnotherOwner", 3, "%s is not the user's own"},
                    UnsafeCase{"HomeOfAnother", 4, "%h is not the user's own"},
                    UnsafeCase{"NoHome", 5, "no home folder in %p"}),
    [](const auto& info) { return std::string(info.param.name); });

// An account the passwd file does not list (a directory service's): HOME
// stands in, but only as an absolute path to a folder of the user's own
// that no one else can write.
struct UnlistedCase {
  const char* name;
  int kind;
  const char* reason;  // "" where the folder is made in HOME; "%h" HOME, "%p" the passwd file
};

class UnlistedAccount : public LockFolder, public testing::WithParamInterface<UnlistedCase> {
 protected:
  void SetUp() override {
    LockFolder::SetUp();
    WriteFile(passwd, "someone:x:4999:4999::" + home + ":/bin/sh\n");
    const char* was = std::getenv("HOME");
    saved = was ? std::make_unique<std::string>(was) : nullptr;
  }
  void TearDown() override {
    if (saved)
      setenv("HOME", saved->c_str(), 1);
    else
      unsetenv("HOME");
  }
  std::unique_ptr<std::string> saved;
};

TEST_P(UnlistedAccount, TakesHomeOnlyWhenItIsPrivate) {
  const UnlistedCase& c = GetParam();
  std::string value = home;
  switch (c.kind) {
    case 1:
      value = "home";  // relative
      break;
    case 2:
      ASSERT_EQ(chmod(home.c_str(), 0775), 0);
      break;
    case 3:
      ASSERT_EQ(chown(home.c_str(), 65534, 65534), 0) << "needs root to give the home away";
      break;
    case 4:
      ASSERT_EQ(std::system(("setfacl -m g:4444:rwx " + home).c_str()), 0) << "setfacl on " << home;
      break;
    case 5:
      value = home + "/";
      break;
  }
  if (c.kind == 6)
    unsetenv("HOME");
  else
    setenv("HOME", value.c_str(), 1);
  std::string reason;
  int dir = OpenLockFolder(&reason, passwd.c_str());
  std::string expected = c.reason;
  if (size_t at = expected.find("%h"); at != std::string::npos) expected.replace(at, 2, home);
  if (size_t at = expected.find("%p"); at != std::string::npos) expected.replace(at, 2, passwd);
  if (expected.empty()) {
    ASSERT_GE(dir, 0) << reason;
    close(dir);
    struct stat st {};
    ASSERT_EQ(lstat(Folder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, geteuid());
    return;
  }
  EXPECT_EQ(dir, -1);
  EXPECT_EQ(reason, expected);
  EXPECT_FALSE(std::filesystem::exists(home + "/.local")) << "made in a home that was not safe";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnlistedAccount,
    testing::Values(UnlistedCase{"PrivateHome", 0, ""}, UnlistedCase{"WithASlashAtTheEnd", 5, ""},
                    UnlistedCase{"Relative", 1, "no entry in %p and no absolute HOME"},
                    UnlistedCase{"Unset", 6, "no entry in %p and no absolute HOME"},
                    UnlistedCase{"GroupWritable", 2, "%h is writable by others"},
                    UnlistedCase{"AnotherOwner", 3, "%h is not the user's own"},
                    UnlistedCase{"AccessListForAGroup", 4, "%h is writable by others"}),
    [](const auto& info) { return std::string(info.param.name); });

// Named by the file, taken by one start at a time, and removed by its holder
// before it lets go: a start that waited on the removed file takes a new one.
TEST_F(LockFolder, LockFileIsHeldOnceAndGoneWhenLetGo) {
  RunLock first = StandIn(), second = StandIn();
  std::string reason;
  ASSERT_EQ(TryLockFile(&first, &reason), 1) << reason;
  first.held = true;
  struct stat st {};
  ASSERT_EQ(lstat((Folder() + "/tarnwick-1-2.lock").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 077, 0u);
  EXPECT_EQ(TryLockFile(&second, &reason), 0) << "taken while the first held it";
  ReleaseRunLock(&first);
  EXPECT_EQ(EntriesIn(Folder()), 0u);
  ASSERT_EQ(TryLockFile(&second, &reason), 1) << reason;
  second.held = true;
  RunLock third = StandIn();
  EXPECT_EQ(TryLockFile(&third, &reason), 0) << "the new lock file is not the one held";
  ReleaseRunLock(&third);
  ReleaseRunLock(&second);
  EXPECT_EQ(EntriesIn(Folder()), 0u);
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
// start holds.
class LockWait : public testing::Test {
 protected:
  void SetUp() override {
    SetPlatform(&platform);
    platform.cwd = "/home/me";
    WriteFile("TARNWICK.CFG", "# Daily\n\n\n\necho one\n");
    SetStamp("TARNWICK.CFG", DosDate{1990, 2, 10, 6}, DosTime{7, 30, 0, 0});
    holder = std::make_unique<OtherStart>("TARNWICK.CFG");
    ASSERT_TRUE(holder->Take());
  }
  void TearDown() override {
    holder.reset();
    SetPlatform(&run.platform);
  }
  void OpenAsTheRunDoes() {
    State.ConfigPath = "TARNWICK.CFG";
    State.ConfigFile = open("TARNWICK.CFG", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(State.ConfigFile, 0);
  }

  ScriptedRun run;
  TempDir tmp;
  TimedPlatform platform;
  std::unique_ptr<OtherStart> holder;
};

TEST_F(LockWait, MessageAfterHalfASecondIsWipedWhenTheLockIsGot) {
  // The other start lets go after this many lock steps of waiting.
  constexpr int64_t kHeldMs = 15 * kLockStepMs;
  OpenAsTheRunDoes();
  MoveCursor(1, 9);
  int64_t shownAt = -1;
  platform.onWait = [&](TimedPlatform& p) {
    if (shownAt < 0 && RowWith(TheScreen(), kWaiting) == 10) {
      shownAt = p.waitedMs - kLockStepMs;  // the message stood before this step began
      EXPECT_EQ(TheScreen().At(1, 10).attr.fg, 11);
    }
    if (p.waitedMs >= kHeldMs) holder.reset();
  };
  TakeRunLock();
  EXPECT_EQ(shownAt, kLockQuietWaitMs);
  const Screen& s = TheScreen();
  EXPECT_EQ(Trimmed(RowText(s, 10)), "");
  EXPECT_EQ(s.cursorCol, 1);
  EXPECT_EQ(s.cursorRow, 9);
  EXPECT_TRUE(s.cursorVisible);
  // Tried at every lock step, then wiped a wipe step a character.
  EXPECT_EQ(platform.waitedMs, kHeldMs + 46 * kWipeStepMs);
  EXPECT_FALSE(RunLockFree("TARNWICK.CFG"));
  ReleaseRunLock();
  EXPECT_TRUE(RunLockFree("TARNWICK.CFG"));
}

TEST_F(LockWait, LockGotWithinHalfASecondShowsNothing) {
  OpenAsTheRunDoes();
  platform.onWait = [&](TimedPlatform& p) {
    if (p.waitedMs >= 300) holder.reset();
  };
  TakeRunLock();
  EXPECT_EQ(RowWith(TheScreen(), "Waiting"), 0);
  EXPECT_EQ(RowWith(TheScreen(), "No run lock"), 0);
  EXPECT_EQ(platform.waitedMs, 300);
  ReleaseRunLock();
}

// The stamp is read only under the lock: a start that waited sees the day
// the other run marked, and runs nothing.
TEST_F(LockWait, StartThatWaitedSeesTheDayTheOtherRunMarked) {
  platform.onWait = [&](TimedPlatform& p) {
    if (holder && p.waitedMs >= 3000) {
      SetStamp(tmp.path + "/TARNWICK.CFG", DosDate{1990, 2, 11, 0}, DosTime{9, 5, 2, 0});
      holder.reset();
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
  EXPECT_FALSE(RunLockFree("TARNWICK.CFG"));
}

// A key typed while the run waits is this run's: the menu that follows
// reads it.
TEST_F(LockWait, AKeyTypedWhileWaitingReachesTheMenu) {
  holder.reset();
  WriteFile("TARNWICK.CFG", "*ASK*\n\n\n\necho one\n");
  SetStamp("TARNWICK.CFG", DosDate{1990, 2, 10, 6}, DosTime{7, 30, 0, 0});
  holder = std::make_unique<OtherStart>("TARNWICK.CFG");
  ASSERT_TRUE(holder->Take());
  platform.inputEnded = false;
  platform.AddKey('3');  // Quit & Update
  int keysLeftWhenGot = -1;
  int stepsWaited = 0;
  platform.onWait = [&](TimedPlatform& p) {
    // Let go after a few steps of the wait with its message up.
    if (holder && RowWith(TheScreen(), kWaiting) != 0 && ++stepsWaited == 3) {
      keysLeftWhenGot = static_cast<int>(p.keys.size());
      holder.reset();
    }
  };
  uint32_t stamp = StampOf("TARNWICK.CFG");
  EXPECT_EQ(RunTarnWick({}), 0);
  EXPECT_EQ(keysLeftWhenGot, 0) << "the key was read during the wait";
  EXPECT_TRUE(platform.shellCalls.empty());
  EXPECT_NE(StampOf("TARNWICK.CFG"), stamp) << "Quit & Update marks the day";
  EXPECT_TRUE(std::any_of(platform.record.begin(), platform.record.end(),
                          [](const std::string& l) { return l.ends_with("\tmenu\tQuit & Update"); }));
}

}  // namespace

namespace {

// The no-lock line keeps to its one row: a reason that would not fit is
// given in a short form there, and whole in the record.
TEST(NoRunLock, ALongReasonKeepsItsRowAndTheRecordHoldsItWhole) {
  const std::string folder = "/home/" + std::string(60, 'n') + "/.local/state/tarnwick";
  const std::string reason = "No locks available, and " + folder + " is not the user's own";
  const std::string shown = NoRunLockText(reason);
  EXPECT_EQ(shown, "  No run lock: No locks available, and no lock file");
  EXPECT_LE(shown.size(), 79u);
  const std::string fits = "Bad file descriptor, and /tmp/home/other is not the user's own";
  EXPECT_EQ(NoRunLockText(fits), "  No run lock: " + fits);

  ScriptedRun run;
  State.ConfigPath = "/home/me/TARNWICK.CFG";
  State.Lock.missing = reason;
  RecordStart(true);
  ASSERT_EQ(run.platform.record.size(), 2u);
  EXPECT_EQ(run.platform.record[1], "/home/me/TARNWICK.CFG\tlock\tnone " + reason);
}

}  // namespace
