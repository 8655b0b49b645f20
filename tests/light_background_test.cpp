// The light background: which cells go on black (the program's text lines
// in the start-up attribute, up to their last non-blank cell; never a
// window, an untouched or a cleared cell), and where the run asks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/display/console.h"
#include "platform/display/light_background.h"
#include "platform/display/screen.h"
#include "platform/display/toolkit.h"
#include "run/run_sequence.h"
#include "tests/support/config_files.h"
#include "tests/support/golden.h"
#include "tests/support/scripted_platform.h"

namespace {

constexpr uint8_t kDefault = kDefaultColour;

// The background of each cell of a row from column 1 to `to`, as digits
// ('.' for the terminal's default).
std::string Backgrounds(int row, int to) {
  std::string out;
  for (int col = 1; col <= to; ++col) {
    uint8_t bg = TheScreen().At(col, row).attr.bg;
    out += bg == kDefault ? '.' : static_cast<char>('0' + bg);
  }
  return out;
}

TEST(LightBackground, TextLinesGoOnBlackUpToTheirLastNonBlankCell) {
  ScriptedRun run;
  ResetScreen(25);
  MoveCursor(1, 3);
  SetTextColour(14);
  WriteText("ab  cd  ");
  RestoreAttribute();
  MoveCursor(1, 5);
  WriteText("plain");
  // A window's cells have their own background.
  WriteAt(12, 3, 15, 1, "w");
  SetTextColour(11);
  MoveCursor(1, 7);
  WriteText("  ");  // blanks only: nothing to read on them

  SetLightBackground(TheScreen());
  EXPECT_EQ(Backgrounds(3, 13), "000000.....1.");
  EXPECT_EQ(TheScreen().At(1, 3).attr.fg, 14) << "the text keeps its colour";
  EXPECT_EQ(Backgrounds(4, 10), "..........") << "untouched";
  EXPECT_EQ(Backgrounds(5, 6), "00000.");
  EXPECT_EQ(TheScreen().At(1, 5).attr.fg, 7) << "the terminal's own text colour would be as dark as black";
  EXPECT_EQ(Backgrounds(7, 3), "...");

  // Text written from now on, the blanks before it in its line too.
  SetTextColour(14);
  MoveCursor(10, 3);
  WriteText("e ");
  EXPECT_EQ(Backgrounds(3, 13), "00000000.0.1.");

  // A clear leaves the terminal's own; the next text goes on black again.
  ClearScreen();
  EXPECT_EQ(Backgrounds(1, 80), std::string(80, '.'));
  WriteText("Executing");
  LineBreak();
  EXPECT_EQ(Backgrounds(1, 10), "000000000.");
  EXPECT_EQ(Backgrounds(2, 10), "..........");
}

TEST(LightBackground, ADarkOrUnknownBackgroundChangesNoCell) {
  ScriptedRun run;
  ResetScreen(25);
  SetTextColour(14);
  WriteText("text");
  EXPECT_EQ(Backgrounds(1, 5), ".....");
}

struct AskCase {
  const char* name;
  bool due;
  std::vector<std::string> params;
  int colours;
  int asks;
};

// Looks at the screen each time it is about to be cleared or a key awaited.
struct WatchingPlatform : ScriptedPlatform {
  std::function<void(const Screen&)> onCheckpoint;
  void ScreenCheckpoint(Screen& screen) override {
    ScriptedPlatform::ScreenCheckpoint(screen);
    onCheckpoint(screen);
  }
};

class BackgroundAsked : public ::testing::TestWithParam<AskCase> {};

// Asked only where the run reads keys anyway; the screen drawn before the
// answer is repainted on black at once.
TEST_P(BackgroundAsked, WhereTheRunReadsKeys) {
  const AskCase& c = GetParam();
  ScriptedRun run;
  WatchingPlatform p;
  SetPlatform(&p);
  TempDir dir;
  p.cwd = "/home/me";
  p.colours = c.colours;
  p.background = Background::Light;
  const std::string cfg = dir.path + "/TARNWICK.CFG";
  WriteFile(cfg, "#Daily\n*ASK*\n\n\necho one\n");
  SetStamp(cfg, c.due ? DosDate{1990, 2, 10, 6} : DosDate{1990, 2, 11, 0}, {7, 30, 0, 0});
  std::string dateLineBg;
  p.onCheckpoint = [&](const Screen& screen) {
    int row = RowWith(screen, "Current Date is:");
    if (dateLineBg.empty() && row > 0) dateLineBg = Backgrounds(row, 4);
  };
  p.AddKeys("4");  // Abort at the menu
  std::vector<std::string> params = {cfg};
  params.insert(params.end(), c.params.begin(), c.params.end());
  EXPECT_EQ(RunTarnWick(params), 0);
  EXPECT_EQ(p.backgroundAsks, c.asks);
  if (c.asks > 0) {
    EXPECT_EQ(dateLineBg, "0000");
  } else {
    int row = RowWith(TheScreen(), "Current Date is:");
    ASSERT_GT(row, 0);
    EXPECT_EQ(Backgrounds(row, 4), "....");
  }
  SetPlatform(&run.platform);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, BackgroundAsked,
    ::testing::Values(AskCase{"Due", true, {"/d"}, 256, 1}, AskCase{"ReRun", false, {"/d", "/r"}, 256, 1},
                      AskCase{"AlreadyRun", false, {"/d"}, 256, 0}, AskCase{"DueWithoutColours", true, {"/d"}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
