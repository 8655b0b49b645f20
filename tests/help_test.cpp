// "--help": a usage text on standard output and exit 0, whatever else is on
// the line; /H, -H and -h keep the help screen.
#include <string>
#include <vector>

#include "tests/support/e2e_run.h"
#include "tests/support/pty_checks.h"

namespace {

using e2e::Dir;
using e2e::Outcome;

// What a reader of the text must find in it.
const char* const kNamed[] = {
    "Usage: tarnwick [FILE] [/R] [/D] [/W]",
    "/R, -R", "/D, -D", "/W, -W", "/H, -H, -h",
    "--when-due", "--list", "--version", "--help",
    "TARNWICK.CFG", "tarnwick.cfg", "current directory", "along PATH",
    "~/.local/state/tarnwick/tarnwick.log", "TARNWICK_LOG",
    "man tarnwick",
};

TEST(Help, NamesEverySwitchTheFileSearchTheRecordAndTheManual) {
  Dir dir;
  Outcome o = e2e::RunPlain(e2e::PlainStartInDir(dir, {"--help"}));
  ASSERT_TRUE(o.ended);
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.err, "");
  for (const char* text : kNamed) EXPECT_NE(o.out.find(text), std::string::npos) << text << "\n" << o.out;
  EXPECT_EQ(o.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(o.out.back(), '\n');
  size_t start = 0;
  for (size_t end; (end = o.out.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 80u) << o.out.substr(start, end - start);
}

// Wherever --help stands, in any case, it wins: the same text, exit 0, nothing
// run, stamped or recorded, also beside parameters that are refused alone.
TEST(Help, WinsOverEveryOtherParameter) {
  Dir dir;
  std::string cfg = dir / "TARNWICK.CFG";
  e2e::WriteDue(cfg, "touch ran\n");
  timespec before = e2e::Mtime(cfg);
  const std::string text = e2e::RunPlain(e2e::PlainStartInDir(dir, {"--help"})).out;
  const std::vector<std::vector<std::string>> lines = {
      {"--HELP"}, {"--Help"}, {cfg, "--help"}, {"--help", cfg, "/R"}, {"/R", "--help"},
      {"--list", "--help"}, {"--list", cfg, "--help"}, {"--when-due", cfg, "--help"},
      {"--version", "--help"}, {"--help", "--version"}, {"/H", "--help"}, {"-x", "--help"},
      {"", "--help"}, {"--help", "--help"}, {"no-such.cfg", "/R", "/D", "/W", "--help"},
  };
  for (const auto& args : lines) {
    std::string shown;
    for (const auto& a : args) shown += "[" + a + "] ";
    SCOPED_TRACE(shown);
    Outcome o = e2e::RunPlain(e2e::PlainStartInDir(dir, args));
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.out, text);
    EXPECT_EQ(o.err, "");
  }
  EXPECT_FALSE(e2e::Exists(dir / "ran"));
  EXPECT_TRUE(e2e::SameTime(e2e::Mtime(cfg), before));
  EXPECT_FALSE(e2e::Exists(dir / "runs.log"));
}

// In a terminal: the text alone, the terminal's settings as found.
TEST(Help, InATerminalIsTheTextAlone) {
  Dir dir;
  PtySession s(StartInDir(dir.path, {"--help"}));
  ExitStatus st = s.WaitForExit();
  ASSERT_TRUE(st.ended);
  EXPECT_EQ(st.code, 0);
  EXPECT_EQ(s.Output().rfind("Usage: tarnwick [FILE]", 0), 0u) << s.Output();
  EXPECT_EQ(s.Output().find('\x1b'), std::string::npos);
  EXPECT_TRUE(SameTermios(s.TermiosNow(), s.TermiosBefore()));
}

// The switch of the design keeps its screen, in every spelling.
TEST(Help, TheSwitchKeepsTheHelpScreen) {
  Dir dir;
  for (const char* spelling : {"/H", "/h", "-H", "-h"}) {
    SCOPED_TRACE(spelling);
    PtySession s(StartInDir(dir.path, {spelling}));
    ExitStatus st = s.WaitForExit();
    ASSERT_TRUE(st.ended);
    EXPECT_EQ(st.code, 0);
    EXPECT_TRUE(s.Term().Contains("Usage:  tarnwick [CFG filename] [/R] [/D] [/W] [/H]")) << s.ScreenText();
    EXPECT_EQ(s.Output().find("Usage: tarnwick [FILE]"), std::string::npos);
  }
}

}  // namespace
