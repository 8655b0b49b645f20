// The long options, Linux's own spellings beside the design's switches:
// each is asked here, first, before the run starts.
#pragma once
#include <string>
#include <vector>

// The only parameter is --version (any case).
bool IsVersionRequest(const std::vector<std::string>& params);
// "tarnwick 3.14" and a newline.
std::string VersionLine();
// The first parameter is --list (any case).
bool IsListRequest(const std::vector<std::string>& params);
// The first parameter is --when-due (any case).
bool IsWhenDueRequest(const std::vector<std::string>& params);
