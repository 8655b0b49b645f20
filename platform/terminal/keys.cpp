// Terminal bytes into keys.
//
// What is decoded: ordinary bytes as themselves (CR and LF both Enter), a
// lone ESC as Escape, F1, the cursor keys, Home and End in the forms that
// xterm, the Linux console and their kin send, terminfo's kf1, and SGR mouse
// presses. A cursor key, Home, End or F1 sent with a modifier (ESC [ 1 ; 5 A
// for Ctrl-Up) is taken as the plain key. Every other escape sequence is
// taken whole and dropped, so its letters never arrive as keys. A UTF-8
// letter typed on the keyboard is one key: its code page 437 code, or
// nothing when it has none. NUL is dropped.
#include "platform/terminal/keys.h"

#include "platform/display/cp437.h"

namespace {

constexpr unsigned char kEsc = 0x1B;
// A sequence that has not ended by this length is garbage; drop it.
constexpr size_t kMaxSequence = 64;

DecodeResult Key(int key, size_t consumed) { return {KeyEvent{key, 0, 0}, consumed, false}; }
DecodeResult Dropped(size_t consumed) { return {KeyEvent{}, consumed, false}; }
DecodeResult Incomplete() { return {KeyEvent{}, 0, true}; }

// The key of a final letter shared by CSI and SS3 forms, or kKeyNone.
int LetterKey(char final) {
  switch (final) {
    case 'A': return kKeyUp;
    case 'B': return kKeyDown;
    case 'C': return kKeyRight;
    case 'D': return kKeyLeft;
    case 'H': return kKeyHome;
    case 'F': return kKeyEnd;
    default: return kKeyNone;
  }
}

// The parameters before the first ";" as a number; -1 when empty or not a
// plain number (a private marker such as "<" or "?").
int FirstParam(std::string_view params) {
  std::string_view first = params.substr(0, params.find(';'));
  if (first.empty() || first.size() > 5) return -1;
  int n = 0;
  for (char c : first) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

bool PlainParams(std::string_view params) {
  for (char c : params)
    if (!((c >= '0' && c <= '9') || c == ';')) return false;
  return true;
}

// The numbers of an SGR mouse report's "<b;x;y"; false when malformed.
bool MouseParams(std::string_view params, int out[3]) {
  if (params.empty() || params[0] != '<') return false;
  int idx = 0;
  int value = 0;
  bool digits = false;
  for (size_t i = 1; i <= params.size(); ++i) {
    if (i == params.size() || params[i] == ';') {
      if (!digits || idx >= 3) return false;
      out[idx++] = value;
      value = 0;
      digits = false;
    } else if (params[i] >= '0' && params[i] <= '9') {
      if (value > 100000) return false;
      value = value * 10 + (params[i] - '0');
      digits = true;
    } else {
      return false;
    }
  }
  return idx == 3;
}

DecodeResult MouseReport(std::string_view params, char final, size_t consumed) {
  int p[3];
  if (final != 'M' || !MouseParams(params, p)) return Dropped(consumed);  // release or garbage
  int button = p[0] & ~(4 | 8 | 16);  // shift, meta and control do not matter
  int key;
  switch (button) {
    case 0: key = kMouseLeft; break;
    case 2: key = kMouseRight; break;
    case 64: key = kMouseWheelUp; break;
    case 65: key = kMouseWheelDown; break;
    default: return Dropped(consumed);  // middle button, motion (32), others
  }
  if (p[1] < 1 || p[2] < 1) return Dropped(consumed);
  return {KeyEvent{key, p[1], p[2]}, consumed, false};
}

// ESC [ params intermediates final, with bytes[0..1] = ESC [.
DecodeResult Csi(std::string_view bytes, bool more) {
  size_t i = 2;
  // The Linux console's F1-F5: ESC [ [ A-E.
  if (bytes.size() > 2 && bytes[2] == '[') {
    if (bytes.size() < 4) return more ? Incomplete() : Dropped(3);
    if (bytes[3] == 'A') return Key(kKeyF1, 4);
    return Dropped(bytes[3] >= 0x40 && bytes[3] <= 0x7E ? 4 : 3);
  }
  size_t paramsEnd = i;
  while (true) {
    if (i >= bytes.size()) {
      if (more && i < kMaxSequence) return Incomplete();
      return Dropped(i);
    }
    auto c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x30 && c <= 0x3F) {  // parameter byte
      if (paramsEnd != i) return Dropped(i);  // a parameter after an intermediate
      paramsEnd = ++i;
    } else if (c >= 0x20 && c <= 0x2F) {  // intermediate byte
      ++i;
    } else if (c >= 0x40 && c <= 0x7E) {  // final byte
      ++i;
      break;
    } else {
      // Not part of any sequence (a control code, ESC, a high byte): drop
      // what came before it and decode it on its own.
      return Dropped(i);
    }
    if (i >= kMaxSequence) return Dropped(i);
  }
  std::string_view params = bytes.substr(2, paramsEnd - 2);
  bool intermediates = i - 1 > paramsEnd;
  char final = bytes[i - 1];
  if (!params.empty() && params[0] == '<' && !intermediates) return MouseReport(params, final, i);
  if (intermediates || !PlainParams(params)) return Dropped(i);
  int first = FirstParam(params);
  if (final == '~') {
    switch (first) {
      case 11: return Key(kKeyF1, i);
      case 1:
      case 7: return Key(kKeyHome, i);
      case 4:
      case 8: return Key(kKeyEnd, i);
      default: return Dropped(i);  // other keys, bracketed-paste marks
    }
  }
  // Letters: with no parameters, or "1;modifier" for a modified key. A
  // cursor report (ESC [ row ; col R) has no letter key and is dropped.
  if (!params.empty() && first != 1) return Dropped(i);
  if (final == 'P' && !params.empty()) return Key(kKeyF1, i);  // ESC [ 1 ; m P
  int key = LetterKey(final);
  return key == kKeyNone ? Dropped(i) : Key(key, i);
}

// ESC O [modifier digits] final, with bytes[0..1] = ESC O.
DecodeResult Ss3(std::string_view bytes, bool more) {
  size_t i = 2;
  while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9' && i < 6) ++i;
  if (i >= bytes.size()) return more ? Incomplete() : Dropped(i);
  auto c = static_cast<unsigned char>(bytes[i]);
  if (c < 0x40 || c > 0x7E) return Dropped(i);
  ++i;
  if (c == 'P') return Key(kKeyF1, i);
  int key = LetterKey(static_cast<char>(c));
  return key == kKeyNone ? Dropped(i) : Key(key, i);
}

DecodeResult Escape(std::string_view bytes, bool more, std::string_view kf1) {
  // terminfo's F1, when it is an escape sequence (a printable kf1 would take
  // a letter away from the keyboard).
  if (kf1.size() >= 2 && static_cast<unsigned char>(kf1[0]) == kEsc) {
    if (bytes.starts_with(kf1)) return Key(kKeyF1, kf1.size());
    if (more && kf1.starts_with(bytes)) return Incomplete();
  }
  if (bytes.size() == 1) return more ? Incomplete() : Key(kKeyEscape, 1);
  if (bytes[1] == '[') return Csi(bytes, more);
  if (bytes[1] == 'O') return Ss3(bytes, more);
  // ESC and a printable byte is what a terminal sends for Alt and that key:
  // a key the program has no use for, read whole and dropped, never seen as
  // Escape plus a letter (Alt+X must not abort the menu).
  auto next = static_cast<unsigned char>(bytes[1]);
  if (next >= 0x20 && next <= 0x7E) return Dropped(2);
  // ESC and a control byte (another ESC, Enter): Escape, then that byte.
  return Key(kKeyEscape, 1);
}

// A byte of 128 or more: a UTF-8 letter, or a code page 437 code.
DecodeResult HighByte(std::string_view bytes, bool more) {
  auto b0 = static_cast<unsigned char>(bytes[0]);
  size_t len = b0 > 0xF4 ? 1 : b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 ? 2 : 1;
  if (len > 1) {
    size_t have = 1;
    while (have < len && have < bytes.size() &&
           (static_cast<unsigned char>(bytes[have]) & 0xC0) == 0x80)
      ++have;
    if (have == bytes.size() && have < len && more) return Incomplete();
    if (have == len) {
      std::string cp = Cp437FromOutside(bytes.substr(0, len));
      if (cp.size() == 1) {
        auto code = static_cast<unsigned char>(cp[0]);
        // A letter with no code page 437 form, or one whose glyph is a
        // control code, is no key.
        if (cp[0] == '?' || code < 32) return Dropped(len);
        return Key(code, len);
      }
    }
  }
  return Key(b0, 1);  // not UTF-8: the byte is the code itself
}

}  // namespace

DecodeResult DecodeKey(std::string_view bytes, bool more, std::string_view kf1) {
  if (bytes.empty()) return Dropped(0);
  auto b0 = static_cast<unsigned char>(bytes[0]);
  // NUL (Ctrl-@) is dropped: a 0 key means "an extended key follows" to a
  // reader of PC keys, and would make the next byte a scan code.
  if (b0 == 0) return Dropped(1);
  if (b0 == kEsc) return Escape(bytes, more, kf1);
  if (b0 == '\r' || b0 == '\n') return Key(kKeyEnter, 1);
  if (b0 >= 0x80) return HighByte(bytes, more);
  return Key(b0, 1);
}
