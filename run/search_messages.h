// The search messages: where the configuration file is being looked for.
#pragma once
#include <string>

inline constexpr char kUserSearch[] = "Searching for user-defined Configuration File ...";
inline constexpr char kDefaultSearch[] = "Searching for default Configuration File ...";
// Stands for kSearchMessageWaitMs before the search (or the open) goes on.
void SearchMessage(const std::string& text);
