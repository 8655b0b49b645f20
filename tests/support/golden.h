// Golden screens: a screen kept as a readable text file. The 80xR characters
// as UTF-8 rows, then one map each for the foreground (0-9, A-F, "." for
// the default), the background (0-7, ".") and blink ("*" blinking, "." not).
#pragma once
#include <string>

struct Screen;

// The golden text of a screen.
std::string GoldenText(const Screen& screen);
// Compares the screen with tests/golden/<name>.txt. With TARNWICK_UPDATE_GOLDEN=1
// in the environment the file is written instead. On a difference the result
// holds both side by side, row by row, with the differing rows marked.
// Use as EXPECT_TRUE(MatchesGolden(TheScreen(), "name")) << GoldenDiff(...)
// or simply ExpectGolden(TheScreen(), "name").
bool MatchesGolden(const Screen& screen, const std::string& name, std::string* report);
void ExpectGolden(const Screen& screen, const std::string& name);
// The characters of one row (UTF-8), trailing blanks kept.
std::string RowText(const Screen& screen, int row);
