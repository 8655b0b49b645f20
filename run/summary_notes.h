// What a run says under its summary, one line each and only when there is
// something to say: how many tasks failed, and the lines of the file that
// did not do what they look like.
#pragma once
#include <string>

// Line lineNumber (1 to 4) as the header scan reads it (which forgets what
// was noted when the file has no header).
void NoteHeaderLine(int lineNumber, const std::string& line);
// A task line of the body, about to run.
void NoteTaskLine(long lineNumber, const std::string& line);
// Writes the lines from row on, at most three and then how many more there
// are; gives the row below the last one written (row when there was none).
int WriteSummaryNotes(int row);
