// Terminal bytes into keys.
//
// What is decoded: ordinary bytes as themselves (CR and LF both Enter), a
// lone ESC as Escape, F1, the cursor keys, Home and End in the forms that
// xterm, the Linux console and their kin send, terminfo's kf1, and mouse
// reports in their three forms. Every other key that sends a sequence
// (function keys, Insert, Delete, Page Up/Down, Alt and a key) is read
// whole as kKeyOther. What a terminal sends of its own accord (replies to
// queries, OSC, DCS, APC, PM and SOS strings, paste marks) is read whole and
// dropped, so none of its bytes ever arrives as a key; a bracketed paste
// goes whole, marks and content. A UTF-8 character typed on the keyboard is
// one key: its code page 437 code, or kKeyOther when it has none. The 8-bit
// controls stand for their ESC pairs. NUL is dropped.
#include "platform/terminal/keys.h"

#include "platform/text/cp437.h"
#include "platform/terminal/key_csi.h"

namespace {

// The length of the valid UTF-8 character of two or more bytes at the front
// of bytes; 0 when none begins there; -1 when one begins but is cut short.
int Utf8Length(std::string_view bytes) {
  auto b = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  unsigned char b0 = b(0);
  size_t len = b0 >= 0xC2 && b0 <= 0xDF ? 2 : b0 >= 0xE0 && b0 <= 0xEF ? 3 : b0 >= 0xF0 && b0 <= 0xF4 ? 4 : 0;
  if (len == 0) return 0;
  // The second byte's range rules out overlong forms, surrogates and code
  // points past U+10FFFF.
  unsigned char lo = b0 == 0xE0 ? 0xA0 : b0 == 0xF0 ? 0x90 : 0x80;
  unsigned char hi = b0 == 0xED ? 0x9F : b0 == 0xF4 ? 0x8F : 0xBF;
  for (size_t i = 1; i < len; ++i) {
    if (i >= bytes.size()) return -1;
    unsigned char c = b(i);
    if (i == 1 ? (c < lo || c > hi) : (c & 0xC0) != 0x80) return 0;
  }
  return static_cast<int>(len);
}

}  // namespace

namespace keydecode {

int HighCharLength(std::string_view bytes, bool more) {
  int len = Utf8Length(bytes);
  if (len != 0) return len;
  auto b0 = static_cast<unsigned char>(bytes[0]);
  size_t claimed = b0 >= 0xC0 && b0 <= 0xDF ? 1 : b0 >= 0xE0 && b0 <= 0xEF ? 2 : b0 >= 0xF0 && b0 <= 0xF7 ? 3 : 0;
  size_t n = 1;
  while (n <= claimed && n < bytes.size() && (static_cast<unsigned char>(bytes[n]) & 0xC0) == 0x80) ++n;
  if (more && n <= claimed && n == bytes.size()) return -1;  // more of it may come
  return static_cast<int>(n);
}

}  // namespace keydecode

namespace {

using namespace keydecode;

constexpr unsigned char kBel = 0x07;
constexpr unsigned char kSt8 = 0x9C;  // ST in its 8-bit form

bool OpensString(unsigned char c) { return c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X'; }

// The length of an 8-bit control at the front: a byte of 0x80-0x9F (one not
// inside a UTF-8 character, as the front never is), or U+0080-U+009F in
// UTF-8. 0 when the front is none; -1 when it may be one but is cut.
int C1Length(std::string_view bytes, bool more) {
  auto b0 = static_cast<unsigned char>(bytes[0]);
  if (b0 >= 0x80 && b0 <= 0x9F) return 1;
  if (b0 != 0xC2) return 0;
  if (bytes.size() < 2) return more ? -1 : 0;
  auto b1 = static_cast<unsigned char>(bytes[1]);
  return b1 >= 0x80 && b1 <= 0x9F ? 2 : 0;
}

// The keypad in application mode: SS3 p-y are 0-9, SS3 M Enter, and the
// signs around them.
int KeypadKey(unsigned char c) {
  if (c >= 'p' && c <= 'y') return '0' + (c - 'p');
  if (c == 'M') return kKeyEnter;
  if (c >= 'j' && c <= 'o') return "*+,-./"[c - 'j'];
  if (c == 'X') return '=';
  return kKeyNone;
}

// ESC O [modifier digits] final, with bytes[0..2] = ESC O and one more.
DecodeResult Ss3(std::string_view bytes, bool more) {
  size_t i = 2;
  while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9' && i < 6) ++i;
  if (i >= bytes.size()) return more ? Incomplete(Wait::Final) : Dropped(i);
  auto c = static_cast<unsigned char>(bytes[i]);
  if (c < 0x40 || c > 0x7E) return i == 2 ? Key(kKeyOther, 2) : Dropped(i);  // Alt+O, then that byte
  ++i;
  if (c == 'P') return Key(kKeyF1, i);
  int key = LetterKey(static_cast<char>(c));
  // rxvt's Ctrl and a cursor key: ESC O a-d.
  if (key == kKeyNone && c >= 'a' && c <= 'd') key = LetterKey(static_cast<char>(c - 'a' + 'A'));
  if (key == kKeyNone) key = KeypadKey(c);
  return Key(key == kKeyNone ? kKeyOther : key, i);  // F2-F4 and the like
}

// A hex colour field of 1-4 digits, as a fraction of its full scale.
bool ColourField(std::string_view f, double* out) {
  if (f.empty() || f.size() > 4) return false;
  unsigned value = 0;
  for (char c : f) {
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return false;
    value = value * 16 + static_cast<unsigned>(d);
  }
  *out = value / static_cast<double>((1u << (4 * f.size())) - 1);
  return true;
}

// "11;rgb:R/G/B", the background colour: light or dark by its luminance
// (Rec. 709 weights) against half of full scale. kKeyNone for any other
// string.
int BackgroundReply(std::string_view content) {
  constexpr std::string_view kHead = "11;rgb:";
  if (!content.starts_with(kHead)) return kKeyNone;
  content.remove_prefix(kHead.size());
  double rgb[3];
  for (int i = 0; i < 3; ++i) {
    size_t slash = content.find('/');
    if ((i < 2) != (slash != std::string_view::npos)) return kKeyNone;
    if (!ColourField(content.substr(0, slash), &rgb[i])) return kKeyNone;
    content.remove_prefix(i < 2 ? slash + 1 : content.size());
  }
  double luminance = 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
  return luminance > 0.5 ? kReplyLightBackground : kReplyDarkBackground;
}

// A whole string: only the background reply is anything.
DecodeResult StringEnd(std::string_view bytes, size_t contentEnd, size_t consumed) {
  if (bytes[1] != ']') return Dropped(consumed);
  int reply = BackgroundReply(bytes.substr(2, contentEnd - 2));
  return reply == kKeyNone ? Dropped(consumed) : Key(reply, consumed);
}

// OSC, DCS, APC, PM or SOS: up to ST (ESC \ or its 8-bit forms), or BEL
// for OSC, however long it is in coming. CAN, SUB, an ESC that does not
// begin ST and every other control below 32 end it early and are then
// read as themselves: a typed Enter or Escape is never lost. Read a
// character at a time, so that a 0x9C inside one is not taken for ST.
DecodeResult ControlString(std::string_view bytes, bool more) {
  const bool osc = bytes[1] == ']';
  for (size_t i = 2; i < bytes.size();) {
    auto c = static_cast<unsigned char>(bytes[i]);
    if ((c == kBel && osc) || c == kSt8) return StringEnd(bytes, i, i + 1);
    if (c == kEsc) {
      if (i + 1 >= bytes.size()) break;
      return bytes[i + 1] == '\\' ? StringEnd(bytes, i, i + 2) : Dropped(i);
    }
    if (c < 0x20) return Dropped(i);
    if (c == 0xC2 && i + 1 < bytes.size() && static_cast<unsigned char>(bytes[i + 1]) == kSt8)
      return StringEnd(bytes, i, i + 2);
    int len = c >= 0x80 ? HighCharLength(bytes.substr(i), more) : 1;
    if (len < 0) break;  // a character still on its way
    i += static_cast<size_t>(len);
  }
  if (!more) return Dropped(bytes.size());
  if (bytes.size() < kMaxKeptSequence) return Incomplete(Wait::Final);
  // A trailing ESC stays: it may be the first half of ST.
  bool escLast = static_cast<unsigned char>(bytes.back()) == kEsc;
  return Skipping(bytes.size() - (escLast ? 1 : 0), osc ? Skip::Osc : Skip::String);
}

// A byte of 128 or more that is no 8-bit control: a UTF-8 character, or a
// code page 437 code.
DecodeResult HighByte(std::string_view bytes, bool more) {
  auto b0 = static_cast<unsigned char>(bytes[0]);
  int len = Utf8Length(bytes);
  if (len < 0) return more ? Incomplete(Wait::Silence) : Dropped(bytes.size());  // a cut character
  // Not UTF-8: the byte is the code itself; the continuation bytes it
  // claimed go with it (a 0x80-0x9F among them is no 8-bit control).
  if (len == 0) {
    int claimed = HighCharLength(bytes, more);
    return claimed < 0 ? Incomplete(Wait::Silence) : Key(b0, static_cast<size_t>(claimed));
  }
  auto n = static_cast<size_t>(len);
  std::string cp = Cp437FromOutside(bytes.substr(0, n));
  // A character with no code page 437 form, or one whose glyph is a control
  // code, is still a key: one of no use but "a key was pressed".
  auto code = static_cast<unsigned char>(cp.size() == 1 ? cp[0] : '?');
  if (code == '?' || code < 32) return Key(kKeyOther, n);
  return Key(code, n);
}

DecodeResult Escape(std::string_view bytes, bool more, std::string_view kf1);

// An 8-bit control of len bytes at the front: decoded as the ESC pair it
// stands for. The 8-bit forms are sent only by a terminal, never typed
// alone, so an opener has no Alt-key reading and waits as a sequence does.
DecodeResult FromC1(std::string_view bytes, size_t len, bool more) {
  auto code = static_cast<unsigned char>(bytes[len - 1]);
  auto seven = static_cast<char>(code - 0x40);
  bool sequence = seven == '[' || seven == 'O';
  if (!sequence && !OpensString(static_cast<unsigned char>(seven))) return Key(kKeyOther, len);
  if (bytes.size() == len) return more ? Incomplete(Wait::Final) : Dropped(len);
  std::string as7 = std::string("\x1b") + seven;
  as7.append(bytes.substr(len));
  DecodeResult r = Escape(as7, more, {});
  if (r.incomplete) {
    if (r.wait == Wait::Escape || r.wait == Wait::Opener) r.wait = Wait::Final;
    return r;
  }
  if (r.consumed <= 2 && r.event.key == kKeyOther) r.event.key = kKeyNone;  // the opener and a control byte
  r.consumed = r.consumed < 2 ? len : r.consumed - 2 + len;
  return r;
}

DecodeResult Escape(std::string_view bytes, bool more, std::string_view kf1) {
  // terminfo's F1, when it is an escape sequence (a printable kf1 would take
  // a letter away from the keyboard).
  if (kf1.size() >= 2 && static_cast<unsigned char>(kf1[0]) == kEsc) {
    if (bytes.starts_with(kf1)) return Key(kKeyF1, kf1.size());
    if (more && kf1.starts_with(bytes)) {
      bool sequence = bytes.size() >= 2 && (bytes[1] == '[' || bytes[1] == 'O');
      return Incomplete(bytes.size() == 1 ? Wait::Escape : sequence ? Wait::Final : Wait::Silence);
    }
  }
  if (bytes.size() == 1) return more ? Incomplete(Wait::Escape) : Key(kKeyEscape, 1);
  auto next = static_cast<unsigned char>(bytes[1]);
  bool sequence = next == '[' || next == 'O';
  // Alt+[, Alt+O, Alt+], Alt+P, ... send what opens a sequence. After ESC [
  // or ESC O the rest is waited for, however long: a control byte after
  // the pair shows it was Alt and that key. The pair that opens a string
  // with nothing after it in time is that key (the keyboard waits longer
  // while the terminal owes a reply).
  if (bytes.size() == 2 && (sequence || OpensString(next))) {
    if (more) return Incomplete(sequence ? Wait::Final : Wait::Opener);
    return Key(kKeyOther, 2);
  }
  if (next == '[') return Csi(bytes, more);
  if (next == 'O') return Ss3(bytes, more);
  if (OpensString(next)) return ControlString(bytes, more);
  // ESC and a printable byte is Alt and that key, never Escape plus a
  // letter (Alt+X must not abort the menu); the same for a UTF-8 letter.
  if (next >= 0x20 && next <= 0x7F) return Key(kKeyOther, 2);
  if (next >= 0x80) {
    std::string_view rest = bytes.substr(1);
    int c1 = C1Length(rest, more);
    if (c1 < 0) return Incomplete(Wait::Silence);
    if (c1 > 0) return Key(kKeyEscape, 1);  // Escape, then the 8-bit control
    DecodeResult letter = HighByte(rest, more);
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
  if (b0 >= 0x80) {
    int c1 = C1Length(bytes, more);
    if (c1 < 0) return Incomplete(Wait::Silence);
    if (c1 > 0) return FromC1(bytes, static_cast<size_t>(c1), more);
    return HighByte(bytes, more);
  }
  return Key(b0, 1);
}

SkipResult SkipOn(std::string_view bytes, Skip state, bool more) {
  if (state == Skip::None) return {0, Skip::None};
  if (state == Skip::Paste) return SkipPaste(bytes, more);
  for (size_t i = 0; i < bytes.size();) {
    auto c = static_cast<unsigned char>(bytes[i]);
    if (c == kCan || c == kSub) {
      if (state == Skip::Csi) return {i + 1, Skip::None};  // cancelled
      return {i, Skip::None};  // ends the string, read as itself
    }
    if (state == Skip::Csi) {
      if (c >= 0x40 && c <= 0x7E) return {i + 1, Skip::None};
      if (c < 0x20 || c > 0x3F) return {i, Skip::None};  // not the sequence's: read as itself
      ++i;
      continue;
    }
    if ((c == kBel && state == Skip::Osc) || c == kSt8) return {i + 1, Skip::None};
    if (c == kEsc || c == 0xC2) {
      if (i + 1 < bytes.size()) {
        auto d = static_cast<unsigned char>(bytes[i + 1]);
        if (c == kEsc) return {d == '\\' ? i + 2 : i, Skip::None};
        if (d == kSt8) return {i + 2, Skip::None};
      } else {
        return more ? SkipResult{i, state} : SkipResult{i + 1, Skip::None};
      }
    }
    if (c < 0x20) return {i, Skip::None};  // ends the string, read as itself
    int len = c >= 0x80 ? HighCharLength(bytes.substr(i), more) : 1;
    if (len < 0) return more ? SkipResult{i, state} : SkipResult{bytes.size(), Skip::None};
    i += static_cast<size_t>(len);
  }
  return {bytes.size(), more ? state : Skip::None};
}
