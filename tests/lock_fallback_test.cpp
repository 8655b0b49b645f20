// A file system that refuses flock on the configuration file (flock made to
// fail under the program): a lock file in the user's own
// ~/.local/state/tarnwick stands in, found from the password database, and
// is gone again after the run; where none can be had either, one white line
// says so and the run goes on. Run as an unprivileged test user in a private
// mount namespace, so no real home is touched.
// Runs as root (through sudo -n when the tests are not): the test user world.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/e2e_run.h"
#include "tests/support/pty_checks.h"
#include "tests/support/pty_session.h"
#include "tests/support/user_world.h"

namespace {

using namespace userworld;


// The program as tw, with flock failing with err.
PtyOptions Refusing(const World& w, const std::string& err, const std::string& cfg) {
  std::vector<std::string> command = w.AsUser({FLOCK_REFUSED, err, TARNWICK_BINARY, cfg, "/D", "/W"});
  PtyOptions o;
  o.program = command[0];
  o.args.assign(command.begin() + 1, command.end());
  o.cwd = "/tmp/jobs";
  return o;
}

// A due file of tw's that appends to a log, in a folder of tw's own.
std::string WriteJobs(World& w, const std::string& header) {
  w.Folder("/tmp/jobs", kUser, 0700);
  const std::string cfg = "/tmp/jobs/TARNWICK.CFG";
  w.Write(cfg, header + "echo ran >> /tmp/jobs/log\n", kUser, 0600);
  e2e::SetMtime(cfg, time(nullptr) - 2 * 24 * 3600);
  return cfg;
}

int Runs() {
  std::string log = e2e::Read("/tmp/jobs/log");
  int n = 0;
  for (size_t at = log.find("ran"); at != std::string::npos; at = log.find("ran", at + 1)) ++n;
  return n;
}

class StandIn : public testing::TestWithParam<const char*> {};

TEST_P(StandIn, KeepsTwoStartsApartAndIsGoneAfterwards) {
  World w;
  ASSERT_EQ(w.Why(), "") << "this case must run as a user of its own";
  const std::string cfg = WriteJobs(w, "# Refused\n*ASK*\n*ALLNOCLEAR*\n\n");
  ASSERT_EQ(w.Why(), "");
  PtySession first(Refusing(w, GetParam(), cfg));
  ASSERT_TRUE(first.WaitForText("What do you want to do?")) << first.ScreenText();
  PtySession second(Refusing(w, GetParam(), cfg));
  ASSERT_TRUE(second.WaitForText(kWaitingForRun)) << second.ScreenText();
  const std::string folder = w.home + "/.local/state/tarnwick";
  struct stat st {};
  ASSERT_EQ(lstat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_EQ(st.st_uid, kUser);
  ASSERT_NO_FATAL_FAILURE(ExpectSecondFindsTheDayRun(first, second));
  EXPECT_EQ(Runs(), 1);
  EXPECT_TRUE(std::filesystem::is_empty(folder)) << "a lock file was left behind";
}

INSTANTIATE_TEST_SUITE_P(Refusals, StandIn, testing::Values("ENOLCK", "EBADF", "ENOSYS"),
                         [](const auto& info) { return std::string(info.param); });

// An account that /etc/passwd does not list (a directory service's): HOME,
// a folder of its own, holds the stand-in lock.
TEST(UnlistedAccount, LocksInItsHomeFromTheEnvironment) {
  constexpr uid_t kUnlisted = 4545;
  World w;
  ASSERT_EQ(w.Why(), "") << "this case must run as a user of its own";
  const std::string home = "/tmp/home/ds";
  w.Folder(home, kUnlisted, 0700);
  w.Folder("/tmp/jobs", kUnlisted, 0700);
  const std::string cfg = "/tmp/jobs/TARNWICK.CFG";
  w.Write(cfg, "# Unlisted\n*ASK*\n*ALLNOCLEAR*\n\necho ran >> /tmp/jobs/log\n", kUnlisted, 0600);
  e2e::SetMtime(cfg, time(nullptr) - 2 * 24 * 3600);
  ASSERT_EQ(w.Why(), "");
  auto start = [&] {
    std::vector<std::string> command = w.AsUser({FLOCK_REFUSED, "ENOLCK", TARNWICK_BINARY, cfg, "/D", "/W"}, kUnlisted);
    PtyOptions o;
    o.program = command[0];
    o.args.assign(command.begin() + 1, command.end());
    o.cwd = "/tmp/jobs";
    o.setEnv = {{"HOME", home}};
    return o;
  };
  PtySession first(start());
  ASSERT_TRUE(first.WaitForText("What do you want to do?")) << first.ScreenText();
  EXPECT_EQ(first.RowText(9), "") << "no lock was had";
  PtySession second(start());
  ASSERT_TRUE(second.WaitForText(kWaitingForRun)) << second.ScreenText();
  const std::string folder = home + "/.local/state/tarnwick";
  struct stat st {};
  ASSERT_EQ(lstat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_EQ(st.st_uid, kUnlisted);
  ASSERT_NO_FATAL_FAILURE(ExpectSecondFindsTheDayRun(first, second));
  EXPECT_EQ(Runs(), 1);
  EXPECT_TRUE(std::filesystem::is_empty(folder)) << "a lock file was left behind";
}

struct NoLockCase {
  const char* name;
  const char* err;
  const char* home;  // tw's home in the passwd file
  const char* line;
};

class NoLock : public testing::TestWithParam<NoLockCase> {};

TEST_P(NoLock, IsSaidOnOneWhiteLineAndTheRunGoesOn) {
  const NoLockCase& c = GetParam();
  World w(c.home);
  ASSERT_EQ(w.Why(), "") << "this case must run as a user of its own";
  // A home that is another user's: nothing may be made in it.
  if (*c.home) w.Folder(c.home, kOther, 0755);
  const std::string cfg = WriteJobs(w, "# No lock\n*ASK*\n*ALLNOCLEAR*\n\n");
  ASSERT_EQ(w.Why(), "");
  const timespec before = e2e::Mtime(cfg);
  PtySession s(Refusing(w, c.err, cfg));
  ASSERT_TRUE(s.WaitForText("What do you want to do?")) << s.ScreenText();
  // On the free row under the title box, in white, the date line below it.
  EXPECT_EQ(s.RowText(9), c.line);
  EXPECT_EQ(s.Look(3, 9).fg, 15);
  EXPECT_EQ(s.RowText(10).rfind("Current Date is: ", 0), 0u) << s.ScreenText();
  s.Send("1");
  ExitStatus end = s.WaitForExit();
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.code, 0);
  EXPECT_TRUE(s.Term().Contains("1 TarnWick Task(s) Done.")) << s.ScreenText();
  EXPECT_EQ(Runs(), 1);
  EXPECT_FALSE(e2e::SameTime(e2e::Mtime(cfg), before)) << "the day was not marked";
  if (*c.home) {
    EXPECT_TRUE(std::filesystem::is_empty(c.home));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoLock,
    testing::Values(NoLockCase{"NoHome", "ENOLCK", "", "  No run lock: No locks available, and no home folder in /etc/passwd"},
                    NoLockCase{"HomeOfAnother", "EBADF", "/tmp/home/other",
                               "  No run lock: Bad file descriptor, and /tmp/home/other is not the user's own"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
