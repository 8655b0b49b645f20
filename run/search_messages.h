// The search messages: where the configuration file is being looked for.
#pragma once
#include <string>

inline constexpr char kUserSearch[] = "Searching for user-defined Configuration File ...";
inline constexpr char kDefaultSearch[] = "Searching for default Configuration File ...";
// A search message stands this long before the search (or the open) goes on.
constexpr int kSearchMessageWaitMs = 1000;
void SearchMessage(const std::string& text);
// The message taken off again, its count characters wiped.
void WipeSearchMessage(int count);
