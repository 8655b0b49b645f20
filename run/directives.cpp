#include "run/directives.h"

#include <algorithm>

#include "platform/text/cp437.h"
#include "platform/text/upper_case.h"

namespace {

constexpr size_t kDescriptionLength = 76;
constexpr int kHeaderLines = 4;

}  // namespace

bool IsDescriptionLine(std::string_view line) { return !line.empty() && line[0] == '#'; }

HeaderDirective HeaderDirectiveOf(std::string_view upper) {
  if (upper == "*ASK*") return HeaderDirective::Ask;
  if (upper == "*ALLPAUSE*") return HeaderDirective::AllPause;
  if (upper == "*ALLNOCLEAR*") return HeaderDirective::AllNoClear;
  return HeaderDirective::None;
}

bool IsHeaderItem(std::string_view line) {
  return IsDescriptionLine(line) || HeaderDirectiveOf(UpperCase(line)) != HeaderDirective::None;
}

void TakeHeaderLine(std::string_view line, HeaderItems* items) {
  if (IsDescriptionLine(line)) items->DescriptionFound = true;
  HeaderDirective directive = HeaderDirectiveOf(UpperCase(line));
  if (directive == HeaderDirective::Ask) items->Ask = true;
  if (directive == HeaderDirective::AllPause) items->AllPause = true;
  if (directive == HeaderDirective::AllNoClear) items->AllNoClear = true;
}

bool HeaderFound(const HeaderItems& items) {
  return items.DescriptionFound || items.Ask || items.AllPause || items.AllNoClear;
}

std::string DescriptionOf(std::string_view line) {
  size_t start = line.find_first_not_of(' ', 1);
  std::string text = start == std::string_view::npos ? "" : Cp437FromOutside(std::string(line.substr(start)));
  if (text.size() > kDescriptionLength) text.resize(kDescriptionLength);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::vector<int> HeaderLinesThatNeverRun(const std::vector<std::string>& firstLines) {
  HeaderItems items;
  size_t count = std::min<size_t>(firstLines.size(), kHeaderLines);
  for (size_t i = 0; i < count; ++i) TakeHeaderLine(firstLines[i], &items);
  std::vector<int> lines;
  if (!HeaderFound(items)) return lines;
  for (size_t i = 0; i < count; ++i)
    if (!IsHeaderItem(firstLines[i]) && ClassifyLine(UpperCase(firstLines[i])) == LineKind::Task)
      lines.push_back(static_cast<int>(i) + 1);
  return lines;
}

std::string HeaderLineWarning(long line) { return "line " + std::to_string(line) + " is in the header and never runs"; }

bool LooksLikeDirective(std::string_view line) {
  size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos) return false;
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

std::string LookalikeDirectiveWarning(long line) {
  return "line " + std::to_string(line) + " looks like a directive but runs as a command";
}

LineKind ClassifyLine(std::string_view upper) {
  if (upper.empty()) return LineKind::Empty;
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
  TaskDirectives task{next->PauseAfterTask || allPause, next->ClearBeforeTask && !allNoClear};
  *next = TaskDirectives{};
  return task;
}
