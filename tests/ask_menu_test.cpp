// The ask menu before a due run: its screen, its help windows and its outcomes.
#include "platform/display/program_end.h"
#include "screens/ask_menu.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/console.h"
#include "platform/host/dos_filetime.h"
#include "platform/terminal/keys.h"
#include "platform/display/screen.h"
#include "platform/display/toolkit.h"
#include "run/ask_menu_outcomes.h"
#include "run/run_sequence.h"
#include "run/run_state.h"
#include "screens/presentation.h"
#include "tests/support/menu_screen.h"
#include "tests/support/golden.h"
#include "tests/support/pty_session.h"
#include "tests/support/screen_cells.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/temp_files.h"

namespace {

// The fields are year, month, day and weekday with Sunday as 0, the order LocalDateNow fills them
// in, so this is Saturday 10 February 1990. SameDate ignores the weekday, so only the first three
// decide a comparison.
constexpr DosDate kYesterday{1990, 2, 10, 6};
constexpr DosTime kNoon{12, 0, 0, 0};

// The date of the file's stamp, read through a descriptor of its own.
DosDate StampDateOf(const std::string& path) {
  // Opening the path anew keeps this independent of State.ConfigFile, which is already -1 when a
  // test looks at the stamp after the program has ended.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  DosDate d;
  UnpackFat(ReadFileStamp(fd), &d, nullptr);
  close(fd);
  return d;
}

// A run on the due path, stopped where the ask menu comes up: a real
// TARNWICK.CFG stamped yesterday, open for reading, the date line's yellow in
// force and the description window on the screen.
class AskMenuRun {
 public:
  explicit AskMenuRun(bool exploding = true) {
    path = dir_.path + "/TARNWICK.CFG";
    { std::ofstream(path) << "*ASK*\necho one\n"; }
    State.Today = run.platform.date;
    SetExplodingWindows(exploding);
    // The path the progress line shows: short, and the same on every machine.
    run.platform.cwd = "/home/me";
    State.ConfigPath = "TARNWICK.CFG";
    State.ConfigFile = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::string reason;
    EXPECT_TRUE(WriteFileStamp(State.ConfigFile, PackFat(kYesterday, kNoon), &reason)) << reason;
    State.AskFlag = true;
    SetTextColour(14);
    ShowDescriptionWindow();
  }

  // AskMenu; the exit code when the program ended inside it.
  std::optional<int> Ask() {
    // AskMenu returns normally for topics 1 and 2 and ends the program by throwing ProgramEnd for
    // the other outcomes. Catching it here lets a test tell the two apart: nullopt means the run
    // goes on, a number is the exit code.
    try {
      AskMenu();
    } catch (const ProgramEnd& end) {
      return end.code;
    }
    return std::nullopt;
  }

  DosDate StampDate() const { return StampDateOf(path); }

  ScriptedRun run;
  std::string path;

 private:
  testfiles::ScratchDir dir_{testfiles::UnderTmpdir("tarnwick_ask_XXXXXX")};
};

// The weekday is left out, so a date read back from a file stamp can be compared with one that was
// written out by hand.
bool SameDate(const DosDate& a, const DosDate& b) {
  return a.Year == b.Year && a.Month == b.Month && a.Day == b.Day;
}

// Rows count from 1, so 0 can stand for "not found". The text has to begin in column 1, and a
// longer row that merely begins with it matches too.
int RowStartingWith(const Screen& s, const std::string& text, int fromRow = 1) {
  for (int row = fromRow; row <= s.rows; ++row)
    if (Text(s, 1, row, static_cast<int>(text.size())) == text) return row;
  return 0;
}

void ExpectAttrs(const Screen& s, int row, int fromCol, int len, Attr want) {
  for (int col = fromCol; col < fromCol + len; ++col) EXPECT_EQ(s.At(col, row).attr, want) << col << "," << row;
}

// The closing banner: five rows from `row`, rules in light cyan and the
// arrow-marked texts in light magenta, on the terminal's own background.
void ExpectBanner(const Screen& s, int row, int width, const std::string& line1, const std::string& line2) {
  const Attr cyan{11, kDefaultColour, false}, magenta{13, kDefaultColour, false};
  // One column more than the width is read in each row, so the blank at the end proves where the
  // banner stops. A 48-wide rule would fail the check for 44, because its column 45 still holds a
  // rule character.
  EXPECT_EQ(Text(s, 1, row, width + 1), std::string(width, '\xCD') + " ");
  EXPECT_EQ(Text(s, 1, row + 1, width + 1), "\x10" + line1 + "\x11 ");
  EXPECT_EQ(Text(s, 1, row + 2, width + 1), std::string(width, '\xC4') + " ");
  EXPECT_EQ(Text(s, 1, row + 3, width + 1), "\x10" + line2 + "\x11 ");
  EXPECT_EQ(Text(s, 1, row + 4, width + 1), std::string(width, '\xCD') + " ");
  ExpectAttrs(s, row, 1, width, cyan);
  ExpectAttrs(s, row + 1, 1, width, magenta);
  ExpectAttrs(s, row + 2, 1, width, cyan);
  ExpectAttrs(s, row + 3, 1, width, magenta);
  ExpectAttrs(s, row + 4, 1, width, cyan);
  EXPECT_EQ(s.console, s.startup);
}

// The arrows take one column on each side, so a text must be two shorter than its banner: 46
// characters for the 48-wide banner, 42 for the 44-wide one. The padding blanks count towards that
// length.
const char kNotDone48[] = "    TarnWick tasks not executed by request.   ";
const char kNotUpdated48[] = " Datestamp Not Updated!  TarnWick v3.14 done! ";
const char kNotDone44[] = " TarnWick tasks not executed by request.  ";
const char kUpdated44[] = " Datestamp Updated!  TarnWick v3.14 done! ";

}  // namespace

TEST(AskMenu, ComesUpOverTheDescriptionWindowWithTopicOneHighlighted) {
  AskMenuRun t;
  std::vector<Screen> shots;
  // The hook runs at each key read and copies the screen as it stands while the menu waits. The
  // copy is needed because the menu has been taken down again by the time Ask returns.
  t.run.platform.onReadKey = [&shots] { shots.push_back(TheScreen()); };
  t.run.platform.AddKey('1');
  EXPECT_EQ(t.Ask(), std::nullopt);
  ASSERT_EQ(shots.size(), 1u);
  ExpectGolden(shots[0], "menu_colour_1");  // the same screen as the toolkit's own test
  EXPECT_FALSE(shots[0].cursorVisible);
  EXPECT_EQ(t.run.platform.mouseChanges, (std::vector<bool>{true, false}));
}

TEST(AskMenu, MonochromeScreenTakesTheMonochromeColours) {
  AskMenuRun t;
  // Mode 7 is the monochrome text mode. It is set after the fixture has drawn the description
  // window but before Ask, so it is in force when the menu is drawn.
  TheScreen().videoMode = 7;
  Screen shot;
  t.run.platform.onReadKey = [&shot] { shot = TheScreen(); };
  t.run.platform.AddKey('2');
  EXPECT_EQ(t.Ask(), std::nullopt);
  ExpectGolden(shot, "menu_mono_1");
}

TEST(AskMenu, ExecuteAndBatchRunReturnWithTheChoice) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    int choice;
  };
  // Down wraps from the last topic to the first: End goes to 4, Down to 1, Down to 2, and Enter
  // then chooses 2. In the last case 0, 5 and x are no topics and leave the menu waiting until 1
  // arrives.
  const Case cases[] = {
      {"1", {'1'}, 1},
      {"Enter", {kKeyEnter}, 1},
      {"2", {'2'}, 2},
      {"Down Enter", {kKeyDown, kKeyEnter}, 2},
      {"End Down Down Enter", {kKeyEnd, kKeyDown, kKeyDown, kKeyEnter}, 2},
      {"0 5 x then 1", {'0', '5', 'x', '1'}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AskMenuRun t;
    // Taken with the description window already drawn, so the later comparison of cells shows that
    // closing the menu restores what lay beneath it.
    const Screen before = TheScreen();
    for (int k : c.keys) t.run.platform.AddKey(k);
    EXPECT_EQ(t.Ask(), std::nullopt);
    EXPECT_EQ(State.MenuChoice, c.choice);
    EXPECT_EQ(State.MenuEscaped, 0);
    EXPECT_TRUE(TheScreen().cursorVisible);
    EXPECT_EQ(TheScreen().cells, before.cells);  // the menu is gone, nothing else written
    EXPECT_EQ(OpenWindowCount(), 1);
    EXPECT_GE(State.ConfigFile, 0);  // still open for the task runner
    EXPECT_TRUE(SameDate(t.StampDate(), kYesterday));
  }
}

TEST(AskMenu, QuitAndUpdateMarksTheDayAndEndsWithTheUpdatedBanner) {
  AskMenuRun t;
  t.run.platform.AddKey('3');  // chooses at once, without Enter
  EXPECT_EQ(t.Ask(), 0);
  const Screen& s = TheScreen();
  EXPECT_TRUE(SameDate(t.StampDate(), t.run.platform.date));
  EXPECT_EQ(State.ConfigFile, -1);
  EXPECT_TRUE(t.run.platform.shellCalls.empty());
  // The menu is gone: the description window and its bottom border are whole.
  EXPECT_EQ(Text(s, 1, 15, 3), "\xC8\xCD\xCD");
  // 205 is 0xCD, the same rule character as beside the corner, here checked in the middle of the
  // bottom border.
  EXPECT_EQ(s.At(40, 15).ch, 205);
  // The progress line from row 17, " Done!" blinking light magenta, then the banner.
  EXPECT_EQ(RowStartingWith(s, "Updating Configuration File (/home/me/TARNWICK.CFG) datestamp . . . Done!"), 17);
  EXPECT_EQ(s.At(1, 17).attr.fg, 14);
  int banner = RowStartingWith(s, std::string(44, '\xCD'), 17);
  // The progress line is on row 17 and a blank row follows it, so the banner can begin on row 19
  // at the earliest. The check also keeps banner - 2 from pointing above the progress line.
  ASSERT_GT(banner, 18);
  std::string done = Text(s, 1, banner - 2, 80);
  size_t at = done.find(" Done!");
  ASSERT_NE(at, std::string::npos) << done;
  // find gives a 0-based index of the blank before "Done!", while columns count from 1, so the D
  // is at index + 2. With the path above the blank is at index 67, and the D in column 69.
  EXPECT_EQ(s.At(static_cast<int>(at) + 2, banner - 2).attr, (Attr{13, kDefaultColour, true}));
  EXPECT_EQ(Text(s, 1, banner - 1, 80), std::string(80, ' '));
  ExpectBanner(s, banner, 44, kNotDone44, kUpdated44);
  EXPECT_TRUE(s.cursorVisible);
  // The banner fills rows banner to banner + 4, one row stays blank, and the cursor waits on the
  // row after that.
  EXPECT_EQ(s.cursorRow, banner + 6);
}

TEST(AskMenu, QuitAndUpdateWhoseStampCannotBeSetSaysNotUpdated) {
  AskMenuRun t;
  // The platform now refuses to set the stamp. The program still ends with code 0, and only the
  // banner and the unchanged date tell of the failure.
  t.run.platform.stampFailure = "Read-only file system";
  t.run.platform.AddKey('3');
  EXPECT_EQ(t.Ask(), 0);
  const Screen& s = TheScreen();
  EXPECT_TRUE(SameDate(t.StampDate(), kYesterday));
  int banner = RowStartingWith(s, std::string(48, '\xCD'), 17);
  ASSERT_GT(banner, 17);
  ExpectBanner(s, banner, 48, kNotDone48, kNotUpdated48);
  // The blank after the 44 rule characters is essential: without it the 48-wide rule, which begins
  // with the same 44, would match as well.
  EXPECT_EQ(RowStartingWith(s, std::string(44, '\xCD') + " "), 0);
  EXPECT_TRUE(s.cursorVisible);
}

TEST(AskMenu, AbortEscapeAndTheEndOfInputLeaveTheStampAndEndWithTheNotUpdatedBanner) {
  struct Case {
    const char* name;
    KeyEvent key;
  };
  const Case cases[] = {
      {"4", {'4', 0, 0}},
      {"End Enter", {kKeyEnd, 0, 0}},
      {"Escape", {kKeyEscape, 0, 0}},
      {"right button", {kMouseRight, 40, 20}},
  };
  std::optional<Screen> first;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AskMenuRun t;
    t.run.platform.keys.push_back(c.key);
    if (c.key.key == kKeyEnd) t.run.platform.AddKey(kKeyEnter);
    EXPECT_EQ(t.Ask(), 0);
    const Screen& s = TheScreen();
    EXPECT_TRUE(SameDate(t.StampDate(), kYesterday));
    EXPECT_EQ(State.ConfigFile, -1);
    EXPECT_EQ(State.MenuEscaped, c.key.key == '4' || c.key.key == kKeyEnd ? 0 : 1);
    EXPECT_FALSE(State.MenuInputEnded);
    // A line break under the description window, then the banner from row 17.
    EXPECT_EQ(Text(s, 1, 16, 80), std::string(80, ' '));
    ExpectBanner(s, 17, 48, kNotDone48, kNotUpdated48);
    EXPECT_EQ(Text(s, 1, 22, 80), std::string(80, ' '));
    EXPECT_EQ(s.cursorCol, 1);
    EXPECT_EQ(s.cursorRow, 23);
    EXPECT_TRUE(s.cursorVisible);
    EXPECT_EQ(OpenWindowCount(), 1);
    EXPECT_EQ(t.run.platform.mouseChanges, (std::vector<bool>{true, false}));
    // Abort and Escape give the very same screen.
    if (!first) first = s;
    EXPECT_EQ(s.cells, first->cells);
  }
}

// No key can come any more (cron, a closed pipe, </dev/null): left as with
// Escape, the same banner, and a white line under it saying why.
TEST(AskMenu, TheEndOfInputEndsWithTheNotUpdatedBannerAndALineThatSaysWhy) {
  const std::vector<KeyEvent> before[] = {{}, {{kKeyDown, 0, 0}, {kKeyF1, 0, 0}, {'x', 0, 0}}};
  for (const std::vector<KeyEvent>& keys : before) {
    SCOPED_TRACE(keys.size());
    AskMenuRun t;
    for (const KeyEvent& key : keys) t.run.platform.keys.push_back(key);
    t.run.platform.keys.push_back(KeyEvent{kKeyEndOfInput, 0, 0});
    EXPECT_EQ(t.Ask(), 0);
    const Screen& s = TheScreen();
    EXPECT_TRUE(SameDate(t.StampDate(), kYesterday));
    EXPECT_EQ(State.MenuEscaped, 1);
    EXPECT_TRUE(State.MenuInputEnded);
    ExpectBanner(s, 17, 48, kNotDone48, kNotUpdated48);
    const std::string line = "  the input ended at the menu: nothing was run";
    // The banner's own blank row, then the line, the cursor below it.
    EXPECT_EQ(Text(s, 1, 22, 80), std::string(80, ' '));
    EXPECT_EQ(Text(s, 1, 23, 80), line + std::string(80 - line.size(), ' '));
    ExpectAttrs(s, 23, 1, static_cast<int>(line.size()), Attr{15, kDefaultColour, false});
    EXPECT_EQ(Text(s, 1, 24, 80), std::string(80, ' '));
    EXPECT_EQ(s.cursorCol, 1);
    EXPECT_EQ(s.cursorRow, 24);
    EXPECT_TRUE(s.cursorVisible);
    EXPECT_EQ(s.console, s.startup);
    ExpectGolden(s, "menu_input_ended");
  }
}

TEST(AskMenu, ALeftClickOnTopicThreeChoosesQuitAndUpdate) {
  AskMenuRun t;
  // The event holds the key, the column and the row. Topic 1 is on row 20, where the terminal test
  // finds its mark, so row 22 is topic 3.
  t.run.platform.keys.push_back(KeyEvent{kMouseLeft, 30, 22});
  EXPECT_EQ(t.Ask(), 0);
  EXPECT_TRUE(SameDate(t.StampDate(), t.run.platform.date));
  EXPECT_GT(RowStartingWith(TheScreen(), std::string(44, '\xCD')), 0);
}

// F1 on each topic: the help window over the menu, growing or (with "/W")
// popping up, the same screen in the end; the key that closes it is consumed.
TEST(AskMenu, HelpWindowOfEachTopicOverTheMenu) {
  for (bool exploding : {true, false}) {
    for (int topic = 1; topic <= 4; ++topic) {
      SCOPED_TRACE(std::string(exploding ? "exploding" : "/W") + " topic " + std::to_string(topic));
      AskMenuRun t(exploding);
      std::vector<Screen> shots;
      std::vector<int> pauses;
      t.run.platform.onReadKey = [&] {
        shots.push_back(TheScreen());
        // framePauses is a running total, so the value is noted at each read and the help window's
        // share is found by subtraction.
        pauses.push_back(t.run.platform.framePauses);
      };
      for (int i = 1; i < topic; ++i) t.run.platform.AddKey(kKeyDown);
      t.run.platform.AddKey(kKeyF1);
      t.run.platform.AddKey('3');  // closes the help window, and nothing else
      t.run.platform.AddKey(kKeyEscape);
      EXPECT_EQ(t.Ask(), 0);
      EXPECT_TRUE(SameDate(t.StampDate(), kYesterday));  // '3' did not reach the menu
      // There is one shot per key read: topic - 1 for Down, then F1, the key that closes the help,
      // and Escape. For topic 3 that makes five: shots[2] is the menu just before F1, shots[3] the
      // help window and shots[4] the menu again. The count is asserted first because the indexes
      // below rely on it.
      ASSERT_EQ(shots.size(), static_cast<size_t>(topic + 2));
      const Screen& help = shots[topic];      // read by the help window
      const Screen& after = shots[topic + 1];  // the menu again
      ExpectGolden(help, "help_" + std::to_string(topic));
      // Pauses made between the read that returned F1 and the help window's own read belong to the
      // opening of that window.
      int growth = pauses[topic] - pauses[topic - 1];
      if (exploding) {
        EXPECT_GT(growth, 0);
      } else {
        EXPECT_EQ(growth, 0);
      }
      EXPECT_EQ(HighlightedTopic(after), topic);
      EXPECT_EQ(after.cells, shots[topic - 1].cells);
    }
  }
}

TEST(AskMenu, HelpWindowClosesByItselfAndTheMenuWaitsOn) {
  AskMenuRun t;
  t.run.platform.inputEnded = false;  // no key ever comes unless given
  std::vector<int64_t> waited;
  std::vector<int> highlights;
  std::vector<int> windows;
  t.run.platform.onReadKey = [&] {
    waited.push_back(t.run.platform.waitedMs);
    highlights.push_back(HighlightedTopic(TheScreen()));
    windows.push_back(OpenWindowCount());
    // The first two reads take End and F1. The third comes when the help window has closed
    // unanswered, and the queue is empty by then, so Enter is added just in time for the menu to
    // receive it.
    if (waited.size() == 3) t.run.platform.AddKey(kKeyEnter);
  };
  t.run.platform.AddKey(kKeyEnd);
  t.run.platform.AddKey(kKeyF1);
  EXPECT_EQ(t.Ask(), 0);  // Enter on topic 4: Abort
  ASSERT_EQ(waited.size(), 3u);
  // The time between the read that got F1 and the menu's next read is the wait of the help window,
  // allowed to differ by 100 ms.
  EXPECT_NEAR(static_cast<double>(waited[2] - waited[1]), kHelpWindowWaitMs, 100);
  EXPECT_EQ(highlights, (std::vector<int>{1, 4, 4}));
  EXPECT_EQ(windows, (std::vector<int>{2, 2, 2}));  // description window and menu
  EXPECT_EQ(State.MenuChoice, 4);
  EXPECT_EQ(State.MenuEscaped, 0);
}

TEST(AskMenu, HelpHookActsOnF1AloneAndLeavesTheCode) {
  ScriptedRun run;
  const Screen before = TheScreen();
  // int{'1'} gives the list a single element type. A plain '1' is a char, and the type of the
  // braced list could then not be deduced.
  for (int key : {int{'1'}, kKeyEnter, kKeyEscape, kKeyUp, kMouseLeft}) {
    // 7 is an arbitrary mark: any write to the code by the hook would show.
    int code = 7;
    AskMenuHelp(key, 1, code);
    EXPECT_EQ(code, 7);
  }
  EXPECT_EQ(run.platform.keyReads, 0);
  EXPECT_EQ(run.platform.waitedMs, 0);
  EXPECT_EQ(TheScreen().cells, before.cells);
  int code = 0;
  run.platform.AddKey('x');
  AskMenuHelp(kKeyF1, 2, code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(run.platform.keyReads, 1);
  EXPECT_EQ(TheScreen().cells, before.cells);
}

// The menu as its own record draws it, from a record that holds nothing yet:
// the screens the user sees at each key, F1's help window through the
// record's hook, and the answer.
TEST(AskMenu, ShowAskMenuSetsUpTheRecordAndShowsWhatTheUserSees) {
  ScriptedRun run;
  SetExplodingWindows(true);
  SetTextColour(14);
  ShowDescriptionWindow();
  const Screen before = TheScreen();
  AskMenuRecord = MenuRecord{};
  std::vector<Screen> shots;
  run.platform.onReadKey = [&shots] { shots.push_back(TheScreen()); };
  for (int key : {kKeyDown, kKeyF1, int{'x'}, kKeyEnter}) run.platform.AddKey(key);
  int choice = 0, escaped = -1;
  bool inputEnded = true;
  ShowAskMenu(choice, escaped, inputEnded);
  EXPECT_EQ(choice, 2);
  EXPECT_EQ(escaped, 0);
  EXPECT_FALSE(inputEnded);
  ASSERT_EQ(shots.size(), 4u);
  ExpectGolden(shots[0], "menu_colour_1");  // topic 1 highlighted first
  ExpectGolden(shots[1], "menu_colour_2");
  ExpectGolden(shots[2], "help_2");         // read by the help window: 'x' closes it
  EXPECT_EQ(shots[3].cells, shots[1].cells);
  EXPECT_FALSE(TheScreen().cursorVisible);  // shown again by the outcome
  EXPECT_EQ(TheScreen().cells, before.cells);
  EXPECT_EQ(OpenWindowCount(), 1);
}

// Whole runs in-process: what each answer does to the tasks and the stamp,
// and what the next start the same day then finds.
namespace {

class DueFile {
 public:
  DueFile() {
    // path is declared before dir_ and so is built first. It can only get its value here in the
    // body, when the directory exists.
    path = dir_.path + "/TARNWICK.CFG";
    testfiles::WriteFile(path, "#My daily tasks\n*ASK*\n\n\necho one\necho two\n");
    Stamp(kYesterday);
  }
  // The stamp must go on after the last write to the file, since writing moves the file time to
  // now.
  void Stamp(const DosDate& date) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::string reason;
    EXPECT_TRUE(WriteFileStamp(fd, PackFat(date, kNoon), &reason)) << reason;
    close(fd);
  }
  DosDate StampDate() const { return StampDateOf(path); }
  std::string path;

 private:
  testfiles::ScratchDir dir_{testfiles::UnderTmpdir("tarnwick_askrun_XXXXXX")};
};

// Takes code page 437 bytes, as the cells hold them, and looks at one row at a time: a text broken
// over two rows is not found.
bool ScreenHas(const std::string& cp437) {
  const Screen& s = TheScreen();
  for (int row = 1; row <= s.rows; ++row)
    if (Text(s, 1, row, 80).find(cp437) != std::string::npos) return true;
  return false;
}

}  // namespace

TEST(AskMenuWholeRun, EachAnswerActsOnTheTasksAndTheStamp) {
  struct Case {
    const char* name;
    int key;
    size_t tasksRun;
    bool marked;
    bool askedAgain;  // the next start the same day shows the menu again
  };
  // Execute and Batch Run both run the two tasks, but only Execute marks the day. So Batch Run,
  // like Abort and Escape, leaves the file due and the next start asks again.
  const Case cases[] = {
      {"Execute", '1', 2, true, false},   {"Batch Run", '2', 2, false, true},
      {"Quit & Update", '3', 0, true, false}, {"Abort", '4', 0, false, true},
      {"Escape", kKeyEscape, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DueFile file;
    {
      // Each start has a scripted run of its own in its own block, so the first is gone before the
      // second begins. The file outlives both and carries the stamp from one to the other.
      ScriptedRun run;
      run.platform.AddKey(c.key);
      EXPECT_EQ(RunTarnWick({file.path}), 0);
      EXPECT_EQ(run.platform.shellCalls.size(), c.tasksRun);
      if (c.tasksRun) {
        EXPECT_EQ(run.platform.shellCalls[0].line, "echo one");
      }
      EXPECT_TRUE(SameDate(file.StampDate(), c.marked ? run.platform.date : kYesterday));
      EXPECT_EQ(run.platform.mouseChanges, (std::vector<bool>{true, false}));
    }
    {
      ScriptedRun again;
      // Escape is ready in case the menu comes up, so the second start ends without running tasks
      // or changing the stamp.
      again.platform.AddKey(kKeyEscape);
      EXPECT_EQ(RunTarnWick({file.path}), 0);
      // The mouse is switched on and off around the menu and left alone in a run without one, so a
      // recorded change shows that the menu was up.
      EXPECT_EQ(!again.platform.mouseChanges.empty(), c.askedAgain);
      if (!c.askedAgain) {
        EXPECT_TRUE(ScreenHas(" TarnWick has already been run today! "));
      }
      EXPECT_TRUE(again.platform.shellCalls.empty());
    }
  }
}

TEST(AskMenuWholeRun, AskWithReRunOnAnAlreadyRunDayShowsNoMenu) {
  DueFile file;
  ScriptedRun run;
  // Today is known only from the scripted run, so the file is stamped after that has been set up.
  // Without /R this start would find the day already run.
  file.Stamp(run.platform.date);
  EXPECT_EQ(RunTarnWick({file.path, "/R"}), 0);
  EXPECT_TRUE(run.platform.mouseChanges.empty());
  EXPECT_EQ(State.MenuChoice, 0);
  EXPECT_EQ(run.platform.shellCalls.size(), 2u);
  EXPECT_TRUE(SameDate(file.StampDate(), run.platform.date));
  EXPECT_FALSE(ScreenHas("What do you want to do?"));
}

// End to end: the program in a pseudo-terminal, answered as a user would.
namespace {

class PtyDueFile : public DueFile {
 public:
  // The base class has already written and stamped a file. Writing the new text moves the file
  // time to now, so the stamp has to be set a second time.
  PtyDueFile() {
    std::filesystem::path dir = std::filesystem::path(path).parent_path();
    marker = (dir / "ran.txt").string();
    testfiles::WriteFile(path, "#Menu test\n*ASK*\n\n\necho ran >> ran.txt\n");
    Stamp(kYesterday);
  }
  PtyOptions Options(std::vector<std::string> extra = {}) const {
    PtyOptions o;
    o.args = {path};
    for (auto& a : extra) o.args.push_back(a);
    // The task writes to ran.txt by its bare name, so the program must start in the file's
    // directory for the marker to be found where TasksRan looks.
    o.cwd = std::filesystem::path(path).parent_path().string();
    o.unsetEnv = {"COMSPEC"};
    return o;
  }
  bool TasksRan() const { return std::filesystem::exists(marker); }
  std::string marker;
};

// tm_year counts from 1900 and tm_mon from 0, hence the two additions. The casts are needed
// because braces do not accept a narrowing from int.
DosDate LocalDateNow() {
  time_t now = time(nullptr);
  struct tm tm {};
  localtime_r(&now, &tm);
  return DosDate{static_cast<uint16_t>(tm.tm_year + 1900), static_cast<uint16_t>(tm.tm_mon + 1),
                 static_cast<uint16_t>(tm.tm_mday), static_cast<uint16_t>(tm.tm_wday)};
}

}  // namespace

struct PtyCase {
  const char* name;
  std::string keys;
  bool tasksRun;
  bool marked;
  const char* banner;  // "" for the runs that go on to the summary
};

// The two mouse cases are SGR reports: ESC [ < button ; column ; row, with M for a press. Button 0
// is the left one, at column 30 and row 22 on topic 3; button 2 is the right one.
const PtyCase kPtyCases[] = {
    {"Execute", "1", true, true, ""},
    {"BatchRun", "2", true, false, ""},
    {"QuitAndUpdate", "3", false, true, kUpdated44},
    {"Abort", "4", false, false, kNotUpdated48},
    {"Escape", "\x1b", false, false, kNotUpdated48},
    {"ClickOnTopic3", "\x1b[<0;30;22M", false, true, kUpdated44},
    {"RightButton", "\x1b[<2;40;20M", false, false, kNotUpdated48},
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const PtyCase& c, std::ostream* os) { *os << c.name; }

class AskMenuPty : public ::testing::TestWithParam<PtyCase> {};

TEST_P(AskMenuPty, AnswerEndsWithItsCodeBannerStampAndTasks) {
  const PtyCase& c = GetParam();
  PtyDueFile file;
  PtySession session(file.Options());
  ASSERT_TRUE(session.Started());
  ASSERT_TRUE(session.WaitForText("What do you want to do?")) << session.ScreenText();
  EXPECT_TRUE(session.WaitForMouse());  // reported while the menu is up
  EXPECT_EQ(session.CellText(25, 20), "\u25BA");
  session.Send(c.keys);
  ExitStatus end = session.WaitForExit();
  ASSERT_TRUE(end.ended) << session.ScreenText();
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.code, 0);
  EXPECT_EQ(session.Term().MouseMode(), 0);
  EXPECT_FALSE(session.Term().Contains("What do you want to do?"));
  EXPECT_TRUE(session.CursorVisible());
  EXPECT_EQ(file.TasksRan(), c.tasksRun);
  EXPECT_TRUE(SameDate(file.StampDate(), c.marked ? LocalDateNow() : kYesterday));
  if (*c.banner) {
    EXPECT_TRUE(session.Term().Contains(c.banner)) << session.ScreenText();
  }
}

// The names become part of the test names, where GoogleTest takes only letters and digits, so they
// are written without blanks and must differ from one another.
INSTANTIATE_TEST_SUITE_P(Answers, AskMenuPty, ::testing::ValuesIn(kPtyCases),
                         [](const ::testing::TestParamInfo<PtyCase>& info) { return std::string(info.param.name); });

TEST(AskMenuPtyReRun, AskWithReRunOnAnAlreadyRunDayShowsNoMenu) {
  PtyDueFile file;
  file.Stamp(LocalDateNow());
  PtySession session(file.Options({"/R"}));
  ASSERT_TRUE(session.Started());
  ExitStatus end = session.WaitForExit();
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.code, 0);
  EXPECT_TRUE(file.TasksRan());
  // The output is searched rather than the final screen, because a menu that had come up and
  // closed again would no longer be on the screen.
  EXPECT_EQ(session.Output().find("What do you want"), std::string::npos);
  EXPECT_TRUE(SameDate(file.StampDate(), LocalDateNow()));
}

TEST(AskMenuPtyInput, InputAtItsEndLeavesTheMenuAsEscapeDoes) {
  PtyDueFile file;
  PtyOptions options = file.Options();
  // Reading /dev/null reports the end of input at once. The output still goes to the terminal,
  // where the banner is checked. The test does not wait for the menu text, since the menu may be
  // gone before it could be seen.
  options.stdinPath = "/dev/null";
  PtySession session(options);
  ASSERT_TRUE(session.Started());
  ExitStatus end = session.WaitForExit();
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.code, 0);
  EXPECT_FALSE(file.TasksRan());
  EXPECT_TRUE(SameDate(file.StampDate(), kYesterday));
  EXPECT_TRUE(session.Term().Contains(kNotUpdated48)) << session.ScreenText();
  EXPECT_EQ(session.Term().MouseMode(), 0);
}

// GNU screen holds a lone Escape while mouse reports are on: there the menu
// asks for none, and Escape leaves it at once.
class AskMenuUnderScreen : public ::testing::TestWithParam<std::vector<std::pair<std::string, std::string>>> {};

TEST_P(AskMenuUnderScreen, TurnsNoMouseReportingOnAndEscapeAborts) {
  PtyDueFile file;
  PtyOptions options = file.Options();
  options.setEnv = GetParam();
  PtySession session(options);
  ASSERT_TRUE(session.WaitForText("What do you want to do?")) << session.ScreenText();
  session.WaitQuiet(100);
  EXPECT_EQ(session.Term().MouseMode(), 0);
  EXPECT_EQ(session.Output().find("\x1b[?1000h"), std::string::npos);
  session.Send("\x1b");
  ExitStatus end = session.WaitForExit();
  ASSERT_TRUE(end.ended) << session.ScreenText();
  EXPECT_EQ(end.code, 0);
  EXPECT_FALSE(file.TasksRan());
  EXPECT_TRUE(session.Term().Contains(kNotUpdated48)) << session.ScreenText();
}

INSTANTIATE_TEST_SUITE_P(
    Screen, AskMenuUnderScreen,
    ::testing::Values(std::vector<std::pair<std::string, std::string>>{{"STY", "1234.pts-0.host"}},
                      std::vector<std::pair<std::string, std::string>>{{"TERM", "screen.xterm-256color"}},
                      std::vector<std::pair<std::string, std::string>>{{"STY", "1.x"}, {"TERM", "screen"}}));

// tmux sets TERM=screen too, and keeps the mouse.
TEST(AskMenuUnderTmux, TurnsMouseReportingOn) {
  PtyDueFile file;
  PtyOptions options = file.Options();
  options.setEnv = {{"TERM", "screen-256color"}, {"TMUX", "/tmp/tmux-0/default,1,0"}};
  PtySession session(options);
  ASSERT_TRUE(session.WaitForText("What do you want to do?")) << session.ScreenText();
  EXPECT_TRUE(session.WaitForMouse());
  session.Send("4");
  EXPECT_TRUE(session.WaitForExit().ended);
}
