// The waits the program is designed with, each by its name and its number,
// and where a run makes it: what is on the screen when the scripted
// platform is asked to wait, and how many times. A changed number, a wait
// moved to another screen or a wait lost all show here.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/key_types.h"
#include "run/datestamp.h"
#include "run/rerun_notice.h"
#include "run/run_message.h"
#include "run/run_sequence.h"
#include "run/search_messages.h"
#include "run/task_runner.h"
#include "screens/presentation.h"
#include "tests/support/config_files.h"
#include "tests/support/scripted_platform.h"

namespace {

struct WaitCase {
  const char* name;   // the constant's name
  int constant;       // its value in the program
  int designed;       // the number it is designed with
  const char* file;   // TARNWICK.CFG
  bool markedToday;   // stamped today rather than yesterday
  std::vector<std::string> params;
  std::vector<int> keys;
  const char* shown;  // on the screen when each of these waits begins
  const char* notYet; // and this not yet ("" for none)
  int waitMs;         // the wait the platform is asked for
  int count;          // how many such waits a run makes with it shown
};

class DesignedWaits : public testing::TestWithParam<WaitCase> {};

TEST_P(DesignedWaits, AreMadeWhereTheRunShowsTheirScreen) {
  const WaitCase& c = GetParam();
  EXPECT_EQ(c.constant, c.designed) << c.name;
  ScriptedRun run;
  TempDir tmp;
  WriteFile("TARNWICK.CFG", c.file);
  const DosDate yesterday{1990, 2, 10, 6};
  SetStamp("TARNWICK.CFG", c.markedToday ? run.platform.date : yesterday, DosTime{8, 0, 0, 0});
  for (int key : c.keys) run.platform.AddKey(key);
  run.platform.inputEnded = c.keys.empty();
  int seen = 0;
  run.platform.onWait = [&](int ms) {
    const std::string screen = GoldenText(TheScreen());
    const bool notYet = *c.notYet == '\0' || screen.find(c.notYet) == std::string::npos;
    if (ms == c.waitMs && screen.find(c.shown) != std::string::npos && notYet) ++seen;
  };
  RunTarnWick(c.params);
  EXPECT_EQ(seen, c.count) << c.name << " waits, in order: " << ::testing::PrintToString(run.platform.waits);
  EXPECT_EQ(c.waitMs * c.count % c.designed, 0) << "a whole number of the designed wait";
}

const char kOneTask[] = "# Daily\n\n\n\n: one\n";
const char kAsk[] = "# Daily\n*ASK*\n\n\n: one\n";
const char kSearch[] = "Searching for default Configuration File ...";

INSTANTIATE_TEST_SUITE_P(
    Waits, DesignedWaits,
    testing::Values(
        WaitCase{"kSearchMessageWaitMs", kSearchMessageWaitMs, 1000, kOneTask, false, {"/D"}, {}, kSearch, "", 1000, 1},
        // The search message's 44 characters, one step each.
        WaitCase{"kWipeStepMs", kWipeStepMs, 5, kOneTask, false, {"/D"}, {}, "", "", 5, 44},
        WaitCase{"kStampUpdateWaitMs", kStampUpdateWaitMs, 1800, kOneTask, false, {"/D"}, {},
                 "Updating Configuration File (", "Done!", 1800, 1},
        WaitCase{"kReRunNoticeWaitMs", kReRunNoticeWaitMs, 2000, kOneTask, true, {"/D", "/R"}, {},
                 "** TarnWick has been requested to re-run its task(s)! **", "Executing", 2000, 1},
        WaitCase{"kRunMessageWaitMs", kRunMessageWaitMs, 2000, kOneTask, false, {"/D"}, {},
                 "Executing TarnWick Tasks (Datestamp updated) ...", "", 2000, 1},
        WaitCase{"kRunningTaskBoxWaitMs", kRunningTaskBoxWaitMs, 2000, kOneTask, false, {"/D"}, {},
                 "Running Task #1", "", 2000, 1},
        // The help window waits in steps of 100 ms for a key; none comes.
        WaitCase{"kHelpWindowWaitMs", kHelpWindowWaitMs, 30000, kAsk, false, {"/D"}, {kKeyF1},
                 "Your tasks will be executed as", "", 100, 300}),
    [](const testing::TestParamInfo<WaitCase>& i) { return std::string(i.param.name).substr(1); });

}  // namespace
