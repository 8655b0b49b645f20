// The search messages: where the configuration file is being looked for.
#pragma once

// Each stands this long before the search (or the open) goes on.
constexpr int kSearchMessageWaitMs = 1000;
void UserSearchMessage();
void DefaultSearchMessage();
void WipeDefaultSearchMessage();
