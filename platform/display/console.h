// Console services: text at the cursor in the console attribute.
#pragma once
#include <string_view>

void SetTextColour(int c);   // 0-15; 16 + n is colour n blinking
void SetBackground(int c);   // taken modulo 8
void RestoreAttribute();     // back to the start-up attribute
void MoveCursor(int col, int row);  // a place off the screen leaves the cursor
void ClearScreen();          // blank in the console attribute, cursor at (1, 1)
void WriteText(std::string_view cp437);
void WriteChar(unsigned char c);
void LineBreak();
void Flush();                // everything written so far reaches the terminal
int StartVideoMode();        // 3 or 7, plus 256 with more than 25 rows
// A task has written to the terminal: until the next clear, console text
// goes where the task left the cursor.
void MarkScreenForeign();
