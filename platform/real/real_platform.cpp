#include "platform/real/real_platform.h"

#include <sys/ioctl.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "platform/terminal/escapes.h"
#include "platform/host/child_process.h"
#include "platform/host/dos_clock.h"
#include "platform/host/dos_disk.h"
#include "platform/host/dos_env.h"
#include "platform/host/dos_filetime.h"
#include "platform/host/dos_paths.h"
#include "platform/host/record_file.h"
#include "platform/host/stamp_undo.h"
#include "platform/display/screen.h"
#include "platform/terminal/plain_output.h"
#include "platform/terminal/terminal.h"

// Last: terminfo's header defines macros with common names.
#include <term.h>

namespace {

constexpr int kDirectColour = 1 << 24;
constexpr int kFramePauseMs = 8;
// How long the terminal's answers to the background query are waited for.
constexpr int kReplyWaitMs = 100;
// In plain-text mode the pauses for reading (a second or more) and the
// animation steps (a few ms) are left out; the steps between them are the
// polls of a wait for something outside the program (a key, the run lock),
// and those still sleep, so such a wait is never a busy loop.
constexpr int kPlainPollMinMs = 50;
constexpr int kPlainPollMaxMs = 999;

RealPlatform* g_real = nullptr;

// The run hears of a task's start only when no signal is about to end it.
void TaskStarted(pid_t child) {
  TerminalTaskStarted(child);
  if (!TerminalEndPending() && LastStartError() == 0) TaskHasStarted();
}

// The terminal's owner hands the terminal over around each task.
constexpr TaskHandOver kTerminalHandOver{&TerminalBeforeTask, &TaskStarted,      &TerminalDuringTask,
                                         &TerminalTaskStopped, &TerminalAfterTask, &TerminalForTask,
                                         &TerminalIgnoredSignals};

// A second ending signal ends the program from its handler: the stamp of a
// run that started no task goes back all the same.
void PutStampBackNow() { PutStampBack(); }

struct TerminfoFacts {
  bool known = false;
  int colours = -1;
  std::string kf1;
  bool erasesChars = true;  // ech: n characters erased (an unknown TERM is taken as ANSI)
};

// The terminal's entry, read once and let go again. Only its capabilities
// are wanted: given no descriptor, the library asks the terminal for neither
// its modes nor its size.
TerminfoFacts ReadTerminfo(const std::string& term) {
  TerminfoFacts facts;
  if (term.empty()) return facts;
  int err = 0;
  if (setupterm(term.c_str(), -1, &err) != 0) return facts;  // not in the database
  facts.known = true;
  facts.colours = tigetnum(const_cast<char*>("colors"));
  char* kf1 = tigetstr(const_cast<char*>("kf1"));
  if (kf1 != nullptr && kf1 != reinterpret_cast<char*>(-1)) facts.kf1 = kf1;
  char* ech = tigetstr(const_cast<char*>("ech"));
  facts.erasesChars = ech != nullptr && ech != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  return facts;
}

// The system's name and release do not change while the program runs.
const utsname& SystemNames() {
  static const utsname names = [] {
    utsname u{};
    if (uname(&u) != 0) u = utsname{};
    return u;
  }();
  return names;
}

void RedrawHook() {
  if (g_real != nullptr) g_real->Redraw(TheScreen());
}

void ResizeHook() {
  if (g_real != nullptr) g_real->Resized(TheScreen());
}

void (*g_signalEnd)(int sig) = nullptr;

void ExitHook(int sig) {
  if (g_signalEnd != nullptr) g_signalEnd(sig);
  if (g_real == nullptr) return;
  if (g_real->PlainText())
    g_real->AtExit(TheScreen());
  else
    g_real->FlushHeld();  // what the run drew before the signal came
}

}  // namespace

RealPlatform* TheRealPlatform() { return g_real; }

void SetSignalEndHook(void (*hook)(int sig)) { g_signalEnd = hook; }

int ColourCountFrom(const std::string& noColor, const std::string& colorTerm, bool termKnown, int terminfoColours) {
  if (!noColor.empty()) return 0;
  // terminfo decides first: COLORTERM only raises a colour terminal.
  if (termKnown && terminfoColours < 8) return 0;
  if (colorTerm == "truecolor" || colorTerm == "24bit") return kDirectColour;
  if (!termKnown) return 16;  // taken as an ANSI terminal
  return terminfoColours;
}

Background BackgroundFromColorFgBg(const std::string& value) {
  size_t semi = value.rfind(';');
  if (semi == std::string::npos) return Background::Unknown;
  std::string last = value.substr(semi + 1);
  if (last == "7" || last == "15") return Background::Light;
  if (last.size() == 1 && last[0] >= '0' && last[0] <= '8') return Background::Dark;
  return Background::Unknown;
}

bool MouseReportingUsable(const std::string& sty, const std::string& term, const std::string& tmux) {
  if (!sty.empty()) return false;
  return !(term.starts_with("screen") && tmux.empty());
}

RealPlatform::RealPlatform(int keyFd, int outFd)
    : outFd_(outFd), plain_(PlainTextOutput(outFd)), keyboard_(keyFd) {
  // With neither end a terminal, nothing of the terminal's description is
  // used: the database is not read at every start from a script.
  TerminfoFacts facts;
  keysFromTerminal_ = keyboard_.FromTerminal();
  if (!plain_ || keysFromTerminal_) facts = ReadTerminfo(EnvValue("TERM"));
  keyboard_.SetKf1(facts.kf1);
  mouseUsable_ = MouseReportingUsable(EnvValue("STY"), EnvValue("TERM"), EnvValue("TMUX"));
  colours_ = plain_ ? 0 : ColourCountFrom(EnvValue("NO_COLOR"), EnvValue("COLORTERM"), facts.known, facts.colours);
  renderer_.SetMonochrome(colours_ == 0);
  renderer_.SetErasesChars(facts.erasesChars);
  g_real = this;
  TerminalSetRedrawHook(&RedrawHook);
  TerminalSetResizeHook(&ResizeHook);
  TerminalSetExitHook(&ExitHook);
  TerminalSetUrgentHook(&PutStampBackNow);
}

// At the start and after SIGWINCH only: the size stays what it was between.
void RealPlatform::ReadTerminalSize() {
  if (!TerminalTakeResize() && sizeRead_) return;
  sizeRead_ = true;
  winsize ws{};
  if (!plain_ && ioctl(outFd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    termCols_ = ws.ws_col;
    termRows_ = ws.ws_row;
  } else {
    termCols_ = kColumns;
    termRows_ = 25;
  }
}

std::string RealPlatform::SystemName() { return SystemNames().sysname; }
std::string RealPlatform::SystemRelease() { return SystemNames().release; }

DosDate RealPlatform::Today() {
  DosDate d;
  DosTime t;
  LocalNow(&d, &t);
  return d;
}

DosTime RealPlatform::TimeOfDay() {
  DosDate d;
  DosTime t;
  LocalNow(&d, &t);
  return t;
}

void RealPlatform::Now(DosDate* date, DosTime* time) { LocalNow(date, time); }

int64_t RealPlatform::MonotonicNs() { return MonotonicClockNs(); }

// The disk figures are of the current directory by its path, read once (a
// removed directory has none, and no figures).
int64_t RealPlatform::FreeBytes() {
  int64_t freeBytes = -1;
  FlushHeld();  // a hung mount may keep the answer: what is drawn is shown
  DiskFigures(CurrentDir(), &freeBytes, &totalBytes_);
  totalRead_ = true;
  return freeBytes;
}

// A file system's size stays as it is: the reading taken with the free
// bytes serves.
int64_t RealPlatform::TotalBytes() {
  if (!totalRead_) {
    FlushHeld();
    int64_t freeBytes = -1;
    DiskFigures(CurrentDir(), &freeBytes, &totalBytes_);
    totalRead_ = true;
  }
  return totalBytes_;
}

std::string RealPlatform::MountPoint() {
  FlushHeld();
  return MountPointOf(CurrentDir());
}
std::string RealPlatform::GetEnv(const std::string& name) { return EnvValue(name); }
// The program never changes its directory, and a task cannot change it.
std::string RealPlatform::CurrentDir() {
  if (cwd_.empty()) cwd_ = WorkingDirectory();
  return cwd_;
}

int RealPlatform::Rows() {
  ReadTerminalSize();
  return termRows_;
}

uint32_t RealPlatform::GetFileStamp(int fd) { return ReadFileStamp(fd); }

bool RealPlatform::SetFileStamp(int fd, uint32_t packed, std::string* reason) {
  return WriteFileStamp(fd, packed, reason);
}

void RealPlatform::KeepStampUndo(int fd) { KeepStampForUndo(fd); }
void RealPlatform::DropStampUndo() { DropStampForUndo(); }
bool RealPlatform::UndoStamp() { return PutStampBack(); }

void RealPlatform::RunGoesOn() { SignalsTakeAll(); }

// The model's changes are held until the program waits, reads a key, starts
// a task or ends: what the terminal shows at every moment it stands still is
// the same, in fewer writes (the banner's rules flush a glyph at a time).
void RealPlatform::Flush(Screen& screen) {
  (void)screen;
  if (!plain_) flushHeld_ = true;  // plain text is written at the checkpoints
}

void RealPlatform::FlushHeld() {
  if (flushHeld_) FlushNow(TheScreen());
}

void RealPlatform::FlushNow(Screen& screen) {
  flushHeld_ = false;
  ReadTerminalSize();
  renderer_.SetTerminalSize(termCols_, termRows_);
  TerminalWrite(renderer_.Render(screen));
  TerminalSetEndMove(renderer_.EndMove());
}

void RealPlatform::ScreenCheckpoint(Screen& screen) {
  if (plain_) TerminalWrite(plainWriter_.Checkpoint(screen));
}

void RealPlatform::Wait(int ms) {
  if (plain_ && (ms < kPlainPollMinMs || ms > kPlainPollMaxMs)) {
    TerminalCheckSignals();
    return;
  }
  FlushHeld();
  TerminalWaitFor(-1, ms);
}

void RealPlatform::FramePause() {
  if (plain_) return;
  FlushNow(TheScreen());  // each frame of an exploding box on its own
  TerminalWaitFor(-1, kFramePauseMs);
}

bool RealPlatform::KeyWaiting() {
  FlushHeld();
  return keyboard_.KeyWaiting();
}

bool RealPlatform::KeyWithin(int ms) {
  FlushHeld();
  return keyboard_.KeyWithin(ms);
}

KeyEvent RealPlatform::ReadKey() {
  FlushHeld();
  return keyboard_.ReadKey();
}
void RealPlatform::KeepKey(const KeyEvent& key) { keyboard_.Keep(key); }

void RealPlatform::MouseReporting(bool on) {
  FlushHeld();
  // The release of the click that decided comes after it: taken while the
  // mouse is still reported, it never reaches a task.
  if (!on) keyboard_.TakeMouseRelease(kMouseReleaseWaitMs);
  if (on) {
    // A click reported before the menu was drawn (reporting left on by
    // another program) chose nothing the user could see: dropped when read,
    // wherever it stands among the keys typed ahead.
    keyboard_.DropEarlyMouse();
  }
  keyboard_.SetMouseWanted(on);
  mouseOn_ = on;
  if (plain_ || !mouseUsable_) return;
  TerminalWrite(on ? esc::kMouseOn : esc::kMouseOff);
}

Background RealPlatform::AwaitReplies(int ms) {
  Background found = Background::Unknown;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  keyboard_.SetRepliesWanted(true);
  while (keyboard_.RepliesOwed()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    KeyEvent k;
    if (left.count() <= 0 || !keyboard_.ReadInputWithin(static_cast<int>(left.count()), &k)) break;
    if (k.key == kReplyAttributes)
      continue;  // the last answer: the keyboard owes none now
    if (k.key == kReplyLightBackground)
      found = Background::Light;
    else if (k.key == kReplyDarkBackground)
      found = Background::Dark;
    else
      keyboard_.Keep(k);  // typed before the answers came: this run's key
  }
  keyboard_.SetRepliesWanted(false);
  // A terminal that has not answered by now owes nothing: no later wait
  // reads for it, so keys typed ahead stay for the task. A late answer
  // that comes while keys are read is dropped there.
  keyboard_.SetRepliesOwed(false);
  return found;
}

Background RealPlatform::AskBackground() {
  // Bytes already waiting are the user's: a reply behind them could be
  // taken for keys by whatever reads them next, so nothing is asked.
  if (plain_) return Background::Unknown;
  if (!keysFromTerminal_ || keyboard_.BytesWaiting()) return UnaskedBackground();
  FlushHeld();
  TerminalWrite(esc::kAskBackground);
  keyboard_.SetRepliesOwed(true);
  Background found = AwaitReplies(kReplyWaitMs);
  return found == Background::Unknown ? UnaskedBackground() : found;
}

Background RealPlatform::UnaskedBackground() {
  return plain_ ? Background::Unknown : BackgroundFromColorFgBg(EnvValue("COLORFGBG"));
}

TaskResult RealPlatform::RunProgram(const std::string& path, const std::string& line) {
  FlushHeld();
  Screen& screen = TheScreen();
  if (plain_) {
    // Console text written since the last task goes out before this one's.
    TerminalWrite(plainWriter_.TakeForeign(screen));
  } else {
    FlushNow(screen);
  }
  // The task may draw anything and leave any colours in force.
  renderer_.Forget();
  TerminalSetEndMove(renderer_.EndMove());
  TaskResult result = RunCommand(path, line, kTerminalHandOver);
  plainWriter_.TaskRan();
  if (mouseOn_) MouseReporting(true);
  return result;
}

bool RealPlatform::Recording() {
  // Opened only when a run has something to record: an already-run start
  // never looks for the file.
  if (!recordTried_) {
    recordTried_ = true;
    OpenRecord(RecordPlaceHere(), &record_);
  }
  return record_.dir >= 0;
}

void RealPlatform::Record(std::span<const std::string_view> fields) {
  if (!Recording()) return;
  recordLine_.clear();  // its room stays from one line to the next
  AppendLocalTimeIso8601(&recordLine_);
  for (std::string_view f : fields) {
    recordLine_ += '\t';
    recordLine_ += f;
  }
  recordLine_ += '\n';
  AppendRecord(&record_, recordLine_);
}

void RealPlatform::AtExit(Screen& screen) {
  if (plain_) {
    TerminalWrite(plainWriter_.Last(screen));
  } else {
    FlushHeld();
    FlushNow(screen);
  }
}

void RealPlatform::Resized(Screen& screen) {
  // Before the first screen there is nothing to draw again: the terminal
  // stays the shell's until then.
  if (plain_ || !renderer_.HasDrawn()) return;
  // A screen of a task's output is the task's: drawn whole at the next clear.
  renderer_.Resized();
  if (!screen.foreign) FlushNow(screen);
}

void RealPlatform::Redraw(Screen& screen) {
  renderer_.Forget();
  TerminalSetEndMove(renderer_.EndMove());
  if (!plain_ && mouseOn_) MouseReporting(true);
  if (!plain_ && !screen.foreign) FlushNow(screen);
}
