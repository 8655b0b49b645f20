// Under the summary the run says what went wrong, one line each and only
// when there is something to say: how many tasks failed (light red), the
// header lines that never run and the task lines that look like directives
// (yellow), at most three and then how many more. The box stays as it is
// and the cursor ends below the last line; the exit code stays 0.
#include "run/summary_notes.h"

#include <errno.h>
#include <signal.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display/program_end.h"
#include "platform/display/screen.h"
#include "run/config_file.h"
#include "run/run_state.h"
#include "run/task_runner.h"
#include "stopwatch/stopwatch.h"
#include "tests/support/case_names.h"
#include "tests/support/e2e_run.h"
#include "tests/support/golden.h"
#include "tests/support/pty_checks.h"
#include "tests/support/pty_session.h"
#include "tests/support/screen_cells.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/task_run.h"
#include "tests/support/temp_files.h"

namespace {

constexpr int kExit1 = 1 << 8, kExit127 = 127 << 8, kNotStarted = -1;

// A line under the summary: its text and the colour of its first letter.
struct Note {
  std::string text;
  int colour;
  bool operator==(const Note&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Note& n) { return out << n.colour << " \"" << n.text << "\""; }

// The rows below the summary box, as they stand; blank rows are left out.
std::vector<Note> NotesOn(const Screen& s) {
  std::vector<Note> notes;
  for (int row = 16; row <= s.rows; ++row) {
    std::string text = Trimmed(Text(s, 1, row, kColumns));
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    notes.push_back({text.substr(first), s.At(static_cast<int>(first) + 1, row).attr.fg});
  }
  return notes;
}

class SummaryNotes : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPlatform(&run.platform);
    StopwatchStartUp();
    StartClock(1);
  }
  void TearDown() override { ResetRunState(); }

  // The file opened and its header read as a run does, then the runner to
  // its end; the exit code.
  int Run(const std::string& text) {
    testfiles::WriteFile(path, text);
    return testfiles::RunTasksOf(path);
  }

  ScriptedRun run;
  testfiles::ScratchDir scratch{testfiles::UnderTmpdir("tarnwick-notes-XXXXXX")};
  const std::string path = scratch.path + "/TASKS.CFG";
};

struct FailureCase {
  const char* what;
  std::vector<int> statuses;  // each task's wait status, in turn
  std::vector<Note> notes;
};

const FailureCase kFailureCases[] = {
    {"all passed says nothing", {0, 0, 0}, {}},
    {"an exit status of 1", {0, kExit1, 0}, {{"1 of 3 tasks failed: tarnwick --list shows which", 12}}},
    {"a command not found, 127", {kExit127, 0, 0}, {{"1 of 3 tasks failed: tarnwick --list shows which", 12}}},
    {"ended by a signal", {0, 0, SIGKILL}, {{"1 of 3 tasks failed: tarnwick --list shows which", 12}}},
    {"not started", {0, kNotStarted, 0}, {{"1 of 3 tasks failed: tarnwick --list shows which", 12}}},
    {"every way at once", {kExit1, SIGTERM, kNotStarted}, {{"3 of 3 tasks failed: tarnwick --list shows which", 12}}},
};

class FailedTasks : public SummaryNotes, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailedTasks, TheLineCountsThemAndTheRunStillEndsWith0) {
  const FailureCase& c = GetParam();
  for (int status : c.statuses) {
    // A task that could not start is one whose exec failed.
    run.platform.startErrors.push_back(status == kNotStarted ? ENOEXEC : 0);
    if (status != kNotStarted) run.platform.taskStatuses.push_back(status);
  }
  EXPECT_EQ(Run("# jobs\n\n\n\necho a\necho b\necho c\n"), 0);
  const Screen& s = TheScreen();
  EXPECT_EQ(NotesOn(s), c.notes);
  EXPECT_EQ(Utf8Text(s, 30, 12, 24), "3 TarnWick Task(s) Done.");
  EXPECT_EQ(Utf8Text(s, 26, 15, 33), "╚══════ Tasks Completed! ═══════╝");
  if (!c.notes.empty()) {
    EXPECT_EQ(Trimmed(Text(s, 1, 17, kColumns)).find_first_not_of(' '), 15u) << "centred under the box";
    EXPECT_EQ(s.At(17, 17).attr.bg, kDefaultColour) << "on the terminal's own background";
  }
  EXPECT_EQ(s.cursorRow, 19) << "one line fits above the designed row";
  EXPECT_EQ(s.cursorCol, 1);
}

INSTANTIATE_TEST_SUITE_P(Statuses, FailedTasks, ::testing::ValuesIn(kFailureCases), testnames::ByWhat());

struct LinesCase {
  const char* what;
  const char* file;
  std::vector<Note> notes;
  int tasks;  // the tasks run
};

const LinesCase kLinesCases[] = {
    {"a newcomer's short file: the task on line 2 is header",
     "# My daily jobs\necho hello\n",
     {{"line 2 is in the header and never runs", 14}},
     0},
    {"*ASKK* on line 2 of a file without a header runs",
     "echo one\n*ASKK*\necho two\n",
     {{"line 2 looks like a directive but runs as a command", 14}},
     3},
    {"*ASKK* on line 2 under a description is header",
     "# jobs\n*ASKK*\n\n\necho one\n",
     {{"line 2 is in the header and never runs", 14}},
     1},
    {"body lines count from line 5 after a header",
     "*ASK*\n\n\n\necho one\n\t*NOCLEAR*\n*ALLPAUSE*\n",
     {{"line 6 looks like a directive but runs as a command", 14},
      {"line 7 looks like a directive but runs as a command", 14}},
     3},
    {"directives, comments and other stars say nothing",
     "# jobs\n*ALLNOCLEAR*\n; a comment\n\n*PAUSE*\n *ASKK*\necho *.txt\necho '*x*'\n*2*\n",
     {},
     3},
};

class LinesThatMislead : public SummaryNotes, public ::testing::WithParamInterface<LinesCase> {};

TEST_P(LinesThatMislead, AreNamedByTheirLineNumbers) {
  const LinesCase& c = GetParam();
  EXPECT_EQ(Run(c.file), 0);
  EXPECT_EQ(NotesOn(TheScreen()), c.notes);
  EXPECT_EQ(static_cast<int>(run.platform.shellCalls.size()), c.tasks);
}

INSTANTIATE_TEST_SUITE_P(Files, LinesThatMislead, ::testing::ValuesIn(kLinesCases), testnames::ByWhat());

TEST_F(SummaryNotes, AtMostThreeLinesThenHowManyMore) {
  run.platform.taskStatuses = {kExit1, 0, 0, 0};
  EXPECT_EQ(Run("# jobs\necho in header\n\n*ALLPAUSES*\necho a\n*PASUE*\n*NOCLAER*\n*ASKK*\n"), 0);
  const Screen& s = TheScreen();
  EXPECT_EQ(NotesOn(s), (std::vector<Note>{{"1 of 4 tasks failed: tarnwick --list shows which", 12},
                                           {"line 2 is in the header and never runs", 14},
                                           {"line 4 is in the header and never runs", 14},
                                           {"... and 3 more: tarnwick --list", 14}}));
  EXPECT_EQ(s.cursorRow, 21) << "below the last line";
  ExpectGolden(s, "runner_summary_notes");
}

TEST_F(SummaryNotes, ManyLinesLikeDirectivesAreCountedNotKept) {
  std::string file = "# jobs\n\n\n\n";
  for (int i = 0; i < 500; ++i) file += "*ASKK*\n";
  EXPECT_EQ(Run(file), 0);
  EXPECT_EQ(NotesOn(TheScreen()), (std::vector<Note>{{"line 5 looks like a directive but runs as a command", 14},
                                                     {"line 6 looks like a directive but runs as a command", 14},
                                                     {"line 7 looks like a directive but runs as a command", 14},
                                                     {"... and 497 more: tarnwick --list", 14}}));
  EXPECT_EQ(State.DirectiveLikeLines.size(), 3u);
}

// The real program with the real shell: statuses as /bin/sh gives them.
TEST(SummaryNotesInTerminal, ThreeOfFourFailedIsSaidInLightRedUnderTheBox) {
  e2e::Dir dir;
  const std::string cfg = dir / "TARNWICK.CFG";
  e2e::WriteDue(cfg, "# jobs\n*ALLNOCLEAR*\n\n\nfalse\nno-such-command-here\nexit 3\necho fine\n");
  PtyOptions o;
  o.args = {cfg, "/D", "/W"};
  o.cwd = dir.path;
  o.setEnv = {{"COMSPEC", "/bin/sh"}};
  PtySession s(o);
  ExitStatus st = s.WaitForExit(30000);
  ASSERT_TRUE(st.ended) << s.ScreenText();
  EXPECT_EQ(st.code, 0) << "the exit code stays as designed";
  const std::string want = "3 of 4 tasks failed: tarnwick --list shows which";
  EXPECT_EQ(s.RowText(17), std::string(15, ' ') + want) << s.ScreenText();
  EXPECT_EQ(s.Look(17, 17).fg, 12);
  EXPECT_TRUE(s.Look(17, 17).bgDefault);
  EXPECT_EQ(s.RowText(12), std::string(25, ' ') + "║   4 TarnWick Task(s) Done.    ║");
  EXPECT_EQ(s.CursorRow(), 19);
  ExpectOnAFreshRow(s);
}

// Plain-text mode, as in a cron mail: the lines are in the last screen.
TEST(SummaryNotesInPlainText, TheLinesAreInTheSummaryScreensText) {
  e2e::Dir dir;
  const std::string cfg = dir / "TARNWICK.CFG";
  e2e::WriteDue(cfg, "# My daily jobs\necho hello\n");
  e2e::Start start;
  start.args = {cfg};
  start.cwd = dir.path;
  start.env = {{"COMSPEC", "/bin/sh"}};
  e2e::Outcome r = e2e::RunPlain(start);
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("0 TarnWick Task(s) Done."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n" + std::string(20, ' ') + "line 2 is in the header and never runs\n"), std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("hello\n"), std::string::npos) << "the header line never ran";
}

}  // namespace
