#include "run/directives.h"

LineKind ClassifyLine(std::string_view upper) {
  if (upper.empty()) return LineKind::Empty;
  if (upper[0] == ';' || upper[0] == ' ') return LineKind::Comment;
  if (upper == "*PAUSE*") return LineKind::Pause;
  if (upper == "*NOCLEAR*") return LineKind::NoClear;
  return LineKind::Task;
}
