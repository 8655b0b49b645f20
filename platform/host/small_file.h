// The whole of a small system file (/proc/self/mountinfo, /etc/passwd).
#pragma once
#include <string>

// Read with plain reads, which keep the stream library and its start-up cost
// out of the program; opened without blocking, so a FIFO never holds the
// run up. "" when it cannot be read.
std::string ReadSmallFile(const char* path);
