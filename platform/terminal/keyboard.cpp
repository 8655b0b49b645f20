#include "platform/terminal/keyboard.h"

#include <unistd.h>

#include <cerrno>

#include "platform/terminal/terminal.h"

namespace {

bool IsMouse(int key) { return key >= kMouseLeft && key <= kMouseWheelDown; }

}  // namespace

bool Keyboard::Fill(int timeoutMs) {
  if (ended_) return false;
  if (!TerminalWaitFor(fd_, timeoutMs)) return false;
  char buf[4096];
  ssize_t n = read(fd_, buf, sizeof buf);
  if (n > 0) {
    buffer_.append(buf, static_cast<size_t>(n));
    return true;
  }
  if (n == 0 || (errno != EINTR && errno != EAGAIN)) ended_ = true;  // end of input, or a hung-up terminal
  return false;
}

void Keyboard::Decode() {
  while (!buffer_.empty()) {
    DecodeResult r = DecodeKey(buffer_, true, kf1_);
    if (r.incomplete) {
      if (Fill(kEscapeWaitMs)) continue;  // the rest came: decode again
      r = DecodeKey(buffer_, false, kf1_);
    }
    // Never stall on bytes the decoder takes nothing of.
    size_t used = r.consumed == 0 ? 1 : r.consumed;
    buffer_.erase(0, used);
    int key = r.event.key;
    if (key == kKeyNone) continue;
    if (IsMouse(key) && !mouseWanted_) continue;
    ready_.push_back(r.event);
  }
}

bool Keyboard::KeyWaiting() {
  if (!ready_.empty() || ended_) return true;
  while (ready_.empty() && Fill(0)) Decode();
  return !ready_.empty() || ended_;
}

KeyEvent Keyboard::ReadKey() {
  for (;;) {
    if (!ready_.empty()) {
      KeyEvent k = ready_.front();
      ready_.pop_front();
      return k;
    }
    if (ended_) {
      Decode();
      if (ready_.empty()) return KeyEvent{kKeyEndOfInput, 0, 0};
      continue;
    }
    if (Fill(-1)) Decode();
  }
}
