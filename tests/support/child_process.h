// Starting a child of the test: its environment built from the test's own,
// the argument arrays execve takes, a clean signal state before the exec,
// and what it sends back on a pipe.
#pragma once
#include <signal.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace testproc {

// The test's environment without the names cleared and the names set, then
// the ones set, in order. A program started by a test keeps no record of
// its runs (TARNWICK_LOG set and empty) unless the test names TARNWICK_LOG
// among those cleared or set: tests never write into the user's own record.
inline std::vector<std::string> ChildEnvironment(const std::vector<std::string>& cleared,
                                                 const std::vector<std::pair<std::string, std::string>>& set) {
  std::vector<std::string> env;
  bool recordNamed = false;
  for (const auto& n : cleared) recordNamed = recordNamed || n == "TARNWICK_LOG";
  for (const auto& kv : set) recordNamed = recordNamed || kv.first == "TARNWICK_LOG";
  if (!recordNamed) env.push_back("TARNWICK_LOG=");
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    bool removed = false;
    for (const auto& n : cleared) removed = removed || n == name;
    for (const auto& kv : set) removed = removed || kv.first == name;
    removed = removed || (!recordNamed && name == "TARNWICK_LOG");
    if (!removed) env.push_back(entry);
  }
  for (const auto& kv : set) env.push_back(kv.first + "=" + kv.second);
  return env;
}

// The null-ended array of pointers execve takes; the strings must outlive it.
inline std::vector<char*> NullEnded(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// In the child, just before the exec: every signal at its default, nothing
// blocked, whatever the test had.
inline void DefaultSignals() {
  for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

// All that can be read from fd until its end.
inline std::string ReadToEnd(int fd) {
  std::string out;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
  return out;
}

}  // namespace testproc
