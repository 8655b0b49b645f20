// Control sequences (ESC [): the keys that send them, the replies a terminal
// sends of its own accord, the mouse reports in their three forms, and the
// bracketed paste one of them opens.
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

namespace {

// The end mark of a paste, in its 7-bit and its two 8-bit forms.
constexpr std::string_view kPasteEnds[] = {"\x1b[201~", "\x9b" "201~", "\xc2\x9b" "201~"};

// A mouse report: code as the X protocol numbers the buttons (0 left, 1
// middle, 2 right, 3 released, +4 shift, +8 meta, +16 control, +32 motion,
// +64 wheel). Only presses of the left and right button, the wheel and the
// releases are events; motion and the middle button are no use.
DecodeResult Mouse(int code, bool released, int col, int row, size_t consumed) {
  if (code < 0 || col < 1 || row < 1 || (code & 32) != 0) return Dropped(consumed);
  int button = code & ~(4 | 8 | 16);
  int key = kKeyNone;
  if (released || button == 3) {
    key = kMouseRelease;
  } else if (button == 0) {
    key = kMouseLeft;
  } else if (button == 2) {
    key = kMouseRight;
  } else if (button == 64) {
    key = kMouseWheelUp;
  } else if (button == 65) {
    key = kMouseWheelDown;
  }
  if (key == kKeyNone) return Dropped(consumed);
  return {KeyEvent{key, col, row}, consumed, false};
}

// ESC [ M and three bytes, each the number plus 32 (mode 1000 alone).
DecodeResult OldMouse(std::string_view bytes, bool more) {
  if (bytes.size() < 6) return more ? Incomplete(Wait::Final) : Dropped(bytes.size());
  auto at = [&](size_t i) { return static_cast<int>(static_cast<unsigned char>(bytes[i])) - 32; };
  return Mouse(at(3), false, at(4), at(5), 6);
}

// The Linux console's F1-F5: ESC [ [ A-E.
DecodeResult ConsoleFunctionKey(std::string_view bytes, bool more) {
  if (bytes.size() < 4) return more ? Incomplete(Wait::Final) : Dropped(3);
  auto c = static_cast<unsigned char>(bytes[3]);
  if (c == 'A') return Key(kKeyF1, 4);
  if (c >= 'B' && c <= 'E') return Key(kKeyOther, 4);
  return Dropped(c >= 0x40 && c <= 0x7E ? 4 : 3);
}

// The key of a "CSI n ~" number; rxvt sends the same numbers with "$"
// (Shift), "^" (Ctrl) or "@" (Ctrl+Shift) in place of the "~".
int NumberedKey(int n) {
  if (n == 11) return kKeyF1;
  if (n == 1 || n == 7) return kKeyHome;
  if (n == 4 || n == 8) return kKeyEnd;
  return kKeyOther;
}

// A plain number of up to five digits, or -1.
int Number(std::string_view field) {
  if (field.empty() || field.size() > 5) return -1;
  int value = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The numbers of "a;b;c" (up to three); -1 for one that is empty or too
// long. The count of fields, or -1 when there are more than three or a
// field has other bytes (a private marker, a sub-parameter).
int Params(std::string_view params, int out[3]) {
  int count = 0;
  for (size_t start = 0;;) {
    size_t end = params.find(';', start);
    std::string_view field = params.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (count == 3 || field.find_first_not_of("0123456789") != std::string_view::npos) return -1;
    out[count++] = Number(field);
    if (end == std::string_view::npos) return count;
    start = end + 1;
  }
}

std::string_view FieldAt(std::string_view s, char sep, size_t index) {
  for (size_t i = 0; i < index; ++i) {
    size_t at = s.find(sep);
    if (at == std::string_view::npos) return {};
    s.remove_prefix(at + 1);
  }
  return s.substr(0, s.find(sep));
}

// The kitty keyboard protocol's "CSI code[:alternates] [; mods[:event]
// [; text]] u". A key with no modifier keeps its meaning (Escape 27, Enter
// 13, "1" 49, the keypad's digits and Enter); a release is no key.
DecodeResult KittyKey(std::string_view params, size_t consumed) {
  if (params.empty() || params[0] < '0' || params[0] > '9') return Dropped(consumed);  // a flags reply
  int code = Number(FieldAt(FieldAt(params, ';', 0), ':', 0));
  std::string_view modField = FieldAt(params, ';', 1);
  int mods = modField.empty() ? 1 : Number(FieldAt(modField, ':', 0));
  std::string_view eventField = FieldAt(modField, ':', 1);
  int event = eventField.empty() ? 1 : Number(eventField);
  if (code < 0 || mods < 1 || event < 0) return Dropped(consumed);
  if (event == 3) return Dropped(consumed);
  // Caps Lock and Num Lock (64, 128) change no key's meaning.
  bool plain = ((mods - 1) & ~(64 | 128)) == 0;
  if (!plain) return Key(kKeyOther, consumed);
  if (code >= 57399 && code <= 57408) return Key('0' + (code - 57399), consumed);  // the keypad's digits
  if (code == 57414) return Key(kKeyEnter, consumed);
  if (code >= 1 && code < 128) return Key(code, consumed);
  return Key(kKeyOther, consumed);
}

// A whole sequence: params the bytes between ESC [ and the intermediates.
DecodeResult Classify(std::string_view params, bool intermediates, char final, size_t consumed) {
  if (intermediates) return Dropped(consumed);  // mode reports and the like
  if (final == 'u') return KittyKey(params, consumed);
  if (final == 'c' && !params.empty() && params[0] == '?') return Key(kReplyAttributes, consumed);  // DA1
  if (!params.empty() && params[0] == '<') {    // SGR mouse (1006)
    int p[3];
    if ((final != 'M' && final != 'm') || Params(params.substr(1), p) != 3) return Dropped(consumed);
    return Mouse(p[0], final == 'm', p[1], p[2], consumed);
  }
  int p[3] = {-1, -1, -1};
  int count = Params(params, p);
  if (count < 0) return Dropped(consumed);  // private markers: device replies
  bool none = params.empty();
  bool modified = p[0] == 1 && count == 2;  // "1;m": a key with Shift, Ctrl or Alt
  switch (final) {
    case '~':
      // 200 marks a paste's start: what follows is dropped up to its end
      // mark, 201.
      if (p[0] == 200) return Skipping(consumed, Skip::Paste);
      if (p[0] < 0 || p[0] == 201) return Dropped(consumed);
      return Key(NumberedKey(p[0]), consumed);
    case '^':
    case '@':
      return count == 1 && p[0] >= 0 ? Key(NumberedKey(p[0]), consumed) : Dropped(consumed);
    case 'a':
    case 'b':
    case 'c':
    case 'd':  // rxvt's Shift and a cursor key
      return none ? Key(LetterKey(static_cast<char>(final - 'a' + 'A')), consumed) : Dropped(consumed);
    case 'M':  // urxvt's mouse (1015): the X code plus 32, then col and row
      if (count != 3) return Dropped(consumed);
      return Mouse(p[0] < 0 ? -1 : p[0] - 32, false, p[1], p[2], consumed);
    case 'P':  // F1 with a modifier, or with the key number 1; kitty's F1 bare
      return modified || none || (count == 1 && p[0] == 1) ? Key(kKeyF1, consumed) : Dropped(consumed);
    case 'Q':
    case 'S':
      // With a modifier, F2 and F4. F3's "1;m R" is also what a cursor
      // position report at row 1 looks like: a reply wins, it is dropped.
      return modified ? Key(kKeyOther, consumed) : Dropped(consumed);
    case 'E':
    case 'G':
    case 'Z':  // the keypad's 5, Shift+Tab
      return none || modified ? Key(kKeyOther, consumed) : Dropped(consumed);
    default:
      break;
  }
  int key = LetterKey(final);
  // A count on a cursor letter is a cursor move, not a key.
  if (key == kKeyNone || !(none || modified)) return Dropped(consumed);
  return Key(key, consumed);
}

}  // namespace

SkipResult SkipPaste(std::string_view bytes, bool more) {
  // A character at a time: the 0x9B inside a UTF-8 character (U+00DB,
  // U+4E1B, ...) is no CSI, and no end mark begins there.
  for (size_t i = 0; i < bytes.size();) {
    std::string_view rest = bytes.substr(i);
    for (std::string_view end : kPasteEnds) {
      if (rest.starts_with(end)) return {i + end.size(), Skip::None};
      if (more && end.starts_with(rest)) return {i, Skip::Paste};
    }
    int len = static_cast<unsigned char>(rest[0]) >= 0x80 ? HighCharLength(rest, more) : 1;
    if (len < 0 && more) return {i, Skip::Paste};  // a character still on its way
    i += len > 0 ? static_cast<size_t>(len) : 1;
  }
  return {bytes.size(), more ? Skip::Paste : Skip::None};
}

DecodeResult Csi(std::string_view bytes, bool more) {
  if (bytes[2] == '[') return ConsoleFunctionKey(bytes, more);
  if (bytes[2] == 'M') return OldMouse(bytes, more);
  size_t i = 2;
  size_t paramsEnd = 2;
  bool intermediates = false;
  for (; i < bytes.size(); ++i) {
    auto c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x40 && c <= 0x7E) {
      DecodeResult r = Classify(bytes.substr(2, paramsEnd - 2), intermediates, static_cast<char>(c), i + 1);
      if (r.skip == Skip::Paste && !more) {
        // Nothing more is coming: the paste is what is here.
        r.consumed += SkipPaste(bytes.substr(r.consumed), false).consumed;
        r.skip = Skip::None;
      }
      return r;
    }
    if (c == kCan || c == kSub) return Dropped(i + 1);  // cancelled
    if (c >= 0x30 && c <= 0x3F) {
      if (intermediates) return Dropped(i);  // no sequence has a number after its intermediates
      paramsEnd = i + 1;
    } else if (c == '$' && !intermediates && Number(bytes.substr(2, i - 2)) >= 0) {
      // rxvt's Shift and a numbered key ("CSI 3 $"): the "$" is its last
      // byte, so the next key is never taken into it. A mode report has
      // two numbers before its "$ y".
      int n = Number(bytes.substr(2, i - 2));
      return Key(n == 200 || n == 201 ? kKeyOther : NumberedKey(n), i + 1);
    } else if (c >= 0x20 && c <= 0x2F) {
      intermediates = true;
    } else if (i == 2) {
      return Key(kKeyOther, 2);  // Alt+[ and then a control key
    } else {
      // No part of any sequence (a control code, ESC, a high byte): the cut
      // sequence goes, that byte is decoded on its own.
      return Dropped(i);
    }
  }
  if (!more) return Dropped(bytes.size());
  if (bytes.size() >= kMaxKeptSequence) return Skipping(bytes.size(), Skip::Csi);
  return Incomplete(Wait::Final);
}

}  // namespace keydecode
