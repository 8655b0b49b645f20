// The keyboard: bytes from the key descriptor decoded into keys, with the
// lone-Escape wait. The same whether the keys come from a terminal or not.
#pragma once
#include <deque>
#include <string>

#include "platform/terminal/keys.h"

// How long a lone ESC waits for the rest of a sequence before it is Escape.
constexpr int kEscapeWaitMs = 50;

class Keyboard {
 public:
  explicit Keyboard(int fd = 0) : fd_(fd) {}
  // Terminfo's F1 string (may be empty).
  void SetKf1(std::string kf1) { kf1_ = std::move(kf1); }
  // Mouse reports are keys only while the menu asks for them; otherwise
  // they are read whole and dropped.
  void SetMouseWanted(bool on) { mouseWanted_ = on; }
  // A key is ready, or the input has ended (so waits for a key end).
  bool KeyWaiting();
  // Waits for a key; kKeyEndOfInput once the input has ended.
  KeyEvent ReadKey();

 private:
  // Reads what there is, waiting up to timeoutMs (-1: until something
  // comes); false when no byte came.
  bool Fill(int timeoutMs);
  // Turns buffered bytes into keys; a begun sequence waits a little for
  // the rest.
  void Decode();

  int fd_;
  std::string kf1_;
  bool mouseWanted_ = false;
  bool ended_ = false;
  std::string buffer_;
  std::deque<KeyEvent> ready_;
};
