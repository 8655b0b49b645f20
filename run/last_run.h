// The last run of the configuration file, from the record of runs: when it
// started, each task that did not end with exit 0, and how the run ended.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "run/listing_lines.h"

// Gets each line of the look as a label ("" for a line that goes on the one
// before), its text, safe to show, and the spans of it that are the user's
// own (a task line, a path).
using LastRunField =
    std::function<void(const char* label, const std::string& text, const std::vector<TextSpan>& own)>;
// The last "start" of this path field (as the record writes the file's
// path) in the record's two files, and what followed it, told line by line
// as read; nothing when there is no record to read. Lines of other files
// are passed over; memory stays the same whatever the record's size.
void LookAtLastRun(const std::string& pathField, const LastRunField& put);
