#include "run/line_warnings.h"

#include "platform/text/upper_case.h"
#include "run/directives.h"

namespace {

bool IsHeaderItem(const std::string& line) {
  return IsDescriptionLine(line) || HeaderDirectiveOf(UpperCase(line)) != HeaderDirective::None;
}

// A task line that was surely meant as a directive: "*WORD*" (blanks, tabs,
// "-" and "_" allowed inside) once blanks and tabs around it are dropped.
bool LooksLikeDirective(const std::string& line) {
  size_t first = line.find_first_not_of(" \t");
  if (first == std::string::npos) return false;
  size_t last = line.find_last_not_of(" \t");
  if (last - first < 2 || line[first] != '*' || line[last] != '*') return false;
  bool letter = false;
  for (size_t i = first + 1; i < last; ++i) {
    char c = line[i];
    bool isLetter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!isLetter && c != ' ' && c != '\t' && c != '-' && c != '_') return false;
    letter = letter || isLetter;
  }
  return letter;
}

}  // namespace

LineWarning WarningFor(const std::string& line, bool inHeader) {
  if (inHeader)
    return !IsHeaderItem(line) && ClassifyLine(UpperCase(line)) == LineKind::Task ? LineWarning::NeverRunsInHeader
                                                                                   : LineWarning::None;
  // The shape first: it rules out nearly every line at its first character.
  return LooksLikeDirective(line) && ClassifyLine(UpperCase(line)) == LineKind::Task ? LineWarning::RunsAsCommand
                                                                                      : LineWarning::None;
}

std::string WarningText(LineWarning warning, long line) {
  return "line " + std::to_string(line) +
         (warning == LineWarning::NeverRunsInHeader ? " is in the header and never runs"
                                                    : " looks like a directive but runs as a command");
}
