// "--list" and "--version": a look at the next run that does nothing of it,
// and a line about the program, neither touching the terminal.
#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <sstream>

#include "platform/display/screen.h"
#include "platform/terminal/keys.h"
#include "run/listing.h"
#include "run/run_sequence.h"
#include "run/run_state.h"
#include "tests/config_files.h"
#include "tests/fixtures/e2e_run.h"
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

Start ListStart(const Dir& dir, std::vector<std::string> args) {
  Start start;
  start.args = std::move(args);
  start.cwd = dir.path;
  start.env = {{"TARNWICK_LOG", dir / "runs.log"}, {"XDG_RUNTIME_DIR", dir.path}};
  return start;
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
  Outcome o = e2e::RunPlain(ListStart(dir, {"--list", cfg}), 5000);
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
  e2e::Write(dir / "TARNWICK.CFG", "*pause*\nls\n");
  Outcome o = e2e::RunPlain(ListStart(dir, {"--LIST"}));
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
  Outcome o = e2e::RunPlain(ListStart(dir, args));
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

  Outcome listed = e2e::RunPlain(ListStart(dir, {"--list", cfg}));
  EXPECT_EQ(listed.code, 2);
  EXPECT_EQ(listed.out, "");
  EXPECT_NE(listed.err.find("Not trusted: " + says), std::string::npos) << listed.err;

  Outcome run = e2e::RunPlain(ListStart(dir, {cfg, "/D", "/W"}));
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
    if (ms == 2000 && RowText(TheScreen(), 13).find("Running Task #") != std::string::npos) box[State.TaskNumber] = true;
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
    Listing l = ListTasks({"TARNWICK.CFG"});
    ASSERT_EQ(l.code, 0) << l.err;
    listing = l.out;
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

TEST(Version, IsOneLineOnStandardOutput) {
  Dir dir;
  for (const char* spelling : {"--version", "--VERSION"}) {
    Outcome o = e2e::RunPlain(ListStart(dir, {spelling}));
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.out, "tarnwick 3.14\n");
    EXPECT_EQ(o.err, "");
  }
  // Not alone, it is a switch like any other: refused.
  Outcome o = e2e::RunPlain(ListStart(dir, {"--version", "/R"}));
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
