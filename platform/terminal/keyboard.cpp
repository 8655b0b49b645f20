#include "platform/terminal/keyboard.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "platform/terminal/terminal.h"

namespace {

using Clock = std::chrono::steady_clock;

int MsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

bool Keyboard::ReadByte(int timeoutMs, char* byte) {
  if (ended_) return false;
  if (!TerminalWaitFor(fd_, timeoutMs)) return false;
  for (;;) {
    ssize_t n = read(fd_, byte, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;  // it is readable: the read does not block
    if (n == 0 || errno != EAGAIN) {
      ended_ = true;  // end of input, or a hung-up terminal
      // A terminal in raw mode has no end of input: it was hung up, and
      // the run ends as its SIGHUP ends it, not as if Escape was pressed.
      if (terminal_ && (n == 0 || errno == EIO)) TerminalHungUp();
    }
    return false;
  }
}

void Keyboard::Take(size_t n) {
  n = std::min(n, sequence_.size());
  sequence_.erase(0, n);
  early_ -= std::min(early_, n);
  openedOwed_ = false;
}

bool Keyboard::SkipRest(int timeoutMs) {
  const auto pasteSilence = std::chrono::milliseconds(kPasteSilenceMs);
  while (skip_ != Skip::None) {
    // A paste gives up its end mark after a long silence; a CSI or a string
    // is read to its end whatever the gaps.
    int wait = timeoutMs;
    if (skip_ == Skip::Paste) {
      int quiet = MsLeft(lastSkipped_ + pasteSilence);
      wait = timeoutMs < 0 ? quiet : std::min(timeoutMs, quiet);
    }
    char byte;
    bool got = ReadByte(wait, &byte);
    if (got) {
      sequence_ += byte;
      lastSkipped_ = Clock::now();
    } else if (!ended_ && (skip_ != Skip::Paste || MsLeft(lastSkipped_ + pasteSilence) > 0)) {
      return false;
    }
    SkipResult s = SkipOn(sequence_, skip_, got);
    Take(s.consumed);
    skip_ = s.next;
  }
  return true;
}

bool Keyboard::Accept(const KeyEvent& event, bool early) {
  if (event.key == kKeyNone) return false;
  if (event.key == kReplyAttributes) repliesOwed_ = false;
  if (IsReply(event.key)) return repliesWanted_;
  if (IsMouseEvent(event.key)) {
    if (!mouseWanted_ || early) return false;
    if (event.key == kMouseLeft || event.key == kMouseRight) buttonDown_ = true;
    if (event.key == kMouseRelease) buttonDown_ = false;
  }
  return true;
}

int Keyboard::WaitFor(Wait wait, int timeoutMs) const {
  // An ESC alone or with the byte that opens a string may be a key of its
  // own (Escape, Alt+]): a short wait, but the opener of the answer a
  // terminal owes waits for the rest. A UTF-8 character: until the input
  // falls silent. A CSI, SS3 or string under way: to its end, however long,
  // since a slow link may hold back its rest; this read gives up at its
  // own time, and the next goes on with it.
  switch (wait) {
    case Wait::Escape: return kEscapeWaitMs;
    case Wait::Opener: return repliesOwed_ || openedOwed_ ? timeoutMs : kEscapeWaitMs;
    case Wait::Silence: return kSequenceSilenceMs;
    case Wait::Final: return timeoutMs;
  }
  return timeoutMs;
}

bool Keyboard::Next(int timeoutMs) {
  for (;;) {
    if (!SkipRest(timeoutMs)) return false;
    char byte;
    if (sequence_.empty()) {
      if (!ReadByte(timeoutMs, &byte)) return false;
      sequence_ += byte;
    }
    DecodeResult r = DecodeKey(sequence_, !ended_, kf1_);
    if (r.incomplete) {
      if (r.wait == Wait::Opener && repliesOwed_) openedOwed_ = true;
      bool waitsOn = r.wait == Wait::Final || (r.wait == Wait::Opener && openedOwed_);
      if (ReadByte(WaitFor(r.wait, timeoutMs), &byte)) {
        sequence_ += byte;
        continue;
      }
      if (waitsOn && !ended_) return false;
      r = DecodeKey(sequence_, false, kf1_);
    }
    const bool early = early_ > 0;
    // Never stall on bytes the decoder takes nothing of.
    Take(r.consumed == 0 ? 1 : r.consumed);
    skip_ = r.skip;
    if (skip_ != Skip::None) lastSkipped_ = Clock::now();
    if (Accept(r.event, early)) {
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
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (pending_ && IsMouseEvent(pending_->key)) pending_.reset();
    if (pending_ || !buttonDown_ || ended_) break;  // a key that came first stays
    int left = MsLeft(deadline);
    if (left <= 0 || !Next(left)) break;
  }
  buttonDown_ = false;
}

bool Keyboard::ReadInputWithin(int timeoutMs, KeyEvent* event) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!pending_) {
    int left = MsLeft(deadline);
    if (left <= 0 || ended_) return false;
    Next(left);
  }
  *event = *pending_;
  pending_.reset();
  return true;
}

bool Keyboard::KeyWithin(int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (held_.empty() && !pending_ && !ended_) {
    int left = MsLeft(deadline);
    if (left <= 0) return false;
    Next(left);
  }
  return true;
}

void Keyboard::DropEarlyMouse() {
  if (mouseWanted_) return;
  int queued = 0;
  if (ioctl(fd_, FIONREAD, &queued) != 0 || queued < 0) queued = 0;
  early_ = sequence_.size() + static_cast<size_t>(queued);
}

bool Keyboard::BytesWaiting() {
  return !held_.empty() || pending_ || !sequence_.empty() || (!ended_ && TerminalWaitFor(fd_, 0));
}
