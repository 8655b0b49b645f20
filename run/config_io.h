// What the configuration file's own modules share: the reader's state, the
// file's full path for the reports and the one-pass line check.
#pragma once
#include <string>

// The full path of ConfigPath, case kept, for the reports.
std::string ConfigFullPath();
// Forgets the read-ahead: the next read starts at the descriptor's position.
void ResetConfigReader();
// Reads the open file once from its start and refuses it (fatal report) when
// it holds a NUL byte before any Ctrl-Z or a line longer than 65,536 bytes;
// then goes back to the start.
void CheckConfigLines(int fd);
