// The record's file: where it is kept, opening it for appending (turned over
// past 1 MiB), and a line appended with one write, so the lines of starts
// running at the same moment never mix. A record that cannot be written is
// simply not written: nothing here ever stops or holds up a run.
#pragma once
#include <sys/stat.h>

#include <string>
#include <string_view>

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

// The record of this run. Its folder stays open, so that the file can be
// taken again by its name when another start has turned it over.
struct RecordFile {
  int dir = -1;  // -1: no record (none kept, refused, or a write failed)
  int fd = -1;   // -1 while the folder is open: the file is made with the next line
  std::string name;
  bool turnOverTried = false;  // for this fd: a lock that cannot be had is not waited for at every line
};

// True when text starts as a line of the record does: its time in ISO 8601
// with the offset, a tab, then "-" and a tab or an absolute path.
bool HasRecordForm(std::string_view text);

// A file that may hold the record: a regular file of the user's own, with
// no other name, that no one else can write (read-only is a file a
// turn-over closed; only a writable one takes lines).
bool RecordFileOwnAlone(const struct stat& st);

// Opens the folder (both descriptors close-on-exec) and the file when it is
// there. Only a file that no one else could have put there or could change
// is taken: a regular file of the user's own, with no other name, that the
// user can write and no one else can, and whose first line has the record's
// form (never a configuration file, a shell's start-up file or any other
// file of the user's). A file that does not exist yet is made with the
// first line, exclusively and never through a symbolic link. Returns false,
// and keeps no record, for no place, a folder that cannot be had, or a file
// that is not taken.
bool OpenRecord(const RecordPlace& place, RecordFile* record);
// Appends the line (its newline included) with one write, after one fstat:
// a file removed or turned over by another start meanwhile is left for the
// one under the name, and a file past kRecordTurnOverBytes is turned over
// first (renamed NAME.1, the one older file kept, and made read-only). A
// write that fails or is cut short ends the record for the run, its cut
// part taken back where it is still the file's end.
void AppendRecord(RecordFile* record, const std::string& line);
void CloseRecord(RecordFile* record);

// Appends the local date and time in ISO 8601 with the UTC offset,
// "2026-12-24T08:15:02+01:00".
void AppendLocalTimeIso8601(std::string* out);
