// Text for the record and the listing: whatever a file or a path holds is
// written so that it can neither forge a line nor drive the terminal that
// shows it.
#pragma once
#include <string>
#include <string_view>

// Backslash escapes for a backslash (\\), tab (\t), newline (\n), carriage
// return (\r), ESC (\e) and every other control byte, C1 control and byte of
// no valid UTF-8 sequence (\xHH); valid UTF-8 is kept as it is.
std::string RecordEscaped(std::string_view text);
// The same appended to *out (a buffer kept from one line to the next).
void AppendRecordEscaped(std::string_view text, std::string* out);
