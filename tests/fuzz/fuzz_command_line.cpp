// Fuzzes the command line: parameters split at NUL bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "run/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> params;
  std::string cur;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      params.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(static_cast<char>(data[i]));
    }
  }
  // Input that ends in NUL adds an empty last parameter, so "a" and NUL give two; empty input
  // gives none.
  if (size > 0) params.push_back(cur);
  CommandLine cl = ParseCommandLine(params);
  // A configuration path taken as given must equal the first parameter; the trap turns any
  // difference into a crash.
  if (cl.result == CommandLineResult::Accepted && cl.userConfigGiven && cl.configPath != params[0]) __builtin_trap();
  return 0;
}
