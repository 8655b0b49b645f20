// Which runs take their new stamp back when a signal ends them right after
// it was set: those that are to execute tasks (no menu, Execute), never
// Quit & Update, which marks the day on purpose. The signal's effect is
// brought in where the program acts on one: at the next wait, or at a write
// to the terminal that the signal cut short.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/datestamp.h"
#include "run/run_sequence.h"
#include "tests/support/config_files.h"
#include "tests/support/scripted_platform.h"

namespace {

const DosDate kYesterday{1990, 2, 10, 6};

// At the first wait or write after the stamp was set, does what the program
// does when a signal ends it there, before it would die.
class SignalAfterTheStamp : public ScriptedPlatform {
 public:
  bool stamped = false;
  bool signalled = false;
  bool SetFileStamp(int fd, uint32_t packed, std::string* reason) override {
    stamped = ScriptedPlatform::SetFileStamp(fd, packed, reason);
    return stamped;
  }
  void Wait(int ms) override {
    Signal();
    ScriptedPlatform::Wait(ms);
  }
  void FramePause() override {
    Signal();
    ScriptedPlatform::FramePause();
  }
  void Flush(Screen& screen) override {
    Signal();
    ScriptedPlatform::Flush(screen);
  }

 private:
  void Signal() {
    if (!stamped || signalled) return;
    signalled = true;
    StampBackOnSignal();
  }
};

struct Case {
  const char* name;
  const char* header;
  const char* keys;
  bool putBack;
};

class StampAfterASignal : public ::testing::TestWithParam<Case> {};

TEST_P(StampAfterASignal, IsPutBackOnlyForARunThatIsToExecuteTasks) {
  const Case& c = GetParam();
  ScriptedRun run;
  SignalAfterTheStamp p;
  SetPlatform(&p);
  TempDir dir;
  const std::string cfg = dir.path + "/TARNWICK.CFG";
  WriteFile(cfg, std::string(c.header) + "echo one\n");
  SetStamp(cfg, kYesterday, {7, 30, 0, 0});
  const uint32_t before = StampOf(cfg);
  p.AddKeys(c.keys);

  RunTarnWick({cfg, "/d"});

  ASSERT_TRUE(p.signalled) << "no wait or write came after the stamp";
  const std::string restored = cfg + "\tstamp\trestored";
  bool recorded = false;
  for (const std::string& line : p.record) recorded = recorded || line == restored;
  if (c.putBack) {
    EXPECT_EQ(StampOf(cfg), before) << "the day stays marked with nothing run";
    EXPECT_TRUE(recorded);
  } else {
    EXPECT_NE(StampOf(cfg), before) << "Quit & Update's mark was taken back";
    EXPECT_FALSE(recorded);
  }
  EXPECT_TRUE(RunLockFree(cfg));
  SetPlatform(&run.platform);
}

INSTANTIATE_TEST_SUITE_P(Runs, StampAfterASignal,
                         ::testing::Values(Case{"NoMenu", "# Daily\n\n\n\n", "", true},
                                           Case{"Execute", "*ASK*\n\n\n\n", "1", true},
                                           Case{"QuitAndUpdate", "*ASK*\n\n\n\n", "3", false}),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
