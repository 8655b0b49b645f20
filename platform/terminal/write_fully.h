// The one write loop: all of a text to a descriptor.
#pragma once
#include <cstddef>
#include <string>

// Writes all size bytes of data to fd; a write cut short by a signal goes
// on. With waited given, a full non-blocking descriptor is waited for, 100 ms
// at a time, and waited is called after each interrupted or waiting write.
// Gives 0 when all was written, else the errno of the write that failed (EIO
// for one that wrote nothing). Async-signal-safe when waited is.
int WriteFully(int fd, const char* data, size_t size, void (*waited)() = nullptr);

// Writes all of the text to the descriptor; false when it could not.
bool WriteWhole(int fd, const std::string& text);
