// The record of the real program on real files: the lines of a due run,
// where the variables put them, what leaves none, a record that cannot be
// written changing nothing of the run, files that are not a record never
// written, a full file system leaving only whole lines, and starts at once
// never mixing their lines or losing them across a turn-over.
#include <sys/mount.h>
// Runs as root (through sudo -n when the tests are not): a private read-only mount.
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

#include "platform/host/record_file.h"
#include "tests/support/e2e_run.h"
#include "tests/support/user_world.h"

namespace {

using e2e::Dir;
using e2e::Outcome;
using e2e::Start;

const char kFiveTasks[] = "# Five\n;\n;\n;\ntrue\nfalse\nexit 3\nkill -INT $$\nno-such-command-tw\n";

// Lines of an earlier run's record, at least this many bytes of them.
std::string EarlierRecord(size_t bytes) {
  const std::string line = "2026-12-24T10:18:46+00:00\t/tmp/me/TARNWICK.CFG\ttask 1\texit 0\t00:00:00.00\ttrue\n";
  std::string text;
  while (text.size() < bytes) text += line;
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines without their time, which must be local ISO 8601 with an offset.
std::vector<std::string> Untimed(const std::string& text) {
  // The time alone is matched: a pattern run over a line of 60,000 bytes
  // would take more stack than a test has.
  static const std::regex kTime("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}[+-][0-9]{2}:[0-9]{2}\t");
  std::vector<std::string> lines;
  for (const std::string& line : Lines(text)) {
    EXPECT_TRUE(std::regex_match(line.substr(0, 26), kTime)) << line.substr(0, 200);
    lines.push_back(line.substr(line.find('\t') + 1));
  }
  return lines;
}

std::string WithoutElapsed(std::string line) {
  return std::regex_replace(line, std::regex("\t[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{2}"), "\tT");
}

// A due start in plain-text mode, with these variables set and TARNWICK_LOG
// taken out unless given.
Start DueStart(const Dir& dir, const std::string& cfg, std::vector<std::pair<std::string, std::string>> env) {
  e2e::WriteDue(cfg, kFiveTasks);
  Start start;
  start.args = {cfg, "/D"};
  start.cwd = dir.path;
  // The test's own settings never decide where the record goes.
  for (const char* name : {"TARNWICK_LOG", "XDG_STATE_HOME", "HOME"}) {
    bool given = false;
    for (const auto& kv : env) given = given || kv.first == name;
    if (!given) start.unset.push_back(name);
  }
  start.env = std::move(env);
  return start;
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The README's one-line awk, run on this log: the failed tasks of the last run.
std::string FailedTasksByReadme(const std::string& log) {
  std::ifstream readme(std::string(TARNWICK_SOURCE_DIR) + "/README.md");
  std::string command;
  for (std::string line; std::getline(readme, line);) {
    size_t at = line.find("awk -F");
    if (at != std::string::npos && line.find("tarnwick.log") != std::string::npos) command = line.substr(at);
  }
  EXPECT_FALSE(command.empty()) << "no awk line in the README";
  // The manual page gives the same line.
  std::string page;
  FILE* man = popen(("MANWIDTH=400 man -l " + std::string(TARNWICK_SOURCE_DIR) + "/docs/tarnwick.1 2>/dev/null").c_str(), "r");
  if (man) {
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, man)) > 0) page.append(chunk, got);
    pclose(man);
  }
  EXPECT_NE(page.find(command), std::string::npos) << "the manual page's awk line differs from the README's";
  const std::string place = "~/.local/state/tarnwick/tarnwick.log";
  size_t at = command.find(place);
  if (at == std::string::npos) return "";
  command.replace(at, place.size(), "'" + log + "'");
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return "";
  char buf[256];
  while (fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  return out;
}

TEST(RecordEndToEnd, ADueRunOfFiveTasksRecordsEachEndInOrder) {
  Dir dir;
  std::string cfg = dir / "TARNWICK.CFG";
  Outcome o = e2e::RunPlain(DueStart(dir, cfg, {{"XDG_STATE_HOME", dir / "state"}, {"HOME", dir / "home"}}));
  ASSERT_TRUE(o.ended);
  EXPECT_EQ(o.code, 0);
  std::string log = dir / "state/tarnwick/tarnwick.log";
  std::vector<std::string> lines = Untimed(e2e::Read(log));
  for (std::string& line : lines) line = WithoutElapsed(line);
  std::vector<std::string> want = {cfg + "\tstart\tdue",
                                   "stamp",
                                   cfg + "\ttask 1\texit 0\tT\ttrue",
                                   cfg + "\ttask 2\texit 1\tT\tfalse",
                                   cfg + "\ttask 3\texit 3\tT\texit 3",
                                   cfg + "\ttask 4\tsignal INT\tT\tkill -INT $$",
                                   cfg + "\ttask 5\texit 127\tT\tno-such-command-tw",
                                   cfg + "\tend\texit 0\ttasks 5\tfailed 4\tT"};
  ASSERT_EQ(lines.size(), want.size()) << e2e::Read(log);
  for (size_t i = 0; i < want.size(); ++i) {
    if (want[i] == "stamp")
      EXPECT_EQ(lines[i].rfind(cfg + "\tstamp\tset ", 0), 0u) << lines[i];
    else
      EXPECT_EQ(lines[i], want[i]);
  }
  EXPECT_EQ(ModeOf(dir / "state/tarnwick"), 0700u);
  EXPECT_EQ(ModeOf(log), 0600u);
  EXPECT_FALSE(e2e::Exists(dir / "home/.local"));
  EXPECT_EQ(FailedTasksByReadme(log),
            "task 2: exit 1: false\ntask 3: exit 3: exit 3\ntask 4: signal INT: kill -INT $$\n"
            "task 5: exit 127: no-such-command-tw\n");
}

struct PlaceCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> env;  // "@" stands for the test's directory
  const char* written;                                    // "" for nothing anywhere
};

class RecordPlaces : public testing::TestWithParam<PlaceCase> {};

TEST_P(RecordPlaces, TheVariablesDoWhatTheySay) {
  Dir dir;
  std::vector<std::pair<std::string, std::string>> env;
  for (auto [name, value] : GetParam().env) {
    if (!value.empty() && value[0] == '@') value = dir.path + value.substr(1);
    env.emplace_back(name, value);
  }
  Outcome o = e2e::RunPlain(DueStart(dir, dir / "TARNWICK.CFG", env));
  EXPECT_EQ(o.code, 0);
  std::string written = GetParam().written;
  for (const char* place : {"state", "home", "mine.log"}) {
    SCOPED_TRACE(place);
    if (written.rfind(place, 0) == 0) {
      EXPECT_EQ(Lines(e2e::Read(dir / written)).size(), 8u);
    } else {
      EXPECT_FALSE(e2e::Exists(dir / place));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordPlaces,
    testing::Values(PlaceCase{"StateHome", {{"XDG_STATE_HOME", "@/state"}, {"HOME", "@/home"}}, "state/tarnwick/tarnwick.log"},
                    PlaceCase{"Home", {{"HOME", "@/home"}}, "home/.local/state/tarnwick/tarnwick.log"},
                    PlaceCase{"RelativeStateHomeIgnored", {{"XDG_STATE_HOME", "state"}, {"HOME", "@/home"}},
                              "home/.local/state/tarnwick/tarnwick.log"},
                    PlaceCase{"LogNamed", {{"TARNWICK_LOG", "@/mine.log"}, {"XDG_STATE_HOME", "@/state"}, {"HOME", "@/home"}},
                              "mine.log"},
                    PlaceCase{"LogEmpty", {{"TARNWICK_LOG", ""}, {"XDG_STATE_HOME", "@/state"}, {"HOME", "@/home"}}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecordEndToEnd, AnAlreadyRunStartLeavesNothing) {
  Dir dir;
  std::string cfg = dir / "TARNWICK.CFG";
  Start start = DueStart(dir, cfg, {{"XDG_STATE_HOME", dir / "state"}});
  e2e::SetMtime(cfg, time(nullptr));
  Outcome o = e2e::RunPlain(start);
  EXPECT_EQ(o.code, 0);
  EXPECT_NE(o.out.find("TarnWick has already been run today!"), std::string::npos);
  EXPECT_FALSE(e2e::Exists(dir / "state"));
}

TEST(RecordEndToEnd, AbortAndARefusedFileLeaveTheirLines) {
  Dir dir;
  std::string cfg = dir / "TARNWICK.CFG";
  testfiles::WriteFile(dir / "keys", "4");
  Start start = DueStart(dir, cfg, {{"TARNWICK_LOG", dir / "runs.log"}});
  e2e::WriteDue(cfg, "# Ask\n*ASK*\n;\n;\ntrue\n");
  start.stdinPath = dir / "keys";
  EXPECT_EQ(e2e::RunPlain(start).code, 0);
  ASSERT_EQ(chmod(cfg.c_str(), 0666), 0);
  EXPECT_EQ(e2e::RunPlain(start).code, 2);
  std::vector<std::string> lines = Untimed(e2e::Read(dir / "runs.log"));
  ASSERT_EQ(lines.size(), 5u) << e2e::Read(dir / "runs.log");
  EXPECT_EQ(lines[0], cfg + "\tstart\tdue");
  EXPECT_EQ(lines[1], cfg + "\tmenu\tAbort");
  EXPECT_EQ(lines[2], cfg + "\tstamp\tkept");
  EXPECT_EQ(WithoutElapsed(lines[3]), cfg + "\tend\texit 0\ttasks 0\tfailed 0\tT");
  EXPECT_EQ(lines[4], cfg + "\terror\texit 2\tMissing Specified Configuration File:  " + cfg +
                          "\tNot trusted: writable by group or others (chmod go-w " + cfg + ")");
}

// What the run shows, with the clock, the dates and the elapsed times
// masked: two runs a moment apart may cross a minute or midnight.
std::string Masked(const std::string& screens) {
  std::string out = std::regex_replace(screens, std::regex("[0-9]{1,2}:[0-9]{2} [ap]m"), "CLOCK");
  out = std::regex_replace(out, std::regex("(Sun|Mon|Tue|Wed|Thu|Fri|Sat) [0-9]{2}-[0-9]{2}-[0-9]{4}"), "TODAY");
  return std::regex_replace(out, std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{2}"), "ELAPSED");
}

struct BrokenCase {
  const char* name;
  // Makes the record unwritable in dir; gives the variables and, where the
  // start needs a wrapper, the program and the arguments before TarnWick's.
  void (*make)(const Dir& dir, Start* start);
};

class UnwritableRecord : public testing::TestWithParam<BrokenCase> {};

// The same due run twice: once with no record at all, once with a record
// that cannot be written. Screens, exit code and the day's mark are the
// same; nothing goes through the link; nothing waits.
TEST_P(UnwritableRecord, ChangesNothingOfTheRun) {
  Dir dir;
  std::string cfg = dir / "TARNWICK.CFG";
  testfiles::WriteFile(dir / "target", "target\n");
  Outcome plain = e2e::RunPlain(DueStart(dir, cfg, {{"TARNWICK_LOG", ""}}));
  ASSERT_TRUE(plain.ended);
  Start start = DueStart(dir, cfg, {{"XDG_STATE_HOME", dir / "state"}});
  ASSERT_EQ(mkdir((dir / "state").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((dir / "state/tarnwick").c_str(), 0700), 0);
  GetParam().make(dir, &start);
  if (testing::Test::IsSkipped()) return;
  Outcome broken = e2e::RunPlain(start, 10000);
  ASSERT_TRUE(broken.ended) << "the run waited for its record";
  EXPECT_EQ(broken.code, plain.code);
  EXPECT_EQ(Masked(broken.out), Masked(plain.out));
  EXPECT_NE(plain.out.find("5 TarnWick Task(s) Done."), std::string::npos) << plain.out;
  EXPECT_GT(e2e::Mtime(cfg).tv_sec, time(nullptr) - 3600);  // the day was marked
  EXPECT_EQ(e2e::Read(dir / "target"), "target\n");
  struct stat st {};
  bool written = lstat((dir / "state/tarnwick/tarnwick.log").c_str(), &st) == 0 && S_ISREG(st.st_mode);
  EXPECT_FALSE(written) << "a record was kept after all";
}

bool CanUnshare() { return system("unshare -m true >/dev/null 2>&1") == 0; }

INSTANTIATE_TEST_SUITE_P(
    Cases, UnwritableRecord,
    testing::Values(
        BrokenCase{"ReadOnlyStateFolder",
                   [](const Dir& dir, Start* start) {
                     // Root ignores permission bits: a read-only bind mount in
                     // a private mount namespace of the run's own.
                     if (!CanUnshare()) GTEST_FAIL() << "no private mount namespace here";
                     std::string state = dir / "state";
                     std::vector<std::string> args = {
                         "-m", "sh", "-c", "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" \"$1\" && shift && exec \"$@\"",
                         "sh", state, start->program};
                     args.insert(args.end(), start->args.begin(), start->args.end());
                     start->program = "/usr/bin/unshare";
                     start->args = args;
                   }},
        BrokenCase{"LogIsASymbolicLink",
                   [](const Dir& dir, Start*) {
                     ASSERT_EQ(symlink((dir / "target").c_str(), (dir / "state/tarnwick/tarnwick.log").c_str()), 0);
                   }},
        BrokenCase{"LogIsAFifo",
                   [](const Dir& dir, Start*) {
                     ASSERT_EQ(mkfifo((dir / "state/tarnwick/tarnwick.log").c_str(), 0600), 0);
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// Starts on eight files at the same moment share one record, which is just
// past 1 MiB so they race to turn it over: every line whole, none lost, and
// the older file is the one that was there.
// Starts at once, each on a due file of these tasks in a folder of its own
// (d0, d1, ...), all writing to one record.
void StartSharingARecord(const Dir& dir, int count, const std::string& tasks, const std::string& log,
                         std::vector<std::unique_ptr<e2e::PlainRun>>* runs) {
  for (int i = 0; i < count; ++i) {
    std::string sub = dir / ("d" + std::to_string(i));
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    e2e::WriteDue(sub + "/TARNWICK.CFG", tasks);
    Start start;
    start.args = {sub + "/TARNWICK.CFG", "/D"};
    start.cwd = sub;
    start.env = {{"TARNWICK_LOG", log}};
    runs->push_back(std::make_unique<e2e::PlainRun>(start));
  }
}

TEST(RecordEndToEnd, EightStartsAtOnceKeepEveryLineWhole) {
  Dir dir;
  std::string log = dir / "shared.log";
  std::string filler = EarlierRecord(static_cast<size_t>(kRecordTurnOverBytes) + 1);
  testfiles::WriteFile(log, filler);
  const std::string longTask = ": " + std::string(3000, 'x');
  std::string tasks = "# Eight\n;\n;\n;\n";
  for (int t = 0; t < 20; ++t) tasks += longTask + "\n";
  std::vector<std::unique_ptr<e2e::PlainRun>> runs;
  ASSERT_NO_FATAL_FAILURE(StartSharingARecord(dir, 8, tasks, log, &runs));
  for (auto& run : runs) EXPECT_EQ(run->Wait(30000).code, 0);
  std::string older = e2e::Read(log + ".1");
  ASSERT_EQ(older.substr(0, filler.size()), filler);
  std::vector<std::string> lines = Untimed(older.substr(filler.size()) + e2e::Read(log));
  ASSERT_EQ(lines.size(), 8u * 23u);
  static const std::regex kWhole(".*/d[0-7]/TARNWICK\\.CFG\t(start\tdue|stamp\tset [-0-9: ]+|end\texit 0\ttasks 20\tfailed 0\t[0-9:.]+|"
                                 "task [0-9]+\texit 0\t[0-9:.]+\t: x{3000})");
  for (const std::string& line : lines) EXPECT_TRUE(std::regex_match(line, kWhole)) << line.substr(0, 120);
}

// Many starts at once on a record short of 1 MiB: it passes 1 MiB while
// they run and is turned over once. Every line of every run is there and
// whole, in its run's order, and the older file stays near its 1 MiB: the
// runs still writing go on in the new file.
TEST(RecordEndToEnd, ManyStartsAcrossATurnOverLoseNoLine) {
  constexpr int kRuns = 30;
  constexpr int kTasks = 20;
  Dir dir;
  std::string log = dir / "shared.log";
  std::string filler = EarlierRecord(static_cast<size_t>(kRecordTurnOverBytes) - 150 * 1024);
  testfiles::WriteFile(log, filler);
  const std::string task = ": " + std::string(500, 'x');
  std::string tasks = "# Many\n;\n;\n;\n";
  for (int t = 0; t < kTasks; ++t) tasks += task + "\n";
  std::vector<std::unique_ptr<e2e::PlainRun>> runs;
  ASSERT_NO_FATAL_FAILURE(StartSharingARecord(dir, kRuns, tasks, log, &runs));
  for (auto& run : runs) EXPECT_EQ(run->Wait(60000).code, 0);
  ASSERT_TRUE(e2e::Exists(log + ".1")) << "never turned over";
  std::string older = e2e::Read(log + ".1");
  ASSERT_EQ(older.substr(0, filler.size()), filler);
  // At most a line of each run, written as the turn-over happened.
  EXPECT_LE(older.size(), static_cast<size_t>(kRecordTurnOverBytes) + kRuns * 700u);
  static const std::regex kLine(".*/d([0-9]+)/TARNWICK\\.CFG\t(start\tdue|stamp\tset [-0-9: ]+|"
                                "end\texit 0\ttasks 20\tfailed 0\t[0-9:.]+|task ([0-9]+)\texit 0\t[0-9:.]+\t: x{500})");
  std::vector<std::vector<std::string>> events(kRuns);
  for (const std::string& line : Untimed(older.substr(filler.size()) + e2e::Read(log))) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, kLine)) << line.substr(0, 120);
    events.at(std::stoul(m[1].str())).push_back(m[3].matched ? "task " + m[3].str() : m[2].str());
  }
  std::vector<std::string> want = {"start\tdue", "stamp\tset [-0-9: ]+"};
  for (int t = 1; t <= kTasks; ++t) want.push_back("task " + std::to_string(t));
  want.push_back("end\texit 0\ttasks 20\tfailed 0\t[0-9:.]+");
  for (int i = 0; i < kRuns; ++i) {
    SCOPED_TRACE("run " + std::to_string(i));
    ASSERT_EQ(events[i].size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) EXPECT_TRUE(std::regex_match(events[i][k], std::regex(want[k]))) << events[i][k];
  }
}

// A run whose record is turned over twice while it runs (its tasks are two
// other runs of 1.2 MB of record each): its lines after each turn-over go
// to the file under the name, so its last task and its end are in the
// newest file, and the older file is the one the second turn-over made.
TEST(RecordEndToEnd, ARunThroughTwoTurnOversKeepsItsLastLines) {
  Dir dir;
  std::string log = dir / "shared.log";
  testfiles::WriteFile(log, EarlierRecord(static_cast<size_t>(kRecordTurnOverBytes) - 1000));
  std::string big = "# Big\n;\n;\n;\n";
  for (int t = 0; t < 20; ++t) big += ": " + std::string(60000, 'x') + "\n";
  std::string outer = "# Outer\n;\n;\n;\ntrue\n";
  for (const char* name : {"B.CFG", "C.CFG"}) {
    e2e::WriteDue(dir / name, big);
    outer += std::string(TARNWICK_BINARY) + " " + dir / name + " /D >/dev/null\n";
  }
  outer += "true\n";
  std::string cfg = dir / "TARNWICK.CFG";
  Start start = DueStart(dir, cfg, {{"TARNWICK_LOG", log}});
  e2e::WriteDue(cfg, outer);
  Outcome o = e2e::RunPlain(start, 60000);
  ASSERT_TRUE(o.ended);
  EXPECT_EQ(o.code, 0);
  auto linesOf = [&cfg](const std::string& text) {
    std::vector<std::string> mine;
    for (std::string line : Untimed(text))
      if (line.rfind(cfg + "\t", 0) == 0) mine.push_back(WithoutElapsed(line.substr(cfg.size() + 1)));
    return mine;
  };
  std::vector<std::string> newest = linesOf(e2e::Read(log));
  std::vector<std::string> want = {"task 3\texit 0\tT\t" + std::string(TARNWICK_BINARY) + " " + dir / "C.CFG" + " /D >/dev/null",
                                   "task 4\texit 0\tT\ttrue", "end\texit 0\ttasks 4\tfailed 0\tT"};
  EXPECT_EQ(newest, want);
  std::string older = e2e::Read(log + ".1");
  EXPECT_LE(older.size(), static_cast<size_t>(kRecordTurnOverBytes) + 65536u);
  std::vector<std::string> olderLines = linesOf(older);
  ASSERT_EQ(olderLines.size(), 1u);
  EXPECT_EQ(olderLines[0].substr(0, 14), "task 2\texit 0\t");
}

// A configuration file of one task that counts its runs in dir/ran.
std::string CountingTask(const Dir& dir) { return "# Counting\n;\n;\n;\necho ran >> " + dir / "ran" + "\n"; }

struct NotARecordCase {
  const char* name;
  // Makes the file that TARNWICK_LOG names and gives its path.
  std::string (*make)(const Dir& dir, const std::string& cfg);
};

class NotARecord : public testing::TestWithParam<NotARecordCase> {};

// A file of the user's own that is not a record takes no line: its lines
// would be read back as tasks, or run by the next shell. The run goes on as
// with no record: its task runs once, and the file is as it was.
TEST_P(NotARecord, IsNeverWritten) {
  Dir dir;
  std::string cfg = dir / "TARNWICK.CFG";
  e2e::WriteDue(cfg, CountingTask(dir));
  std::string named = GetParam().make(dir, cfg);
  std::string before = e2e::Read(named);
  Start start = DueStart(dir, cfg, {{"TARNWICK_LOG", named}, {"HOME", dir / "home"}});
  e2e::WriteDue(cfg, CountingTask(dir));
  Outcome o = e2e::RunPlain(start);
  ASSERT_TRUE(o.ended);
  EXPECT_EQ(o.code, 0);
  EXPECT_NE(o.out.find("1 TarnWick Task(s) Done."), std::string::npos) << o.out;
  EXPECT_EQ(e2e::Read(dir / "ran"), "ran\n");
  EXPECT_EQ(e2e::Read(named), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NotARecord,
    testing::Values(NotARecordCase{"TheConfigurationFile", [](const Dir&, const std::string& cfg) { return cfg; }},
                    NotARecordCase{"AStartUpFile",
                                   [](const Dir& dir, const std::string&) {
                                     EXPECT_EQ(mkdir((dir / "home").c_str(), 0700), 0);
                                     testfiles::WriteFile(dir / "home/.bashrc", "# ~/.bashrc\nexport PATH=\"$HOME/bin:$PATH\"\nalias ll='ls -l'\n");
                                     return dir / "home/.bashrc";
                                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// The record on a file system that fills up during the run, then has room
// again for the next: every line in it whole, the cut one taken back, and
// the run as it would be without a record.
TEST(RecordEndToEnd, OnAFullFileSystemEveryLineStaysWhole) {
  userworld::World world;
  ASSERT_EQ(world.Why(), "") << "a small file system needs a mount namespace of the test's own";
  world.Folder("/tmp/full", 0, 0700);
  // Two pages; a file of the test's takes the first.
  ASSERT_EQ(mount("tarnwick-full", "/tmp/full", "tmpfs", 0, "size=8k,mode=0700"), 0) << std::strerror(errno);
  testfiles::WriteFile("/tmp/full/filler", std::string(4096, 'f'));
  Dir dir;
  std::string cfg = dir / "TARNWICK.CFG";
  std::string tasks = "# Full\n;\n;\n;\n";
  for (int t = 0; t < 40; ++t) tasks += ": " + std::string(100, 'x') + "\n";
  Start start;
  start.args = {cfg, "/D"};
  start.cwd = dir.path;
  start.env = {{"TARNWICK_LOG", "/tmp/full/tarnwick.log"}};
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run + 1));
    e2e::WriteDue(cfg, tasks);
    Outcome o = e2e::RunPlain(start);
    ASSERT_TRUE(o.ended);
    EXPECT_EQ(o.code, 0);
    EXPECT_NE(o.out.find("40 TarnWick Task(s) Done."), std::string::npos) << o.out;
    // Room for the second run.
    if (run == 0) {
      ASSERT_EQ(unlink("/tmp/full/filler"), 0);
    }
  }
  std::string log = e2e::Read("/tmp/full/tarnwick.log");
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), '\n');
  static const std::regex kWhole(".*/TARNWICK\\.CFG\t(start\tdue|stamp\tset [-0-9: ]+|task [0-9]+\texit 0\t[0-9:.]+\t: x{100})");
  int starts = 0;
  for (const std::string& line : Untimed(log)) {
    EXPECT_TRUE(std::regex_match(line, kWhole)) << line;
    starts += line.find("\tstart\tdue") != std::string::npos;
  }
  EXPECT_EQ(starts, 2) << log;
}

// A file another user put where TARNWICK_LOG points, or a link there to a
// file of the user's own, takes no line.
struct PlantedCase {
  const char* name;
  void (*plant)(userworld::World& w, const std::string& at);
};

class PlantedRecord : public testing::TestWithParam<PlantedCase> {};

TEST_P(PlantedRecord, IsNotWritten) {
  using userworld::kUser;
  userworld::World w;
  ASSERT_EQ(w.Why(), "") << "the other user's file needs a user of the test's own";
  w.Folder("/tmp/out", 0, 0755);
  w.Folder("/tmp/shared", 0, 01777);
  const std::string planted = "/tmp/shared/tarnwick.log";
  const std::string cfg = w.home + "/TARNWICK.CFG";
  w.Write(w.home + "/.bashrc", "alias ll='ls -l'\n", kUser, 0600);
  w.Write(cfg, "# Planted\n;\n;\n;\necho ran >> " + w.home + "/ran\n", kUser, 0600);
  e2e::SetMtime(cfg, time(nullptr) - 2 * 24 * 3600);
  GetParam().plant(w, planted);
  ASSERT_EQ(w.Why(), "");
  std::string before = e2e::Read(planted);
  std::vector<std::string> command = w.AsUser({TARNWICK_BINARY, cfg, "/D"});
  Start start;
  start.program = command[0];
  start.args.assign(command.begin() + 1, command.end());
  start.cwd = w.home;
  start.outDir = "/tmp/out";
  start.env = {{"TARNWICK_LOG", planted}, {"HOME", w.home}};
  Outcome o = e2e::RunPlain(start);
  ASSERT_TRUE(o.ended);
  EXPECT_EQ(o.code, 0) << o.out << o.err;
  EXPECT_EQ(e2e::Read(w.home + "/ran"), "ran\n");
  EXPECT_EQ(e2e::Read(planted), before);
  EXPECT_EQ(e2e::Read(w.home + "/.bashrc"), "alias ll='ls -l'\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlantedRecord,
    testing::Values(PlantedCase{"AFileOpenToAll",
                                [](userworld::World& w, const std::string& at) {
                                  w.Write(at, EarlierRecord(1), userworld::kOther, 0666);
                                }},
                    PlantedCase{"ALinkToTheUsersStartUpFile",
                                [](userworld::World& w, const std::string& at) {
                                  w.Link(w.home + "/.bashrc", at, userworld::kOther);
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A due start whose record goes to the default place under the test's own
// state folder, on a file of these lines.
Start StateStart(const Dir& dir, const std::string& cfg, const std::string& text) {
  Start start = DueStart(dir, cfg, {{"XDG_STATE_HOME", dir / "state"}, {"HOME", dir / "home"}});
  e2e::WriteDue(cfg, text);
  return start;
}

// The record's lines there, without their time and with each elapsed time as "T".
std::vector<std::string> Recorded(const Dir& dir) {
  std::vector<std::string> lines = Untimed(e2e::Read(dir / "state/tarnwick/tarnwick.log"));
  for (std::string& line : lines) line = WithoutElapsed(line);
  return lines;
}

// A signal that ends the run still leaves the task it waited for and the
// end, named by the signal.
TEST(RecordEndToEnd, ARunEndedByASignalRecordsTheTaskAndTheEnd) {
  Dir dir;
  std::string cfg = dir / "TARNWICK.CFG";
  // The task's shell is TarnWick's child: TERM to TarnWick is passed on to it.
  Outcome o = e2e::RunPlain(StateStart(dir, cfg, "# Signal\n;\n;\n;\ntrue\nkill -TERM $PPID; sleep 5\ntrue\n"));
  ASSERT_TRUE(o.ended);
  EXPECT_EQ(o.signal, SIGTERM);
  std::vector<std::string> lines = Recorded(dir);
  ASSERT_EQ(lines.size(), 5u) << e2e::Read(dir / "state/tarnwick/tarnwick.log");
  EXPECT_EQ(lines[2], cfg + "\ttask 1\texit 0\tT\ttrue");
  EXPECT_EQ(lines[3], cfg + "\ttask 2\tsignal TERM\tT\tkill -TERM $PPID; sleep 5");
  EXPECT_EQ(lines[4], cfg + "\tend\tsignal TERM\ttasks 2\tfailed 1\tT");
}

// Started with SIGCHLD ignored (a daemon's child), the program still learns
// how each task ended: otherwise the kernel reaps the task and its status
// is lost.
TEST(RecordEndToEnd, StartedWithChildSignalsIgnoredTheStatusesAreStillKnown) {
  Dir dir;
  std::string cfg = dir / "TARNWICK.CFG";
  Start start = StateStart(dir, cfg, "# Ignored\n;\n;\n;\nexit 3\ntrue\n");
  // perl keeps an ignored SIGCHLD across its exec (the shells reset it).
  start.program = "/usr/bin/perl";
  start.args = {"-e", "$SIG{CHLD} = 'IGNORE'; exec @ARGV or die", TARNWICK_BINARY, cfg, "/D"};
  Outcome o = e2e::RunPlain(start);
  ASSERT_TRUE(o.ended);
  EXPECT_EQ(o.code, 0);
  std::vector<std::string> lines = Recorded(dir);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[2], cfg + "\ttask 1\texit 3\tT\texit 3");
  EXPECT_EQ(lines[3], cfg + "\ttask 2\texit 0\tT\ttrue");
}

}  // namespace
