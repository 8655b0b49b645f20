// The line reader over the open configuration file, and its one-pass line
// check.
#pragma once
#include <cstddef>
#include <cstdint>

bool ConfigAtEnd();
void ReadConfigLine();  // into State.ConfigLine; an empty line past the end
// The same through a window: at most `most` bytes of the line, the next part
// of it at the next call; true once the line's end has been read (its last
// part). A look at a file reads its long lines without ever holding one.
bool ReadConfigLinePart(size_t most);
// Forgets the file: the next read starts at the descriptor's position.
void ResetConfigReader();
// Reads the checked file again from line 1: from the kept bytes of a small
// file, or from a descriptor the caller has put at the file's start.
void RestartConfigReader();
// The run has set the file's stamp (or tried to): from then on the reader
// expects the modification time the run set, or the one the file kept.
void ConfigStampWritten(bool set, uint32_t packed);
// Reads the open file once from its start and refuses it (fatal report) when
// it holds a NUL byte before any Ctrl-Z or a line longer than 65,536 bytes;
// then goes back to the start. Only the bytes it passed are ever read as
// lines: a small file is kept whole from here on; a bigger one found changed
// (its size or modification time) at a later read ends the run with the
// fatal report "it was changed during the run".
void CheckConfigLines(int fd);
// Under the run lock, before the stamp is read: a file another start
// stamped, or someone wrote to, since the check is checked again as it is
// now.
void RecheckConfigIfChanged(int fd);
