// A small program for the terminal tests: takes the terminal as TarnWick
// does, draws a screen, then
//   terminal_probe wait              waits for keys; "q" ends it (exit 0),
//                                    "a" calls abort(), each other key is
//                                    shown on row 10
//   terminal_probe run PATH LINE     runs PATH -c LINE as a task, writes
//                                    "after the task", then waits as above
#include <cstdlib>
#include <string>

#include "platform/display/console.h"
#include "platform/platform.h"
#include "platform/real/real_platform.h"
#include "platform/display/screen.h"
#include "platform/terminal/terminal.h"
#include "platform/display/toolkit.h"

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "wait";
  RealPlatform platform(0, 1);
  SetPlatform(&platform);
  TerminalStart(0, 1);
  ResetScreen(platform.Rows());
  ResetToolkit();
  TheScreen().videoMode = platform.ColourCount() == 0 ? 7 : 3;

  SetTextColour(14);
  SetBackground(1);
  ClearScreen();
  FilledBox({10, 3, 50, 7}, {15, 4, 2});
  WriteAt(14, 5, 28, 4, "probe screen");
  HideCursor();
  MoveCursor(1, 9);
  Flush();

  if (mode == "run" && argc > 3) {
    ThePlatform().RunProgram(argv[2], argv[3]);
    MarkScreenForeign();
    SetTextColour(10);
    WriteText("after the task");
    LineBreak();
    Flush();
  } else {
    WriteAt(1, 9, 15, 1, "ready");
    Flush();
  }
  for (;;) {
    KeyEvent k = ThePlatform().ReadKey();
    if (k.key == kKeyEndOfInput || k.key == 'q') break;
    if (k.key == 'a') std::abort();
    if (TheScreen().foreign) {
      WriteText("key " + std::to_string(k.key));
      LineBreak();
    } else {
      WriteAt(1, 10, 15, 1, "key " + std::to_string(k.key) + "    ");
    }
    Flush();
  }
  RestoreAttribute();
  ShowCursor();
  platform.AtExit(TheScreen());
  TerminalGiveBack();
  return 0;
}
