// The line reader over the open configuration file, and its one-pass line
// check.
#pragma once

bool ConfigAtEnd();
void ReadConfigLine();  // into State.ConfigLine; an empty line past the end
// Forgets the read-ahead: the next read starts at the descriptor's position.
void ResetConfigReader();
// Reads the open file once from its start and refuses it (fatal report) when
// it holds a NUL byte before any Ctrl-Z or a line longer than 65,536 bytes;
// then goes back to the start.
void CheckConfigLines(int fd);
