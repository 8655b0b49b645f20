// One pane of a tmux server of the test's own, TERM=xterm-256color inside,
// every byte written to it also kept in a file: the program as a user of
// tmux sees it, and what tmux keeps in its history.
#pragma once
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "tests/support/e2e_run.h"

namespace tmuxpane {

// A command's standard output; the exit status in *status.
inline std::string Output(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int st = pclose(p);
  if (status != nullptr) *status = st;
  return out;
}

inline bool Eventually(const std::function<bool()>& done, int timeoutMs = 15000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return done();
}

class TmuxPane {
 public:
  // moreConf: lines added to the server's configuration (options to try).
  explicit TmuxPane(const e2e::Dir& dir, const std::string& moreConf = "") : dir_(dir) {
    testfiles::WriteFile(dir_ / "tmux.conf",
                         "set -g default-terminal xterm-256color\nset -g status off\n" + moreConf);
  }
  ~TmuxPane() { Tmux("kill-server"); }
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // The program (shell text) is held by a read until the bytes are being
  // kept; after it the pane stays as it left it, and Ended() is true.
  bool Start(const std::string& program, int cols = 80, int rows = 25) {
    testfiles::WriteFile(dir_ / "run.sh", "read _\nenv -u NO_COLOR -u COLORTERM " + program + "\necho $? > '" +
                                              dir_ / "ended" + "'\nread _\n");
    if (!Tmux("new-session -d -x " + std::to_string(cols) + " -y " + std::to_string(rows) + " \"sh '" +
              dir_ / "run.sh" + "'\""))
      return false;
    if (!Tmux("pipe-pane -O 'cat > " + dir_ / "bytes" + "'")) return false;
    return Tmux("send-keys Enter");
  }
  bool Keys(const std::string& keys) { return Tmux("send-keys " + keys); }
  // The program has ended: its exit code, or -1 while it runs.
  int ExitCode() const {
    std::string text = e2e::Read(dir_ / "ended");
    return text.empty() ? -1 : std::stoi(text);
  }

  // The screen's rows as tmux shows them: with -e, the colours as SGR.
  std::string Screen(bool withColours) { return Output(Base() + " capture-pane -p -N" + (withColours ? " -e" : "")); }
  // Tmux's history and the screen below it, as plain rows.
  std::string History() { return Output(Base() + " capture-pane -p -S -"); }
  // The bytes the program wrote to the pane so far.
  std::string Bytes() const { return e2e::Read(dir_ / "bytes"); }

 private:
  std::string Base() const { return "tmux -S '" + dir_ / "sock" + "' -f '" + dir_ / "tmux.conf" + "'"; }
  bool Tmux(const std::string& args) {
    int status = -1;
    Output(Base() + " " + args + " 2>&1", &status);
    return status == 0;
  }

  const e2e::Dir& dir_;
};

}  // namespace tmuxpane
