// On a light background the program's own text in the start-up attribute
// gets black behind it, as on the DOS console it was made for, so yellow
// and cyan stay readable. Untouched and cleared cells keep the terminal's
// own colours.
#pragma once

struct Attr;
struct Screen;

// The terminal's background is light: the text already in the model goes
// on black, and so does what is written from now on.
void SetLightBackground(Screen& s);
// After console text was written at col of row: the row's text in the
// start-up attribute, up to its last non-blank cell, on black.
void LightenRow(Screen& s, int col, int row);
// How console text in attribute a goes out after a task: on black where the
// background is light and a is the start-up background.
Attr OnLightBackground(const Screen& s, Attr a);
