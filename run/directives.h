// What a configuration body line is, and how many task lines a run takes:
// a run and --list class lines here alike.
#pragma once
#include <string_view>

// A run starts at most this many tasks; the next task line ends it (exit 4).
constexpr int kMaxTasks = 999;

enum class LineKind { Empty, Comment, Pause, NoClear, Task };
// Classifies an upper-cased body line: a comment begins with ";" or a blank,
// *PAUSE* and *NOCLEAR* are the per-task directives, anything else is a task.
LineKind ClassifyLine(std::string_view upper);
