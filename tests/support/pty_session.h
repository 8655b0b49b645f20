// End-to-end test harness: a program in a fresh pseudo-terminal, its output
// fed into a terminal emulator (libvterm) so tests read the screen the user
// would see. Every wait has a timeout, so no test hangs.
//
//   PtyOptions o;                      // TARNWICK_BINARY, 80x25, xterm-256color
//   o.args = {cfgPath, "/D"};
//   o.cwd = dir;
//   o.setEnv = {{"COMSPEC", "/bin/sh"}};
//   PtySession s(o);
//   ASSERT_TRUE(s.WaitForText("Execute TarnWick Tasks"));
//   s.Send("\x1b");                    // keys: raw bytes as a terminal sends them
//   ExitStatus st = s.WaitForExit();
//   EXPECT_EQ(st.code, 0);
//   EXPECT_EQ(s.Look(1, 1).bg, 1);     // colours of a cell (1-based col, row)
//   EXPECT_TRUE(SameTermios(s.TermiosBefore(), s.TermiosNow()));
#pragma once
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

// The colours and attributes of one cell as the emulator shows them.
struct CellLook {
  bool fgDefault = true;  // the terminal's default foreground
  bool bgDefault = true;
  // When not default: the colour as the program numbers it (0 black, 1 blue,
  // 4 red, 6 brown, 14 yellow, ...), read back from the terminal's palette
  // index (where 1 is red and 4 blue); 256 for a colour outside the palette.
  int fg = -1;
  int bg = -1;
  bool blink = false;
  bool bold = false;
  bool reverse = false;
};

// A terminal emulator fed with bytes: the screen as a terminal shows it.
// Columns and rows count from 1.
class VirtualTerminal {
 public:
  explicit VirtualTerminal(int cols = 80, int rows = 25);
  ~VirtualTerminal();
  VirtualTerminal(const VirtualTerminal&) = delete;
  VirtualTerminal& operator=(const VirtualTerminal&) = delete;

  void Feed(std::string_view bytes);
  void Resize(int cols, int rows);
  int Cols() const { return cols_; }
  int Rows() const { return rows_; }

  // The cell's text in UTF-8 (" " for an empty cell).
  std::string CellText(int col, int row) const;
  // The cell's first code point (' ' for an empty cell).
  char32_t CellChar(int col, int row) const;
  CellLook Look(int col, int row) const;
  // A whole row, trailing blanks trimmed.
  std::string RowText(int row) const;
  // Every row, trimmed, joined with "\n".
  std::string ScreenText() const;
  bool Contains(std::string_view text) const;

  int CursorCol() const;
  int CursorRow() const;
  bool CursorVisible() const { return cursorVisible_; }
  // The colours and attributes the next text would be written in.
  CellLook PenLook() const;
  int MouseMode() const { return mouseMode_; }  // 0 when reporting is off
  bool AltScreen() const { return altScreen_; }  // the alternate screen is shown
  int Bells() const { return bells_; }
  // Rows scrolled off the top since the start (the terminal scrolled).
  int ScrolledLines() const { return scrolled_; }
  // Those rows as they went into the scroll-back, oldest first, trimmed.
  const std::vector<std::string>& ScrollBack() const { return scrollBack_; }
  // Bytes the terminal would send back (answers to queries).
  std::string TakeReplies();

 private:
  static int OnSetTermProp(int prop, void* val, void* user);
  static int OnBell(void* user);
  static int OnPushLine(int cols, const void* cells, void* user);
  static void OnOutput(const char* s, size_t len, void* user);

  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int cols_;
  int rows_;
  bool cursorVisible_ = true;
  int mouseMode_ = 0;
  bool altScreen_ = false;
  int bells_ = 0;
  int scrolled_ = 0;
  std::vector<std::string> scrollBack_;
  std::string replies_;
  std::string feedHeld_;  // the cut start of what Feed translates
};

struct PtyOptions {
  std::string program = TARNWICK_BINARY;
  std::vector<std::string> args;  // argv[1..]
  std::string cwd;                // "" = the test's working directory
  int cols = 80;
  int rows = 25;
  // TERM for the program; "" leaves TERM unset.
  std::string term = "xterm-256color";
  // Added to (or replacing in) the test's environment. NO_COLOR, COLORTERM, COLORFGBG, STY, TMUX,
  // LINES and COLUMNS are removed unless given here, so the developer's own
  // settings never change a result.
  std::vector<std::pair<std::string, std::string>> setEnv;
  std::vector<std::string> unsetEnv;
  // When not empty, the program's standard input / output is this file
  // instead of the terminal (the terminal stays its controlling terminal).
  std::string stdinPath;
  std::string stdoutPath;
  // When not empty, what the terminal answers when the program asks for its
  // background colour (OSC 11), sent before the emulator's own replies.
  std::string backgroundReply;
  // The terminal's answers to queries go this much later (a slow link).
  int replyDelayMs = 0;
  // False: the terminal answers no query at all (pyte, an expect script, a
  // serial line); the test may send answers of its own.
  bool answers = true;
  // Typed before the program starts (while the terminal is still in the
  // mode found): type-ahead the program finds waiting.
  std::string typedBeforeStart;
};

// The program is started as a job of a tiny session leader (as under a
// shell), in the foreground of the terminal. Its exit status is passed on.
struct ExitStatus {
  bool ended = false;     // false: still running when the wait gave up
  bool exited = false;    // ended with exit()
  int code = -1;          // exit code when exited
  int signal = 0;         // the signal that ended it, when not exited
};

class PtySession {
 public:
  explicit PtySession(PtyOptions options = {});
  // Kills the program (its process group) if it still runs.
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }  // the program's own process

  // Keys to the program.
  void Send(std::string_view bytes);
  // Sends a signal to the program itself (not its process group).
  void Signal(int sig);
  // Closes the terminal's master side: the terminal hangs up.
  void HangUp();
  // Reads what the program writes, for ms.
  void Pump(int ms);
  // Reads until no byte has come for quietMs (or maxMs passed).
  void WaitQuiet(int quietMs = 200, int maxMs = 5000);
  // Waits until the text appears on the screen; false on timeout.
  bool WaitForText(std::string_view text, int timeoutMs = 10000);
  // Waits until the text is no longer on the screen.
  bool WaitForTextGone(std::string_view text, int timeoutMs = 10000);
  // Waits until the program has turned mouse reporting on, as a terminal
  // must see it before it sends a click; false on timeout.
  bool WaitForMouse(int timeoutMs = 5000);
  // Waits for the program to end, reading its output; ended is false on timeout.
  ExitStatus WaitForExit(int timeoutMs = 15000);
  bool Running();
  // The program's state letter from /proc ('S' sleeping, 'T' stopped, ...),
  // 0 when it is gone.
  char ProcessState() const;
  // Waits until the program is stopped (after SIGTSTP).
  bool WaitForStop(int timeoutMs = 5000);
  // Resizes the terminal (the program gets SIGWINCH).
  void Resize(int cols, int rows);

  // The screen.
  VirtualTerminal& Term() { return term_; }
  std::string CellText(int col, int row) const { return term_.CellText(col, row); }
  CellLook Look(int col, int row) const { return term_.Look(col, row); }
  std::string RowText(int row) const { return term_.RowText(row); }
  std::string ScreenText() const { return term_.ScreenText(); }
  int CursorCol() const { return term_.CursorCol(); }
  int CursorRow() const { return term_.CursorRow(); }
  bool CursorVisible() const { return term_.CursorVisible(); }

  // Everything the program wrote, raw.
  const std::string& Output() const { return output_; }
  size_t BytesReceived() const { return output_.size(); }

  // The terminal's settings as they were before the program started, and now.
  const termios& TermiosBefore() const { return before_; }
  termios TermiosNow() const;

 private:
  void ReadAvailable(int timeoutMs);

  PtyOptions options_;
  VirtualTerminal term_;
  int master_ = -1;
  int slave_ = -1;  // kept open so the settings can be read after the end
  pid_t pid_ = -1;    // the program
  pid_t shell_ = -1;  // the session leader the program runs under
  bool reaped_ = false;
  int rawStatus_ = 0;
  termios before_{};
  std::string output_;
  size_t askLookedAt_ = 0;  // how far the output was searched for the background query
  std::string lateReplies_;  // answers held back by replyDelayMs, and when they go
  std::chrono::steady_clock::time_point lateRepliesDue_;
};

// True when the settings are those of a terminal in cooked mode (line
// editing, echo, signal keys): a quick check for tests.
bool IsCookedMode(const termios& t);
// The fields that matter for "the settings the program found".
bool SameTermios(const termios& a, const termios& b);
