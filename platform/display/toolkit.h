// The text-window toolkit: direct writes into the screen model at a place,
// moving neither the cursor nor the console colours.
#pragma once
#include <string>
#include <string_view>

void FilledBox(int left, int top, int right, int bottom, int fg, int bg, int style);
void ExplodingFilledBox(int left, int top, int right, int bottom, int fg, int bg, int style);
void OpenWindow(int left, int top, int right, int bottom, int fg, int bg, int style);
void OpenExplodingWindow(int left, int top, int right, int bottom, int fg, int bg, int style);
void CloseWindow();
int OpenWindowCount();
void HorizontalLine(int fromCol, int toCol, int row, int fg, int bg, unsigned char ch);
void WriteAt(int col, int row, int fg, int bg, std::string_view cp437);
void WriteCentred(int row, int fg, int bg, std::string_view cp437);
void WriteBetween(int left, int right, int row, int fg, int bg, std::string_view cp437);
void HideCursor();
void ShowCursor();
std::string UpperCase(std::string_view text);
// Forgets every saved window (a fresh run).
void ResetToolkit();
// Waits about ms in 100 ms steps; a key waiting after a step is read,
// discarded, and ends the wait.
void WaitForKey(int ms);
