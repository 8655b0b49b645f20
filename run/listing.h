// "--list [FILE]": a look at what the next run would do without doing it.
// It draws no screen.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Where the look goes, piece by piece as it is made: the listing, plain
// text, and why there is none (or why it stopped part-way).
struct ListOutput {
  std::function<void(std::string_view)> out;
  std::function<void(std::string_view)> err;
};
// The file found, trusted and checked exactly as a run finds, trusts and
// checks it, then its stamp, header, last run and task lines as the task
// runner would meet them, written as they are read. Nothing is run,
// stamped, locked, recorded or drawn. params: those after --list. Gives 0,
// or the run's own 1, 2, 3 or 6.
int ListTasks(const std::vector<std::string>& params, const ListOutput& output);
