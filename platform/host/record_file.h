// The record's file: where it is kept, opening it for appending (turned over
// past 1 MiB), and a line appended with one write, so the lines of starts
// running at the same moment never mix. A record that cannot be written is
// simply not written: nothing here ever stops or holds up a run.
#pragma once
#include <string>

// Where the record goes. An empty folder: no record is kept.
struct RecordPlace {
  std::string folder;
  std::string name;
  bool ownFolder = false;  // the default place: made 0700, taken only when the user's own
};

// TARNWICK_LOG (logSet: set at all) names the file when absolute, and turns
// the record off when set and empty; otherwise the file is
// tarnwick/tarnwick.log under XDG_STATE_HOME when that is absolute, else
// under HOME's .local/state.
RecordPlace RecordPlaceFrom(bool logSet, const std::string& log, const std::string& stateHome,
                            const std::string& home);
// The same from this process's environment; the home from HOME, else from
// the password database.
RecordPlace RecordPlaceHere();

constexpr long long kRecordTurnOverBytes = 1024 * 1024;
// The file opened for appending, close-on-exec; past kRecordTurnOverBytes it
// is first renamed to NAME.1 (the one older file kept) and a new one made.
// -1 when there is no record to write: no place, a folder that cannot be had,
// or a file that is a symbolic link, not a regular file, not the user's,
// writable by others or linked from elsewhere.
int OpenRecord(const RecordPlace& place);
// Appends the line (its newline included) with one write.
void AppendRecord(int fd, const std::string& line);
// Appends the local date and time in ISO 8601 with the UTC offset,
// "2026-12-24T08:15:02+01:00".
void AppendLocalTimeIso8601(std::string* out);
