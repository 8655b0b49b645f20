// Lines that do not do what they look like: a task line in the header, which
// never runs, and a task line that looks like a directive, which runs as a
// command. --list warns about them and a run says them under its summary,
// by this one rule.
#pragma once
#include <string>

enum class LineWarning { None, NeverRunsInHeader, RunsAsCommand };

// A line as written: one of lines 1 to 4 of a file that has a header
// (inHeader), or a line of the body.
LineWarning WarningFor(const std::string& line, bool inHeader);
// What the warning says of line number `line` (never of None): the same
// words on a run's screen and in --list.
std::string WarningText(LineWarning warning, long line);
