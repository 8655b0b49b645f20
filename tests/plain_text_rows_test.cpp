// The plain-text screens are made of the rows written since the screen was
// last set whole: on every checkpoint and at the end they are the bytes the
// whole model gives, row by row (rows trimmed, trailing empty rows dropped,
// one empty line after the screen).
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/display/screen.h"
#include "platform/host/dos_filetime.h"
#include "platform/terminal/renderer.h"
#include "platform/text/cp437.h"
#include "run/run_sequence.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/temp_files.h"

namespace {

// Every row of the model, the way the plain text is defined.
std::string WholeModelText(const Screen& s) {
  std::vector<std::string> rows;
  for (int row = 1; row <= s.rows; ++row) {
    std::string cp437;
    for (int col = 1; col <= kColumns; ++col) {
      unsigned char ch = s.At(col, row).ch;
      cp437.push_back(static_cast<char>(ch == 0 ? ' ' : ch));
    }
    cp437.erase(cp437.find_last_not_of(' ') + 1);
    rows.push_back(Cp437ToUtf8(cp437));
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  if (rows.empty()) return "";
  std::string text;
  for (const std::string& r : rows) text += r + "\n";
  return text + "\n";
}

class Checking : public ScriptedPlatform {
 public:
  std::vector<std::string> made, whole;
  void ScreenCheckpoint(Screen& s) override {
    ScriptedPlatform::ScreenCheckpoint(s);
    if (s.foreign) return;  // after a task: the console text written since, not a screen
    PlainTextWriter fresh;
    made.push_back(fresh.Checkpoint(s));
    whole.push_back(WholeModelText(s));
  }
};

struct RowsCase {
  const char* name;
  std::vector<std::string> args;  // after the file
  int rows;
  int colours;
  bool alreadyRun;
};

class PlainTextRows : public testing::TestWithParam<RowsCase> {};

TEST_P(PlainTextRows, AreTheWholeModelsText) {
  const RowsCase& c = GetParam();
  testfiles::ScratchDir dir(testfiles::UnderTmpdir("tarnwick_plainrows_XXXXXX"));
  const std::string path = dir.path + "/TARNWICK.CFG";
  testfiles::WriteFile(path, "#Rows\n\n\n\n*PAUSE*\necho one\n");
  ScriptedRun run;
  Checking checking;
  checking.plain = true;
  checking.rows = c.rows;
  checking.colours = c.colours;
  SetPlatform(&checking);
  const DosDate stampDay = c.alreadyRun ? checking.date : DosDate{1990, 2, 10, 6};
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  std::string reason;
  ASSERT_TRUE(WriteFileStamp(fd, PackFat(stampDay, DosTime{12, 0, 0, 0}), &reason)) << reason;
  close(fd);
  checking.AddKey('x');
  std::vector<std::string> args{path};
  args.insert(args.end(), c.args.begin(), c.args.end());
  EXPECT_EQ(RunTarnWick(args), 0);
  // The end's screen, as the program writes it at its exit.
  checking.ScreenCheckpoint(TheScreen());
  ASSERT_FALSE(checking.made.empty());
  ASSERT_EQ(checking.made.size(), checking.whole.size());
  for (size_t i = 0; i < checking.made.size(); ++i) EXPECT_EQ(checking.made[i], checking.whole[i]) << "screen " << i;
  // The end's own form gives the same bytes once, and nothing a second time.
  PlainTextWriter end;
  EXPECT_EQ(end.Last(TheScreen()), checking.whole.back());
  EXPECT_EQ(end.Last(TheScreen()), "");
  EXPECT_NE(checking.made.back().find(c.alreadyRun ? "has already been run today" : "TarnWick v3.14"), std::string::npos)
      << checking.made.back();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlainTextRows,
    testing::Values(RowsCase{"AlreadyRunWithD", {"/D"}, 25, 0, true},
                    RowsCase{"AlreadyRunWithTheDiskLine", {}, 25, 0, true},
                    RowsCase{"AlreadyRunFortyRows", {"/D"}, 40, 0, true},
                    RowsCase{"AlreadyRunFortyRowsDiskLine", {}, 40, 256, true},
                    // The screens before the clear for the task.
                    RowsCase{"DueRunWithAPause", {"/D"}, 25, 0, false},
                    RowsCase{"DueRunFortyRows", {}, 40, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
