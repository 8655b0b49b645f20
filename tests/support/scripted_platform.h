// A platform for in-process runs: a scripted clock, keys and system facts,
// and a record of the commands given to the shell. The file system is real.
#pragma once
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

struct ShellCall {
  std::string path;
  std::string line;
};

class ScriptedPlatform : public Platform {
 public:
  // Facts every screen may show; fixed so screens are the same on every machine.
  std::string sysName = "Linux";
  std::string sysRelease = "6.1.0-18-amd64";
  DosDate date{1990, 2, 11, 0};                      // Sun 02-11-1990
  DosTime time{9, 5, 0, 0};                          // advanced by Wait()
  int64_t monotonicNs = 0;                            // advanced with it
  int64_t freeBytes = 1457664;
  int64_t totalBytes = 33431552;
  std::string mountPoint = "/home";
  std::string cwd;                                   // "" = the real working directory
  std::vector<std::pair<std::string, std::string>> env;  // unset unless listed
  int colours = 256;
  int rows = 25;
  bool plain = false;

  // Keys: taken in order; when none are left, ReadKey gives kKeyEndOfInput.
  std::deque<KeyEvent> keys;
  // With inputEnded, an empty queue reads as the end of input (KeyWaiting
  // true); without it no key ever comes (a timed wait runs out).
  bool inputEnded = true;
  // Keys the run kept to read again, ahead of those above.
  std::deque<KeyEvent> kept;
  // What the terminal answers when its background is asked, and how many
  // times it was asked.
  Background background = Background::Unknown;
  int backgroundAsks = 0;

  // Stamp: when set, SetFileStamp fails with this reason.
  std::string stampFailure;

  // What happened.
  std::vector<ShellCall> shellCalls;
  std::function<void(const ShellCall&)> onRun;  // runs instead of a real shell
  // The wait status each task ends with, in turn; 0 (exit 0) when none is left.
  std::deque<int> taskStatuses;
  // The exec errors tasks fail to start with, in turn (0: it starts); a
  // task that does not start takes no wait status and never tells the run
  // it started.
  std::deque<int> startErrors;
  // The record's lines as the run gives them (without the time).
  std::vector<std::string> record;
  int64_t waitedMs = 0;
  std::vector<int> waits;                // every wait, in order
  std::function<void(int ms)> onWait;    // called as a wait begins
  int flushes = 0;
  int checkpoints = 0;
  int framePauses = 0;
  int keyReads = 0;
  std::vector<bool> mouseChanges;
  // Called on each ReadKey before a key is taken (tests may look at the screen).
  std::function<void()> onReadKey;

  void SetEnv(const std::string& name, const std::string& value);
  void UnsetEnv(const std::string& name);
  void AddKey(int key) { keys.push_back(KeyEvent{key, 0, 0}); }
  void AddKeys(const std::string& bytes) {
    for (unsigned char c : bytes) AddKey(c);
  }

  std::string SystemName() override { return sysName; }
  std::string SystemRelease() override { return sysRelease; }
  DosDate Today() override { return date; }
  DosTime TimeOfDay() override { return time; }
  int64_t MonotonicNs() override { return monotonicNs; }
  int64_t FreeBytes() override { return freeBytes; }
  int64_t TotalBytes() override { return totalBytes; }
  std::string MountPoint() override { return mountPoint; }
  std::string GetEnv(const std::string& name) override;
  std::string CurrentDir() override;
  int ColourCount() override { return colours; }
  int Rows() override { return rows; }
  bool PlainText() override { return plain; }
  uint32_t GetFileStamp(int fd) override;
  bool SetFileStamp(int fd, uint32_t packed, std::string* reason) override;
  void KeepStampUndo(int fd) override;
  void DropStampUndo() override;
  bool UndoStamp() override;
  void Flush(Screen&) override { flushes++; }
  void ScreenCheckpoint(Screen&) override { checkpoints++; }
  void Wait(int ms) override;
  void FramePause() override { framePauses++; }
  bool KeyWaiting() override { return !kept.empty() || !keys.empty() || inputEnded; }
  KeyEvent ReadKey() override;
  void MouseReporting(bool on) override { mouseChanges.push_back(on); }
  void KeepKey(const KeyEvent& key) override { kept.push_back(key); }
  Background AskBackground() override {
    backgroundAsks++;
    return background;
  }
  TaskResult RunProgram(const std::string& path, const std::string& line) override;
  void Record(std::span<const std::string_view> fields) override {
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) line.append(i == 0 ? "" : "\t").append(fields[i]);
    record.push_back(line);
  }
  bool Recording() override { return true; }

  // Advances the scripted clock (and the date past midnight).
  void Advance(int64_t ms);
};

// Installs a fresh scripted platform, screen model, toolkit and run state for
// one in-process run; undone when it goes out of scope.
class ScriptedRun {
 public:
  ScriptedRun();
  ~ScriptedRun();
  ScriptedPlatform platform;
};
