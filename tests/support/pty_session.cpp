#include "tests/support/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/text/cp437.h"
#include "tests/support/child_process.h"

namespace {

using Clock = std::chrono::steady_clock;

// The terminal's palette runs red-green-blue (1 red, 3 yellow, 4 blue),
// the program's colours blue-green-red (1 blue, 4 red, 6 brown); tests name
// the colours the program's way. Indexes past the 16 are left as they are.
int ColourNumberOf(int paletteIndex) {
  // Swaps the red and blue bits: palette 3 (yellow) gives 6. The bright bit is carried over apart,
  // so 9 gives 8 | 4 = 12.
  static constexpr int kNumber[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  if (paletteIndex < 0 || paletteIndex > 15) return paletteIndex;
  return (paletteIndex & 8) | kNumber[paletteIndex & 7];
}

int64_t MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

}  // namespace

// ---------------------------------------------------------------------------
// VirtualTerminal

VirtualTerminal::VirtualTerminal(int cols, int rows) : cols_(cols), rows_(rows) {
  // libvterm takes rows before columns, the reverse of this class.
  vt_ = vterm_new(rows, cols);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &VirtualTerminal::OnOutput, this);
  screen_ = vterm_obtain_screen(vt_);
  // The entries are matched by position, so a null must stay for each event not handled. The table
  // is static because libvterm keeps the pointer. The lambdas adapt libvterm's types to the
  // handlers' plainer parameters.
  static const VTermScreenCallbacks kCallbacks = {
      nullptr,
      nullptr,
      nullptr,
      [](VTermProp prop, VTermValue* val, void* user) {
        return VirtualTerminal::OnSetTermProp(prop, val, user);
      },
      &VirtualTerminal::OnBell,
      nullptr,
      [](int cols, const VTermScreenCell* cells, void* user) {
        return VirtualTerminal::OnPushLine(cols, cells, user);
      },
      nullptr,
  };
  vterm_screen_set_callbacks(screen_, &kCallbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

VirtualTerminal::~VirtualTerminal() { vterm_free(vt_); }

// Which member of the value is valid depends on the property: a number for the mouse mode, a
// boolean for the other two.
int VirtualTerminal::OnSetTermProp(int prop, void* val, void* user) {
  auto* self = static_cast<VirtualTerminal*>(user);
  auto* v = static_cast<VTermValue*>(val);
  if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = v->boolean;
  if (prop == VTERM_PROP_MOUSE) self->mouseMode_ = v->number;
  if (prop == VTERM_PROP_ALTSCREEN) self->altScreen_ = v->boolean;
  return 1;
}

int VirtualTerminal::OnBell(void* user) {
  static_cast<VirtualTerminal*>(user)->bells_++;
  return 1;
}

// Called when a line scrolls off the top; it is counted and kept as text without its trailing
// blanks.
int VirtualTerminal::OnPushLine(int cols, const void* cells, void* user) {
  auto* self = static_cast<VirtualTerminal*>(user);
  self->scrolled_++;
  const auto* line = static_cast<const VTermScreenCell*>(cells);
  std::string text;
  for (int col = 0; col < cols; ++col) {
    if (line[col].chars[0] == 0) {
      text += ' ';
      continue;
    }
    // A cell can hold a base character followed by combining marks.
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && line[col].chars[i] != 0; ++i) AppendUtf8(&text, static_cast<char32_t>(line[col].chars[i]));
  }
  // For a blank line the search gives npos, and npos + 1 is 0, so the whole line is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  self->scrollBack_.push_back(std::move(text));
  return 1;
}

// Answers to the program's queries gather here until ReadAvailable takes them.
void VirtualTerminal::OnOutput(const char* s, size_t len, void* user) {
  static_cast<VirtualTerminal*>(user)->replies_.append(s, len);
}

void VirtualTerminal::Feed(std::string_view bytes) {
  // libvterm knows the alternate screen only as 1047 and 1049; every
  // terminal the program is tried on knows 47 as well (switch, clear
  // nothing, move no cursor), and that is what it is fed as here.
  constexpr std::string_view k47 = "\x1b[?47";
  // What the last call held back goes in front, so a sequence cut between two reads is still
  // recognised.
  std::string in = feedHeld_ + std::string(bytes);
  feedHeld_.clear();
  std::string out;
  for (size_t i = 0; i < in.size();) {
    std::string_view rest = std::string_view(in).substr(i);
    const size_t n = std::min(rest.size(), k47.size());
    // A rest that is only a beginning of the sequence, or all of it without the final letter,
    // waits for the next call. For example "ESC[?4" is held, and "7h" arriving later completes it
    // to go out as "ESC[?1047h".
    if (rest.size() <= k47.size() && k47.substr(0, n) == rest.substr(0, n)) {
      feedHeld_ = std::string(rest);  // perhaps the start of one, cut by the read
      break;
    }
    // Here rest is longer than k47 whenever it starts with it, so the letter after it can be read.
    if (rest.starts_with(k47) && (rest[k47.size()] == 'h' || rest[k47.size()] == 'l')) {
      out += "\x1b[?1047";
      out += rest[k47.size()];
      i += k47.size() + 1;
      continue;
    }
    out += in[i++];
  }
  if (!out.empty()) vterm_input_write(vt_, out.data(), out.size());
}

void VirtualTerminal::Resize(int cols, int rows) {
  cols_ = cols;
  rows_ = rows;
  vterm_set_size(vt_, rows, cols);
}

// The swap empties the store, so a reply is handed out once.
std::string VirtualTerminal::TakeReplies() {
  std::string r;
  r.swap(replies_);
  return r;
}

// Gives a blank outside the screen and only the first character of a cell; CellText adds the
// combining marks.
char32_t VirtualTerminal::CellChar(int col, int row) const {
  if (col < 1 || col > cols_ || row < 1 || row > rows_) return U' ';
  VTermScreenCell cell;
  vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
  return cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
}

std::string VirtualTerminal::CellText(int col, int row) const {
  if (col < 1 || col > cols_ || row < 1 || row > rows_) return " ";
  VTermScreenCell cell;
  vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
  if (cell.chars[0] == 0) return " ";
  std::string out;
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) AppendUtf8(&out, static_cast<char32_t>(cell.chars[i]));
  return out;
}

// A colour given directly as RGB is reported as 256, outside the palette's 0-255. For a default
// colour the flag is set and the number keeps CellLook's initial value.
CellLook VirtualTerminal::Look(int col, int row) const {
  CellLook look;
  if (col < 1 || col > cols_ || row < 1 || row > rows_) return look;
  VTermScreenCell cell;
  vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
  look.fgDefault = VTERM_COLOR_IS_DEFAULT_FG(&cell.fg);
  look.bgDefault = VTERM_COLOR_IS_DEFAULT_BG(&cell.bg);
  if (!look.fgDefault) look.fg = VTERM_COLOR_IS_INDEXED(&cell.fg) ? ColourNumberOf(cell.fg.indexed.idx) : 256;
  if (!look.bgDefault) look.bg = VTERM_COLOR_IS_INDEXED(&cell.bg) ? ColourNumberOf(cell.bg.indexed.idx) : 256;
  look.blink = cell.attrs.blink;
  look.bold = cell.attrs.bold;
  look.reverse = cell.attrs.reverse;
  return look;
}

std::string VirtualTerminal::RowText(int row) const {
  std::string out;
  for (int col = 1; col <= cols_; ++col) out += CellText(col, row);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string VirtualTerminal::ScreenText() const {
  std::string out;
  for (int row = 1; row <= rows_; ++row) {
    if (row > 1) out += '\n';
    out += RowText(row);
  }
  return out;
}

// Rows are joined by newlines with trailing blanks dropped, so a text that wraps onto the next
// row, or ends in blanks at a row's end, is not found.
bool VirtualTerminal::Contains(std::string_view text) const {
  return ScreenText().find(text) != std::string::npos;
}

// The look the next character written would take, read from the terminal's pen and not from a
// cell.
CellLook VirtualTerminal::PenLook() const {
  const VTermState* state = vterm_obtain_state(vt_);
  CellLook look;
  VTermValue v;
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &v);
  look.fgDefault = VTERM_COLOR_IS_DEFAULT_FG(&v.color);
  if (!look.fgDefault) look.fg = VTERM_COLOR_IS_INDEXED(&v.color) ? ColourNumberOf(v.color.indexed.idx) : 256;
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &v);
  look.bgDefault = VTERM_COLOR_IS_DEFAULT_BG(&v.color);
  if (!look.bgDefault) look.bg = VTERM_COLOR_IS_INDEXED(&v.color) ? ColourNumberOf(v.color.indexed.idx) : 256;
  vterm_state_get_penattr(state, VTERM_ATTR_BLINK, &v);
  look.blink = v.boolean;
  vterm_state_get_penattr(state, VTERM_ATTR_BOLD, &v);
  look.bold = v.boolean;
  vterm_state_get_penattr(state, VTERM_ATTR_REVERSE, &v);
  look.reverse = v.boolean;
  return look;
}

int VirtualTerminal::CursorCol() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

int VirtualTerminal::CursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

// ---------------------------------------------------------------------------
// PtySession

PtySession::PtySession(PtyOptions options) : options_(std::move(options)), term_(options_.cols, options_.rows) {
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(options_.cols);
  ws.ws_row = static_cast<unsigned short>(options_.rows);
  // On failure the session is left without a child.
  if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) return;
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  // Read before a child exists that could change the settings.
  tcgetattr(slave_, &before_);
  // Written before the fork, so these bytes already wait as input when the program starts.
  if (!options_.typedBeforeStart.empty()) {
    ssize_t w = write(master_, options_.typedBeforeStart.data(), options_.typedBeforeStart.size());
    (void)w;
  }
  // Non-blocking lets ReadAvailable drain the master without hanging, and lets Send notice a full
  // buffer and read instead of blocking.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);

  // Everything the child needs is prepared before the fork.
  std::vector<std::string> cleared = {"NO_COLOR", "COLORTERM", "LINES", "COLUMNS", "TERM", "COLORFGBG", "STY", "TMUX"};
  cleared.insert(cleared.end(), options_.unsetEnv.begin(), options_.unsetEnv.end());
  std::vector<std::pair<std::string, std::string>> set;
  bool termGiven = false;
  for (const auto& kv : options_.setEnv) termGiven = termGiven || kv.first == "TERM";
  // ChildEnvironment appends every pair it is given, so a TERM in setEnv must suppress this one or
  // the child would get two.
  if (!options_.term.empty() && !termGiven) set.emplace_back("TERM", options_.term);
  set.insert(set.end(), options_.setEnv.begin(), options_.setEnv.end());
  std::vector<std::string> env = testproc::ChildEnvironment(cleared, set);

  std::vector<std::string> args;
  args.push_back(options_.program);
  for (const auto& a : options_.args) args.push_back(a);
  // The arrays point into args and env, so neither vector may change from here to the exec.
  std::vector<char*> argv = testproc::NullEnded(args);
  std::vector<char*> envp = testproc::NullEnded(env);

  // The program runs as a job under a small stand-in for a shell that leads
  // the session: the program's process group is then not orphaned, so a stop
  // signal really stops it, as under an interactive shell.
  int pidPipe[2];
  if (pipe2(pidPipe, O_CLOEXEC) != 0) return;
  shell_ = fork();
  if (shell_ < 0) return;
  if (shell_ == 0) {
    // Nothing of the test's own (a held lock, a pipe) may stay open here:
    // only the terminal and the pipe that reports the program's pid.
    for (int fd = 3; fd < 1024; ++fd)
      if (fd != slave_ && fd != pidPipe[1]) close(fd);
    // Only a session leader can take a controlling terminal, so this comes before TIOCSCTTY.
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    // The shell must outlive a hang-up to pass on the program's status. With SIGTTOU ignored,
    // tcsetpgrp works from a background group too; the job inherits that until DefaultSignals.
    signal(SIGHUP, SIG_IGN);
    signal(SIGTTOU, SIG_IGN);
    signal(SIGTTIN, SIG_IGN);
    // Inherited by the job, so a fatal signal sent by a test leaves no core file.
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    pid_t job = fork();
    if (job < 0) _exit(126);
    if (job == 0) {
      // Shell and job both set the process group and the foreground, so these hold whichever runs
      // first.
      setpgid(0, 0);
      tcsetpgrp(slave_, getpid());
      // Input and output may be files; standard error stays on the terminal.
      int in = slave_, out = slave_;
      if (!options_.stdinPath.empty()) in = open(options_.stdinPath.c_str(), O_RDONLY);
      if (!options_.stdoutPath.empty()) out = open(options_.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || out < 0) _exit(126);
      dup2(in, 0);
      dup2(out, 1);
      dup2(slave_, 2);
      // Comes after the dup2 calls, since it also closes the originals they copied.
      close_range(3, ~0U, 0);
      // A clean start: default dispositions, nothing blocked.
      testproc::DefaultSignals();
      // The redirection files were opened before this, so their relative paths start from the
      // test's directory, while a relative program path starts from cwd.
      if (!options_.cwd.empty() && chdir(options_.cwd.c_str()) != 0) _exit(126);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    setpgid(job, job);
    tcsetpgrp(slave_, job);
    // Sent only after the group exists, so the test can signal the whole group by this pid.
    ssize_t w = write(pidPipe[1], &job, sizeof job);
    (void)w;
    int st = 0;
    // A stopped job does not end this wait, as WUNTRACED is not given.
    while (waitpid(job, &st, 0) < 0 && errno == EINTR) {
    }
    // Ends the way the program ended, so the test sees its status.
    if (WIFSIGNALED(st)) {
      // The shell raises the same signal on itself, which needs the default disposition (SIGHUP is
      // ignored above) and an empty mask. Should it survive, it exits with 128 + sig, 143 for
      // SIGTERM.
      int sig = WTERMSIG(st);
      signal(sig, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      kill(getpid(), sig);
      _exit(128 + sig);
    }
    _exit(WIFEXITED(st) ? WEXITSTATUS(st) : 126);
  }
  // With the test's own write end closed, a shell that dies early gives end of file instead of a
  // five-second wait.
  close(pidPipe[1]);
  pid_t job = -1;
  pollfd pfd{pidPipe[0], POLLIN, 0};
  if (poll(&pfd, 1, 5000) > 0 && read(pidPipe[0], &job, sizeof job) == static_cast<ssize_t>(sizeof job)) pid_ = job;
  close(pidPipe[0]);
}

PtySession::~PtySession() {
  // The program's group is killed before the shell, and the wait leaves no zombie. After Running
  // has collected the status, the pids may belong to others and are not touched.
  if (shell_ > 0 && !reaped_) {
    if (pid_ > 0) kill(-pid_, SIGKILL);
    kill(shell_, SIGKILL);
    waitpid(shell_, &rawStatus_, 0);
  }
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
}

// Continues after partial writes; an error other than EINTR or EAGAIN drops the rest.
void PtySession::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        ReadAvailable(10);  // make room: the program may be blocked writing
        continue;
      }
      return;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void PtySession::HangUp() {
  if (master_ >= 0) close(master_);
  // Marks the master as gone, so ReadAvailable returns at once and the destructor does not close
  // it again.
  master_ = -1;
}

void PtySession::Signal(int sig) {
  // Goes to the program alone, not its group, and only while the shell is unreaped.
  if (pid_ > 0 && Running()) kill(pid_, sig);
}

void PtySession::ReadAvailable(int timeoutMs) {
  if (master_ < 0) return;
  if (!lateReplies_.empty()) {
    // The due time lies ahead, so the negated elapsed time is what remains. With 30 ms remaining,
    // a timeout of 100 is cut to 30 so that the poll does not oversleep it.
    int64_t due = -MsSince(lateRepliesDue_);
    if (due <= 0) {
      Send(lateReplies_);
      lateReplies_.clear();
    } else if (timeoutMs < 0 || timeoutMs > due) {
      timeoutMs = static_cast<int>(due);
    }
  }
  pollfd pfd{master_, POLLIN, 0};
  if (poll(&pfd, 1, timeoutMs) <= 0) return;
  char buf[8192];
  for (;;) {
    ssize_t n = read(master_, buf, sizeof buf);
    // Ends when the master is drained, or when reading fails.
    if (n <= 0) break;
    output_.append(buf, static_cast<size_t>(n));
    term_.Feed(std::string_view(buf, static_cast<size_t>(n)));
  }
  std::string replies = term_.TakeReplies();
  // The replies have been taken by now, so with answers off they are discarded and do not pile up.
  if (!options_.answers) return;
  if (!options_.backgroundReply.empty()) {
    constexpr std::string_view kAsk = "\x1b]11;?";
    size_t at = output_.find(kAsk, askLookedAt_);
    if (at != std::string::npos) replies.insert(0, options_.backgroundReply);
    // After a find the search resumes behind it. Otherwise it steps back by the query's six bytes,
    // from 100 to 94 say, so a query split between reads is found next time.
    askLookedAt_ = at != std::string::npos ? at + kAsk.size() : output_.size() - std::min(output_.size(), kAsk.size());
  }
  if (!replies.empty() && options_.replyDelayMs > 0) {
    // The first reply waiting sets the time; later ones join it and go out together.
    if (lateReplies_.empty()) lateRepliesDue_ = Clock::now() + std::chrono::milliseconds(options_.replyDelayMs);
    lateReplies_ += replies;
  } else if (!replies.empty()) {
    Send(replies);
  }
}

void PtySession::Pump(int ms) {
  auto start = Clock::now();
  for (;;) {
    // ReadAvailable returns early when output comes, so the remaining time is worked out anew.
    int64_t left = ms - MsSince(start);
    if (left <= 0) break;
    ReadAvailable(static_cast<int>(left));
  }
}

// Quiet means that output_ did not grow during a whole window of quietMs; any growth starts
// another window. maxMs is checked between windows, so the last one may run past it.
void PtySession::WaitQuiet(int quietMs, int maxMs) {
  auto start = Clock::now();
  while (MsSince(start) < maxMs) {
    size_t before = output_.size();
    auto step = Clock::now();
    while (MsSince(step) < quietMs) ReadAvailable(static_cast<int>(quietMs - MsSince(step)) + 1);
    if (output_.size() == before) return;
  }
}

bool PtySession::WaitForText(std::string_view text, int timeoutMs) {
  auto start = Clock::now();
  for (;;) {
    if (term_.Contains(text)) return true;
    if (MsSince(start) >= timeoutMs) return false;
    // Output may have arrived just before the end, so one more read precedes the final answer.
    if (!Running()) {
      ReadAvailable(0);
      return term_.Contains(text);
    }
    ReadAvailable(20);
  }
}

bool PtySession::WaitForMouse(int timeoutMs) {
  auto start = Clock::now();
  for (;;) {
    if (term_.MouseMode() != 0) return true;
    if (MsSince(start) >= timeoutMs || !Running()) return false;
    ReadAvailable(20);
  }
}

// Does not look at whether the program runs: text left standing by an ended one takes the full
// timeout.
bool PtySession::WaitForTextGone(std::string_view text, int timeoutMs) {
  auto start = Clock::now();
  for (;;) {
    if (!term_.Contains(text)) return true;
    if (MsSince(start) >= timeoutMs) return false;
    ReadAvailable(20);
  }
}

// Watches the shell, which ends as the program does. The status can be collected once only, so
// rawStatus_ keeps it and reaped_ stops a second wait.
bool PtySession::Running() {
  if (shell_ <= 0 || reaped_) return false;
  if (waitpid(shell_, &rawStatus_, WNOHANG) == shell_) reaped_ = true;
  return !reaped_;
}

char PtySession::ProcessState() const {
  if (pid_ <= 0) return 0;
  std::FILE* f = std::fopen(("/proc/" + std::to_string(pid_) + "/stat").c_str(), "r");
  if (f == nullptr) return 0;
  char buf[512] = {};
  size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  std::string_view s(buf, n);
  // The command name stands in brackets and may itself contain blanks or brackets, so the last ')'
  // is sought. In "12 (a b) S" the state is two places after it.
  size_t close = s.rfind(')');
  if (close == std::string_view::npos || close + 2 >= s.size()) return 0;
  return s[close + 2];
}

bool PtySession::WaitForStop(int timeoutMs) {
  auto start = Clock::now();
  for (;;) {
    char st = ProcessState();
    // 'T' is stopped by a signal, 't' by a tracer.
    if (st == 'T' || st == 't') return true;
    if (MsSince(start) >= timeoutMs || !Running()) return false;
    ReadAvailable(20);
  }
}

// On a timeout the result comes back with ended not set here; the program is left running.
ExitStatus PtySession::WaitForExit(int timeoutMs) {
  ExitStatus st;
  auto start = Clock::now();
  while (Running()) {
    if (MsSince(start) >= timeoutMs) return st;
    ReadAvailable(20);
  }
  // The slave stays open here, so all that was written is still to be read.
  for (int i = 0; i < 50; ++i) {
    // Reads until a round adds nothing, 50 rounds at most, with a longer wait in the first.
    size_t before = output_.size();
    ReadAvailable(i == 0 ? 50 : 10);
    if (output_.size() == before) break;
  }
  // Also reached when no shell was ever started, as Running is false then too.
  if (!reaped_) return st;
  st.ended = true;
  if (WIFEXITED(rawStatus_)) {
    st.exited = true;
    st.code = WEXITSTATUS(rawStatus_);
  } else if (WIFSIGNALED(rawStatus_)) {
    st.signal = WTERMSIG(rawStatus_);
  }
  return st;
}

void PtySession::Resize(int cols, int rows) {
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(cols);
  ws.ws_row = static_cast<unsigned short>(rows);
  // The kernel tells the foreground group with SIGWINCH; the emulator must change as well, or the
  // two would disagree on where lines wrap.
  ioctl(master_, TIOCSWINSZ, &ws);
  term_.Resize(cols, rows);
}

termios PtySession::TermiosNow() const {
  termios t{};
  // Read through the test's own slave descriptor, so it works after the program has ended.
  tcgetattr(slave_, &t);
  return t;
}

bool IsCookedMode(const termios& t) {
  return (t.c_lflag & ICANON) && (t.c_lflag & ECHO) && (t.c_lflag & ISIG) && (t.c_iflag & ICRNL);
}

// Compares the four flag words and the control characters; other members are not looked at.
bool SameTermios(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}
