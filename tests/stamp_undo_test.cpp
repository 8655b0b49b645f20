// Which runs take their new stamp back when a signal ends them right after
// it was set: those that are to execute tasks (no menu, Execute), never
// Quit & Update, which marks the day on purpose. The signal's effect is
// brought in where the program acts on one: at the next wait, or at a write
// to the terminal that the signal cut short.
#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <vector>

#include "run/datestamp.h"
#include "run/run_sequence.h"
#include "run/run_state.h"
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
    PutBackUnstartedStamp();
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

// Every other end than the summary before the first task has started puts
// the old stamp back: a failure of the program right after the stamp, a
// first task that could not start. An end after the first task started, and
// the summary of a file with no task line, keep the mark.
class ThrowsAfterTheStamp : public ScriptedPlatform {
 public:
  bool throwing = false;
  bool stamped = false;
  bool SetFileStamp(int fd, uint32_t packed, std::string* reason) override {
    stamped = ScriptedPlatform::SetFileStamp(fd, packed, reason);
    return stamped;
  }
  void Wait(int ms) override {
    if (throwing && stamped) throw std::runtime_error("drawing failed");
    ScriptedPlatform::Wait(ms);
  }
};

struct EndCase {
  const char* name;
  const char* body;
  bool throwAfterStamp;
  std::vector<int> startErrors;
  int code;
  bool putBack;
  std::vector<std::string> tasksRecorded;  // how each recorded task ended
};

class EndBeforeTheFirstTask : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndBeforeTheFirstTask, PutsTheStampBackUnlessTheSummaryEndedTheRun) {
  const EndCase& c = GetParam();
  ScriptedRun run;
  ThrowsAfterTheStamp p;
  SetPlatform(&p);
  TempDir dir;
  const std::string cfg = dir.path + "/TARNWICK.CFG";
  WriteFile(cfg, std::string("# Daily\n\n\n\n") + c.body);
  SetStamp(cfg, kYesterday, {7, 30, 0, 0});
  const uint32_t before = StampOf(cfg);
  for (int e : c.startErrors) p.startErrors.push_back(e);
  p.throwing = c.throwAfterStamp;

  int code = RunTarnWick({cfg, "/d"});

  EXPECT_EQ(code, c.code);
  const std::string restored = cfg + "\tstamp\trestored";
  bool recorded = false;
  std::vector<std::string> tasks;
  for (const std::string& line : p.record) {
    recorded = recorded || line == restored;
    if (line.rfind(cfg + "\ttask ", 0) == 0) tasks.push_back(line.substr(line.find('\t', cfg.size() + 1) + 1));
  }
  for (std::string& t : tasks) t = t.substr(0, t.find('\t'));
  EXPECT_EQ(tasks, c.tasksRecorded);
  if (c.putBack) {
    EXPECT_EQ(StampOf(cfg), before) << "the day stays marked with nothing run";
    EXPECT_TRUE(recorded);
  } else {
    EXPECT_NE(StampOf(cfg), before);
    EXPECT_FALSE(recorded);
  }
  EXPECT_TRUE(RunLockFree(cfg));
  SetPlatform(&run.platform);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, EndBeforeTheFirstTask,
    ::testing::Values(EndCase{"FailureAfterTheStamp", "echo one\n", true, {}, 6, true, {}},
                      EndCase{"FirstTaskNotStarted", "echo one\necho two\n", false, {ENOEXEC}, 5, true,
                              {"not started (Exec format error)"}},
                      EndCase{"LaterTaskNotStarted", "echo one\necho two\necho three\n", false, {0, EACCES}, 0,
                              false, {"exit 0", "not started (Permission denied)", "exit 0"}},
                      EndCase{"NoTaskLineSummary", "; nothing to run\n", false, {}, 0, false, {}}),
    [](const ::testing::TestParamInfo<EndCase>& i) { return std::string(i.param.name); });

// The first task could not start: the report's third line, in white, is
// the system's reason.
TEST(NotStarted, TheFirstTaskEndsWithExitFiveAndTheSystemsReason) {
  ScriptedRun run;
  TempDir dir;
  const std::string cfg = dir.path + "/TARNWICK.CFG";
  WriteFile(cfg, "echo one\n");
  SetStamp(cfg, kYesterday, {7, 30, 0, 0});
  run.platform.startErrors.push_back(ENOEXEC);
  EXPECT_EQ(RunTarnWick({cfg, "/d"}), 5);
  const Screen& s = TheScreen();
  int row = RowWith(s, "Command processor (SH) not found!  Cannot run task.");
  ASSERT_GT(row, 0);
  EXPECT_EQ(Trimmed(RowText(s, row + 1)), "  Check COMSPEC variable for correct filespec of processor.");
  EXPECT_EQ(Trimmed(RowText(s, row + 2)), "  Exec format error");
  EXPECT_EQ(s.At(3, row + 2).attr.fg, 15);
  EXPECT_EQ(State.TasksNotStarted, 1);
  EXPECT_EQ(State.TasksUnsuccessful, 1);
}

}  // namespace
