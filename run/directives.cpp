/*
 * Decides what a configuration line means by comparing its text; what is gathered lives in objects
 * the caller owns. For the first four lines, TakeHeaderLine fills a HeaderItems, and HeaderFound
 * then tells whether they form a header. For body lines, ClassifyLine gives the kind,
 * TakeDirective notes it in a TaskDirectives, and ForTask hands that to the next task and resets
 * it. The warning functions reuse these rules.
 */
#include "run/directives.h"

#include <algorithm>

#include "platform/text/cp437.h"
#include "platform/text/upper_case.h"

namespace {

constexpr size_t kDescriptionLength = 76;
constexpr int kHeaderLines = 4;

// The run-wide directives: the line that sets each, upper-cased, and its flag.
struct HeaderDirectiveRow {
  std::string_view line;
  bool HeaderItems::*flag;
};
constexpr HeaderDirectiveRow kHeaderDirectives[] = {
    {"*ASK*", &HeaderItems::Ask},
    {"*ALLPAUSE*", &HeaderItems::AllPause},
    {"*ALLNOCLEAR*", &HeaderItems::AllNoClear},
};

// The row of a header line, or nullptr.
const HeaderDirectiveRow* HeaderDirectiveOf(std::string_view line) {
  const std::string upper = UpperCase(line);
  for (const HeaderDirectiveRow& row : kHeaderDirectives)
    if (upper == row.line) return &row;
  return nullptr;
}

}  // namespace

bool IsDescriptionLine(std::string_view line) { return !line.empty() && line[0] == '#'; }

bool IsHeaderItem(std::string_view line) { return IsDescriptionLine(line) || HeaderDirectiveOf(line) != nullptr; }

void TakeHeaderLine(std::string_view line, HeaderItems* items) {
  if (IsDescriptionLine(line)) items->DescriptionFound = true;
  if (const HeaderDirectiveRow* row = HeaderDirectiveOf(line)) items->*row->flag = true;
}

bool HeaderFound(const HeaderItems& items) { return items.DescriptionFound || !HeaderDirectivesText(items).empty(); }

std::string HeaderDirectivesText(const HeaderItems& items) {
  std::string text;
  for (const HeaderDirectiveRow& row : kHeaderDirectives)
    if (items.*row.flag) text += (text.empty() ? "" : " ") + std::string(row.line);
  return text;
}

std::string DescriptionOf(std::string_view line) {
  // The search starts at 1 to pass the "#"; a line of "#" and blanks alone finds nothing and gives
  // an empty text.
  size_t start = line.find_first_not_of(' ', 1);
  std::string text = start == std::string_view::npos ? "" : Cp437FromOutside(std::string(line.substr(start)));
  // Cut before the trailing blanks go, so a blank left at the cut is dropped too.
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
    if (HeaderLineNeverRuns(firstLines[i])) lines.push_back(static_cast<int>(i) + 1);
  return lines;
}

bool HeaderLineNeverRuns(std::string_view line) {
  // The header test is needed because ClassifyLine calls "*ASK*" or a "#" line a Task.
  return !IsHeaderItem(line) && ClassifyLine(UpperCase(line)) == LineKind::Task;
}

std::string HeaderLineWarning(long line) { return "line " + std::to_string(line) + " is in the header and never runs"; }

bool LooksLikeDirective(std::string_view line) {
  DirectiveLook look;
  look.See(line);
  return look.Looks();
}

// Each byte after the first that is not a blank or tab is inside the word,
// but for the last one, which must be the closing '*'.
void DirectiveLook::See(std::string_view part) {
  for (char c : part) {
    if (!fits) return;  // nothing further can make it fit
    if (c == ' ' || c == '\t') continue;
    if (!started) {
      started = true;
      fits = c == '*';
      continue;
    }
    // The newest byte is held back, as it may be the closing star: in "*A*" only A goes to Inside,
    // while in "*A*B" the second star does too and ends the fit.
    if (last != 0) Inside(last);
    last = c;
  }
}

void DirectiveLook::Inside(char c) {
  bool isLetter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  if (!isLetter && c != '-' && c != '_') fits = false;
  letter = letter || isLetter;
}

std::string LookalikeDirectiveWarning(long line) {
  return "line " + std::to_string(line) + " looks like a directive but runs as a command";
}

LineKind ClassifyLine(std::string_view upper) {
  if (upper.empty()) return LineKind::Empty;
  // Only the first byte counts, so " *PAUSE*" is a comment, while a leading tab makes a task.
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
  // Taken before the reset below: after one *PAUSE* line and no run-wide flags, this task gets
  // true, true and the following one false, true.
  TaskDirectives task{next->PauseAfterTask || allPause, next->ClearBeforeTask && !allNoClear};
  *next = TaskDirectives{};
  return task;
}
