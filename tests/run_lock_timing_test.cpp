// The run lock over a whole run: held from before the stamp is read until
// the run has written the stamp or decided not to, and free again before the
// first task starts, so a second start never waits through the day's tasks.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/host/lock.h"
#include "run/datestamp.h"
#include "run/run_sequence.h"
#include "tests/support/config_files.h"
#include "tests/support/scripted_platform.h"

namespace {

const DosDate kToday{1990, 2, 11, 0};
const DosDate kYesterday{1990, 2, 10, 6};

// Whether another start could take the lock of this file now.
bool LockFree(const std::string& path) { return RunLockFree(path); }

// Looks at the lock at the moments that matter: the wait before the stamp
// is set, each key read, each task started.
class LockWatch : public ScriptedPlatform {
 public:
  std::string cfg;
  std::vector<bool> freeAtStampWait, freeAtKey, freeAtTask;
  void Wait(int ms) override {
    if (ms == kStampUpdateWaitMs) freeAtStampWait.push_back(LockFree(cfg));
    ScriptedPlatform::Wait(ms);
  }
  KeyEvent ReadKey() override {
    freeAtKey.push_back(LockFree(cfg));
    return ScriptedPlatform::ReadKey();
  }
  int RunProgram(const std::string& path, const std::string& line) override {
    freeAtTask.push_back(LockFree(cfg));
    return ScriptedPlatform::RunProgram(path, line);
  }
};

struct LockCase {
  const char* name;
  const char* header;  // lines 1 to 4
  bool due;
  std::vector<std::string> params;
  std::string keys;
  bool stamped;
};

class RunLockOverARun : public ::testing::TestWithParam<LockCase> {};

TEST_P(RunLockOverARun, IsHeldWhileTheDayIsDecidedAndFreeForTheTasks) {
  const LockCase& c = GetParam();
  ScriptedRun run;
  LockWatch p;
  SetPlatform(&p);
  TempDir dir;
  p.cfg = dir.path + "/TARNWICK.CFG";
  WriteFile(p.cfg, std::string(c.header) + "echo one\necho two\n");
  SetStamp(p.cfg, c.due ? kYesterday : kToday, {7, 30, 0, 0});
  p.AddKeys(c.keys);

  EXPECT_EQ(RunTarnWick(c.params), 0);

  ASSERT_EQ(p.shellCalls.size(), 2u);
  // Another start may take the lock before the first task, and every task
  // after it: the lock never lasts into the tasks.
  EXPECT_EQ(p.freeAtTask, (std::vector<bool>{true, true}));
  // At the ask menu the day is not decided yet.
  for (bool free : p.freeAtKey) EXPECT_FALSE(free) << "key read with the lock free";
  EXPECT_EQ(p.freeAtKey.size(), c.keys.size());
  if (c.stamped) {
    // The wait before the stamp is set: still held, so no other start can
    // read the old stamp and run the day as well.
    EXPECT_EQ(p.freeAtStampWait, std::vector<bool>{false});
  } else {
    EXPECT_TRUE(p.freeAtStampWait.empty());
  }
  SetPlatform(&run.platform);
}

INSTANTIATE_TEST_SUITE_P(
    Courses, RunLockOverARun,
    ::testing::Values(LockCase{"DueNoMenu", "# Daily\n\n\n\n", true, {"/d"}, "", true},
                      LockCase{"DueExecute", "*ASK*\n\n\n\n", true, {"/d"}, "1", true},
                      LockCase{"DueBatchRun", "*ASK*\n\n\n\n", true, {"/d"}, "2", false},
                      LockCase{"ReRun", "*ASK*\n\n\n\n", false, {"/d", "/r"}, "", false}),
    [](const ::testing::TestParamInfo<LockCase>& i) { return std::string(i.param.name); });

}  // namespace
