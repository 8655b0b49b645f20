// "--list" and "--version": a look at the next run that does nothing of it,
// and a line about the program, neither touching the terminal.
#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <sstream>

#include "platform/display/screen.h"
#include "platform/terminal/keys.h"
#include "run/directives.h"
#include "run/listing.h"
#include "run/record_text.h"
#include "run/run_sequence.h"
#include "run/run_state.h"
#include "run/task_runner.h"
#include "tests/support/config_files.h"
#include "tests/support/e2e_run.h"
#include "tests/support/pty_checks.h"
#include "tests/support/scripted_platform.h"

namespace {

using e2e::Dir;
using e2e::Outcome;
using e2e::Start;

// A header, comments, both per-task directives (one held over a comment,
// two in a row), and 1,001 task lines: the 1,000th is where a run stops.
std::string BigFile() {
  std::string text = "# Backups\n*ALLNOCLEAR*\n; header comment, never run\n\n";
  text += "; body comment\n*PAUSE*\n; a comment between\nfirst task\n";  // lines 5-8
  text += "*NOCLEAR*\n*PAUSE*\nsecond task\n \tindented comment\nthird task\n";  // lines 9-13
  for (int i = 4; i <= 1001; ++i) text += "task " + std::to_string(i) + "\n";  // from line 14
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(ListEndToEnd, ShowsTheTasksAsARunWouldMeetThemAndTouchesNothing) {
  Dir dir;
  std::string cfg = dir / "TARNWICK.CFG";
  e2e::WriteDue(cfg, BigFile());
  timespec before = e2e::Mtime(cfg);
  // Another run holds the file's lock: a look neither waits for it nor takes it.
  e2e::HeldLock held(cfg);
  Outcome o = e2e::RunPlain(e2e::PlainStartInDir(dir, {"--list", cfg}), 5000);
  ASSERT_TRUE(o.ended);
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.err, "");
  std::vector<std::string> lines = Lines(o.out);
  ASSERT_EQ(lines.size(), 8u + 1u + 999u + 1u) << o.out.substr(0, 2000);
  EXPECT_EQ(lines[0], "File:        " + cfg);
  EXPECT_EQ(lines[1].substr(0, 13), "Datestamp:   ");
  EXPECT_NE(lines[2].find(": the tasks are due;"), std::string::npos) << lines[2];
  EXPECT_EQ(lines[3], "Header:      lines 1-4");
  EXPECT_EQ(lines[4], "Description: Backups");
  EXPECT_EQ(lines[5], "Directives:  *ALLNOCLEAR*");
  EXPECT_EQ(lines[6], "Shell:       /bin/sh");
  EXPECT_EQ(lines[7], "");
  EXPECT_EQ(lines[8], "  Line  Task  Directives     Task line");
  EXPECT_EQ(lines[9], "     8     1  no-clear,pause first task");
  EXPECT_EQ(lines[10], "    11     2  no-clear,pause second task");
  EXPECT_EQ(lines[11], "    13     3  no-clear       third task");
  EXPECT_EQ(lines[1007], "  1009   999  no-clear       task 999");
  EXPECT_EQ(lines[1008], "  1010  1000  a run ends here with exit code 4: at most 999 tasks");
  EXPECT_TRUE(e2e::SameTime(e2e::Mtime(cfg), before));
  EXPECT_EQ(e2e::Read(cfg), BigFile());
  EXPECT_FALSE(e2e::Exists(dir / "runs.log"));
}

TEST(ListEndToEnd, ADayAlreadyRunAndAFileWithoutHeaderSaySo) {
  Dir dir;
  testfiles::WriteFile(dir / "TARNWICK.CFG", "*pause*\nls\n");
  Outcome o = e2e::RunPlain(e2e::PlainStartInDir(dir, {"--LIST"}));
  EXPECT_EQ(o.code, 0);
  std::vector<std::string> lines = Lines(o.out);
  ASSERT_EQ(lines.size(), 10u) << o.out;
  EXPECT_NE(lines[2].find(": already run today;"), std::string::npos) << lines[2];
  EXPECT_EQ(lines[3], "Header:      none, the tasks start at line 1");
  EXPECT_EQ(lines[4], "Description: none");
  EXPECT_EQ(lines[5], "Directives:  none");
  EXPECT_EQ(lines[9], "     2     1  pause          ls");
}

struct RefusalCase {
  const char* name;
  std::vector<std::string> args;  // "@" stands for the test's directory
  std::string file;               // written as TARNWICK.CFG; "" for none
  mode_t mode;
  int code;
  const char* says;
};

class ListRefusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(ListRefusals, EndAsTheRunWouldAndListNothing) {
  const RefusalCase& c = GetParam();
  Dir dir;
  if (!c.file.empty()) {
    e2e::WriteDue(dir / "TARNWICK.CFG", c.file);
    ASSERT_EQ(chmod((dir / "TARNWICK.CFG").c_str(), c.mode), 0);
  }
  std::vector<std::string> args;
  for (std::string a : c.args) args.push_back(a[0] == '@' ? dir.path + a.substr(1) : a);
  Outcome o = e2e::RunPlain(e2e::PlainStartInDir(dir, args));
  EXPECT_EQ(o.code, c.code);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err.rfind("tarnwick: ", 0), 0u) << o.err;
  EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
  EXPECT_FALSE(e2e::Exists(dir / "runs.log"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListRefusals,
    testing::Values(RefusalCase{"Untrusted", {"--list", "@/TARNWICK.CFG"}, "ls\n", 0666, 2,
                                "Not trusted: writable by group or others"},
                    RefusalCase{"Missing", {"--list", "@/GONE.CFG"}, "", 0, 2, "Missing Specified Configuration File:  "},
                    RefusalCase{"NoDefault", {"--list"}, "", 0, 3, "not found in current dir or PATH!"},
                    RefusalCase{"NulByte", {"--list"}, std::string("ls\0x\n", 5), 0600, 6, "it holds a NUL byte"},
                    RefusalCase{"TwoFiles", {"--list", "a", "b"}, "ls\n", 0600, 1, "usage: tarnwick --list [FILE]"},
                    RefusalCase{"ASwitch", {"--list", "/R"}, "ls\n", 0600, 1, "usage: tarnwick --list [FILE]"}),
    [](const auto& info) { return std::string(info.param.name); });

// What --list says on standard error, without its "tarnwick: " prefixes.
std::vector<std::string> Said(const std::string& err) {
  std::vector<std::string> said;
  for (const std::string& line : Lines(err)) said.push_back(line.rfind("tarnwick: ", 0) == 0 ? line.substr(10) : line);
  return said;
}

// A plain-text screen as one run of cells, each row padded to 80 columns,
// so that a report line that wrapped reads whole again.
std::string Unwrapped(const std::string& screen) {
  std::string cells;
  for (const std::string& row : Lines(screen)) {
    size_t columns = 0;
    for (unsigned char c : row) columns += (c & 0xC0) != 0x80;
    cells += row + std::string(columns < 80 ? 80 - columns : 0, ' ');
  }
  return cells;
}

// The same untrusted file, run and listed: the same exit code, and every
// line of the run's report on --list's standard error.
TEST(ListEndToEnd, RefusesAnUntrustedFileWithTheRunsCodeAndReport) {
  struct Case {
    const char* name;
    mode_t file, folder;
  };
  for (const Case& c : {Case{"file writable by others", 0666, 0700}, Case{"folder writable by others", 0600, 0777}}) {
    SCOPED_TRACE(c.name);
    Dir dir;
    ASSERT_EQ(mkdir((dir / "sub").c_str(), 0700), 0);
    std::string cfg = dir / "sub/TARNWICK.CFG";
    e2e::WriteDue(cfg, "echo ran >> " + dir / "ran" + "\n");
    ASSERT_EQ(chmod(cfg.c_str(), c.file), 0);
    ASSERT_EQ(chmod((dir / "sub").c_str(), c.folder), 0);
    Outcome run = e2e::RunPlain(e2e::PlainStartInDir(dir, {cfg}));
    Outcome list = e2e::RunPlain(e2e::PlainStartInDir(dir, {"--list", cfg}));
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(list.code, run.code);
    EXPECT_EQ(list.out, "");
    std::vector<std::string> said = Said(list.err);
    ASSERT_EQ(said.size(), 2u) << list.err;
    EXPECT_EQ(said[0].rfind("Missing Specified Configuration File:  ", 0), 0u) << said[0];
    EXPECT_EQ(said[1].rfind("Not trusted: ", 0), 0u) << said[1];
    for (const std::string& line : said) EXPECT_NE(Unwrapped(run.out).find(line), std::string::npos) << line << "\n" << run.out;
    EXPECT_FALSE(e2e::Exists(dir / "ran"));
    chmod((dir / "sub").c_str(), 0700);
  }
}

// The lines of the listing that begin with the label.
std::vector<std::string> Labelled(const std::string& out, const std::string& label) {
  std::vector<std::string> found;
  for (const std::string& line : Lines(out))
    if (line.rfind(label, 0) == 0) found.push_back(line.substr(label.size()));
  return found;
}

struct WarningCase {
  const char* name;
  std::string file;
  std::vector<std::string> warnings;  // what follows "Warning:     "
};

class ListWarnings : public testing::TestWithParam<WarningCase> {};

TEST_P(ListWarnings, NameTheLinesThatDoNotDoWhatTheyLookLike) {
  const WarningCase& c = GetParam();
  Dir dir;
  e2e::WriteDue(dir / "TARNWICK.CFG", c.file);
  Outcome o = e2e::RunPlain(e2e::PlainStartInDir(dir, {"--list"}));
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(Labelled(o.out, "Warning:     "), c.warnings) << o.out;
}

const char kLooks[] = " looks like a directive but runs as a command";
const char kInHeader[] = " is in the header and never runs";
std::string LineSays(int n, const char* what) { return "line " + std::to_string(n) + what; }

INSTANTIATE_TEST_SUITE_P(
    Cases, ListWarnings,
    testing::Values(
        WarningCase{"Misspelt", "*PASUE*\nls\n*ASKK*\n", {LineSays(1, kLooks), LineSays(3, kLooks)}},
        WarningCase{"TrailingBlank", "ls\n*PAUSE* \npwd\n", {LineSays(2, kLooks)}},
        WarningCase{"LeadingTab", "ls\n\t*NOCLEAR*\npwd\n", {LineSays(2, kLooks)}},
        WarningCase{"HeaderDirectiveInTheBody", "# d\n\n\n\n*ALLPAUSE*\nls\n*ask*\n", {LineSays(5, kLooks), LineSays(7, kLooks)}},
        WarningCase{"TasksInTheHeader", "# d\nls\n*ASKK*\npwd\nuptime\n", {LineSays(2, kInHeader), LineSays(3, kInHeader), LineSays(4, kInHeader)}},
        WarningCase{"ATaskOnLineOneBeforeTheHeaderItem", "ls\n*ask*\nuptime\n\npwd\n", {LineSays(1, kInHeader), LineSays(3, kInHeader)}},
        // Directives in any case, comments, a blank-led directive (a
        // comment) and stars in a command are what they look like.
        WarningCase{"None", "*Ask*\n*allpause*\n; c\n\n*pause*\n *PAUSE*\n*NoClear*\nls *.txt\necho '*'\n", {}},
        WarningCase{"NoHeaderNoTaskInIt", "; c\nls\n\npwd\n", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Record lines as a run writes them: the time, the path, the event, details.
std::string RecordLine(const std::string& path, const std::string& event, const std::string& details) {
  return "2026-12-24T10:00:00+00:00\t" + path + "\t" + event + (details.empty() ? "" : "\t" + details) + "\n";
}

// A run's record: start, tasks (status and line), end.
std::string RecordedRun(const std::string& path, const std::string& time, const std::vector<std::string>& tasks,
                        bool ended) {
  std::string text = time + "\t" + path + "\tstart\tdue\n";
  int failed = 0;
  for (size_t i = 0; i < tasks.size(); ++i) {
    text += time + "\t" + path + "\ttask " + std::to_string(i + 1) + "\t" + tasks[i] + "\n";
    if (tasks[i].rfind("exit 0\t", 0) != 0) ++failed;
  }
  if (ended)
    text += time + "\t" + path + "\tend\texit 0\ttasks " + std::to_string(tasks.size()) + "\tfailed " +
            std::to_string(failed) + "\t00:00:05.00\n";
  return text;
}

// What the listing shows of the last run: its lines from "Last run:" to the
// blank line before the tasks.
std::vector<std::string> LastRunLines(const std::string& out) {
  std::vector<std::string> lines = Lines(out), shown;
  bool in = false;
  for (const std::string& line : lines) {
    if (line.rfind("Last run:", 0) == 0) in = true;
    if (line.empty()) break;
    if (in) shown.push_back(line);
  }
  return shown;
}

struct LastRunCase {
  const char* name;
  // The record's two files ("" for none), "@" standing for the file's
  // full path and "%" for another file's.
  std::string log, older;
  mode_t mode;
  std::vector<std::string> shown;
};

std::string Filled(std::string text, const std::string& path, const std::string& other) {
  for (size_t at; (at = text.find_first_of("@%")) != std::string::npos;)
    text.replace(at, 1, text[at] == '@' ? path : other);
  return text;
}

class ListLastRun : public testing::TestWithParam<LastRunCase> {};

TEST_P(ListLastRun, ShowsTheLastStartOfThisFileAndWhatFollowedIt) {
  const LastRunCase& c = GetParam();
  Dir dir;
  std::string cfg = dir / "TARNWICK.CFG", other = dir / "OTHER.CFG";
  e2e::WriteDue(cfg, "ls\n");
  if (!c.log.empty()) testfiles::WriteFile(dir / "runs.log", Filled(c.log, cfg, other), c.mode);
  if (!c.older.empty()) testfiles::WriteFile(dir / "runs.log.1", Filled(c.older, cfg, other), c.mode);
  std::string before = e2e::Read(dir / "runs.log");
  Outcome o = e2e::RunPlain(e2e::PlainStartInDir(dir, {"--list", cfg}));
  ASSERT_EQ(o.code, 0) << o.err;
  std::vector<std::string> shown;
  for (const std::string& line : c.shown) shown.push_back(Filled(line, cfg, other));
  EXPECT_EQ(LastRunLines(o.out), shown) << o.out;
  EXPECT_EQ(e2e::Read(dir / "runs.log"), before);
}

const char kT1[] = "2026-12-23T08:00:00+01:00";
const char kT2[] = "2026-12-24T08:00:00+01:00";

INSTANTIATE_TEST_SUITE_P(
    Cases, ListLastRun,
    testing::Values(
        LastRunCase{"NoRecord", "", "", 0600, {}},
        LastRunCase{"NoRunOfThisFile", RecordedRun("%", kT1, {"exit 1\t00:00:00.01\tfalse"}, true), "", 0600,
                    {"Last run:    none in the record"}},
        LastRunCase{"TheLastOfTwoRunsAmongAnotherFilesLines",
                    RecordedRun("@", kT1, {"exit 3\t00:00:00.01\told"}, true) +
                        RecordedRun("@", kT2, {"exit 0\t00:00:00.01\tls", "exit 2\t00:00:01.00\tmake backup"}, true) +
                        RecordedRun("%", kT2, {"exit 9\t00:00:00.01\tnot ours"}, false),
                    "", 0600,
                    {std::string("Last run:    ") + kT2 + ", start due",
                     "Failed:      task 2: exit 2: make backup",
                     std::string("Ended:       ") + kT2 + ", exit 0, tasks 2, failed 1, 00:00:05.00"}},
        LastRunCase{"CutShort", RecordedRun("@", kT2, {"signal KILL\t00:00:00.01\tsleep 9"}, false), "", 0600,
                    {std::string("Last run:    ") + kT2 + ", start due", "Failed:      task 1: signal KILL: sleep 9",
                     "Ended:       no end line"}},
        LastRunCase{"TurnedOverFile", RecordedRun("%", kT2, {}, true),
                    RecordedRun("@", kT1, {"not started\t00:00:00.00\tls", "exit 1\t00:00:00.00\tfalse"}, true), 0600,
                    {std::string("Last run:    ") + kT1 + ", start due", "Failed:      task 1: not started: ls",
                     "             task 2: exit 1: false",
                     std::string("Ended:       ") + kT1 + ", exit 0, tasks 2, failed 2, 00:00:05.00"}},
        LastRunCase{"ARunGoingOnPastATurnOver", RecordLine("@", "task 2", "exit 4\t00:00:00.00\tsecond") +
                                                   RecordLine("@", "end", "exit 0\ttasks 2\tfailed 1\t00:00:01.00"),
                    RecordedRun("@", kT1, {"exit 0\t00:00:00.00\tfirst"}, false), 0600,
                    {std::string("Last run:    ") + kT1 + ", start due", "Failed:      task 2: exit 4: second",
                     "Ended:       2026-12-24T10:00:00+00:00, exit 0, tasks 2, failed 1, 00:00:01.00"}},
        // Escaped once on output: the record's own escapes as they are,
        // a raw ESC and a lone backslash escaped.
        LastRunCase{"FieldsEscapedAgain", RecordedRun("@", kT2, {"exit 1\t00:00:00.00\tprintf '\\t\x1b[2J\\q'"}, true),
                    "", 0600,
                    {std::string("Last run:    ") + kT2 + ", start due", "Failed:      task 1: exit 1: printf '\\t\\e[2J\\\\q'",
                     std::string("Ended:       ") + kT2 + ", exit 0, tasks 1, failed 1, 00:00:05.00"}},
        // A record a run would not write to is not read.
        LastRunCase{"ARecordOthersCanWrite", RecordedRun("@", kT2, {"exit 1\t00:00:00.00\tfalse"}, true), "", 0622, {}},
        LastRunCase{"AFileThatIsNoRecord", "export PATH\n" + RecordedRun("@", kT2, {}, true), "", 0600, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every line the look composes fits 80 columns; a line that holds the user's
// own text (the path, the description, the shell, a task line, a folder in a
// report) is longer only by it, and holds it whole.
TEST(ListEndToEnd, ComposedLinesFitEightyColumns) {
  Dir dir;
  const std::string folder = dir / "a-rather-long-folder-name-for-the-daily-jobs-of-this-machine";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const std::string cfg = folder + "/TARNWICK.CFG";
  const std::string description(76, 'd');
  const std::string task = "rsync -a ~/Documents/ /backup/documents/ --exclude '*.tmp' --delete-after --verbose";
  const std::string shell = "/no/such/shell/for/these/tasks";
  const std::string record =
      RecordedRun("@", kT1, {"exit 1\t00:00:01.00\t" + task, "signal SIGTERM\t00:00:01.00\tsleep 9"}, false) +
      RecordLine("@", "error",
                 "exit 2\t Missing Specified Configuration File:  @\tNot trusted: folder " + folder +
                     " is writable by others through an access list (setfacl -b " + folder + ")") +
      RecordLine("@", "error",
                 "exit 4\tToo many tasks!  Limit is 999.  Try splitting\tup your tasks into several configuration files.") +
      RecordLine("@", "end", "exit 4\ttasks 999\tfailed 999\t00:10:00.00");
  const std::string users[] = {cfg, description, shell, task, folder, folder + ")"};
  for (bool due : {true, false}) {
    SCOPED_TRACE(due ? "due" : "already run");
    std::string text = "# " + description + "\n*ASK*\n\n\n" + task + "\n*PASUE*\n";
    if (due)
      e2e::WriteDue(cfg, text);
    else
      testfiles::WriteFile(cfg, text, 0600);
    testfiles::WriteFile(dir / "runs.log", Filled(record, cfg, ""), 0600);
    Start start = e2e::PlainStartInDir(dir, {"--list", cfg});
    start.env.push_back({"COMSPEC", shell});
    Outcome o = e2e::RunPlain(start);
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_NE(o.out.find("Error:       exit 2\n"), std::string::npos) << o.out;
    for (const std::string& line : Lines(o.out)) {
      size_t longest = 0;
      for (const std::string& user : users)
        if (line.find(user) != std::string::npos) longest = std::max(longest, user.size());
      // A task row is its columns, then the line: longer only by the line.
      EXPECT_LE(line.size(), 80 + longest) << line;
      if (longest == 0) {
        EXPECT_LE(line.size(), 80u) << line;
      }
    }
    // Each user's text is whole on one line.
    for (const std::string& user : {cfg, description, task, folder})
      EXPECT_NE(o.out.find(user), std::string::npos) << user << "\n" << o.out;
  }
}

// A run whose menu met the end of its input (as under cron): the look names it.
TEST(ListEndToEnd, NamesAMenuWhoseInputEnded) {
  Dir dir;
  std::string cfg = dir / "TARNWICK.CFG";
  e2e::WriteDue(cfg, "# Daily\n*ASK*\n\n\ntouch ran\n");
  Outcome run = e2e::RunPlain(e2e::PlainStartInDir(dir, {cfg}));  // standard input: /dev/null
  ASSERT_EQ(run.code, 0) << run.out;
  EXPECT_NE(run.out.find("\n  the input ended at the menu: nothing was run\n"), std::string::npos) << run.out;
  EXPECT_FALSE(e2e::Exists(dir / "ran"));
  Outcome o = e2e::RunPlain(e2e::PlainStartInDir(dir, {"--list", cfg}));
  std::vector<std::string> shown = LastRunLines(o.out);
  ASSERT_EQ(shown.size(), 3u) << o.out;
  EXPECT_EQ(shown[1], "Menu:        Escape: the input ended at the menu, nothing was run");
  EXPECT_TRUE(shown[2].starts_with("Ended:       20")) << shown[2];
  EXPECT_NE(shown[2].find(", exit 0, tasks 0, failed 0, "), std::string::npos) << shown[2];
  EXPECT_NE(o.out.find(": the tasks are due;"), std::string::npos) << o.out;
}

// Real runs: one that ended with a failed task, then one that a signal
// ended with no chance to write its end line.
TEST(ListEndToEnd, ShowsWhatTheRecordSaysOfTheLastRealRun) {
  Dir dir;
  std::string cfg = dir / "TARNWICK.CFG";
  e2e::WriteDue(cfg, "false\necho fine\n");
  Outcome run = e2e::RunPlain(e2e::PlainStartInDir(dir, {cfg}));
  ASSERT_EQ(run.code, 0) << run.out;
  Outcome o = e2e::RunPlain(e2e::PlainStartInDir(dir, {"--list", cfg}));
  std::vector<std::string> shown = LastRunLines(o.out);
  ASSERT_EQ(shown.size(), 3u) << o.out;
  EXPECT_TRUE(shown[0].starts_with("Last run:    20") && shown[0].ends_with(", start due")) << shown[0];
  EXPECT_EQ(shown[1], "Failed:      task 1: exit 1: false");
  EXPECT_TRUE(shown[2].starts_with("Ended:       20")) << shown[2];
  EXPECT_NE(shown[2].find(", exit 0, tasks 2, failed 1, "), std::string::npos) << shown[2];

  e2e::WriteDue(cfg, "echo fine\nkill -KILL $PPID\n");
  run = e2e::RunPlain(e2e::PlainStartInDir(dir, {cfg}));
  ASSERT_EQ(run.signal, SIGKILL);
  o = e2e::RunPlain(e2e::PlainStartInDir(dir, {"--list", cfg}));
  shown = LastRunLines(o.out);
  ASSERT_EQ(shown.size(), 2u) << o.out;
  EXPECT_TRUE(shown[0].ends_with(", start due")) << shown[0];
  EXPECT_EQ(shown[1], "Ended:       no end line");
}

// Lines far longer than a piece of output: every row whole and in order.
TEST(ListEndToEnd, ABigFileIsListedWhole) {
  Dir dir;
  std::string cfg = dir / "TARNWICK.CFG";
  std::string file = "# big\n\n\n\n", rows;
  for (int i = 1; i <= 200; ++i) {
    std::string task = "echo " + std::to_string(i) + std::string(60000, static_cast<char>('a' + i % 26));
    file += task + "\n";
    char head[64];
    std::snprintf(head, sizeof head, "%6d %5d  %-15s", i + 4, i, "-");
    rows += head + task + "\n";
  }
  file += "printf '\\033[2J'\n";
  rows += "   205   201  -              printf '\\\\033[2J'\n";
  e2e::WriteDue(cfg, file);
  Outcome o = e2e::RunPlain(e2e::PlainStartInDir(dir, {"--list", cfg}));
  ASSERT_EQ(o.code, 0) << o.err;
  const std::string titles = "  Line  Task  Directives     Task line\n";
  size_t table = o.out.find(titles);
  ASSERT_NE(table, std::string::npos) << o.out.substr(0, 1000);
  EXPECT_TRUE(o.out.substr(table + titles.size()) == rows) << "the rows differ; the listing is " << o.out.size() << " bytes";
}

// An access list gives another user write: the look refuses the file with
// the very words of the run, and neither reads it nor touches its stamp.
struct ListedCase {
  const char* name;
  const char* file;    // under the test's directory
  const char* listOn;  // what setfacl -m is given
  const char* entries;
  const char* says;  // "%s" stands for the folder or file named
};

class ListAccessLists : public testing::TestWithParam<ListedCase> {};

TEST_P(ListAccessLists, RefusesWhatARunRefuses) {
  const ListedCase& c = GetParam();
  Dir dir;
  ASSERT_EQ(mkdir((dir / "jobs").c_str(), 0700), 0);
  std::string cfg = dir / c.file;
  e2e::WriteDue(cfg, "echo ran >> " + (dir / "ran") + "\n");
  std::string named = dir / c.listOn;
  std::string setfacl = std::string("setfacl -m ") + c.entries + " " + named;
  ASSERT_EQ(std::system(setfacl.c_str()), 0) << setfacl << ": the test file system needs access lists";
  timespec before = e2e::Mtime(cfg);
  std::string says = c.says;
  for (size_t at; (at = says.find("%s")) != std::string::npos;) says.replace(at, 2, named);

  Outcome listed = e2e::RunPlain(e2e::PlainStartInDir(dir, {"--list", cfg}));
  EXPECT_EQ(listed.code, 2);
  EXPECT_EQ(listed.out, "");
  EXPECT_NE(listed.err.find("Not trusted: " + says), std::string::npos) << listed.err;

  Outcome run = e2e::RunPlain(e2e::PlainStartInDir(dir, {cfg, "/D", "/W"}));
  EXPECT_EQ(run.code, 2);
  std::string rows = run.out;
  std::erase(rows, '\n');
  EXPECT_NE(rows.find("  Not trusted: " + says), std::string::npos) << run.out;
  EXPECT_FALSE(e2e::Exists(dir / "ran"));
  EXPECT_TRUE(e2e::SameTime(e2e::Mtime(cfg), before));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListAccessLists,
    testing::Values(ListedCase{"OnTheFile", "jobs/T.CFG", "jobs/T.CFG", "u:4343:rw",
                               "writable by others through an access list (setfacl -b %s)"},
                    ListedCase{"OnItsFolder", "jobs/T.CFG", "jobs", "g:4444:rwx",
                               "folder %s is writable by others through an access list (setfacl -b %s)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The listing's directives against a real run of the same file: which
// tasks the runner showed a box for and which it paused after.
class Watching : public ScriptedPlatform {
 public:
  std::map<int, bool> box, paused;
  void Wait(int ms) override {
    if (ms == kRunningTaskBoxWaitMs && RowText(TheScreen(), 13).find("Running Task #") != std::string::npos) box[State.TaskNumber] = true;
    ScriptedPlatform::Wait(ms);
  }
};

TEST(ListAgainstARun, EveryTasksDirectivesAreTheRunnersOwn) {
  const std::string file =
      "*PAUSE*\none\n*NOCLEAR*\ntwo\n;c\n*NOCLEAR*\n*PAUSE*\n; held over a comment\nthree\nfour\n*pause*\n*noclear*\nfive\n";
  TempDir tmp;
  WriteFile("TARNWICK.CFG", file, 0600);
  std::string listing;
  {
    ScriptedRun run;
    std::string err;
    ListOutput output{[&listing](std::string_view text) { listing += text; },
                      [&err](std::string_view text) { err += text; }};
    ASSERT_EQ(ListTasks({"TARNWICK.CFG"}, output), 0) << err;
  }
  ScriptedRun run;
  Watching watching;
  SetPlatform(&watching);
  SetStamp("TARNWICK.CFG", DosDate{1990, 2, 10, 6}, DosTime{});
  watching.onReadKey = [&watching] { watching.paused[State.TaskNumber] = true; };
  for (int i = 0; i < 5; ++i) watching.AddKey('x');
  ASSERT_EQ(RunTarnWick({"TARNWICK.CFG"}), 0);
  ASSERT_EQ(watching.shellCalls.size(), 5u);
  std::vector<std::string> rows = Lines(listing.substr(listing.find("Task line\n") + 10));
  ASSERT_EQ(rows.size(), 5u) << listing;
  for (int task = 1; task <= 5; ++task) {
    SCOPED_TRACE(rows[task - 1]);
    bool noClear = rows[task - 1].find("no-clear") != std::string::npos;
    bool pause = rows[task - 1].find("pause") != std::string::npos;
    EXPECT_EQ(noClear, !watching.box[task]);
    EXPECT_EQ(pause, watching.paused[task]);
  }
}

struct HeaderCase {
  const char* name;
  const char* file;
  bool header;                     // lines 1 to 4 are a header
  std::vector<long> taskLines;     // where the tasks stand, as --list numbers them
  std::vector<std::string> tasks;  // what the shell receives, in order
};

class ListAgainstARunHeader : public testing::TestWithParam<HeaderCase> {};

// --list and a run of the same file agree on the header: whether there is
// one, its description and directives, and which lines are the tasks.
TEST_P(ListAgainstARunHeader, AgreeOnTheHeaderAndTheTaskLines) {
  const HeaderCase& c = GetParam();
  TempDir tmp;
  WriteFile("TARNWICK.CFG", c.file, 0600);
  std::string listing, err;
  {
    ScriptedRun run;
    ListOutput output{[&listing](std::string_view text) { listing += text; },
                      [&err](std::string_view text) { err += text; }};
    ASSERT_EQ(ListTasks({"TARNWICK.CFG"}, output), 0) << err;
  }
  ScriptedRun run;
  SetStamp("TARNWICK.CFG", DosDate{1990, 2, 10, 6}, DosTime{});
  ASSERT_EQ(RunTarnWick({"TARNWICK.CFG", "/D"}), 0);

  std::vector<std::string> ran;
  for (const ShellCall& call : run.platform.shellCalls) ran.push_back(call.line);
  EXPECT_EQ(ran, c.tasks);
  std::vector<long> lines;
  std::vector<std::string> listed;
  for (const std::string& row : Lines(listing.substr(listing.find("Task line\n") + 10))) {
    if (row.rfind("Warning:", 0) == 0) continue;
    lines.push_back(std::stol(row.substr(0, 6)));
    listed.push_back(row.substr(29));
  }
  EXPECT_EQ(listed, ran) << listing;
  EXPECT_EQ(lines, c.taskLines) << listing;

  const bool runHeader = State.DescriptionFound || State.AskFlag || State.AllPauseFlag || State.AllNoClearFlag;
  EXPECT_EQ(runHeader, c.header);
  EXPECT_EQ(Labelled(listing, "Header:      "),
            std::vector<std::string>{runHeader ? "lines 1-4" : "none, the tasks start at line 1"});
  EXPECT_EQ(Labelled(listing, "Description: "),
            std::vector<std::string>{State.DescriptionFound ? State.Description : "none"});
  EXPECT_EQ(Labelled(listing, "Directives:  "),
            std::vector<std::string>{State.AllNoClearFlag ? "*ALLNOCLEAR*" : "none"});
}

INSTANTIATE_TEST_SUITE_P(
    Files, ListAgainstARunHeader,
    testing::Values(
        HeaderCase{"DescriptionOnLineOne", "# Daily\n\n\n\n: one\n: two\n", true, {5, 6}, {": one", ": two"}},
        HeaderCase{"DescriptionOnLineTwo", "\n# Daily\n\n\n: one\n", true, {5}, {": one"}},
        HeaderCase{"DescriptionOnLineThreeATaskBeforeIt", ": never\n\n# Later\n\n: one\n", true, {5}, {": one"}},
        HeaderCase{"DirectiveOnLineFour", "; c\n\n\n*ALLNOCLEAR*\n: one\n", true, {5}, {": one"}},
        HeaderCase{"None", ": one\n; c\n: two\n\n: three\n", false, {1, 3, 5}, {": one", ": two", ": three"}},
        HeaderCase{"ADirectiveBelowTheHeader", ": one\n\n\n\n*ALLNOCLEAR*\n: two\n", false, {1, 5, 6},
                   {": one", "*ALLNOCLEAR*", ": two"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The warnings' rules on the lines alone, as the run's summary may ask them.
TEST(HeaderLinesThatNeverRun, AreTheTaskLinesOfAHeaderOnly) {
  EXPECT_EQ(HeaderLinesThatNeverRun({"# d", "ls", "*ASKK*", "pwd", "uptime"}), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(HeaderLinesThatNeverRun({"ls", "*ask*"}), (std::vector<int>{1}));
  EXPECT_EQ(HeaderLinesThatNeverRun({"ls", "; c", "", "pwd"}), std::vector<int>{}) << "no header: they run";
  EXPECT_EQ(HeaderLinesThatNeverRun({"ls", "", "", "", "*ALLPAUSE*"}), std::vector<int>{}) << "line 5 is no header";
  EXPECT_EQ(HeaderLineWarning(3), "line 3 is in the header and never runs");
  EXPECT_TRUE(LooksLikeDirective(" *PAUSE* "));
  EXPECT_FALSE(LooksLikeDirective("ls *.txt"));
  EXPECT_EQ(LookalikeDirectiveWarning(12), "line 12 looks like a directive but runs as a command");
}

TEST(Version, IsOneLineOnStandardOutput) {
  Dir dir;
  for (const char* spelling : {"--version", "--VERSION"}) {
    Outcome o = e2e::RunPlain(e2e::PlainStartInDir(dir, {spelling}));
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.out, "tarnwick 3.14\n");
    EXPECT_EQ(o.err, "");
  }
  // Not alone, it is a switch like any other: refused.
  Outcome o = e2e::RunPlain(e2e::PlainStartInDir(dir, {"--version", "/R"}));
  EXPECT_EQ(o.code, 1);
  EXPECT_NE(o.out.find("Invalid command line parameter(s)!"), std::string::npos);
}

// In a terminal: the line and nothing else, the terminal's settings as found.
TEST(Version, LeavesTheTerminalAlone) {
  Dir dir;
  PtySession s(StartInDir(dir.path, {"--version"}));
  ExitStatus st = s.WaitForExit();
  ASSERT_TRUE(st.ended);
  EXPECT_EQ(st.code, 0);
  EXPECT_EQ(s.Output(), "tarnwick 3.14\r\n");
  EXPECT_TRUE(SameTermios(s.TermiosNow(), s.TermiosBefore()));
}

}  // namespace

namespace {

// Long task lines are listed a part at a time: every row is still the whole
// line, escaped as a whole (a UTF-8 sequence across a part's end included),
// and a long comment or a long directive-like line is what it is.
struct LongLineCase {
  const char* name;
  std::vector<std::string> lines;  // the file's lines, no header
  const char* lineEnd;
  std::vector<std::string> warnings;
};

// Multi-byte sequences of every length, at every offset from the start of
// the line, so that some straddle each 4 KiB part's end; a control, an
// escape, a byte of no sequence and a C1 control among them.
std::string Mixed(size_t length, size_t shift) {
  const std::string pieces[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\x1B", "\t", "\xFF", "\xC2\x85", "a"};
  std::string text = "echo " + std::string(shift, 'x');
  for (size_t i = 0; text.size() < length; ++i) text += pieces[i % 8];
  return text;
}

std::vector<std::string> ListedRows(const std::vector<std::string>& lines) {
  std::vector<std::string> rows;
  int task = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (l.empty() || l[0] == ';' || l[0] == ' ' || l == "*PAUSE*") continue;
    char head[64];
    std::snprintf(head, sizeof head, "%6zu %5d  %-15s", i + 1, ++task, i > 0 && lines[i - 1] == "*PAUSE*" ? "pause" : "-");
    rows.push_back(head + RecordEscaped(l));
  }
  return rows;
}

class ListLongLines : public testing::TestWithParam<LongLineCase> {};

TEST_P(ListLongLines, AreListedAsTheWholeLine) {
  const LongLineCase& c = GetParam();
  TempDir tmp;
  std::string file;
  for (const std::string& l : c.lines) file += l + c.lineEnd;
  WriteFile("TARNWICK.CFG", file + "\x1A" + "after the end\n", 0600);
  ScriptedRun run;
  std::string listing, err;
  ListOutput output{[&listing](std::string_view text) { listing += text; },
                    [&err](std::string_view text) { err += text; }};
  ASSERT_EQ(ListTasks({"TARNWICK.CFG"}, output), 0) << err;
  std::vector<std::string> rows, warnings;
  for (const std::string& row : Lines(listing.substr(listing.find("Task line\n") + 10))) {
    if (row.rfind("Warning:     ", 0) == 0)
      warnings.push_back(row.substr(13));
    else
      rows.push_back(row);
  }
  std::vector<std::string> want = ListedRows(c.lines);
  ASSERT_EQ(rows.size(), want.size());
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_TRUE(rows[i] == want[i]) << "row " << i << " differs";
  EXPECT_EQ(warnings, c.warnings);
}

std::vector<std::string> Shifted(size_t length) {
  std::vector<std::string> lines;
  for (size_t shift = 0; shift < 4; ++shift) lines.push_back(Mixed(length + shift, shift));
  return lines;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListLongLines,
    testing::Values(
        LongLineCase{"SequencesAcrossEveryPartEnd", Shifted(20000), "\n", {}},
        LongLineCase{"AroundThePartsSize", {"echo " + std::string(4091, 'a'), "echo " + std::string(4090, 'b'),
                                             "echo " + std::string(4092, 'c'), "echo " + std::string(8187, 'd')},
                     "\r\n", {}},
        LongLineCase{"CrEndsALongLineToo", {Mixed(9000, 1), Mixed(5000, 2)}, "\r", {}},
        LongLineCase{"ALongCommentAndThePauseAfterIt",
                     {";" + std::string(10000, 'c'), " " + std::string(9000, 'd'), "*PAUSE*", "ls"}, "\n", {}},
        LongLineCase{"ALongDirectiveLikeLine",
                     {"ls", "*" + std::string(9000, 'Q') + "*", "\t\t*" + std::string(5000, 'r') + "-_ \t" + "*\t ",
                      "*" + std::string(9000, 'Q') + "!*", "*" + std::string(9000, '-') + "*"},
                     "\n", {"line 2 looks like a directive but runs as a command",
                            "line 3 looks like a directive but runs as a command"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
