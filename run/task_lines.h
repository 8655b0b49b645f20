// The body lines of the configuration file as the task runner meets them:
// what kind each is, and how many tasks a run takes at most.
#pragma once
#include <string>

// A run ends with exit code 4 at the task after this one.
constexpr int kMaxTasks = 999;

enum class LineKind { Empty, Comment, Pause, NoClear, Task };
// Classifies an upper-cased body line: a comment begins with ";" or a blank,
// *PAUSE* and *NOCLEAR* are the per-task directives, anything else is a task.
LineKind ClassifyLine(const std::string& upper);
