// The run lock over a whole run: held from before the stamp is read until
// the run has decided not to write it, or has written it and started its
// first task (a signal before then puts the old stamp back, so no start may
// read the new one), and free while the tasks run, so a second start never
// waits through the day's tasks.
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
// is set, the last wait before the first task (the running-task box's), each
// key read, each task once started.
class LockWatch : public ScriptedPlatform {
 public:
  LockWatch() {
    onRun = [this](const ShellCall&) { freeAtTask.push_back(LockFree(cfg)); };
  }
  std::string cfg;
  std::vector<bool> freeAtStampWait, freeAtKey, freeAtTask;
  bool freeBeforeFirstTask = false;
  void Wait(int ms) override {
    if (ms == kStampUpdateWaitMs) freeAtStampWait.push_back(LockFree(cfg));
    if (shellCalls.empty()) freeBeforeFirstTask = LockFree(cfg);
    ScriptedPlatform::Wait(ms);
  }
  KeyEvent ReadKey() override {
    freeAtKey.push_back(LockFree(cfg));
    return ScriptedPlatform::ReadKey();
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
  // Another start may take the lock once the first task has started: the
  // lock never lasts into the tasks.
  EXPECT_EQ(p.freeAtTask, (std::vector<bool>{true, true}));
  // Between a stamp set for the tasks and the first task it is still held.
  EXPECT_EQ(p.freeBeforeFirstTask, !c.stamped);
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
