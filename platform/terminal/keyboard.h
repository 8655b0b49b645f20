// The keyboard: bytes from the key descriptor decoded into keys, with the
// lone-Escape wait. The same whether the keys come from a terminal or not.
//
// Only the bytes of the key being decoded are taken from the descriptor, one
// at a time: whatever is typed ahead stays queued in the terminal or the
// pipe, for the next prompt or for the task that runs next.
#pragma once
#include <unistd.h>

#include <chrono>
#include <deque>
#include <optional>
#include <string>

#include "platform/terminal/keys.h"

// How long a lone ESC, or an ESC and the byte that opens a string, waits
// for more before it is Escape, or Alt and that key (the second, while the
// terminal owes a reply, waits as long as it takes). After ESC [ or ESC O,
// and in a string begun, the rest is waited for however long it takes.
constexpr int kEscapeWaitMs = 50;
// How long a begun UTF-8 character waits for its next byte before it is
// taken as cut: no key typed after it is held back for longer.
constexpr int kSequenceSilenceMs = 1000;
// How long a paste may fall silent before its end mark is given up: a slow
// link may stall it for seconds, and its content is never keys.
constexpr int kPasteSilenceMs = 10000;
// How long the release of a button still held is waited for before the
// mouse is let go.
constexpr int kMouseReleaseWaitMs = 1000;

class Keyboard {
 public:
  explicit Keyboard(int fd = 0) : fd_(fd), terminal_(isatty(fd) == 1) {}
  // The keys come from a terminal (asked once, when made).
  bool FromTerminal() const { return terminal_; }
  // Terminfo's F1 string (may be empty).
  void SetKf1(std::string kf1) { kf1_ = std::move(kf1); }
  // Mouse reports are keys only while the menu asks for them; otherwise
  // they are read whole and dropped.
  void SetMouseWanted(bool on) { mouseWanted_ = on; }
  // The terminal's replies to a query are events only while they are
  // awaited; otherwise they are read whole and dropped.
  void SetRepliesWanted(bool on) { repliesWanted_ = on; }
  // A query has gone out: its answers are owed until the attributes reply
  // (DA1) that ends them is read, awaited or not (or until given up). While
  // they are, an ESC and the byte that opens a string wait for the rest.
  void SetRepliesOwed(bool owed) { repliesOwed_ = owed; }
  bool RepliesOwed() const { return repliesOwed_; }
  // A key is ready, or the input has ended (so waits for a key end).
  bool KeyWaiting();
  // Waits for a key; kKeyEndOfInput once the input has ended.
  KeyEvent ReadKey();
  // Waits up to timeoutMs for an event from the input (the kept keys stay
  // where they are); false when none came.
  bool ReadInputWithin(int timeoutMs, KeyEvent* event);
  // Waits up to timeoutMs for a key (or the end of input), decoding as the
  // bytes come, so that a lone ESC is Escape 50 ms after it came.
  bool KeyWithin(int timeoutMs);
  // A key read while the program waited for something else: handed out
  // again, in the order kept, before anything still to be read.
  void Keep(const KeyEvent& key) { held_.push_back(key); }
  // Marks what has already come in (what is being decoded and what waits to
  // be read) as come before the menu: a mouse report that begins there is
  // dropped when read, wherever it stands among the keys. Called before
  // mouse reports are wanted; nothing is read here, so type-ahead stays
  // for the task.
  void DropEarlyMouse();
  // Bytes have come in that no read has taken yet.
  bool BytesWaiting();
  // When a button was pressed and not yet let go, waits up to timeoutMs for
  // its release report and drops it, so that it never reaches what reads the
  // input next. A key that comes first stays for the next read.
  void TakeMouseRelease(int timeoutMs);

 private:
  // One byte, waiting up to timeoutMs (-1: until one comes); false when
  // none came or the input has ended.
  bool ReadByte(int timeoutMs, char* byte);
  // Decodes the next event into pending_, waiting up to timeoutMs for its
  // first byte; false when none came.
  bool Next(int timeoutMs);
  // Reads on to the end of a sequence too long to keep, waiting up to
  // timeoutMs for each byte; false when none came and it goes on.
  bool SkipRest(int timeoutMs);
  // How long the next byte of the front's sequence is waited for.
  int WaitFor(Wait wait, int timeoutMs) const;
  // Takes n bytes from the front of what is being decoded.
  void Take(size_t n);
  // Whether the event is one to hand out (mouse events only when wanted,
  // and not ones that came before the menu).
  bool Accept(const KeyEvent& event, bool early);

  int fd_;
  bool terminal_;
  std::string kf1_;
  bool mouseWanted_ = false;
  bool repliesWanted_ = false;
  bool repliesOwed_ = false;
  bool buttonDown_ = false;
  bool ended_ = false;
  std::string sequence_;  // the bytes read of the key being decoded
  // The front's opener came while a reply was owed: it waits for the rest
  // after the wait for the replies has ended too.
  bool openedOwed_ = false;
  // Bytes from the front of sequence_ on that came before the menu.
  size_t early_ = 0;
  Skip skip_ = Skip::None;
  std::chrono::steady_clock::time_point lastSkipped_{};
  std::optional<KeyEvent> pending_;
  std::deque<KeyEvent> held_;
};
