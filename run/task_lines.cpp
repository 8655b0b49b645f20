/*
 * Sorts body lines by first match; a directive must be the whole line, so "*PAUSE* X" is a task.
 */
#include "run/task_lines.h"

LineKind ClassifyLine(const std::string& upper) {
  if (upper.empty()) return LineKind::Empty;
  if (upper[0] == ';' || upper[0] == ' ') return LineKind::Comment;
  if (upper == "*PAUSE*") return LineKind::Pause;
  if (upper == "*NOCLEAR*") return LineKind::NoClear;
  return LineKind::Task;
}
