// The header scan: exactly four lines read; the description and the three
// directives; without any header item the file is read again from line 1.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "platform/display/program_end.h"
#include "platform/display/screen.h"
#include "run/config_file.h"
#include "run/config_reader.h"
#include "run/directives.h"
#include "run/run_sequence.h"
#include "run/run_state.h"
#include "tests/support/config_files.h"
#include "tests/support/scripted_platform.h"

namespace {

// Rows name their fields; a header item left out is not found.
struct HeaderCase {
  // Goes unchanged into the GoogleTest test name, so it must be unique and made of letters, digits
  // and underscores.
  const char* name;
  std::string content;
  HeaderItems found{};
  // Compared only when found.DescriptionFound is set. "# " and 80 é must give 76 bytes of 0x82,
  // which also shows that the blank after the # goes before the cut: counted in, it would leave
  // 75.
  std::string description{};    // code page 437
  std::string firstBodyLine{};  // the first line the runner reads; "" with atEnd
  // Tells a file that is used up from a body that starts with an empty line, since a read past the
  // end also gives "". In two_line_ask_file the scan takes both "*ASK*" and "task" as header
  // lines, so the task is gone and this is true.
  bool atEnd = false;         // nothing left for the runner
};

const HeaderCase kCases[] = {
    {.name = "example_file",
     .content = "# Backups and mail for the office PC\n*ask*\n; nightly jobs follow\n\n*PAUSE*\nbackup c: a:\n",
     .found = {.DescriptionFound = true, .Ask = true},
     .description = "Backups and mail for the office PC",
     .firstBodyLine = "*PAUSE*"},
    {.name = "blanks_after_hash_and_at_end", .content = "#    Daily jobs   \ncmd\n", .found = {.DescriptionFound = true}, .description = "Daily jobs",
     .atEnd = true},
    {.name = "case_kept", .content = "# Office PC\n", .found = {.DescriptionFound = true}, .description = "Office PC", .atEnd = true},
    {.name = "hash_alone", .content = "#\na\nb\nc\nd\n", .found = {.DescriptionFound = true}, .firstBodyLine = "d"},
    {.name = "hash_and_blanks", .content = "#      \na\nb\nc\nd\n", .found = {.DescriptionFound = true}, .firstBodyLine = "d"},
    {.name = "cut_to_76", .content = "#" + std::string(80, 'D') + "\n", .found = {.DescriptionFound = true}, .description = std::string(76, 'D'),
     .atEnd = true},
    // The cut comes first, then the blanks it left at the end go.
    {.name = "cut_then_trailing_blanks", .content = "# " + std::string(74, 'A') + "   BBBB\n", .found = {.DescriptionFound = true},
     .description = std::string(74, 'A'), .atEnd = true},
    {.name = "blanks_inside_kept", .content = "# a  b\n", .found = {.DescriptionFound = true}, .description = "a  b", .atEnd = true},
    // 76 characters, not bytes: each é is two bytes of UTF-8 and one code (130).
    {.name = "utf8_counts_characters",
     .content = "# " + [] { std::string s; for (int i = 0; i < 80; i++) s += "\xC3\xA9"; return s; }(),
     .found = {.DescriptionFound = true}, .description = std::string(76, '\x82'), .atEnd = true},
    {.name = "last_description_wins", .content = "# First\n# Second\nx\ny\nz\n", .found = {.DescriptionFound = true}, .description = "Second",
     .firstBodyLine = "z"},
    {.name = "last_wins_even_empty", .content = "# First\n#\n", .found = {.DescriptionFound = true}, .atEnd = true},
    {.name = "description_on_line_4", .content = "a\nb\nc\n#Late\nrun\n", .found = {.DescriptionFound = true}, .description = "Late",
     .firstBodyLine = "run"},
    {.name = "description_on_line_5_is_a_task", .content = "a\nb\nc\nd\n# Too late\n", .firstBodyLine = "a"},
    {.name = "directives_any_case", .content = "*Ask*\n*allpause*\n*AllNoClear*\n\ntask\n",
     .found = {.Ask = true, .AllPause = true, .AllNoClear = true}, .firstBodyLine = "task"},
    {.name = "trailing_blank_is_no_directive", .content = "*ASK* \ncmd\n", .firstBodyLine = "*ASK* "},
    {.name = "leading_blank_is_no_directive", .content = " *ASK*\n", .firstBodyLine = " *ASK*"},
    {.name = "directive_with_more_is_no_directive", .content = "*ASK*X\n*ALLPAUSE\n", .firstBodyLine = "*ASK*X"},
    {.name = "two_line_ask_file", .content = "*ASK*\ntask\n", .found = {.Ask = true}, .atEnd = true},
    {.name = "all_pause_alone", .content = "*ALLPAUSE*\none\ntwo\nthree\nfour\n", .found = {.AllPause = true},
     .firstBodyLine = "four"},
    {.name = "all_pause_on_line_5", .content = "a\nb\nc\nd\n*ALLPAUSE*\n", .firstBodyLine = "a"},
    {.name = "no_header_item_rewinds", .content = "cmd1\ncmd2\ncmd3\ncmd4\ncmd5\n", .firstBodyLine = "cmd1"},
    {.name = "short_file_without_header", .content = "cmd1\r\n", .firstBodyLine = "cmd1"},
    {.name = "empty_file", .content = "", .atEnd = true},
    {.name = "hash_directive_is_a_description", .content = "#*ASK*\n", .found = {.DescriptionFound = true}, .description = "*ASK*", .atEnd = true},
    {.name = "escape_in_description_is_a_glyph", .content = "#\x1b[2Jred\n", .found = {.DescriptionFound = true}, .description = "\x1b[2Jred",
     .atEnd = true},
};

class HeaderTable : public testing::TestWithParam<HeaderCase> {};

// Goes through the steps in the order they depend on each other: the path is set, the file opened,
// the header scanned, and then one line read from wherever the scan left the file.
TEST_P(HeaderTable, SetsTheFlagsAndLeavesTheRunnerAtItsFirstLine) {
  const HeaderCase& c = GetParam();
  ScriptedRun run;
  TempDir tmp;
  WriteFile("Head.cfg", c.content);
  State.UserConfigGiven = true;
  State.ConfigPath = "Head.cfg";
  // Left-over values, the flags all on: a case that expects a flag off passes only if the open or
  // the scan clears it, not merely sets the ones it finds.
  State.Description = "stale";
  State.AskFlag = State.AllPauseFlag = State.AllNoClearFlag = State.DescriptionFound = true;
  OpenConfigFile();
  HeaderScan();
  EXPECT_EQ(State.DescriptionFound, c.found.DescriptionFound);
  EXPECT_EQ(State.AskFlag, c.found.Ask);
  EXPECT_EQ(State.AllPauseFlag, c.found.AllPause);
  EXPECT_EQ(State.AllNoClearFlag, c.found.AllNoClear);
  // Without a description in the header the text is left unchecked, so this table makes no rule
  // about whether "stale" survives.
  if (c.found.DescriptionFound) {
    EXPECT_EQ(State.Description, c.description);
  }
  // Asked before the read below, which takes a line: in description_on_line_4 "run" is the last
  // line, so the answer is false here and would be true after the read.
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
  // POSIX hands out the lowest free descriptor number, so closing first would normally give the
  // new open the old number again. Two different numbers show that the open came first.
  EXPECT_NE(State.ConfigFile, before);
  // F_GETFD fails with -1 on a closed descriptor, so this catches a scan that leaks the old one.
  EXPECT_EQ(fcntl(before, F_GETFD), -1);
  EXPECT_EQ(fcntl(State.ConfigFile, F_GETFL) & O_NONBLOCK, 0);
  // With this flag a program started through exec does not inherit the open configuration file.
  EXPECT_NE(fcntl(State.ConfigFile, F_GETFD) & FD_CLOEXEC, 0);
  ReadConfigLine();
  EXPECT_EQ(State.ConfigLine, "one");
  CloseConfigFile();
}

// After the rename the path leads to another file, while the open descriptor still reads the old
// one. "one" and "two" are no header items, so the scan goes back by the path and has to notice
// that the file there is not the one it began with. Otherwise the header would come from one file
// and the tasks from another.
TEST(HeaderScan, FileReplacedBeforeTheRewindIsRefused) {
  ScriptedRun run;
  TempDir tmp;
  WriteFile("Jobs.cfg", "one\ntwo\n");
  WriteFile("Other.cfg", "rm -rf ~\n");
  State.UserConfigGiven = true;
  State.ConfigPath = "Jobs.cfg";
  OpenConfigFile();
  ASSERT_EQ(std::rename("Other.cfg", "Jobs.cfg"), 0);
  // Stays -1 when no ProgramEnd is thrown, so a scan that simply returns fails the check for 6.
  int code = -1;
  try {
    HeaderScan();
  } catch (const ProgramEnd& end) {
    code = end.code;
  }
  EXPECT_EQ(code, 6);
  const Screen& s = TheScreen();
  // RowWith gives 0 when no row holds the text, hence the ASSERT before the row below is read. The
  // report shows the full path although ConfigPath is the bare name.
  int row = RowWith(s, "\u25A0 Fatal error reading configuration file:  " + tmp.path + "/Jobs.cfg");
  ASSERT_NE(row, 0) << GoldenText(s);
  EXPECT_EQ(Trimmed(RowText(s, row + 1)), "  it was replaced while being read");
}

// Unlinking takes away only the name; the open descriptor can still read "one". The failure comes
// when the scan, having met no header item, opens the path again, and the reason shown is the
// system's own text for ENOENT.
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
