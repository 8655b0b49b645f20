// platform/: the seam (Platform, below) alone, under its rooms: real/ and quiet/ (the
// platforms), terminal/ (the terminal's bytes), display/ (the screen, its kit, the run's end),
// host/ (the DOS services), text/ (code page 437, upper case). A room includes only rooms
// after it in that list and the seam (scripts/include_graph.sh checks it).
// May include: key_types.h (the keys ReadKey gives).
//
// The seam between the program and the host: every fact of the system, the
// clock, the keyboard, the terminal and the child processes goes through it,
// so whole runs can be scripted in tests. The file system stays real.
//
// Two routes to the file services, on purpose. Through the seam go what the
// tests script: the clock, the keyboard, the terminal, the child processes and
// the configuration file's stamp (its failures are scripted: a file system
// that refuses the new time). Everything else of the file system is reached
// through host/'s free functions on real files, in tests too: the search
// (dos_*.h), the file's open, facts, reads and close (files.h, trusted_path.h),
// the run lock (lock.h). Scripting those would test a stand-in of the file system instead.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/key_types.h"

struct Screen;

struct DosDate {
  uint16_t Year = 0, Month = 0, Day = 0, DayOfWeek = 0;
};
struct DosTime {
  uint16_t Hour = 0, Minute = 0, Second = 0, Hundredths = 0;
};

// How a task ended: its wait status (as waitpid gives it; -1 when it could
// not be waited for), or, with startError set (an errno: the exec refused,
// as for a script without "#!"), that it never started.
struct TaskResult {
  int waitStatus = 0;
  int startError = 0;
  bool NotStarted() const { return startError != 0; }
};

// The terminal's background, as far as it answers.
enum class Background : uint8_t { Unknown, Dark, Light };

class Platform {
 public:
  virtual ~Platform() = default;

  // System facts.
  virtual std::string SystemName() = 0;     // uname sysname, e.g. "Linux"
  virtual std::string SystemRelease() = 0;  // uname release, e.g. "6.1.0-18-amd64"
  virtual DosDate Today() = 0;              // local date
  virtual DosTime TimeOfDay() = 0;          // local time with hundredths
  // A clock that only goes forward, in nanoseconds: how long a task took.
  virtual int64_t MonotonicNs() = 0;
  // The date and the time of day of one moment (a date read just before
  // midnight and a time just after would be a day off).
  virtual void Now(DosDate* date, DosTime* time) {
    *date = Today();
    *time = TimeOfDay();
  }
  virtual int64_t FreeBytes() = 0;          // current directory's file system, -1 on failure
  virtual int64_t TotalBytes() = 0;
  virtual std::string MountPoint() = 0;     // of the current directory's file system
  virtual std::string GetEnv(const std::string& name) = 0;  // unset reads as empty
  // Absolute, no trailing "/" except "/"; "" when it has no path (removed).
  virtual std::string CurrentDir() = 0;

  // Terminal facts.
  virtual int ColourCount() = 0;  // 0 for monochrome
  virtual int Rows() = 0;         // the terminal's rows (the model has at least 25)
  virtual bool PlainText() = 0;   // standard output is not a terminal

  // The file's stamp: packed FAT date-time. Set returns false with the
  // system's reason on failure.
  virtual uint32_t GetFileStamp(int fd) = 0;
  virtual bool SetFileStamp(int fd, uint32_t packed, std::string* reason) = 0;
  // A stamp about to be set that a signal may still take back: the file's
  // times as they are now are kept until DropStampUndo; UndoStamp puts them
  // back on the same descriptor, true when it did.
  virtual void KeepStampUndo(int fd) { (void)fd; }
  virtual void DropStampUndo() {}
  virtual bool UndoStamp() { return false; }

  // The run goes on past the already-run banner: it may mark the day and
  // start tasks, so every signal it acts on is to be taken from here on.
  virtual void RunGoesOn() {}

  // Console output: the model's changes reach the terminal.
  virtual void Flush(Screen& screen) = 0;
  // The screen is about to be cleared, or the program is about to wait for
  // a key: the plain-text mode writes the screen out here.
  virtual void ScreenCheckpoint(Screen& screen) = 0;
  virtual void Wait(int ms) = 0;  // a sleeping wait; none in plain-text mode
  // Pause a few ms between frames of an exploding box (nothing in plain-text mode).
  virtual void FramePause() = 0;
  virtual bool KeyWaiting() = 0;
  // Waits up to ms for a key (or the end of input); true when one is there.
  // A lone Escape is told from Alt and a key by when its bytes came, not by
  // when the wait looked.
  virtual bool KeyWithin(int ms) {
    if (KeyWaiting()) return true;
    Wait(ms);
    return KeyWaiting();
  }
  virtual KeyEvent ReadKey() = 0;  // blocks; kKeyEndOfInput when input has ended
  virtual void MouseReporting(bool on) = 0;
  // A key read while the program waited for something else (the run lock):
  // handed out again, in the order kept, before any key still to come.
  virtual void KeepKey(const KeyEvent& key) = 0;
  // Asks the terminal for its background colour, a bounded wait; keys that
  // come before the answer are kept. Nothing is asked where bytes already
  // wait to be read (they are the user's, not an answer); without an answer,
  // UnaskedBackground's.
  virtual Background AskBackground() = 0;
  // The background as the environment tells it (COLORFGBG), nothing asked:
  // for a start whose type-ahead is the shell's.
  virtual Background UnaskedBackground() { return Background::Unknown; }

  // Runs path with the arguments "-c" and line, waits for it to end; how it
  // ended, or why it could not start (then the task-start hook is not called).
  virtual TaskResult RunProgram(const std::string& path, const std::string& line) = 0;

  // Appends one line to the record of runs: the local time, then each of
  // the fields after a tab. Nothing where no record is kept.
  virtual void Record(std::span<const std::string_view> fields) { (void)fields; }
  // True when lines given to Record are kept: where they are not, a task
  // costs no clock readings or text for them.
  virtual bool Recording() { return false; }
};

Platform& ThePlatform();
void SetPlatform(Platform* platform);

// The run's word for the moment a task's process exists: called by the
// platform while every signal is held off, and only when no ending signal
// waits (a run that ends before its task has not started it).
using TaskStartHook = void (*)();
void SetTaskStartHook(TaskStartHook hook);
void TaskHasStarted();
