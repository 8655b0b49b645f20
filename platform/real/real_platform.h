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
  bool KeysFromTerminal() const { return keysFromTerminal_; }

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
  bool KeyWithin(int ms) override;
  KeyEvent ReadKey() override;
  void MouseReporting(bool on) override;
  void KeepKey(const KeyEvent& key) override;
  Background AskBackground() override;
  Background UnaskedBackground() override;
  TaskResult RunProgram(const std::string& path, const std::string& line) override;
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

  int outFd_;
  bool plain_;
  int colours_ = 0;
  int termCols_ = 80;
  int termRows_ = 25;
  bool sizeRead_ = false;
  bool mouseOn_ = false;
  bool keysFromTerminal_ = false;
  bool mouseUsable_ = true;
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

// The background by COLORFGBG ("fg;bg" or "fg;default;bg"): a last field of
// 7 or 15 is light, 0-6 or 8 dark, anything else unknown.
Background BackgroundFromColorFgBg(const std::string& value);

// Whether the terminal may be asked for mouse reports. GNU screen (STY set,
// or a TERM of screen* outside tmux) holds a lone ESC while they are on
// until the next key, which then comes glued to it: Escape would be lost.
bool MouseReportingUsable(const std::string& sty, const std::string& term, const std::string& tmux);

// The run logic's last word when a signal ends the program (the record's
// end line), called before the terminal is given back.
void SetSignalEndHook(void (*hook)(int sig));
// The real platform last made (a program has one), or nullptr.
RealPlatform* TheRealPlatform();
