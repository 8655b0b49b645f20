// The two ends of a run: the program ends the process in its end handler,
// an in-process run ends by ProgramEnd caught in RunTarnWick. For each way a
// run ends, the same start is made both ways, on the same files: the record's
// lines, the screens written out and the exit code are the same.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/display/screen.h"
#include "platform/platform.h"
#include "platform/real/real_platform.h"
#include "platform/terminal/terminal.h"
#include "run/run_sequence.h"
#include "tests/support/e2e_run.h"

namespace {

struct EndCase {
  const char* name;
  const char* config;  // nullptr: no file at all
  bool alreadyRun;     // stamped now rather than yesterday
  const char* keys;
  int code;
  const char* shown;  // a text the run's last screen shows
};

struct Seen {
  int code = -1;
  std::string out;
  std::vector<std::string> record;
};

// The record's lines without their time, the elapsed times and the time a
// stamp was set, and the screens without the clock: the two runs are a
// moment apart.
std::vector<std::string> Untimed(const std::string& text) {
  static const std::regex kElapsed("\t[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{2}");
  // The time a run set on the file is its own clock's: the two starts may
  // read it a second or more apart.
  static const std::regex kStampSet("\tset [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}");
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    line = std::regex_replace(line.substr(line.find('\t') + 1), kElapsed, "\tT");
    lines.push_back(std::regex_replace(line, kStampSet, "\tset STAMP"));
  }
  return lines;
}
std::string Masked(const std::string& screens) {
  std::string out = std::regex_replace(screens, std::regex("[0-9]{1,2}:[0-9]{2} [ap]m"), "CLOCK");
  return std::regex_replace(out, std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{2}"), "ELAPSED");
}

void Prepare(const e2e::Dir& dir, const EndCase& c) {
  const std::string cfg = dir / "TARNWICK.CFG";
  std::remove(cfg.c_str());
  std::remove((dir / "runs.log").c_str());
  testfiles::WriteFile(dir / "keys", c.keys);
  if (c.config == nullptr) return;
  e2e::WriteDue(cfg, c.config);
  if (c.alreadyRun) e2e::SetMtime(cfg, time(nullptr));
}

// The program itself, standard output to a file, keys from a file.
Seen RealEnd(const e2e::Dir& dir, const EndCase& c) {
  Prepare(dir, c);
  e2e::Start start;
  start.args = {dir / "TARNWICK.CFG", "/D"};
  start.cwd = dir.path;
  start.stdinPath = dir / "keys";
  start.env = {{"TARNWICK_LOG", dir / "runs.log"}};
  e2e::Outcome o = e2e::RunPlain(start);
  EXPECT_TRUE(o.ended);
  return {o.code, o.out, Untimed(e2e::Read(dir / "runs.log"))};
}

// The same start in this process: main's steps without its end handler, so
// the end comes back as ProgramEnd, and the last screen written as main's
// way out writes it.
Seen InProcessEnd(const e2e::Dir& dir, const EndCase& c) {
  Prepare(dir, c);
  std::string here = std::filesystem::current_path();
  EXPECT_EQ(chdir(dir.path.c_str()), 0);
  setenv("TARNWICK_LOG", (dir / "runs.log").c_str(), 1);
  for (const char* name : {"NO_COLOR", "COLORTERM"}) unsetenv(name);
  int in = open((dir / "keys").c_str(), O_RDONLY | O_CLOEXEC);
  int out = open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  Seen seen;
  {
    RealPlatform platform(in, out);
    SetPlatform(&platform);
    TerminalStart(in, out);
    seen.code = RunTarnWick({dir / "TARNWICK.CFG", "/D"});
    platform.AtExit(TheScreen());
    TerminalGiveBack();
    SetPlatform(nullptr);
  }
  close(in);
  close(out);
  setenv("TARNWICK_LOG", "", 1);
  EXPECT_EQ(chdir(here.c_str()), 0);
  seen.out = e2e::Read(dir / "out");
  seen.record = Untimed(e2e::Read(dir / "runs.log"));
  return seen;
}

class TwoEnds : public testing::TestWithParam<EndCase> {};

TEST_P(TwoEnds, WriteTheSameRecordScreensAndExitCode) {
  const EndCase& c = GetParam();
  e2e::Dir dir;
  Seen inProcess = InProcessEnd(dir, c);
  Seen real = RealEnd(dir, c);

  EXPECT_EQ(real.code, c.code);
  EXPECT_EQ(inProcess.code, real.code);
  EXPECT_NE(real.out.find(c.shown), std::string::npos) << real.out;
  EXPECT_EQ(Masked(inProcess.out), Masked(real.out));
  EXPECT_EQ(real.record.empty(), c.alreadyRun) << "an already-run start alone keeps no record";
  EXPECT_EQ(inProcess.record, real.record);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, TwoEnds,
    testing::Values(EndCase{"Summary", "# Two\n;\n;\n;\ntrue\nfalse\n", false, "", 0, "Tasks Completed!"},
                    EndCase{"AlreadyRun", "# Done\n;\n;\n;\ntrue\n", true, "", 0,
                            "TarnWick has already been run today!"},
                    EndCase{"ErrorForm", nullptr, false, "", 2, "Missing Specified Configuration File"},
                    EndCase{"AbortAtTheMenu", "# Ask\n*ASK*\n;\n;\ntrue\n", false, "4", 0, "Abort"}),
    [](const testing::TestParamInfo<EndCase>& i) { return std::string(i.param.name); });

}  // namespace
