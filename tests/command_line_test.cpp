// The command line: which parameter lists are taken, and what they leave in
// the slots for the later phases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display/toolkit.h"
#include "run/command_line.h"
#include "run/run_sequence.h"
#include "run/run_state.h"
#include "tests/support/scripted_platform.h"

namespace {

using R = CommandLineResult;

struct Case {
  std::vector<std::string> params;
  R result;
  // For accepted lines only.
  std::vector<std::string> slots = {};
  std::string configPath = "";
  bool userConfigGiven = false;
};

std::string Show(const std::vector<std::string>& params) {
  std::string out;
  for (const auto& p : params) out += "[" + p + "]";
  return out.empty() ? "(none)" : out;
}

const Case kCases[] = {
    // The DOS command lines.
    {{}, R::Accepted, {"", "", "", ""}},
    {{"/H"}, R::Help},
    {{"/h"}, R::Help},
    {{"/r", "/d", "/w"}, R::Accepted, {"/R", "/D", "/W", ""}},
    {{"/W", "/R"}, R::Accepted, {"/W", "/R", "", ""}},
    {{"/R", "/R"}, R::Refused},
    {{"/R", "/D", "/W", "/D"}, R::Refused},
    {{"/H", "/R"}, R::Refused},
    {{"/R", "/H"}, R::Refused},
    {{"/X"}, R::Refused},
    {{"/?"}, R::Refused},
    {{"WORK.CFG"}, R::Accepted, {"WORK.CFG", "", "", ""}, "WORK.CFG", true},
    {{"WORK.CFG", "/R", "/D", "/W"}, R::Accepted, {"WORK.CFG", "/R", "/D", "/W"}, "WORK.CFG", true},
    {{"WORK.CFG", "/D", "/D"}, R::Refused},
    {{"WORK.CFG", "/H"}, R::Refused},
    {{"WORK.CFG", "OTHER.CFG"}, R::Refused},
    {{"/R", "WORK.CFG"}, R::Refused},
    {{"WORK.CFG", "/R", "/D", "/W", "/R"}, R::Refused},
    {{"R"}, R::Accepted, {"R", "", "", ""}, "R", true},
    // On POSIX a path begins with "/", so only "/" and one other character
    // is a switch; the rest, "/R/D" and backslash paths included, name files.
    {{"/R/D"}, R::Accepted, {"/R/D", "", "", ""}, "/R/D", true},
    {{"c:\\cfg\\work.cfg", "/r"}, R::Accepted, {"C:\\CFG\\WORK.CFG", "/R", "", ""}, "c:\\cfg\\work.cfg", true},
    {{"/home/me/daily.cfg", "-w"}, R::Accepted, {"/HOME/ME/DAILY.CFG", "/W", "", ""}, "/home/me/daily.cfg", true},
    {{"/"}, R::Accepted, {"/", "", "", ""}, "/", true},
    {{"//"}, R::Accepted, {"//", "", "", ""}, "//", true},
    {{"Work.cfg", "/r"}, R::Accepted, {"WORK.CFG", "/R", "", ""}, "Work.cfg", true},
    {{"/x"}, R::Refused},
    // "One character" counts characters: a UTF-8 letter is one, however
    // many bytes it has; bytes that are no UTF-8 count one each.
    {{"/\xc3\xa4"}, R::Refused},
    {{"/\xe2\x82\xac"}, R::Refused},
    {{"WORK.CFG", "/\xc3\xa9"}, R::Refused},
    {{"/\xc3\xa4" "b"}, R::Accepted, {"/\xc3\xa4" "B", "", "", ""}, "/\xc3\xa4" "b", true},
    {{"/\xc3("}, R::Accepted, {"/\xc3(", "", "", ""}, "/\xc3(", true},
    // POSIX spellings stand for the DOS ones, so repeats are still repeats.
    {{"-r"}, R::Accepted, {"/R", "", "", ""}},
    {{"-R", "-d", "-W"}, R::Accepted, {"/R", "/D", "/W", ""}},
    {{"-r", "/R"}, R::Refused},
    {{"-h"}, R::Help},
    {{"-H"}, R::Help},
    // --help is answered before the run (the long options): the run's own
    // command line knows only the switch.
    {{"--help"}, R::Refused},
    {{"-x"}, R::Refused},
    {{"-"}, R::Refused},
    {{"--"}, R::Refused},
    {{"WORK.CFG", "-x"}, R::Refused},
    {{"-r", "WORK.CFG"}, R::Refused},
    // An empty parameter names nothing, wherever it stands.
    {{""}, R::Refused},
    {{"WORK.CFG", ""}, R::Refused},
    {{"/R", ""}, R::Refused},
};

TEST(CommandLine, EveryCaseOfTheTable) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(Show(c.params));
    CommandLine cl = ParseCommandLine(c.params);
    EXPECT_EQ(cl.result, c.result);
    EXPECT_EQ(cl.paramCount, static_cast<int>(c.params.size()));
    if (c.result != R::Accepted) continue;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(cl.slots[i], c.slots[i]) << "slot " << i + 1;
    EXPECT_EQ(cl.configPath, c.configPath);
    EXPECT_EQ(cl.userConfigGiven, c.userConfigGiven);
  }
}

TEST(CommandLine, ExplodingWindowsUnlessW) {
  EXPECT_TRUE(ParseCommandLine({}).explodingWindows);
  EXPECT_TRUE(ParseCommandLine({"/R", "/D"}).explodingWindows);
  EXPECT_FALSE(ParseCommandLine({"/w"}).explodingWindows);
  EXPECT_FALSE(ParseCommandLine({"WORK.CFG", "-W"}).explodingWindows);
}

TEST(CommandLine, ParametersPastTheFourthAreCountedNotKept) {
  CommandLine cl = ParseCommandLine({"A", "B", "C", "D", "E", "F"});
  EXPECT_EQ(cl.result, R::Refused);
  EXPECT_EQ(cl.paramCount, 6);
  EXPECT_EQ(cl.slots[3], "D");
}

TEST(CommandLine, LongParameterIsKeptWhole) {
  std::string longPath = "/" + std::string(300, 'a') + ".cfg";
  CommandLine cl = ParseCommandLine({longPath, "/r"});
  EXPECT_EQ(cl.result, R::Accepted);
  EXPECT_EQ(cl.configPath, longPath);
  EXPECT_EQ(cl.slots[0].size(), longPath.size());
}

TEST(CommandLine, ReadCommandLineFillsTheRunState) {
  ScriptedRun run;
  ReadCommandLine({"Daily.cfg", "-d", "/w"});
  EXPECT_EQ(State.ArgSlots[0], "DAILY.CFG");
  EXPECT_EQ(State.ArgSlots[1], "/D");
  EXPECT_EQ(State.ArgSlots[2], "/W");
  EXPECT_EQ(State.ArgSlots[3], "");
  EXPECT_EQ(State.ParamCount, 3);
  EXPECT_EQ(State.ConfigPath, "Daily.cfg");
  EXPECT_TRUE(State.UserConfigGiven);
  EXPECT_FALSE(ExplodingWindows());
  EXPECT_TRUE(HasSwitch("/D"));
  EXPECT_TRUE(HasSwitch("/W"));
  EXPECT_FALSE(HasSwitch("/R"));
  // The file spec sits in slot 1 but is never taken for a switch.
  EXPECT_FALSE(HasSwitch("/H"));
}

TEST(CommandLine, SwitchesAloneLeaveTheDefaultFile) {
  ScriptedRun run;
  ReadCommandLine({"/R"});
  EXPECT_FALSE(State.UserConfigGiven);
  EXPECT_EQ(State.ConfigPath, "");
  EXPECT_TRUE(ExplodingWindows());
  EXPECT_TRUE(HasSwitch("/R"));
}

TEST(CommandLine, RefusedAndHelpLinesEndTheProgram) {
  {
    ScriptedRun run;
    EXPECT_EQ(RunTarnWick({"-r", "/R"}), 1);
    EXPECT_EQ(State.ExitCode, 1);
  }
  {
    ScriptedRun run;
    EXPECT_EQ(RunTarnWick({"-h"}), 0);
  }
  {
    ScriptedRun run;
    EXPECT_EQ(RunTarnWick({""}), 1);
  }
}

}  // namespace
