// Finding the configuration file: the named file as typed, or the default
// file in the current directory first, then along PATH; the search message
// and its wipe; the name split without cutting.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/display/console.h"
#include "platform/display/program_end.h"
#include "platform/display/screen.h"
#include "run/config_file.h"
#include "run/search_messages.h"
#include "run/run_sequence.h"
#include "run/run_state.h"
#include "screens/presentation.h"
#include "tests/support/config_files.h"
#include "tests/support/scripted_platform.h"

namespace {

// Puts root in place of each "{R}": with root "/tmp/x", "{R}/a:{R}/b" becomes "/tmp/x/a:/tmp/x/b".
// Every search starts from the front of the text, so a root that itself held "{R}" would keep the
// loop from ending.
std::string Fill(std::string text, const std::string& root) {
  for (size_t at; (at = text.find("{R}")) != std::string::npos;) text.replace(at, 3, root);
  return text;
}

struct LocateCase {
  const char* name;
  std::vector<const char*> files;  // under the root; a trailing "/" makes a directory
  const char* path;                // PATH, "{R}" for the root; nullptr leaves it unset
  const char* named;               // parameter 1, nullptr for the default search
  const char* expected;            // ConfigPath; nullptr: not found, exit 3
};

// The order these rows fix is the current directory before PATH, PATH from left to right, and in
// each place the upper-case spelling before the lower-case one. A directory with the right name
// does not count as a find. A file found in the current directory has no directory in its path.
// The "Work.cfg" row makes no such file, because a named file is accepted here without a look at
// the disk.
const LocateCase kCases[] = {
    {"current directory beats PATH", {"cwd/TARNWICK.CFG", "a/TARNWICK.CFG"}, "{R}/a", nullptr, "TARNWICK.CFG"},
    {"current directory lower-case beats PATH", {"cwd/tarnwick.cfg", "a/TARNWICK.CFG"}, "{R}/a", nullptr,
     "tarnwick.cfg"},
    {"upper-case spelling first", {"cwd/TARNWICK.CFG", "cwd/tarnwick.cfg"}, nullptr, nullptr, "TARNWICK.CFG"},
    {"lower-case spelling found", {"cwd/tarnwick.cfg"}, nullptr, nullptr, "tarnwick.cfg"},
    {"PATH in order", {"a/TARNWICK.CFG", "b/TARNWICK.CFG"}, "{R}/a:{R}/b", nullptr, "{R}/a/TARNWICK.CFG"},
    {"PATH order skips a directory without it", {"b/TARNWICK.CFG"}, "{R}/a:{R}/b", nullptr, "{R}/b/TARNWICK.CFG"},
    {"both spellings in one entry before the next", {"a/tarnwick.cfg", "b/TARNWICK.CFG"}, "{R}/a:{R}/b", nullptr,
     "{R}/a/tarnwick.cfg"},
    {"upper case first within an entry", {"a/tarnwick.cfg", "a/TARNWICK.CFG"}, "{R}/a", nullptr,
     "{R}/a/TARNWICK.CFG"},
    {"empty PATH entry is the current directory", {"b/TARNWICK.CFG"}, ":{R}/b", nullptr, "{R}/b/TARNWICK.CFG"},
    {"entry ending in a slash", {"b/TARNWICK.CFG"}, "{R}/a::{R}/b/", nullptr, "{R}/b/TARNWICK.CFG"},
    {"relative PATH entry", {"cwd/bin/TARNWICK.CFG"}, "bin", nullptr, "bin/TARNWICK.CFG"},
    {"directory of that name skipped in the current directory", {"cwd/TARNWICK.CFG/", "b/TARNWICK.CFG"}, "{R}/b",
     nullptr, "{R}/b/TARNWICK.CFG"},
    {"directory of that name skipped along PATH", {"a/TARNWICK.CFG/", "a/tarnwick.cfg"}, "{R}/a", nullptr,
     "{R}/a/tarnwick.cfg"},
    {"nothing anywhere", {"a/other.cfg"}, "{R}/a", nullptr, nullptr},
    {"only a directory of that name", {"cwd/TARNWICK.CFG/", "cwd/tarnwick.cfg/"}, nullptr, nullptr, nullptr},
    {"no PATH and nothing here", {}, nullptr, nullptr, nullptr},
    {"named file is not searched for", {"cwd/TARNWICK.CFG"}, nullptr, "Work.cfg", "Work.cfg"},
    {"named file kept as typed", {"a/Daily.Jobs.cfg"}, "{R}/a", "../a/Daily.Jobs.cfg", "../a/Daily.Jobs.cfg"},
};

class LocateTable : public testing::TestWithParam<LocateCase> {};

// Builds the row's files, moves into cwd and runs the search alone, without opening what it finds.
// The checks then part three ways: not found, named, and found by the default search.
TEST_P(LocateTable, FindsTheFileOrEndsWithCode3) {
  const LocateCase& c = GetParam();
  ScriptedRun run;
  TempDir tmp;
  for (const char* f : c.files) {
    std::string p = tmp.path + "/" + f;
    if (p.back() == '/')
      std::filesystem::create_directories(p);
    else
      WriteFile(p, "task\n");
  }
  // Needed for the rows that put nothing under cwd; where the directory is there already, the call
  // changes nothing.
  std::filesystem::create_directories(tmp.path + "/cwd");
  ASSERT_EQ(chdir((tmp.path + "/cwd").c_str()), 0);
  if (c.path) run.platform.SetEnv("PATH", Fill(c.path, tmp.path));
  State.UserConfigGiven = c.named != nullptr;
  if (c.named) State.ConfigPath = c.named;
  // Column 1, row 9. The search message goes on the row below, and the wipe must bring the cursor
  // back to this place, so the checks look at row 10 for the text and at (1, 9) for the cursor.
  MoveCursor(1, 9);

  // Stays -1 when the search returns normally. Not found reaches the test as a ProgramEnd, since
  // nothing between LocateConfigFile and this test catches it.
  int code = -1;
  try {
    LocateConfigFile();
  } catch (const ProgramEnd& end) {
    code = end.code;
  }
  const Screen& s = TheScreen();
  if (!c.expected) {
    EXPECT_EQ(code, 3);
    EXPECT_NE(RowWith(s, "\u25A0 Configuration File (TARNWICK.CFG) not found in current dir or PATH!"), 0)
        << GoldenText(s);
    return;
  }
  ASSERT_EQ(code, -1);
  EXPECT_EQ(State.ConfigPath, Fill(c.expected, tmp.path));
  // The three parts joined must give the path back exactly, so the split may neither drop nor add
  // a character, the slash and the dot included.
  EXPECT_EQ(State.ConfigDir + State.ConfigName + State.ConfigExt, State.ConfigPath);
  if (c.named) {
    // The message stands until the open; only then is it wiped.
    EXPECT_EQ(Trimmed(RowText(s, 10)), "Searching for user-defined Configuration File ...");
    EXPECT_EQ(s.At(1, 10).attr.fg, 11);
  } else {
    EXPECT_EQ(Trimmed(RowText(s, 10)), "");
    EXPECT_EQ(s.cursorCol, 1);
    EXPECT_EQ(s.cursorRow, 9);
    EXPECT_TRUE(s.cursorVisible);
    // The message's wait, then a wipe step for each character wiped.
    EXPECT_EQ(run.platform.waitedMs, kSearchMessageWaitMs + 44 * kWipeStepMs);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, LocateTable, testing::ValuesIn(kCases), [](const auto& info) {
  std::string n;
  // GoogleTest takes only letters, digits and underscores in a test name, so "PATH in order"
  // becomes PATH_in_order. Two rows whose names differ only in other characters would collide. The
  // cast is needed because isalnum is undefined for a negative char.
  for (const char* p = info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return n;
});

// A missing named file gets through LocateConfigFile and fails only in OpenConfigFile, with code 2
// and not the search's 3. The wipe comes before that outcome is shown, so it takes equally long
// whether the file exists or not.
TEST(LocateConfigFile, NamedFileMessageIsWipedOver49AtTheOpen) {
  for (bool exists : {true, false}) {
    ScriptedRun run;
    TempDir tmp;
    if (exists) WriteFile("Work.cfg", "task\n");
    State.UserConfigGiven = true;
    State.ConfigPath = "Work.cfg";
    MoveCursor(1, 9);
    LocateConfigFile();
    // Taken after the search, so that the difference below holds only what the open waits.
    int64_t before = run.platform.waitedMs;
    int code = -1;
    try {
      OpenConfigFile();
    } catch (const ProgramEnd& end) {
      code = end.code;
    }
    const Screen& s = TheScreen();
    // "Searching for user-defined Configuration File ..." is 49 characters long, and each one
    // wiped costs one step.
    EXPECT_EQ(run.platform.waitedMs - before, 49 * kWipeStepMs) << "exists " << exists;
    if (exists) {
      EXPECT_EQ(code, -1);
      EXPECT_EQ(Trimmed(RowText(s, 10)), "");
      EXPECT_EQ(s.cursorCol, 1);
      EXPECT_EQ(s.cursorRow, 9);
      EXPECT_TRUE(s.cursorVisible);
      CloseConfigFile();
    } else {
      EXPECT_EQ(code, 2);
      // The report starts on the row below (1, 9), where the wipe left the cursor.
      EXPECT_EQ(RowText(s, 10).find("Current Date is:"), 0u) << GoldenText(s);
      EXPECT_EQ(RowWith(s, "Searching"), 0);
    }
  }
}

// The directory runs through the last slash and is split off first, so the dot in "settings.d"
// does not count. The extension starts at the first dot of what remains, which makes it
// ".Config.cfg" and not ".cfg". The file need not exist, as a named file is not looked up here.
TEST(LocateConfigFile, LongNamesAreSplitButNeverCut) {
  ScriptedRun run;
  State.UserConfigGiven = true;
  State.ConfigPath = "/home/me/settings.d/LongFileName.Config.cfg";
  LocateConfigFile();
  EXPECT_EQ(State.ConfigDir, "/home/me/settings.d/");
  EXPECT_EQ(State.ConfigName, "LongFileName");
  EXPECT_EQ(State.ConfigExt, ".Config.cfg");
  EXPECT_EQ(State.ConfigPath, "/home/me/settings.d/LongFileName.Config.cfg");
}

// "/R" as parameter 1 is a switch: the default search is made and "/R" is
// never taken for a file name.
TEST(LocateConfigFile, SwitchAsFirstParameterMakesTheDefaultSearch) {
  ScriptedRun run;
  TempDir tmp;
  WriteFile("TARNWICK.CFG", "# Daily\n\n\n\necho hello\n");
  // The stamp carries the scripted platform's own date, and the task is still expected to run.
  SetStamp("TARNWICK.CFG", run.platform.date, DosTime{8, 0, 0, 0});
  int code = RunTarnWick({"/R"});
  EXPECT_EQ(code, 0);
  EXPECT_EQ(State.ConfigPath, "TARNWICK.CFG");
  // An ASSERT, because the next line indexes the first call and must not be reached when there is
  // none.
  ASSERT_EQ(run.platform.shellCalls.size(), 1u);
  EXPECT_EQ(run.platform.shellCalls[0].line, "echo hello");
}

}  // namespace
