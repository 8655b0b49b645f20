// The long options, Linux's own spellings beside the design's switches:
// each is asked here, first, before the run starts.
#pragma once
#include <string>
#include <vector>

// --help (any case) stands anywhere on the line: it wins over every other
// parameter, as Linux tools have it.
bool IsHelpRequest(const std::vector<std::string>& params);
// The usage text --help prints on standard output, every line within 80 columns.
std::string HelpText();
// The only parameter is --version (any case).
bool IsVersionRequest(const std::vector<std::string>& params);
// "tarnwick 3.14" and a newline.
std::string VersionLine();
// The first parameter is --list (any case).
bool IsListRequest(const std::vector<std::string>& params);
// The first parameter is --when-due (any case).
bool IsWhenDueRequest(const std::vector<std::string>& params);
