#include "run/summary_notes.h"

#include <algorithm>
#include <vector>

#include "platform/display/console.h"
#include "run/line_warnings.h"
#include "run/run_state.h"
#include "screens/colours.h"

namespace {

// More than this and the rest are only counted: the file's warnings are
// --list's to show.
constexpr size_t kNotesShown = 3;

struct Note {
  int colour;
  std::string text;
};

// The notes in order, the first kNotesShown of them kept; *total counts all.
std::vector<Note> Notes(long* total) {
  std::vector<Note> notes;
  auto add = [&](int colour, std::string text) {
    if (notes.size() < kNotesShown) notes.push_back({colour, std::move(text)});
    ++*total;
  };
  if (State.TasksUnsuccessful > 0)
    add(kSummaryFailedColour, std::to_string(State.TasksUnsuccessful) + " of " + std::to_string(State.TaskNumber) +
                                  " tasks failed: tarnwick --list shows which");
  for (int i = 0; i < 4; ++i)
    if (State.HeaderTaskLines & (1u << i))
      add(kSummaryWarningColour, WarningText(LineWarning::NeverRunsInHeader, i + 1));
  for (long line : State.DirectiveLikeLines) add(kSummaryWarningColour, WarningText(LineWarning::RunsAsCommand, line));
  *total += State.DirectiveLikeCount - static_cast<long>(State.DirectiveLikeLines.size());
  return notes;
}

// Centred under the summary box, as console text on the terminal's own
// background.
void WriteNote(int row, const Note& note) {
  MoveCursor(std::max(1, 40 - static_cast<int>(note.text.size()) / 2), row);
  SetTextColour(note.colour);
  WriteText(note.text);
}

}  // namespace

void NoteHeaderLine(int lineNumber, const std::string& line) {
  if (WarningFor(line, /*inHeader=*/true) != LineWarning::None) State.HeaderTaskLines |= 1u << (lineNumber - 1);
}

void NoteTaskLine(long lineNumber, const std::string& line) {
  if (WarningFor(line, /*inHeader=*/false) == LineWarning::None) return;
  if (State.DirectiveLikeLines.size() < kNotesShown) State.DirectiveLikeLines.push_back(lineNumber);
  State.DirectiveLikeCount++;
}

int WriteSummaryNotes(int row) {
  long total = 0;
  const std::vector<Note> notes = Notes(&total);
  RestoreAttribute();
  for (const Note& note : notes) WriteNote(row++, note);
  if (total > static_cast<long>(kNotesShown))
    WriteNote(row++, {kSummaryWarningColour,
                      "... and " + std::to_string(total - static_cast<long>(kNotesShown)) + " more: tarnwick --list"});
  RestoreAttribute();
  return row;
}
