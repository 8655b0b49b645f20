/*
 * Sorts configuration lines by their first character or whole text, and carries *PAUSE* and
 * *NOCLEAR* forward until a task line takes them.
 */
#include "run/directives.h"

bool IsDescriptionLine(std::string_view line) { return !line.empty() && line[0] == '#'; }

HeaderDirective HeaderDirectiveOf(std::string_view upper) {
  if (upper == "*ASK*") return HeaderDirective::Ask;
  if (upper == "*ALLPAUSE*") return HeaderDirective::AllPause;
  if (upper == "*ALLNOCLEAR*") return HeaderDirective::AllNoClear;
  return HeaderDirective::None;
}

LineKind ClassifyLine(std::string_view upper) {
  if (upper.empty()) return LineKind::Empty;
  // Only column one counts: " *PAUSE*" is a comment, while a line led by a tab falls through to
  // Task.
  if (upper[0] == ';' || upper[0] == ' ') return LineKind::Comment;
  if (upper == "*PAUSE*") return LineKind::Pause;
  if (upper == "*NOCLEAR*") return LineKind::NoClear;
  return LineKind::Task;
}

void TakeDirective(LineKind kind, TaskDirectives* next) {
  if (kind == LineKind::Pause) next->PauseAfterTask = true;
  if (kind == LineKind::NoClear) next->ClearBeforeTask = false;
}

TaskDirectives ForTask(TaskDirectives* next, bool allPause, bool allNoClear) {
  // Copied before the reset below: after one *PAUSE*, two tasks get true, then false, unless
  // allPause holds.
  TaskDirectives task{next->PauseAfterTask || allPause, next->ClearBeforeTask && !allNoClear};
  *next = TaskDirectives{};
  return task;
}
