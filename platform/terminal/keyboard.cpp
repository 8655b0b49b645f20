#include "platform/terminal/keyboard.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/terminal/terminal.h"

bool Keyboard::ReadByte(int timeoutMs, char* byte) {
  if (ended_) return false;
  if (!TerminalWaitFor(fd_, timeoutMs)) return false;
  for (;;) {
    ssize_t n = read(fd_, byte, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;  // it is readable: the read does not block
    if (n == 0 || errno != EAGAIN) ended_ = true;  // end of input, or a hung-up terminal
    return false;
  }
}

void Keyboard::SkipRest() {
  while (skip_ != Skip::None) {
    char byte;
    bool got = ReadByte(kSequenceSilenceMs, &byte);
    if (got) sequence_ += byte;
    SkipResult s = SkipOn(sequence_, skip_, got);
    sequence_.erase(0, s.consumed);
    skip_ = s.next;
  }
}

bool Keyboard::Accept(const KeyEvent& event) {
  if (event.key == kKeyNone) return false;
  if (event.key == kReplyAttributes) repliesOwed_ = false;
  if (IsReply(event.key)) return repliesWanted_;
  if (IsMouseEvent(event.key)) {
    if (!mouseWanted_) return false;
    if (event.key == kMouseLeft || event.key == kMouseRight) buttonDown_ = true;
    if (event.key == kMouseRelease) buttonDown_ = false;
  }
  return true;
}

bool Keyboard::Next(int timeoutMs) {
  for (;;) {
    SkipRest();
    char byte;
    if (sequence_.empty()) {
      if (!ReadByte(timeoutMs, &byte)) return false;
      sequence_ += byte;
    }
    DecodeResult r = DecodeKey(sequence_, !ended_, kf1_);
    if (r.incomplete) {
      // An ESC alone or with the byte that opens a string may be a key of
      // its own (Escape, Alt+]): a short wait. A string under way: until
      // the input falls silent. A CSI or SS3 sequence: until its final
      // byte, however long, since a slow link may hold back its rest; this
      // read gives up at its own time, and the next goes on with it.
      int wait = r.wait == Wait::Escape ? kEscapeWaitMs : r.wait == Wait::Silence ? kSequenceSilenceMs : timeoutMs;
      if (ReadByte(wait, &byte)) {
        sequence_ += byte;
        continue;
      }
      if (r.wait == Wait::Final && !ended_) return false;
      r = DecodeKey(sequence_, false, kf1_);
    }
    // Never stall on bytes the decoder takes nothing of.
    sequence_.erase(0, r.consumed == 0 ? 1 : r.consumed);
    skip_ = r.skip;
    if (Accept(r.event)) {
      pending_ = r.event;
      return true;
    }
  }
}

bool Keyboard::KeyWaiting() {
  if (!held_.empty() || pending_ || ended_) return true;
  return Next(0) || ended_;
}

KeyEvent Keyboard::ReadKey() {
  if (!held_.empty()) {
    KeyEvent k = held_.front();
    held_.pop_front();
    return k;
  }
  while (!pending_ && !Next(-1)) {
    if (ended_) return KeyEvent{kKeyEndOfInput, 0, 0};
  }
  KeyEvent k = *pending_;
  pending_.reset();
  return k;
}

void Keyboard::TakeMouseRelease(int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (pending_ && IsMouseEvent(pending_->key)) pending_.reset();
    if (pending_ || !buttonDown_ || ended_) break;  // a key that came first stays
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !Next(static_cast<int>(left.count()))) break;
  }
  buttonDown_ = false;
}

bool Keyboard::ReadInputWithin(int timeoutMs, KeyEvent* event) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!pending_) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || ended_) return false;
    Next(static_cast<int>(left.count()));
  }
  *event = *pending_;
  pending_.reset();
  return true;
}

void Keyboard::DropEarlyMouse() {
  // Decoding drops what is not wanted and stops at the first key, so only
  // the bytes of the reports and of that key are taken.
  if (!mouseWanted_ && held_.empty() && !pending_) Next(0);
}

bool Keyboard::BytesWaiting() {
  return !held_.empty() || pending_ || !sequence_.empty() || (!ended_ && TerminalWaitFor(fd_, 0));
}
