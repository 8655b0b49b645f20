// The line reader: LF, CR LF and a lone CR end a line, Ctrl-Z or the end of
// the data ends the file, lines are kept whole; a file with a NUL byte or an
// over-long line is refused before anything of it is used.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/display/console.h"
#include "platform/display/screen.h"
#include "run/config_file.h"
#include "run/config_reader.h"
#include "run/run_sequence.h"
#include "run/run_state.h"
#include "tests/support/config_files.h"
#include "tests/support/scripted_platform.h"

namespace {

// Opens the file as a named configuration file and reads it to its end.
std::vector<std::string> ReadAll(const std::string& content) {
  WriteFile("Lines.cfg", content);
  State.UserConfigGiven = true;
  State.ConfigPath = "Lines.cfg";
  OpenConfigFile();
  std::vector<std::string> lines;
  while (!ConfigAtEnd() && lines.size() < 100000) {
    ReadConfigLine();
    lines.push_back(State.ConfigLine);
  }
  return lines;
}

struct ReaderCase {
  const char* name;
  std::string content;
  std::vector<std::string> lines;
};

const std::string k130(130, 'x');
const std::string kLimit(65536, 'y');

const ReaderCase kCases[] = {
    {"lf", "one\ntwo\nthree\n", {"one", "two", "three"}},
    {"crlf", "one\r\ntwo\r\nthree\r\n", {"one", "two", "three"}},
    {"lone_cr", "one\rtwo\rthree\r", {"one", "two", "three"}},
    {"mixed", "one\r\ntwo\nthree\rfour", {"one", "two", "three", "four"}},
    {"lf_cr_is_two_ends", "one\n\rtwo\n", {"one", "", "two"}},
    {"empty_lines_kept", "one\n\n\r\n\rtwo\n", {"one", "", "", "", "two"}},
    {"no_final_line_end", "one\ntwo", {"one", "two"}},
    {"ctrl_z_mid_file", "one\ntw\x1ao\nthree\n", {"one", "tw"}},
    {"ctrl_z_after_line_end", "one\n\x1a" "two\n", {"one"}},
    {"ctrl_z_first", "\x1a" "one\n", {}},
    {"nul_after_ctrl_z_is_never_read", std::string("one\n\x1a\0\0", 7), {"one"}},
    {"empty_file", "", {}},
    {"long_line_kept_whole", k130 + "\n" + "next\n", {k130, "next"}},
    {"line_of_exactly_65536_bytes", kLimit + "\r\nend", {kLimit, "end"}},
    // The CR is the last byte of the first 64 KiB read, its LF the first of the next.
    {"crlf_across_reads", std::string(65535, 'z') + "\r\nend\n", {std::string(65535, 'z'), "end"}},
    // A longest line that starts late in one read and ends in the next ones.
    {"longest_line_across_reads", std::string(40000, '\n') + kLimit + "\r" + kLimit + "\x1a" + std::string(70000, 'q'),
     [] {
       std::vector<std::string> lines(40000, "");
       lines.push_back(kLimit);
       lines.push_back(kLimit);
       return lines;
     }()},
    {"tab_and_blank_kept", "\tcmd  \n  ; note\n", {"\tcmd  ", "  ; note"}},
};

class ReaderTable : public testing::TestWithParam<ReaderCase> {};

TEST_P(ReaderTable, ReadsTheLines) {
  ScriptedRun run;
  TempDir tmp;
  std::vector<std::string> lines = ReadAll(GetParam().content);
  EXPECT_EQ(lines, GetParam().lines);
  // Reading past the end gives an empty line, again and again.
  EXPECT_TRUE(ConfigAtEnd());
  State.ConfigLine = "left over";
  ReadConfigLine();
  EXPECT_EQ(State.ConfigLine, "");
  ReadConfigLine();
  EXPECT_EQ(State.ConfigLine, "");
  EXPECT_TRUE(ConfigAtEnd());
  CloseConfigFile();
}

INSTANTIATE_TEST_SUITE_P(Cases, ReaderTable, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConfigReader, CheckLeavesTheFileAtItsFirstLine) {
  ScriptedRun run;
  TempDir tmp;
  std::string big;
  for (int i = 0; i < 20000; i++) big += "line " + std::to_string(i) + "\n";  // several reads
  std::vector<std::string> lines = ReadAll(big);
  ASSERT_EQ(lines.size(), 20000u);
  EXPECT_EQ(lines.front(), "line 0");
  EXPECT_EQ(lines.back(), "line 19999");
  CloseConfigFile();
}

struct RefusedCase {
  const char* name;
  std::string content;
  const char* reason;
};

class RefusedTable : public testing::TestWithParam<RefusedCase> {};

// Refused in a whole run: the fatal report, exit code 6, nothing run and the
// stamp, a due one, left as it was.
TEST_P(RefusedTable, IsRefusedBeforeItsStampIsReadOrTouched) {
  const RefusedCase& c = GetParam();
  ScriptedRun run;
  TempDir tmp;
  WriteFile("Bad.cfg", c.content);
  SetStamp("Bad.cfg", DosDate{1990, 2, 10, 6}, DosTime{7, 30, 0, 0});
  uint32_t before = StampOf("Bad.cfg");
  int code = RunTarnWick({"Bad.cfg"});
  const Screen& s = TheScreen();
  EXPECT_EQ(code, 6);
  EXPECT_TRUE(run.platform.shellCalls.empty());
  EXPECT_EQ(StampOf("Bad.cfg"), before);
  int row = RowWith(s, "\u25A0 Fatal error reading configuration file:  " + tmp.path + "/Bad.cfg");
  ASSERT_NE(row, 0) << GoldenText(s);
  EXPECT_EQ(Trimmed(RowText(s, row + 1)), std::string("  ") + c.reason);
  EXPECT_EQ(RowWith(s, "Datestamp on Configuration File"), 0);
  EXPECT_EQ(ReadWhole("Bad.cfg"), c.content);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedTable,
    testing::Values(RefusedCase{"nul", std::string("echo one\necho\0two\n", 18), "it holds a NUL byte"},
                    RefusedCase{"nul_in_header", std::string("#\0\n", 3), "it holds a NUL byte"},
                    RefusedCase{"long_line_met_before_a_nul", std::string(200000, 'a') + std::string(1, '\0'),
                                "line 1 is longer than 65,536 bytes"},
                    RefusedCase{"nul_on_line_3", "a\r\nb\r\n" + std::string(70000, 'c').replace(100, 1, 1, '\0'),
                                "it holds a NUL byte"},
                    RefusedCase{"long_line", "first\r\n" + std::string(65537, 'x') + "\n",
                                "line 2 is longer than 65,536 bytes"},
                    RefusedCase{"long_line_deep_in_a_big_file",
                                std::string(30000, '\n') + "a\r\n" + kLimit + "\n" + kLimit + "x",
                                "line 30003 is longer than 65,536 bytes"},
                    RefusedCase{"nul_after_a_longest_line", kLimit + "\n" + std::string(1, '\0'), "it holds a NUL byte"},
                    RefusedCase{"long_line_counted_over_mixed_ends",
                                "a\nb\r\nc\rd\n\n" + std::string(70000, 'x'),
                                "line 6 is longer than 65,536 bytes"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
