// The platform of a look that draws nothing: the host's facts and the
// file's stamp, but no screen, no waits, no keys, no tasks and no record.
#pragma once
#include <string>

#include "platform/platform.h"

class QuietPlatform : public Platform {
 public:
  std::string SystemName() override { return ""; }
  std::string SystemRelease() override { return ""; }
  DosDate Today() override;
  DosTime TimeOfDay() override;
  int64_t MonotonicNs() override;
  int64_t FreeBytes() override { return -1; }
  int64_t TotalBytes() override { return -1; }
  std::string MountPoint() override { return "/"; }
  std::string GetEnv(const std::string& name) override;
  std::string CurrentDir() override;

  int ColourCount() override { return 0; }
  int Rows() override { return 25; }
  bool PlainText() override { return true; }

  uint32_t GetFileStamp(int fd) override;
  bool SetFileStamp(int fd, uint32_t packed, std::string* reason) override;

  void Flush(Screen&) override {}
  void ScreenCheckpoint(Screen&) override {}
  void Wait(int) override {}
  void FramePause() override {}
  bool KeyWaiting() override { return true; }
  KeyEvent ReadKey() override { return KeyEvent{kKeyEndOfInput, 0, 0}; }
  void MouseReporting(bool) override {}
  void KeepKey(const KeyEvent&) override {}  // it reads none
  Background AskBackground() override { return Background::Unknown; }
  TaskResult RunProgram(const std::string&, const std::string&) override { return TaskResult{-1, 0}; }

 private:
  std::string cwd_;
};

