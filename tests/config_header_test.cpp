// The header scan: exactly four lines read; the description and the three
// directives; without any header item the file is read again from line 1.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "platform/display/program_end.h"
#include "platform/display/screen.h"
#include "run/config_file.h"
#include "run/config_reader.h"
#include "run/run_sequence.h"
#include "run/run_state.h"
#include "tests/support/config_files.h"
#include "tests/support/scripted_platform.h"

namespace {

struct HeaderCase {
  const char* name;
  std::string content;
  bool descriptionFound, ask, allPause, allNoClear;
  std::string description;  // code page 437
  std::string firstBodyLine;  // the first line the runner reads; "" with atEnd
  bool atEnd;                 // nothing left for the runner
};

const HeaderCase kCases[] = {
    {"example_file", "# Backups and mail for the office PC\n*ask*\n; nightly jobs follow\n\n*PAUSE*\nbackup c: a:\n",
     true, true, false, false, "Backups and mail for the office PC", "*PAUSE*", false},
    {"blanks_after_hash_and_at_end", "#    Daily jobs   \ncmd\n", true, false, false, false, "Daily jobs", "", true},
    {"case_kept", "# Office PC\n", true, false, false, false, "Office PC", "", true},
    {"hash_alone", "#\na\nb\nc\nd\n", true, false, false, false, "", "d", false},
    {"hash_and_blanks", "#      \na\nb\nc\nd\n", true, false, false, false, "", "d", false},
    {"cut_to_76", "#" + std::string(80, 'D') + "\n", true, false, false, false, std::string(76, 'D'), "", true},
    // The cut comes first, then the blanks it left at the end go.
    {"cut_then_trailing_blanks", "# " + std::string(74, 'A') + "   BBBB\n", true, false, false, false,
     std::string(74, 'A'), "", true},
    {"blanks_inside_kept", "# a  b\n", true, false, false, false, "a  b", "", true},
    // 76 characters, not bytes: each é is two bytes of UTF-8 and one code (130).
    {"utf8_counts_characters", "# " + [] { std::string s; for (int i = 0; i < 80; i++) s += "\xC3\xA9"; return s; }(),
     true, false, false, false, std::string(76, '\x82'), "", true},
    {"last_description_wins", "# First\n# Second\nx\ny\nz\n", true, false, false, false, "Second", "z", false},
    {"last_wins_even_empty", "# First\n#\n", true, false, false, false, "", "", true},
    {"description_on_line_4", "a\nb\nc\n#Late\nrun\n", true, false, false, false, "Late", "run", false},
    {"description_on_line_5_is_a_task", "a\nb\nc\nd\n# Too late\n", false, false, false, false, "", "a", false},
    {"directives_any_case", "*Ask*\n*allpause*\n*AllNoClear*\n\ntask\n", false, true, true, true, "", "task", false},
    {"trailing_blank_is_no_directive", "*ASK* \ncmd\n", false, false, false, false, "", "*ASK* ", false},
    {"leading_blank_is_no_directive", " *ASK*\n", false, false, false, false, "", " *ASK*", false},
    {"directive_with_more_is_no_directive", "*ASK*X\n*ALLPAUSE\n", false, false, false, false, "", "*ASK*X", false},
    {"two_line_ask_file", "*ASK*\ntask\n", false, true, false, false, "", "", true},
    {"all_pause_alone", "*ALLPAUSE*\none\ntwo\nthree\nfour\n", false, false, true, false, "", "four", false},
    {"all_pause_on_line_5", "a\nb\nc\nd\n*ALLPAUSE*\n", false, false, false, false, "", "a", false},
    {"no_header_item_rewinds", "cmd1\ncmd2\ncmd3\ncmd4\ncmd5\n", false, false, false, false, "", "cmd1", false},
    {"short_file_without_header", "cmd1\r\n", false, false, false, false, "", "cmd1", false},
    {"empty_file", "", false, false, false, false, "", "", true},
    {"hash_directive_is_a_description", "#*ASK*\n", true, false, false, false, "*ASK*", "", true},
    {"escape_in_description_is_a_glyph", "#\x1b[2Jred\n", true, false, false, false, "\x1b[2Jred", "", true},
};

class HeaderTable : public testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderTable, SetsTheFlagsAndLeavesTheRunnerAtItsFirstLine) {
  const HeaderCase& c = GetParam();
  ScriptedRun run;
  TempDir tmp;
  WriteFile("Head.cfg", c.content);
  State.UserConfigGiven = true;
  State.ConfigPath = "Head.cfg";
  State.Description = "stale";
  State.AskFlag = State.AllPauseFlag = State.AllNoClearFlag = State.DescriptionFound = true;
  OpenConfigFile();
  HeaderScan();
  EXPECT_EQ(State.DescriptionFound, c.descriptionFound);
  EXPECT_EQ(State.AskFlag, c.ask);
  EXPECT_EQ(State.AllPauseFlag, c.allPause);
  EXPECT_EQ(State.AllNoClearFlag, c.allNoClear);
  if (c.descriptionFound) {
    EXPECT_EQ(State.Description, c.description);
  }
  EXPECT_EQ(ConfigAtEnd(), c.atEnd);
  ReadConfigLine();
  EXPECT_EQ(State.ConfigLine, c.firstBodyLine);
  CloseConfigFile();
}

INSTANTIATE_TEST_SUITE_P(Cases, HeaderTable, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HeaderScan, RewindReopensTheSameFile) {
  ScriptedRun run;
  TempDir tmp;
  WriteFile("Jobs.cfg", "one\ntwo\n");
  State.UserConfigGiven = true;
  State.ConfigPath = "Jobs.cfg";
  OpenConfigFile();
  int before = State.ConfigFile;
  HeaderScan();
  // A new descriptor, opened before the old one was given back.
  EXPECT_GE(State.ConfigFile, 0);
  EXPECT_NE(State.ConfigFile, before);
  EXPECT_EQ(fcntl(before, F_GETFD), -1);
  EXPECT_EQ(fcntl(State.ConfigFile, F_GETFL) & O_NONBLOCK, 0);
  EXPECT_NE(fcntl(State.ConfigFile, F_GETFD) & FD_CLOEXEC, 0);
  ReadConfigLine();
  EXPECT_EQ(State.ConfigLine, "one");
  CloseConfigFile();
}

TEST(HeaderScan, FileReplacedBeforeTheRewindIsRefused) {
  ScriptedRun run;
  TempDir tmp;
  WriteFile("Jobs.cfg", "one\ntwo\n");
  WriteFile("Other.cfg", "rm -rf ~\n");
  State.UserConfigGiven = true;
  State.ConfigPath = "Jobs.cfg";
  OpenConfigFile();
  ASSERT_EQ(std::rename("Other.cfg", "Jobs.cfg"), 0);
  int code = -1;
  try {
    HeaderScan();
  } catch (const ProgramEnd& end) {
    code = end.code;
  }
  EXPECT_EQ(code, 6);
  const Screen& s = TheScreen();
  int row = RowWith(s, "\u25A0 Fatal error reading configuration file:  " + tmp.path + "/Jobs.cfg");
  ASSERT_NE(row, 0) << GoldenText(s);
  EXPECT_EQ(Trimmed(RowText(s, row + 1)), "  it was replaced while being read");
}

TEST(HeaderScan, FileRemovedBeforeTheRewindIsAFatalError) {
  ScriptedRun run;
  TempDir tmp;
  WriteFile("Jobs.cfg", "one\n");
  State.UserConfigGiven = true;
  State.ConfigPath = "Jobs.cfg";
  OpenConfigFile();
  ASSERT_EQ(unlink("Jobs.cfg"), 0);
  int code = -1;
  try {
    HeaderScan();
  } catch (const ProgramEnd& end) {
    code = end.code;
  }
  EXPECT_EQ(code, 6);
  EXPECT_NE(RowWith(TheScreen(), "  No such file or directory"), 0) << GoldenText(TheScreen());
}

}  // namespace
