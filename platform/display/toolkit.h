// The text-window toolkit: direct writes into the screen model at a place,
// moving neither the cursor nor the console colours.
#pragma once
#include <string>
#include <string_view>

// A screen area by its outer columns and rows, all four inside it.
struct Rect {
  int left, top, right, bottom;
};
// The frame styles: blanks, single, double, double sides with single top
// and bottom, single sides with double top and bottom; any other value up
// to 255 is the character the whole frame is drawn with. For windows,
// kShadowed + a style is that style with a shadow.
constexpr int kBlankFrame = 0, kSingleFrame = 1, kDoubleFrame = 2, kDoubleSidesFrame = 3, kSingleSidesFrame = 4;
constexpr int kShadowed = 5;
// How a box looks: its text colour, its background and its frame style.
struct BoxLook {
  int fg, bg, frame;
};

void FilledBox(const Rect& area, const BoxLook& look);
void ExplodingFilledBox(const Rect& area, const BoxLook& look);
void OpenWindow(const Rect& area, const BoxLook& look);
void OpenExplodingWindow(const Rect& area, const BoxLook& look);
void CloseWindow();
int OpenWindowCount();
void HorizontalLine(int fromCol, int toCol, int row, int fg, int bg, unsigned char ch);
void WriteAt(int col, int row, int fg, int bg, std::string_view cp437);
void WriteCentred(int row, int fg, int bg, std::string_view cp437);
void WriteBetween(int left, int right, int row, int fg, int bg, std::string_view cp437);
void HideCursor();
void ShowCursor();
// Whether windows open exploding or pop up ("/W"): the kit's one setting,
// read by the screens' window-mode rule.
void SetExplodingWindows(bool on);
bool ExplodingWindows();
// Forgets every saved window, windows explode again (a fresh run).
void ResetToolkit();
// Waits about ms in 100 ms steps; a key waiting after a step is read,
// discarded, and ends the wait.
void WaitForKey(int ms);
