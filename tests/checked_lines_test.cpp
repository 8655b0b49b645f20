// Only the lines the line check passed ever run: a file saved in place while
// the first task runs (as editors and `printf > FILE` save) never has a piece
// of a new line run. A small file is run from what the check read; a bigger
// one, read again as the run goes, ends the run with the fatal report the
// moment a read finds it changed.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/display/screen.h"
#include "run/run_sequence.h"
#include "tests/support/config_files.h"
#include "tests/support/scripted_platform.h"

namespace {

const std::string kShown = "/home/me/TARNWICK.CFG";

// Comment lines enough that the file is read again more than once.
std::string Padding() {
  std::string pad;
  for (int i = 0; i < 2000; i++) pad += "; " + std::string(70, 'p') + "\n";
  return pad;
}

std::string Body(bool big, const std::string& secondLine) {
  return "echo one\n" + (big ? Padding() : std::string()) + secondLine + "\necho three\n";
}

struct Edit {
  const char* name;
  // The new contents written in place, given the old ones.
  std::string (*contents)(bool big);
};

const Edit kEdits[] = {
    {"LongerLine", [](bool big) { return Body(big, "cd /backup && rm -rf old"); }},
    {"ShorterFile", [](bool big) { return Body(big, "echo two").substr(0, 40); }},
    {"LineAppended", [](bool big) { return Body(big, "echo two") + "echo NEW-TASK\n"; }},
    {"NulAdded", [](bool big) { return Body(big, std::string("echo t\0wo", 9)); }},
    {"LongLine", [](bool big) { return Body(big, "echo two") + "echo " + std::string(70 * 1024, 'x') + "\n"; }},
};

struct Case {
  Edit edit;
  bool big;
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (const Edit& e : kEdits)
    for (bool big : {false, true}) cases.push_back({e, big});
  return cases;
}

class EditedDuringTheFirstTask : public ::testing::TestWithParam<Case> {};

TEST_P(EditedDuringTheFirstTask, NoByteTheCheckDidNotPassRuns) {
  const Case& c = GetParam();
  ScriptedRun run;
  ScriptedPlatform& p = run.platform;
  p.cwd = "/home/me";
  TempDir dir;
  const std::string cfg = dir.path + "/TARNWICK.CFG";
  WriteFile(cfg, Body(c.big, "echo two"));
  SetStamp(cfg, {1990, 2, 10, 6}, {7, 30, 0, 0});
  p.onRun = [&](const ShellCall& call) {
    if (call.line == "echo one") WriteFile(cfg, c.edit.contents(c.big));
  };

  int code = RunTarnWick({"TARNWICK.CFG", "/d"});

  std::vector<std::string> ran;
  for (const ShellCall& call : p.shellCalls) ran.push_back(call.line);
  std::vector<std::string> taskLines;
  for (const std::string& line : p.record)
    if (line.rfind(kShown + "\ttask ", 0) == 0) taskLines.push_back(line.substr(line.rfind('\t') + 1));
  if (!c.big) {
    // What the check read is what runs, whole and unchanged.
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ran, (std::vector<std::string>{"echo one", "echo two", "echo three"}));
    EXPECT_EQ(taskLines, ran);
    return;
  }
  EXPECT_EQ(code, 6);
  EXPECT_EQ(ran, std::vector<std::string>{"echo one"});
  EXPECT_EQ(taskLines, ran);
  const Screen& s = TheScreen();
  int row = RowWith(s, "■ Fatal error reading configuration file:  " + kShown);
  ASSERT_GT(row, 0);
  EXPECT_EQ(Trimmed(RowText(s, row + 1)), "  it was changed during the run");
  ASSERT_GE(p.record.size(), 2u);
  EXPECT_EQ(p.record[p.record.size() - 2], kShown + "\terror\texit 6\tFatal error reading configuration file:  " +
                                               kShown + "\tit was changed during the run");
  // The first task ran: the old stamp is not put back.
  EXPECT_NE(StampOf(cfg), PackFat({1990, 2, 10, 6}, {7, 30, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Edits, EditedDuringTheFirstTask, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& i) {
                           return std::string(i.param.edit.name) + (i.param.big ? "Big" : "Small");
                         });

// A file that is not changed is read to its end, however big, and a stamp
// the run set is no change.
TEST(CheckedLines, ABigFileLeftAloneRunsWhole) {
  ScriptedRun run;
  ScriptedPlatform& p = run.platform;
  TempDir dir;
  const std::string cfg = dir.path + "/TARNWICK.CFG";
  WriteFile(cfg, Body(true, "echo two"));
  SetStamp(cfg, {1990, 2, 10, 6}, {7, 30, 0, 0});
  EXPECT_EQ(RunTarnWick({"TARNWICK.CFG", "/d"}), 0);
  ASSERT_EQ(p.shellCalls.size(), 3u);
  EXPECT_EQ(p.shellCalls[2].line, "echo three");
}

}  // namespace

namespace {

// The file run is the file the screen and the record name: a ".." in the
// path is taken by its text, never from where a symbolic link leads.
TEST(CheckedLines, ADotDotThroughASymlinkedFolderOpensTheFileTheScreenNames) {
  ScriptedRun run;
  ScriptedPlatform& p = run.platform;
  TempDir dir;
  std::filesystem::create_directories(dir.path + "/own/a/b");
  std::filesystem::permissions(dir.path + "/own", std::filesystem::perms(0755));
  std::filesystem::permissions(dir.path + "/own/a", std::filesystem::perms(0755));
  std::filesystem::create_directory_symlink("a/b", dir.path + "/own/sy");
  WriteFile(dir.path + "/own/T.CFG", "echo named\n");
  WriteFile(dir.path + "/own/a/T.CFG", "echo reached-by-the-kernel\n");
  SetStamp(dir.path + "/own/T.CFG", {1990, 2, 10, 6}, {7, 30, 0, 0});
  SetStamp(dir.path + "/own/a/T.CFG", {1990, 2, 10, 6}, {7, 30, 0, 0});

  EXPECT_EQ(RunTarnWick({"own/sy/../T.CFG", "/d"}), 0);
  ASSERT_EQ(p.shellCalls.size(), 1u);
  EXPECT_EQ(p.shellCalls[0].line, "echo named");
  ASSERT_FALSE(p.record.empty());
  EXPECT_EQ(p.record[0].rfind(dir.path + "/own/T.CFG\t", 0), 0u) << p.record[0];
}

}  // namespace
