// Terminal bytes into keys.
//
// What is decoded: ordinary bytes as themselves (CR and LF both Enter), a
// lone ESC as Escape, F1, the cursor keys, Home and End in the forms that
// xterm, the Linux console and their kin send, terminfo's kf1, and mouse
// reports in their three forms. Every other key that sends a sequence
// (function keys, Insert, Delete, Page Up/Down, Alt and a key) is read
// whole as kKeyOther. What a terminal sends of its own accord (replies to
// queries, OSC, DCS, APC, PM and SOS strings, paste marks) is read whole and
// dropped, so none of its bytes ever arrives as a key. A UTF-8 letter typed
// on the keyboard is one key: its code page 437 code, or nothing when it
// has none. NUL is dropped.
#include "platform/terminal/keys.h"

#include "platform/display/cp437.h"
#include "platform/terminal/key_csi.h"

namespace keydecode {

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

}  // namespace keydecode

namespace {

using namespace keydecode;

constexpr unsigned char kBel = 0x07;

bool OpensString(unsigned char c) { return c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X'; }

// ESC O [modifier digits] final, with bytes[0..2] = ESC O and one more.
DecodeResult Ss3(std::string_view bytes, bool more) {
  size_t i = 2;
  while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9' && i < 6) ++i;
  if (i >= bytes.size()) return more ? Incomplete() : Dropped(i);
  auto c = static_cast<unsigned char>(bytes[i]);
  if (c < 0x40 || c > 0x7E) return i == 2 ? Key(kKeyOther, 2) : Dropped(i);  // Alt+O, then that byte
  ++i;
  if (c == 'P') return Key(kKeyF1, i);
  int key = LetterKey(static_cast<char>(c));
  return Key(key == kKeyNone ? kKeyOther : key, i);  // F2-F4, the application keypad
}

// OSC, DCS, APC, PM or SOS: up to BEL or ST (ESC \), or cancelled by CAN
// or SUB. An ESC that does not begin ST ends the string and begins what
// follows.
DecodeResult ControlString(std::string_view bytes, bool more) {
  for (size_t i = 2; i < bytes.size(); ++i) {
    auto c = static_cast<unsigned char>(bytes[i]);
    if (c == kBel || c == kCan || c == kSub) return Dropped(i + 1);
    if (c == kEsc && i + 1 < bytes.size()) return Dropped(bytes[i + 1] == '\\' ? i + 2 : i);
  }
  if (!more) return Dropped(bytes.size());
  if (bytes.size() < kMaxKeptSequence) return Incomplete();
  // A trailing ESC stays: it may be the first half of ST.
  bool escLast = static_cast<unsigned char>(bytes.back()) == kEsc;
  return Skipping(bytes.size() - (escLast ? 1 : 0), Skip::String);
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

DecodeResult Escape(std::string_view bytes, bool more, std::string_view kf1) {
  // terminfo's F1, when it is an escape sequence (a printable kf1 would take
  // a letter away from the keyboard).
  if (kf1.size() >= 2 && static_cast<unsigned char>(kf1[0]) == kEsc) {
    if (bytes.starts_with(kf1)) return Key(kKeyF1, kf1.size());
    if (more && kf1.starts_with(bytes)) return Incomplete();
  }
  if (bytes.size() == 1) return more ? Incomplete() : Key(kKeyEscape, 1);
  auto next = static_cast<unsigned char>(bytes[1]);
  bool opener = next == '[' || next == 'O' || OpensString(next);
  // Alt+[, Alt+O, Alt+], Alt+P, ... send what opens a sequence: the pair
  // with nothing after it in time is that key.
  if (opener && bytes.size() == 2) return more ? Incomplete() : Key(kKeyOther, 2);
  if (next == '[') return Csi(bytes, more);
  if (next == 'O') return Ss3(bytes, more);
  if (OpensString(next)) return ControlString(bytes, more);
  // ESC and a printable byte is Alt and that key, never Escape plus a
  // letter (Alt+X must not abort the menu); the same for a UTF-8 letter.
  if (next >= 0x20 && next <= 0x7F) return Key(kKeyOther, 2);
  if (next >= 0x80) {
    DecodeResult letter = HighByte(bytes.substr(1), more);
    return letter.incomplete ? letter : Key(kKeyOther, 1 + letter.consumed);
  }
  // ESC and a control byte (another ESC, Enter): Escape, then that byte.
  return Key(kKeyEscape, 1);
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

SkipResult SkipOn(std::string_view bytes, Skip state, bool more) {
  if (state == Skip::None) return {0, Skip::None};
  for (size_t i = 0; i < bytes.size() && state != Skip::None; ++i) {
    auto c = static_cast<unsigned char>(bytes[i]);
    if (c == kCan || c == kSub) return {i + 1, Skip::None};
    if (state == Skip::Csi) {
      if (c >= 0x40 && c <= 0x7E) return {i + 1, Skip::None};
      if (c < 0x20 || c > 0x3F) return {i, Skip::None};  // not the sequence's
      continue;
    }
    if (c == kBel) return {i + 1, Skip::None};
    if (c == kEsc) {
      if (i + 1 < bytes.size()) return {bytes[i + 1] == '\\' ? i + 2 : i, Skip::None};
      return more ? SkipResult{i, state} : SkipResult{i + 1, Skip::None};
    }
  }
  return {bytes.size(), more ? state : Skip::None};
}
