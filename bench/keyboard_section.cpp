// A paste of 10,000 keys at the ask menu (Down and Up in turn, each one a
// redraw of the highlight), then Abort; against Abort alone.
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "bench/sections.h"

namespace {

// Seconds from a paste of keys at the ask menu until the program has ended:
// the keys are written as the terminal takes them while its output is read.
double PasteAtMenu(const std::string& tw, const std::string& dir, const std::string& keys) {
  int master = -1;
  winsize ws{25, 80, 0, 0};
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm-256color", 1);
    setenv("TARNWICK_LOG", "", 1);
    execl(tw.c_str(), tw.c_str(), "/W", static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string seen;
  size_t sent = 0;
  bool menuUp = false;
  auto start = std::chrono::steady_clock::now();
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) != pid) {
    bool writing = menuUp && sent < keys.size();
    pollfd p{master, static_cast<short>(POLLIN | (writing ? POLLOUT : 0)), 0};
    if (poll(&p, 1, 100) <= 0) continue;
    if (p.revents & POLLIN) {
      char buf[65536];
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      if (!menuUp) {
        seen.append(buf, static_cast<size_t>(n));
        menuUp = seen.find("What do you want to do?") != std::string::npos;
        if (menuUp) start = std::chrono::steady_clock::now();
      }
    }
    if (writing && (p.revents & POLLOUT)) {
      // 510: whole arrow keys a write, so no key is split across a wait.
      ssize_t n = write(master, keys.data() + sent, std::min<size_t>(keys.size() - sent, 510));
      if (n > 0) sent += static_cast<size_t>(n);
    }
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  close(master);
  waitpid(pid, &status, 0);
  return seconds;
}

}  // namespace

void KeyboardSection(const Options& o) {
  std::string menu = o.dir + "/menu";
  mkdir(menu.c_str(), 0700);
  std::string cfg = menu + "/TARNWICK.CFG";
  if (FILE* f = std::fopen(cfg.c_str(), "w")) {
    std::fputs("# Menu\n*ASK*\n\n\ntrue\n", f);
    std::fclose(f);
  }
  chmod(cfg.c_str(), 0600);
  StampYesterday(cfg);  // due; Abort leaves the stamp
  std::string paste;
  for (int i = 0; i < 9999; ++i) paste += i % 2 ? "\x1b[A" : "\x1b[B";
  std::vector<double> pasted, alone;
  for (int i = 0; i < (o.shortMode ? 1 : 5); ++i) {
    pasted.push_back(PasteAtMenu(o.tw, menu, paste + "4"));
    alone.push_back(PasteAtMenu(o.tw, menu, "4"));
  }
  Row("10,000 keys pasted at the menu, then Abort, wall (median of " + std::to_string(pasted.size()) + ")",
      Ms(pasted), Ms(alone) + " Abort alone", "", "report");
}
