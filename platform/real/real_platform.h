// The platform of a real start: the host's facts, the terminal through the
// renderer, the keyboard, and the command processor.
#pragma once
#include <string>

#include "platform/host/record_file.h"
#include "platform/terminal/keyboard.h"
#include "platform/platform.h"
#include "platform/terminal/renderer.h"

class RealPlatform : public Platform {
 public:
  // keyFd: where keys come from; outFd: the terminal (or a file or pipe).
  RealPlatform(int keyFd = 0, int outFd = 1);

  std::string SystemName() override;
  std::string SystemRelease() override;
  DosDate Today() override;
  DosTime TimeOfDay() override;
  void Now(DosDate* date, DosTime* time) override;
  int64_t MonotonicNs() override;
  int64_t FreeBytes() override;
  int64_t TotalBytes() override;
  std::string MountPoint() override;
  std::string GetEnv(const std::string& name) override;
  std::string CurrentDir() override;

  int ColourCount() override { return colours_; }
  int Rows() override;
  bool PlainText() override { return plain_; }

  uint32_t GetFileStamp(int fd) override;
  bool SetFileStamp(int fd, uint32_t packed, std::string* reason) override;
  void KeepStampUndo(int fd) override;
  void DropStampUndo() override;
  bool UndoStamp() override;

  void RunGoesOn() override;
  void Flush(Screen& screen) override;
  void ScreenCheckpoint(Screen& screen) override;
  void Wait(int ms) override;
  void FramePause() override;
  bool KeyWaiting() override;
  KeyEvent ReadKey() override;
  void MouseReporting(bool on) override;
  void KeepKey(const KeyEvent& key) override;
  Background AskBackground() override;
  int RunProgram(const std::string& path, const std::string& line) override;
  void Record(std::span<const std::string_view> fields) override;
  bool Recording() override;

  // The end of the run: the plain-text mode writes its last screen.
  void AtExit(Screen& screen);
  // A flush held back until the next wait, key read, task or end: done now.
  void FlushHeld();
  // After a continue: the terminal's contents are unknown, draw it all again.
  void Redraw(Screen& screen);
  // After a resize: the model drawn whole, unless the screen is a task's.
  void Resized(Screen& screen);

 private:
  void FlushNow(Screen& screen);
  bool flushHeld_ = false;
  std::string cwd_;  // read once
  int64_t totalBytes_ = -1;
  bool totalRead_ = false;
  void ReadTerminalSize();
  // Reads the input for up to ms until the attributes reply that ends the
  // background query's answers; keys are kept. The background found, or
  // Unknown.
  Background AwaitReplies(int ms);
  // A reply still owed is read and dropped before the terminal is handed
  // to a task or given back.
  void SettleReplies();

  int outFd_;
  bool plain_;
  int colours_ = 0;
  int termCols_ = 80;
  int termRows_ = 25;
  bool sizeRead_ = false;
  bool mouseOn_ = false;
  bool keysFromTerminal_ = false;
  RecordFile record_;  // opened at the first line of the run
  std::string recordLine_;
  bool recordTried_ = false;
  Renderer renderer_;
  PlainTextWriter plainWriter_;
  Keyboard keyboard_;
};

// The terminal's colour count for these settings: NO_COLOR set and not
// empty, or fewer than 8 colours in terminfo, gives 0 (monochrome), whatever
// COLORTERM says; otherwise COLORTERM truecolor or 24bit gives direct colour;
// a TERM that terminfo does not know, 16.
// terminfoColours is terminfo's "colors" (negative when it has none).
int ColourCountFrom(const std::string& noColor, const std::string& colorTerm, bool termKnown, int terminfoColours);

// The run logic's last word when a signal ends the program (the record's
// end line), called before the terminal is given back.
void SetSignalEndHook(void (*hook)(int sig));
// The real platform last made (a program has one), or nullptr.
RealPlatform* TheRealPlatform();
