/*
 * Gives a line, as written, at most one warning by where it stands, header or body, and words that
 * warning for its line number.
 */
#include "run/line_warnings.h"

#include "platform/text/upper_case.h"
#include "run/directives.h"

LineWarning WarningFor(const std::string& line, bool inHeader) {
  if (inHeader)
    return HeaderLineNeverRuns(line) ? LineWarning::NeverRunsInHeader : LineWarning::None;
  // The shape first: it rules out nearly every line at its first character.
  return LooksLikeDirective(line) && ClassifyLine(UpperCase(line)) == LineKind::Task ? LineWarning::RunsAsCommand
                                                                                      : LineWarning::None;
}

// None would get the directive wording too, so rule it out before calling.
std::string WarningText(LineWarning warning, long line) {
  return warning == LineWarning::NeverRunsInHeader ? HeaderLineWarning(line) : LookalikeDirectiveWarning(line);
}
