// The toolkit's pop-up menu, with the ask menu's own record and a few others.
#include "platform/display/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/keys.h"
#include "platform/display/screen.h"
#include "platform/display/toolkit.h"
#include "run/run_state.h"
#include "screens/ask_menu.h"
#include "tests/support/menu_screen.h"
#include "tests/support/golden.h"
#include "tests/support/screen_cells.h"
#include "tests/support/scripted_platform.h"

namespace {

// The ask menu's own record (screens/ask_menu), as SetUpAskMenu fills it.
MenuRecord AskSettings() {
  // The record is filled afresh on each call and returned by value, so a test can change fields
  // such as helpHook or escapeAllowed in its own copy and leave AskMenuRecord as it was.
  SetUpAskMenu();
  return AskMenuRecord;
}

// The same without its help hook: F1 is then a key like any other.
MenuRecord AskSettingsWithoutHelp() {
  MenuRecord m = AskSettings();
  m.helpHook = nullptr;
  return m;
}

// escapeCode starts at -1, a value no test expects, so an expected 0 or 1 also proves that
// ShowMenu wrote it.
struct MenuResult {
  int choice = 0;
  int escapeCode = -1;
};

// choice goes in as the topic to highlight first and comes back as the topic the menu ended on.
// Keys must be queued before the call; once they run out the input ends, which leaves the menu
// with escapeCode 1.
MenuResult Show(MenuRecord m, int choice, bool remove = true) {
  MenuResult r;
  r.choice = choice;
  ShowMenu(m, remove, r.choice, r.escapeCode);
  return r;
}

// The screen is copied at each key wait, before that key acts. Three Downs and an Enter therefore
// give four shots with topics 1, 2, 3 and 4 highlighted, and Enter then chooses topic 4.
void ExpectScreensAtEachHighlight(const std::string& goldenPrefix, const MenuColours& colours) {
  ScriptedRun run;
  // The prefix picks the video mode as well as the golden files, so renaming "menu_mono" here or
  // at the caller would silently run the monochrome case in the other mode. The mode has to be set
  // before anything is drawn.
  if (goldenPrefix == "menu_mono") TheScreen().videoMode = 7;
  ShowDescriptionWindow();
  HideCursor();  // as the ask menu does before it shows the menu
  // Taken after the description window is up and the cursor hidden, so the checks at the end
  // compare with exactly what the menu was drawn over.
  const Screen before = TheScreen();
  std::vector<Screen> shots;
  run.platform.onReadKey = [&shots] { shots.push_back(TheScreen()); };
  for (int key : {kKeyDown, kKeyDown, kKeyDown, kKeyEnter}) run.platform.AddKey(key);

  MenuResult r = Show(AskSettings(), 1);

  EXPECT_EQ(r.choice, 4);
  EXPECT_EQ(r.escapeCode, 0);
  // This has to stop the test when it fails: the loop reads shots[0] to shots[3], and a shorter
  // vector would be read past its end.
  ASSERT_EQ(shots.size(), 4u);
  for (int topic = 1; topic <= 4; ++topic) {
    EXPECT_EQ(HighlightedTopic(shots[topic - 1], colours), topic);
    ExpectGolden(shots[topic - 1], goldenPrefix + "_" + std::to_string(topic));
  }
  // Removed again: the description window and the rows below as they were.
  EXPECT_EQ(TheScreen().cells, before.cells);
  EXPECT_EQ(TheScreen().cursorCol, before.cursorCol);
  EXPECT_EQ(TheScreen().cursorRow, before.cursorRow);
  EXPECT_EQ(OpenWindowCount(), 1);  // the description window only
}

}  // namespace

TEST(Menu, ColourScreenWithEachTopicHighlighted) { ExpectScreensAtEachHighlight("menu_colour", kColourMenu); }

TEST(Menu, MonochromeScreenWithEachTopicHighlighted) {
  ExpectScreensAtEachHighlight("menu_mono", kMonoMenu);
}

TEST(Menu, MonochromeUsesOnlyWhiteLightGreyAndBlack) {
  ScriptedRun run;
  TheScreen().videoMode = 7;
  Screen shot;
  // No key is queued, so the first read ends the input and shot holds the menu as first drawn,
  // with topic 2 highlighted.
  run.platform.onReadKey = [&shot] { shot = TheScreen(); };
  Show(AskSettings(), 2);
  for (int row = 15; row <= 25; ++row)
    for (int col = 18; col <= 60; ++col) {
      const Attr& a = shot.At(col, row).attr;
      if (col == 18 || row == 25) continue;  // the toolkit's dark-grey shadow
      EXPECT_TRUE(a.fg == 15 || a.fg == 7) << col << "," << row;
      EXPECT_EQ(a.bg, 0) << col << "," << row;
    }
}

TEST(Menu, AskSettingsGiveTheBoxTheLinesTheTextsAndTheShadow) {
  ScriptedRun run;
  Screen s;
  run.platform.onReadKey = [&s] { s = TheScreen(); };
  Show(AskSettings(), 1);

  // Box 19-60 x 15-24, light grey on blue where nothing else is written.
  for (int row = 15; row <= 24; ++row) {
    // Left edge, right edge and the first column inside. The two checks after the loop look just
    // outside the box, where the background must still be the default.
    EXPECT_EQ(s.At(19, row).attr.bg, 1) << row;
    EXPECT_EQ(s.At(60, row).attr.bg, 1) << row;
    EXPECT_EQ(s.At(20, row).attr.bg, 1) << row;
  }
  EXPECT_EQ(s.At(61, 16).attr.bg, kDefaultColour);
  EXPECT_EQ(s.At(19, 14).attr.bg, kDefaultColour);
  EXPECT_EQ(s.At(40, 24).ch, ' ');
  EXPECT_EQ(s.At(40, 24).attr.fg, 7);
  // The shadow: column 18 from row 16 to 25, row 25 from column 19 for 40 characters.
  EXPECT_EQ(s.At(18, 15).ch, ' ');
  for (int row = 16; row <= 25; ++row) {
    // Character codes are those of code page 437, where 219 is the full block. Row 15 of this
    // column stays blank because the shadow starts one row below the box's top.
    EXPECT_EQ(s.At(18, row).ch, 219) << row;
    EXPECT_EQ(s.At(18, row).attr, (Attr{8, 0, false})) << row;
  }
  // The shadow's row has right - left - 1 characters: 60 - 19 - 1 = 40, so it ends at column 58
  // and column 59 is blank.
  for (int col = 19; col <= 58; ++col) EXPECT_EQ(s.At(col, 25).ch, 219) << col;
  EXPECT_EQ(s.At(59, 25).ch, ' ');
  EXPECT_EQ(s.At(60, 25).attr.bg, kDefaultColour);
  // ▀ along the top, ─ under title and footnote, light red on blue.
  for (int col = 19; col <= 60; ++col) {
    EXPECT_EQ(s.At(col, 15).ch, 223) << col;
    EXPECT_EQ(s.At(col, 15).attr, (Attr{12, 1, false})) << col;
    EXPECT_EQ(s.At(col, 18).ch, 196) << col;
    EXPECT_EQ(s.At(col, 18).attr, (Attr{12, 1, false})) << col;
  }
  // Title and footnote centred, white on blue.
  EXPECT_EQ(Text(s, 28, 16, 23), "What do you want to do?");
  // The box is 42 columns wide. The title's 23 leave 19, of which 9 go to the left: 19 + 9 = 28.
  // The footnote's 17 leave 25, with 12 to the left: 19 + 12 = 31. The odd column falls on the
  // right.
  EXPECT_EQ(Text(s, 31, 17, 17), "Press F1 for Help");
  EXPECT_EQ(s.At(28, 16).attr, (Attr{15, 1, false}));
  EXPECT_EQ(s.At(47, 17).attr, (Attr{15, 1, false}));
  // Numbered topics from column 26, padded to a 29-character bar.
  auto bar = [](std::string text) {
    // The second topic is the longest and sets the width: 1 for the digit, 2 blanks, 24 letters
    // and blanks, and its own 2 trailing blanks make 29. The others are padded to that, and none
    // is cut.
    text.resize(29, ' ');
    return text;
  };
  // The 31 characters are the pointer's column 25, the bar in 26 to 54 and one blank in 55. Only
  // the highlighted row has the pointer; the other rows have a blank there.
  EXPECT_EQ(Text(s, 25, 20, 31), "\x10" + bar("1  Execute TarnWick Tasks") + " ");
  EXPECT_EQ(Text(s, 25, 21, 31), " " + bar("2  Batch Run TarnWick Tasks  ") + " ");
  EXPECT_EQ(Text(s, 25, 22, 31), " " + bar("3  Quit & Update") + " ");
  EXPECT_EQ(Text(s, 25, 23, 31), " " + bar("4  Abort") + " ");
  // Pointer and bar share the red background but differ in foreground. Column 55 is back in the
  // box's own colours, so the highlight ends with the bar.
  EXPECT_EQ(s.At(25, 20).attr, (Attr{12, 4, false}));
  for (int col = 26; col <= 54; ++col) EXPECT_EQ(s.At(col, 20).attr, (Attr{15, 4, false})) << col;
  EXPECT_EQ(s.At(55, 20).attr, (Attr{7, 1, false}));
  EXPECT_EQ(s.At(26, 21).attr, (Attr{7, 1, false}));
  EXPECT_EQ(Text(s, 20, 19, 40), std::string(40, ' '));
}

TEST(Menu, IsNeverExplodingAndLeavesNoWindowOpen) {
  ScriptedRun run;
  // Switched on first, so that no frame pauses below means the menu opened without the effect even
  // when the setting asks for it.
  SetExplodingWindows(true);
  run.platform.AddKey('1');
  MenuResult r = Show(AskSettings(), 1);
  EXPECT_EQ(r.choice, 1);
  EXPECT_EQ(r.escapeCode, 0);
  EXPECT_EQ(run.platform.framePauses, 0);
  EXPECT_EQ(OpenWindowCount(), 0);
  EXPECT_EQ(TheScreen().cells, Screen{}.cells);
}

TEST(Menu, ScreenReachesTheTerminalBeforeEveryKeyWait) {
  ScriptedRun run;
  std::vector<int> checkpoints, flushes;
  // The counters are copied at the moment of each read, so they show what had been sent before the
  // menu began to wait.
  run.platform.onReadKey = [&] {
    checkpoints.push_back(run.platform.checkpoints);
    flushes.push_back(run.platform.flushes);
  };
  // 'x' moves nothing, yet the wait after it must still come with a new checkpoint. It is written
  // as int{'x'} because the elements of a braced list in a range for must all have one type.
  for (int key : {kKeyDown, int{'x'}, kKeyEnd, kKeyEnter}) run.platform.AddKey(key);
  Show(AskSettings(), 1);
  ASSERT_EQ(checkpoints.size(), 4u);
  for (size_t i = 0; i < checkpoints.size(); ++i) {
    EXPECT_GE(checkpoints[i], static_cast<int>(i) + 1);
    EXPECT_GE(flushes[i], static_cast<int>(i) + 1);
    if (i > 0) {
      EXPECT_GT(checkpoints[i], checkpoints[i - 1]);
    }
  }
}

// Each key from each highlighted topic: the next highlight, or the outcome.
namespace {

enum class Kind { Highlight, Chosen, Escaped };
// For Highlight the menu stays up and topic is the next one highlighted; for Chosen and Escaped it
// is the choice returned. Up from topic 1 is H(4), for example: the highlight wraps round and the
// menu goes on waiting.
struct Expect {
  Kind kind;
  int topic;
};
constexpr Expect H(int t) { return {Kind::Highlight, t}; }
constexpr Expect C(int t) { return {Kind::Chosen, t}; }
constexpr Expect E(int t) { return {Kind::Escaped, t}; }

struct KeyCase {
  const char* name;
  int key;
  Expect from[4];  // starting from topic 1, 2, 3, 4
};

// Arrows and Space wrap round at the ends while the wheel stops there: from topic 1, Up goes to 4
// but wheel up stays on 1. A digit chooses at once without Enter, and digits that number no topic,
// such as 0, 5 and 9, change nothing.
const KeyCase kKeyCases[] = {
    {"1", '1', {C(1), C(1), C(1), C(1)}},
    {"2", '2', {C(2), C(2), C(2), C(2)}},
    {"3", '3', {C(3), C(3), C(3), C(3)}},
    {"4", '4', {C(4), C(4), C(4), C(4)}},
    {"Enter", kKeyEnter, {C(1), C(2), C(3), C(4)}},
    {"Escape", kKeyEscape, {E(1), E(2), E(3), E(4)}},
    {"end of input", kKeyEndOfInput, {E(1), E(2), E(3), E(4)}},
    {"Up", kKeyUp, {H(4), H(1), H(2), H(3)}},
    {"Left", kKeyLeft, {H(4), H(1), H(2), H(3)}},
    {"Down", kKeyDown, {H(2), H(3), H(4), H(1)}},
    {"Right", kKeyRight, {H(2), H(3), H(4), H(1)}},
    {"Space", ' ', {H(2), H(3), H(4), H(1)}},
    {"Home", kKeyHome, {H(1), H(1), H(1), H(1)}},
    {"End", kKeyEnd, {H(4), H(4), H(4), H(4)}},
    {"0", '0', {H(1), H(2), H(3), H(4)}},
    {"5", '5', {H(1), H(2), H(3), H(4)}},
    {"9", '9', {H(1), H(2), H(3), H(4)}},
    {"a", 'a', {H(1), H(2), H(3), H(4)}},
    {"Q", 'Q', {H(1), H(2), H(3), H(4)}},
    {"Tab", 9, {H(1), H(2), H(3), H(4)}},
    {"F1 without a hook", kKeyF1, {H(1), H(2), H(3), H(4)}},
    {"right button", kMouseRight, {E(1), E(2), E(3), E(4)}},
    {"wheel up", kMouseWheelUp, {H(1), H(1), H(2), H(3)}},
    {"wheel down", kMouseWheelDown, {H(2), H(3), H(4), H(4)}},
};

}  // namespace

TEST(Menu, EachKeyFromEachHighlightedTopic) {
  for (const KeyCase& kc : kKeyCases) {
    for (int from = 1; from <= 4; ++from) {
      SCOPED_TRACE(std::string(kc.name) + " from topic " + std::to_string(from));
      // A new run for each pass gives each case its own key queue and its own record of mouse
      // changes, which is compared whole below.
      ScriptedRun run;
      std::vector<int> highlights;
      run.platform.onReadKey = [&] { highlights.push_back(HighlightedTopic(TheScreen())); };
      run.platform.AddKey(kc.key);  // then the input ends, which leaves the menu
      MenuResult r = Show(AskSettingsWithoutHelp(), from);
      const Expect& want = kc.from[from - 1];
      ASSERT_GE(highlights.size(), 1u);
      EXPECT_EQ(highlights[0], from);
      switch (want.kind) {
        case Kind::Chosen:
          // One read means the key itself ended the menu. A second would mean it had been ignored
          // and the end of input did it.
          EXPECT_EQ(highlights.size(), 1u);
          EXPECT_EQ(r.escapeCode, 0);
          EXPECT_EQ(r.choice, want.topic);
          break;
        case Kind::Escaped:
          EXPECT_EQ(highlights.size(), 1u);
          EXPECT_EQ(r.escapeCode, 1);
          EXPECT_EQ(r.choice, want.topic);
          break;
        case Kind::Highlight:
          // The second read shows where the key left the highlight; it also finds the queue empty,
          // which is why escapeCode is 1 here.
          ASSERT_EQ(highlights.size(), 2u);
          EXPECT_EQ(highlights[1], want.topic);
          EXPECT_EQ(r.escapeCode, 1);  // left by the end of input
          break;
      }
      EXPECT_EQ(OpenWindowCount(), 0);
      EXPECT_EQ(run.platform.mouseChanges, (std::vector<bool>{true, false}));
    }
  }
}

TEST(Menu, LeftButtonChoosesOnlyWithinTheBarOfATopic) {
  struct Click {
    int col, row;
    int chosen;  // 0: nothing happens
  };
  // The bars cover columns 26 to 54 in rows 20 to 23. The first row of clicks includes both end
  // columns; the second tries the pointer's column 25, column 55 just past the bar, the blank,
  // bottom and title rows, and a spot outside the box.
  const Click clicks[] = {
      {26, 22, 3}, {54, 22, 3}, {40, 20, 1}, {30, 23, 4}, {26, 21, 2},
      {25, 22, 0}, {55, 22, 0}, {40, 19, 0}, {40, 24, 0}, {40, 16, 0}, {10, 22, 0},
  };
  for (const Click& c : clicks) {
    SCOPED_TRACE(std::to_string(c.col) + "," + std::to_string(c.row));
    ScriptedRun run;
    // A click needs its position, so the whole event is queued instead of a bare key through
    // AddKey.
    run.platform.keys.push_back(KeyEvent{kMouseLeft, c.col, c.row});
    MenuResult r = Show(AskSettings(), 1);
    if (c.chosen) {
      // Choice alone would not do: a click on topic 1 returns 1, the same as the starting topic.
      // escapeCode and the number of reads tell a choice from a click that did nothing.
      EXPECT_EQ(r.escapeCode, 0);
      EXPECT_EQ(r.choice, c.chosen);
      EXPECT_EQ(run.platform.keyReads, 1);
    } else {
      EXPECT_EQ(r.escapeCode, 1);  // nothing chosen; then the input ended
      EXPECT_EQ(r.choice, 1);
      EXPECT_EQ(run.platform.keyReads, 2);
    }
    EXPECT_EQ(run.platform.mouseChanges, (std::vector<bool>{true, false}));
  }
}

TEST(Menu, MouseReportingIsOnOnlyWhileTheMenuIsUp) {
  ScriptedRun run;
  std::vector<size_t> changesAtKeys;
  run.platform.onReadKey = [&] {
    changesAtKeys.push_back(run.platform.mouseChanges.size());
    EXPECT_EQ(run.platform.mouseChanges.back(), true);
  };
  run.platform.AddKey(kKeyDown);
  run.platform.AddKey(kKeyEscape);
  Show(AskSettings(), 1);
  // One change at both reads: reporting is switched on once for the whole menu, not around each
  // key.
  EXPECT_EQ(changesAtKeys, (std::vector<size_t>{1, 1}));
  EXPECT_EQ(run.platform.mouseChanges, (std::vector<bool>{true, false}));
}

namespace {
// Shared by the whole test program, so a test that installs RecordingHook has to clear it first.
std::vector<std::vector<int>> g_hookCalls;
void RecordingHook(int key, int topic, int& code) { g_hookCalls.push_back({key, topic, code}); }
// A hook claims a key by setting code to something other than 0; leaving code alone passes the key
// on to the menu.
void TakesTwo(int key, int, int& code) {
  if (key == '2') code = 1;
}
}  // namespace

TEST(Menu, HelpHookSeesEveryKeyWithTheHighlightedTopicBeforeTheMenuActs) {
  ScriptedRun run;
  g_hookCalls.clear();
  MenuRecord m = AskSettings();
  m.helpHook = RecordingHook;
  for (int key : {kKeyDown, int{'x'}, kKeyF1, kKeyEnd, kKeyUp, kKeyEnter}) run.platform.AddKey(key);
  MenuResult r = Show(m, 1);
  EXPECT_EQ(r.choice, 3);
  EXPECT_EQ(r.escapeCode, 0);
  // Each entry has the topic highlighted before the key acts: the first Down is seen at topic 1,
  // End at 2, Up at 4 and Enter at 3. The code is 0 on every call, so the hook starts from "not
  // taken".
  EXPECT_EQ(g_hookCalls, (std::vector<std::vector<int>>{{kKeyDown, 1, 0},
                                                          {'x', 2, 0},
                                                          {kKeyF1, 2, 0},
                                                          {kKeyEnd, 2, 0},
                                                          {kKeyUp, 4, 0},
                                                          {kKeyEnter, 3, 0}}));
}

TEST(Menu, AKeyTheHookTakesIsNotActedOn) {
  ScriptedRun run;
  MenuRecord m = AskSettings();
  m.helpHook = TakesTwo;
  // Left to the menu, '2' would choose topic 2 at once and '3' would never be read.
  run.platform.AddKey('2');
  run.platform.AddKey('3');
  MenuResult r = Show(m, 1);
  EXPECT_EQ(r.choice, 3);
  EXPECT_EQ(r.escapeCode, 0);
}

TEST(Menu, WithoutEscapeAllowedOnlyTheEndOfInputLeavesWithoutAChoice) {
  ScriptedRun run;
  MenuRecord m = AskSettings();
  m.escapeAllowed = false;
  std::vector<int> highlights;
  run.platform.onReadKey = [&] { highlights.push_back(HighlightedTopic(TheScreen())); };
  run.platform.AddKey(kKeyEscape);
  run.platform.AddKey(kMouseRight);
  run.platform.AddKey(kKeyDown);
  MenuResult r = Show(m, 1);
  // Four reads for three keys: Escape and the right button leave topic 1 highlighted, Down moves
  // to 2, and the fourth read meets the end of input.
  EXPECT_EQ(highlights, (std::vector<int>{1, 1, 1, 2}));
  EXPECT_EQ(r.escapeCode, 1);  // standard input ended: no key can come any more
  EXPECT_EQ(r.choice, 2);
  EXPECT_EQ(run.platform.mouseChanges, (std::vector<bool>{true, false}));
}

TEST(Menu, WithoutRemoveTheMenuStaysOnTheScreenWithTheChosenTopic) {
  ScriptedRun run;
  run.platform.AddKey('3');
  MenuResult r = Show(AskSettings(), 1, /*remove=*/false);
  EXPECT_EQ(r.choice, 3);
  // Only the picture stays. The window no longer counts as open, so nothing is left for the caller
  // to close.
  EXPECT_EQ(OpenWindowCount(), 0);
  // The menu started on topic 1, so the highlight is redrawn on the chosen topic before the menu
  // returns.
  EXPECT_EQ(HighlightedTopic(TheScreen()), 3);
  EXPECT_EQ(TheScreen().At(18, 25).ch, 219);
  EXPECT_EQ(TheScreen().At(58, 25).ch, 219);
  EXPECT_EQ(TheScreen().At(59, 25).ch, ' ');
}

TEST(Menu, PlacementFollowsTheRecord) {
  // Placed at column 5, no footnote, a title wider than the topics, margin 2,
  // three topics not numbered.
  ScriptedRun run;
  MenuRecord m = InitialMenuRecord();
  m.title = "Pick one of these colours";  // 25
  m.topics[0] = "Red";
  m.topics[1] = "Green";
  m.topics[2] = "Blue";
  m.topicCount = 3;
  m.numberedTopics = false;
  m.leftColumn = 5;
  m.topRow = 3;
  m.sideMargin = 2;
  Screen s;
  // Overwritten at each read, so s ends up as the screen before Enter, with Green highlighted by
  // the Down.
  run.platform.onReadKey = [&s] { s = TheScreen(); };
  run.platform.AddKey('2');  // digits do not choose unnumbered topics
  run.platform.AddKey(kKeyDown);
  run.platform.AddKey(kKeyEnter);
  MenuResult r = Show(m, 1);
  EXPECT_EQ(r.choice, 2);
  // Width 1 + 2 + 25 + 2 + 1 = 31: columns 5-35; rows: 3 top, 4 title, 5 rule,
  // 6 blank, 7-9 topics, 10 bottom.
  EXPECT_EQ(s.At(5, 3).ch, 223);
  EXPECT_EQ(s.At(35, 3).ch, 223);
  EXPECT_EQ(s.At(36, 3).attr.bg, kDefaultColour);
  // The title starts after the left edge and the margin: 5 + 1 + 2 = 8.
  EXPECT_EQ(Text(s, 8, 4, 25), "Pick one of these colours");
  EXPECT_EQ(s.At(5, 5).ch, 196);
  EXPECT_EQ(s.At(35, 5).ch, 196);
  EXPECT_EQ(s.At(5, 10).attr.bg, 1);
  EXPECT_EQ(s.At(4, 11).ch, 219);
  EXPECT_EQ(s.At(33, 11).ch, 219);  // 35 - 5 - 1 = 29 characters from column 5
  EXPECT_EQ(s.At(34, 11).attr.bg, kDefaultColour);
  // A topic row of 1 + 5 centred in the 25 columns: pointer at 8 + 9 = 17.
  EXPECT_EQ(Text(s, 17, 8, 6), "\x10" "Green");
  EXPECT_EQ(Text(s, 18, 7, 5), "Red  ");
  // The bars are 5 wide, as "Green" is, and cover columns 18 to 22. Column 22 is padding in Blue's
  // row and the last letter in Green's, so this compares a plain bar's end with the highlighted
  // one's.
  EXPECT_EQ(s.At(22, 9).attr, (Attr{7, 1, false}));
  EXPECT_EQ(s.At(22, 8).attr, (Attr{15, 4, false}));
}

TEST(Menu, TopicsPerRowShareARow) {
  ScriptedRun run;
  MenuRecord m = InitialMenuRecord();
  m.topics[0] = "One";
  m.topics[1] = "Two";
  m.topics[2] = "Six";
  m.topicCount = 3;
  m.topicsPerRow = 2;
  m.topRow = 5;
  m.sideMargin = 1;
  Screen s;
  run.platform.onReadKey = [&s] { s = TheScreen(); };
  // This click lies outside every bar, so it chooses nothing and the next read ends the input with
  // topic 2 still highlighted.
  run.platform.keys.push_back(KeyEvent{kMouseLeft, 0, 0});
  MenuResult r = Show(m, 2);
  // Bars "1 One" of 5; a row is 1+5 +1+ 1+5 = 13 wide; box 1+1+13+1+1 = 17,
  // centred: 40 - 8 = 32, columns 32-48; no title: 5 top, 6 blank, 7-8 topics.
  EXPECT_EQ(Text(s, 34, 7, 13), " 1 One \x10" "2 Two");
  // Topics fill a row from left to right before the next row starts, so the third stands under the
  // first.
  EXPECT_EQ(Text(s, 34, 8, 6), " 3 Six");
  EXPECT_EQ(s.At(32, 10).ch, 219);  // the shadow's row under the bottom row 9
  EXPECT_EQ(r.escapeCode, 1);
}

TEST(Menu, WithTheWindowStackFullNoOtherWindowIsClosed) {
  ScriptedRun run;
  // Ten windows of one row each, in rows 1 to 10, all above the menu's top row 15, so the menu
  // covers none of them.
  for (int i = 0; i < 10; ++i) OpenWindow({1, 1 + i, 10, 1 + i}, {15, 2, 0});
  ASSERT_EQ(OpenWindowCount(), 10);
  run.platform.AddKey('2');
  MenuResult r = Show(AskSettings(), 1);
  EXPECT_EQ(r.choice, 2);
  EXPECT_EQ(OpenWindowCount(), 10);
  // The tenth window, with i = 9, is the one in row 10, and its background is 2.
  EXPECT_EQ(TheScreen().At(1, 10).attr.bg, 2);  // the last window opened is still there
}
