// The line reader over the open configuration file, and its one-pass line
// check.
#pragma once
#include <cstddef>

bool ConfigAtEnd();
void ReadConfigLine();  // into State.ConfigLine; an empty line past the end
// The same through a window: at most `most` bytes of the line, the next part
// of it at the next call; true once the line's end has been read (its last
// part). A look at a file reads its long lines without ever holding one.
bool ReadConfigLinePart(size_t most);
// Forgets the read-ahead: the next read starts at the descriptor's position.
void ResetConfigReader();
// Reads the open file once from its start and refuses it (fatal report) when
// it holds a NUL byte before any Ctrl-Z or a line longer than 65,536 bytes;
// then goes back to the start.
void CheckConfigLines(int fd);
