// The key decoder over byte strings: keys, the strings a terminal sends of
// its own accord, and mouse reports, whole, split at every byte and fed
// one byte at a time as the keyboard reads them.
#include "platform/terminal/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Event {
  int key, col, row;
  bool operator==(const Event&) const = default;
};

void PrintTo(const Event& e, std::ostream* os) { *os << "{" << e.key << " at " << e.col << "," << e.row << "}"; }

constexpr Event K(int key) { return {key, 0, 0}; }

// How the bytes of a piece are followed by the next: at once, or after a gap
// longer than the escape timeout (shorter than the silence that ends a
// string).
enum class Gap { None, PastEscapeTimeout };

// Decodes what is in buffer, as the keyboard does: with more, up to an
// incomplete front (which stays in the buffer, unless a gap has passed its
// wait); without, to the end.
void Drain(std::string& buffer, Skip& skip, bool more, Gap gap, std::vector<Event>& out) {
  while (true) {
    if (skip != Skip::None) {
      SkipResult s = SkipOn(buffer, skip, more);
      buffer.erase(0, s.consumed);
      skip = s.next;
      if (skip != Skip::None) return;  // the rest of it is still to come
    }
    if (buffer.empty()) return;
    DecodeResult r = DecodeKey(buffer, more);
    // No reply is owed here: an opener waits as a lone ESC does.
    if (r.incomplete && gap == Gap::PastEscapeTimeout && (r.wait == Wait::Escape || r.wait == Wait::Opener))
      r = DecodeKey(buffer, false);
    if (r.incomplete) return;
    ASSERT_GT(r.consumed, 0u);
    ASSERT_LE(r.consumed, buffer.size());
    buffer.erase(0, r.consumed);
    skip = r.skip;
    if (r.event.key != kKeyNone) out.push_back({r.event.key, r.event.col, r.event.row});
  }
}

// The bytes arriving in the pieces given, the last piece followed by silence.
std::vector<Event> DecodePieces(const std::vector<std::string>& pieces, Gap gap = Gap::None) {
  std::vector<Event> out;
  std::string buffer;
  Skip skip = Skip::None;
  for (size_t i = 0; i < pieces.size(); ++i) {
    buffer += pieces[i];
    Drain(buffer, skip, i + 1 < pieces.size(), gap, out);
  }
  EXPECT_TRUE(buffer.empty());
  return out;
}

// Bytes as a reader wants to see them: printable ASCII as it is, the rest
// in hex.
std::string Readable(const std::string& bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 0x1b) {
      out += "ESC ";
    } else if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
      out += ' ';
    } else {
      out += kHex[c >> 4];
      out += kHex[c & 15];
      out += ' ';
    }
  }
  if (!out.empty()) out.pop_back();
  return out;
}

std::string LongCsi(size_t size) {
  std::string s = "\x1b[";
  while (s.size() < size - 1) s += s.size() % 2 ? "1" : ";";
  return s + "m";
}

std::string LongOsc(size_t size) {
  std::string s = "\x1b]52;c;";
  while (s.size() < size - 2) s += "QUJD";
  s.resize(size - 2);
  return s + "\x1b\\";
}

struct Case {
  const char* name;
  std::string bytes;
  std::vector<Event> events;  // what the bytes decode to (none: dropped)
};

// Each of these is unambiguous: a digit right after it is a key of its own.
const std::vector<Case> kCases = {
    // Ordinary keys.
    {"letter", "a", {K('a')}},
    {"carriage return", "\r", {K(kKeyEnter)}},
    {"line feed", "\n", {K(kKeyEnter)}},
    {"backspace", "\x7f", {K(127)}},
    {"ctrl-c is an ordinary key", "\x03", {K(3)}},
    {"nul", std::string(1, '\0'), {}},
    {"utf8 e acute", "\xc3\xa9", {K(130)}},
    // Every UTF-8 character is a key, one with no code page 437 code too.
    {"utf8 euro has no code", "\xe2\x82\xac", {K(kKeyOther)}},
    {"utf8 section sign would be a control code", "\xc2\xa7", {K(kKeyOther)}},
    {"utf8 smiley would be a control code", "\xe2\x98\xba", {K(kKeyOther)}},
    {"utf8 emoji of four bytes", "\xf0\x9f\x98\x80", {K(kKeyOther)}},
    {"utf8 no-break space", "\xc2\xa0", {K(255)}},
    {"stray high byte", "\xfe", {K(0xfe)}},
    {"overlong form is no character", "\xc0\xaf", {K(0xc0)}},
    // A 0x80-0x9F inside a sequence that is no character is no 8-bit
    // control: the 1 after it is still a key.
    {"CSI byte inside invalid UTF-8", "\xe2\x9b" "1", {K(0xe2), K('1')}},
    {"OSC byte inside invalid UTF-8", "\xe0\x9d" "2", {K(0xe0), K('2')}},
    // The keys the program uses, in each of their forms.
    {"F1 ss3", "\x1bOP", {K(kKeyF1)}},
    {"F1 vt220", "\x1b[11~", {K(kKeyF1)}},
    {"F1 linux console", "\x1b[[A", {K(kKeyF1)}},
    {"shift-F1 xterm", "\x1b[1;2P", {K(kKeyF1)}},
    {"F1 with its key number", "\x1b[1P", {K(kKeyF1)}},
    {"ctrl-F1 vt220", "\x1b[11;5~", {K(kKeyF1)}},
    {"up csi", "\x1b[A", {K(kKeyUp)}},
    {"down csi", "\x1b[B", {K(kKeyDown)}},
    {"right csi", "\x1b[C", {K(kKeyRight)}},
    {"left csi", "\x1b[D", {K(kKeyLeft)}},
    {"up ss3", "\x1bOA", {K(kKeyUp)}},
    {"left ss3", "\x1bOD", {K(kKeyLeft)}},
    {"ctrl-up", "\x1b[1;5A", {K(kKeyUp)}},
    {"home csi H", "\x1b[H", {K(kKeyHome)}},
    {"home ss3 H", "\x1bOH", {K(kKeyHome)}},
    {"home 1~", "\x1b[1~", {K(kKeyHome)}},
    {"home 7~", "\x1b[7~", {K(kKeyHome)}},
    {"end csi F", "\x1b[F", {K(kKeyEnd)}},
    {"end ss3 F", "\x1bOF", {K(kKeyEnd)}},
    {"end 4~", "\x1b[4~", {K(kKeyEnd)}},
    {"end 8~", "\x1b[8~", {K(kKeyEnd)}},
    {"shift-end", "\x1b[1;2F", {K(kKeyEnd)}},
    {"ctrl-home tilde", "\x1b[1;5~", {K(kKeyHome)}},
    // Every other key is one key, never its letters.
    {"F2 ss3", "\x1bOQ", {K(kKeyOther)}},
    {"F2 linux console", "\x1b[[B", {K(kKeyOther)}},
    {"shift-F2", "\x1b[1;2Q", {K(kKeyOther)}},
    {"F5", "\x1b[15~", {K(kKeyOther)}},
    {"F12", "\x1b[24~", {K(kKeyOther)}},
    {"ctrl-F12", "\x1b[24;5~", {K(kKeyOther)}},
    {"insert", "\x1b[2~", {K(kKeyOther)}},
    {"delete", "\x1b[3~", {K(kKeyOther)}},
    {"page up", "\x1b[5~", {K(kKeyOther)}},
    {"page down", "\x1b[6~", {K(kKeyOther)}},
    {"shift-tab", "\x1b[Z", {K(kKeyOther)}},
    {"keypad 5", "\x1b[E", {K(kKeyOther)}},
    // The keypad in application mode: digits and Enter.
    {"keypad enter ss3", "\x1bOM", {K(kKeyEnter)}},
    {"keypad 0 ss3", "\x1bOp", {K('0')}},
    {"keypad 3 ss3", "\x1bOs", {K('3')}},
    {"keypad 9 ss3", "\x1bOy", {K('9')}},
    {"keypad plus ss3", "\x1bOk", {K('+')}},
    // rxvt's modified keys.
    {"rxvt shift-delete", "\x1b[3$", {K(kKeyOther)}},
    {"rxvt shift-end", "\x1b[8$", {K(kKeyEnd)}},
    {"rxvt shift-F1", "\x1b[11$", {K(kKeyF1)}},
    {"rxvt ctrl-F1", "\x1b[11^", {K(kKeyF1)}},
    {"rxvt ctrl-insert", "\x1b[2^", {K(kKeyOther)}},
    {"rxvt ctrl-shift-F11", "\x1b[23@", {K(kKeyOther)}},
    {"rxvt shift-up", "\x1b[a", {K(kKeyUp)}},
    {"rxvt shift-left", "\x1b[d", {K(kKeyLeft)}},
    {"rxvt ctrl-down", "\x1bOb", {K(kKeyDown)}},
    {"rxvt ctrl-right", "\x1bOc", {K(kKeyRight)}},
    // The kitty keyboard protocol.
    {"kitty escape", "\x1b[27u", {K(kKeyEscape)}},
    {"kitty enter", "\x1b[13u", {K(kKeyEnter)}},
    {"kitty 1", "\x1b[49u", {K('1')}},
    {"kitty 3 with num lock", "\x1b[51;129u", {K('3')}},
    {"kitty 1 press event", "\x1b[49;1:1u", {K('1')}},
    {"kitty 1 repeat event", "\x1b[49;1:2u", {K('1')}},
    {"kitty 1 release is no key", "\x1b[49;1:3u", {}},
    {"kitty ctrl-1", "\x1b[49;5u", {K(kKeyOther)}},
    {"kitty shift-a with alternates", "\x1b[97:65;2u", {K(kKeyOther)}},
    {"kitty a with text", "\x1b[97;;97u", {K('a')}},
    {"kitty keypad 2", "\x1b[57401u", {K('2')}},
    {"kitty keypad enter", "\x1b[57414u", {K(kKeyEnter)}},
    {"kitty euro", "\x1b[8364u", {K(kKeyOther)}},
    {"kitty F1", "\x1b[P", {K(kKeyF1)}},
    {"kitty flags reply", "\x1b[?1u", {}},
    {"alt-x", "\x1bx", {K(kKeyOther)}},
    {"alt-1", "\x1b" "1", {K(kKeyOther)}},
    {"alt-shift-o is no ss3", "\x1bO\r", {K(kKeyOther), K(kKeyEnter)}},
    {"alt-backspace", "\x1b\x7f", {K(kKeyOther)}},
    {"alt-e-acute", "\x1b\xc3\xa9", {K(kKeyOther)}},
    {"modify other keys", "\x1b[27;5;9~", {K(kKeyOther)}},
    {"csi u", "\x1b[97;5u", {K(kKeyOther)}},
    // Escape and a control byte: Escape, then that byte.
    {"escape escape", "\x1b\x1b\r", {K(kKeyEscape), K(kKeyEscape), K(kKeyEnter)}},
    // A control byte inside a sequence ends it and is itself.
    {"alt-[ then enter", "\x1b[\r", {K(kKeyOther), K(kKeyEnter)}},
    {"cut sequence then enter", "\x1b[1;\r", {K(kKeyEnter)}},
    {"cut ss3 then enter", "\x1bO2\r", {K(kKeyEnter)}},
    // What a terminal sends of its own accord: never a key.
    // The background reply is an event, dropped where it is not awaited.
    {"OSC 11 reply black, ST", "\x1b]11;rgb:0000/0000/0000\x1b\\", {K(kReplyDarkBackground)}},
    {"OSC 11 reply light, BEL", "\x1b]11;rgb:ffff/ffff/dddd\x07", {K(kReplyLightBackground)}},
    {"OSC 11 reply white, 2 digits", "\x1b]11;rgb:ff/ff/ff\x07", {K(kReplyLightBackground)}},
    {"OSC 11 reply white, 1 digit", "\x1b]11;rgb:f/f/f\x07", {K(kReplyLightBackground)}},
    {"OSC 11 reply solarized light", "\x1b]11;rgb:fdfd/f6f6/e3e3\x1b\\", {K(kReplyLightBackground)}},
    {"OSC 11 reply solarized dark", "\x1b]11;rgb:0000/2b2b/3636\x1b\\", {K(kReplyDarkBackground)}},
    {"OSC 11 reply pure green is light", "\x1b]11;rgb:0000/ffff/0000\x07", {K(kReplyLightBackground)}},
    {"OSC 11 reply pure blue is dark", "\x1b]11;rgb:0000/0000/ffff\x07", {K(kReplyDarkBackground)}},
    {"OSC 11 reply mid grey is dark", "\x1b]11;rgb:7f/7f/7f\x07", {K(kReplyDarkBackground)}},
    {"OSC 11 reply malformed", "\x1b]11;rgb:ffff/ffff\x07", {}},
    {"OSC 11 reply five digits", "\x1b]11;rgb:fffff/ffff/ffff\x07", {}},
    {"OSC 10 reply", "\x1b]10;rgb:ffff/ffff/ffff\x07", {}},
    {"OSC 4 reply", "\x1b]4;1;rgb:cdcd/0000/0000\x1b\\", {}},
    {"DCS version reply", "\x1bP>|XTerm(388)\x1b\\", {}},
    {"DCS setting reply", "\x1bP1$r0;1m\x1b\\", {}},
    {"DCS termcap reply", "\x1bP1+r6b75=1b4f41\x1b\\", {}},
    {"APC reply", "\x1b_Gi=31;OK\x1b\\", {}},
    {"PM", "\x1b^note 1\x1b\\", {}},
    {"SOS", "\x1bXnote 2\x1b\\", {}},
    // Controls end a string early and are read as themselves: a typed
    // Enter or Escape is never lost.
    {"OSC cancelled by CAN", "\x1b]0;tit\x18", {K(0x18)}},
    {"DCS cancelled by SUB", "\x1bP1$r\x1a", {K(0x1a)}},
    {"OSC ended by Enter", "\x1b]0;tit\r", {K(kKeyEnter)}},
    {"APC ended by an ESC that is no ST", "\x1b_abc\x1b[A", {K(kKeyUp)}},
    {"DCS ended by BEL, which ends only OSC", "\x1bPq\x07", {K(7)}},
    {"PM ended by ST", "\x1b^pm\x1b\\", {}},
    {"SOS ended by 8-bit ST", "\x1bXsos\x9c", {}},
    {"OSC with a U+4E1C inside (9C in it)", "\x1b]2;\xe4\xb8\x9c\x07", {}},
    {"OSC with a UTF-8 title", "\x1b]l\xc3\xbc" "ber\x1b\\", {}},
    {"string cut by a new sequence", "\x1b]11;rgb:00\x1b[A", {K(kKeyUp)}},
    {"cursor report", "\x1b[12;40R", {}},
    {"cursor report row 1", "\x1b[1;5R", {}},
    {"extended cursor report", "\x1b[?12;40;1R", {}},
    {"primary attributes", "\x1b[?64;1;2;6;9;15;18;21;22c", {K(kReplyAttributes)}},
    {"secondary attributes", "\x1b[>41;388;0c", {}},
    {"mode report", "\x1b[?2004;2$y", {}},
    {"status report", "\x1b[0n", {}},
    {"window size report", "\x1b[8;25;80t", {}},
    {"focus in", "\x1b[I", {}},
    {"focus out", "\x1b[O", {}},
    {"paste end", "\x1b[201~", {}},
    // A paste goes whole, whatever it holds.
    {"paste of 3 and enter", "\x1b[200~3\r\x1b[201~", {}},
    {"paste of keys' sequences", "\x1b[200~\x1b[A\x1b\x1bOP1\x1b[201\x1b[201~", {}},
    {"paste of UTF-8", "\x1b[200~\xe2\x82\xac 4\x1b[201~", {}},
    // A 0x9B inside a character is no CSI, so no end mark.
    {"paste of U+00DB then 201~", "\x1b[200~\xc3\x9b" "201~1\x1b[201~", {}},
    {"paste of U+4E1B then 201~", "\x1b[200~\xe4\xb8\x9b" "201~2\x1b[201~", {}},
    {"paste of U+201B then 201~", "\x1b[200~\xe2\x80\x9b" "201~3\x1b[201~", {}},
    // The 8-bit controls: bytes of 0x80-0x9F, and U+0080-U+009F in UTF-8.
    {"8-bit cursor report", "\x9b" "2;1R", {}},
    {"8-bit primary attributes", "\x9b?64;1;2c", {K(kReplyAttributes)}},
    {"8-bit delete", "\x9b" "3~", {K(kKeyOther)}},
    {"8-bit up", "\x9b" "A", {K(kKeyUp)}},
    {"8-bit F1", "\x8fP", {K(kKeyF1)}},
    {"8-bit keypad 3", "\x8fs", {K('3')}},
    {"8-bit sgr mouse", "\x9b<0;40;12M", {{kMouseLeft, 40, 12}}},
    {"8-bit OSC 11 with 8-bit ST", "\x9d" "11;rgb:ffff/ffff/ffff\x9c", {K(kReplyLightBackground)}},
    {"8-bit OSC 11 with BEL", "\x9d" "11;rgb:0/0/0\x07", {K(kReplyDarkBackground)}},
    {"OSC with 8-bit ST", "\x1b]0;title\x9c", {}},
    {"8-bit DCS", "\x90>|XTerm(388)\x9c", {}},
    {"8-bit APC", "\x9fGi=1;OK\x9c", {}},
    {"8-bit PM", "\x9enote\x9c", {}},
    {"8-bit SOS", "\x98note\x1b\\", {}},
    {"8-bit OSC holding 9c inside a character", "\x9d" "0;\xe2\x80\x9cq\xe2\x80\x9d\x9c", {}},
    {"8-bit paste", "\x9b" "200~3\r\x9b" "201~", {}},
    {"8-bit CSI cut by enter", "\x9b\r", {K(kKeyEnter)}},
    {"8-bit other control", "\x84", {K(kKeyOther)}},
    {"utf8 C1 cursor report", "\xc2\x9b" "12;40R", {}},
    {"utf8 C1 F1", "\xc2\x8fP", {K(kKeyF1)}},
    {"utf8 C1 OSC 11 with utf8 ST", "\xc2\x9d" "11;rgb:ff/ff/ff\xc2\x9c", {K(kReplyLightBackground)}},
    {"utf8 C1 DCS with ST", "\xc2\x90" "1$r0m\x1b\\", {}},
    {"utf8 C1 paste", "\xc2\x9b" "200~3\xc2\x9b" "201~", {}},
    {"escape then 8-bit CSI", "\x1b\x9b" "A", {K(kKeyEscape), K(kKeyUp)}},
    {"csi with intermediate", "\x1b[1 q", {}},
    {"count on a cursor letter", "\x1b[5A", {}},
    {"72-byte CSI", LongCsi(72), {}},
    {"5,000-byte CSI", LongCsi(5000), {}},
    {"5,000-byte OSC", LongOsc(5000), {}},
    {"CSI cancelled by CAN", "\x1b[1;2\x18", {}},
    // Mouse reports: SGR (1006), urxvt (1015), and the old form (1000).
    {"sgr left", "\x1b[<0;12;7M", {{kMouseLeft, 12, 7}}},
    {"sgr left release", "\x1b[<0;12;7m", {{kMouseRelease, 12, 7}}},
    {"sgr right", "\x1b[<2;80;25M", {{kMouseRight, 80, 25}}},
    {"sgr wheel up", "\x1b[<64;3;4M", {{kMouseWheelUp, 3, 4}}},
    {"sgr wheel down", "\x1b[<65;3;4M", {{kMouseWheelDown, 3, 4}}},
    {"sgr left with ctrl", "\x1b[<16;1;1M", {{kMouseLeft, 1, 1}}},
    {"sgr far out", "\x1b[<0;300;120M", {{kMouseLeft, 300, 120}}},
    {"sgr motion", "\x1b[<32;10;5M", {}},
    {"sgr middle", "\x1b[<1;10;5M", {}},
    {"sgr malformed", "\x1b[<0;10M", {}},
    {"urxvt left", "\x1b[32;30;19M", {{kMouseLeft, 30, 19}}},
    {"urxvt release", "\x1b[35;30;19M", {{kMouseRelease, 30, 19}}},
    {"urxvt right", "\x1b[34;5;6M", {{kMouseRight, 5, 6}}},
    {"urxvt wheel down", "\x1b[97;5;6M", {{kMouseWheelDown, 5, 6}}},
    {"urxvt malformed", "\x1b[32;30M", {}},
    // The old form: its row and column bytes are digits on rows 16-25 and
    // at columns 16-25, and must never be read as keys.
    {"old left on row 19", std::string("\x1b[M ") + char(32 + 30) + char(32 + 19), {{kMouseLeft, 30, 19}}},
    {"old release on row 17", std::string("\x1b[M#") + char(32 + 30) + char(32 + 17), {{kMouseRelease, 30, 17}}},
    {"old left at column 20", std::string("\x1b[M ") + char(32 + 20) + char(32 + 21), {{kMouseLeft, 20, 21}}},
    {"old right", std::string("\x1b[M\"") + char(32 + 1) + char(32 + 1), {{kMouseRight, 1, 1}}},
    {"old wheel up", std::string("\x1b[M`") + char(32 + 9) + char(32 + 9), {{kMouseWheelUp, 9, 9}}},
    {"old left past column 95", std::string("\x1b[M ") + char(32 + 100) + char(32 + 3), {{kMouseLeft, 100, 3}}},
    {"old motion", std::string("\x1b[M@") + char(32 + 5) + char(32 + 5), {}},
};

TEST(DecodeKey, EachCaseWhole) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.name) + ": " + Readable(c.bytes));
    EXPECT_EQ(DecodePieces({c.bytes}), c.events);
  }
}

TEST(DecodeKey, EachCaseFollowedByADigitGivesThatDigitAlone) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.name) + ": " + Readable(c.bytes));
    std::vector<Event> want = c.events;
    want.push_back(K('7'));
    EXPECT_EQ(DecodePieces({c.bytes + "7"}), want);
  }
}

TEST(DecodeKey, EachCaseSplitAtEveryByteBoundary) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.name) + ": " + Readable(c.bytes));
    std::vector<Event> want = c.events;
    want.push_back(K('7'));
    const std::string all = c.bytes + "7";
    for (size_t at = 1; at < all.size(); ++at) {
      std::vector<Event> got = DecodePieces({all.substr(0, at), all.substr(at)});
      if (got != want) {
        ADD_FAILURE() << "split after byte " << at << ": " << testing::PrintToString(got);
        break;
      }
    }
  }
}

// A slow link may hold back any byte: after an ESC [, an ESC O or an 8-bit
// introducer the sequence still runs to its final byte. Only a gap right
// after a 7-bit ESC, or after an ESC and what opens a string, may end it.
TEST(DecodeKey, EachCaseSplitAtEveryByteWithAGapPastTheEscapeTimeout) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.name) + ": " + Readable(c.bytes));
    std::vector<Event> want = c.events;
    want.push_back(K('7'));
    const std::string all = c.bytes + "7";
    bool escLed = all[0] == '\x1b';
    bool stringLed = escLed && std::string_view("]P_^X").find(all[1]) != std::string_view::npos;
    for (size_t at = 1; at < all.size(); ++at) {
      if (escLed && at == 1) continue;
      if (stringLed && at == 2) continue;
      std::vector<Event> got = DecodePieces({all.substr(0, at), all.substr(at)}, Gap::PastEscapeTimeout);
      if (got != want) {
        ADD_FAILURE() << "gap after byte " << at << ": " << testing::PrintToString(got);
        break;
      }
    }
  }
}

TEST(DecodeKey, EachCaseOneByteAtATime) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.name) + ": " + Readable(c.bytes));
    std::vector<std::string> bytes;
    for (char b : c.bytes + "7") bytes.emplace_back(1, b);
    std::vector<Event> want = c.events;
    want.push_back(K('7'));
    EXPECT_EQ(DecodePieces(bytes), want);
  }
}

TEST(DecodeKey, PrefixesAreIncompleteAndConsumeNothingWhileMoreMayCome) {
  for (const char* whole : {"\x1bOP", "\x1b[11~", "\x1b[[A", "\x1b[1;5A", "\x1b[<0;12;7M", "\x1b[M !!",
                            "\x1b]11;rgb:0/0/0\x1b\\", "\x1bP>|X\x1b\\", "\xe2\x82\xac"}) {
    std::string w = whole;
    for (size_t n = 1; n < w.size(); ++n) {
      SCOPED_TRACE(testing::PrintToString(w.substr(0, n)));
      DecodeResult r = DecodeKey(w.substr(0, n), true);
      EXPECT_TRUE(r.incomplete);
      EXPECT_EQ(r.consumed, 0u);
    }
  }
}

TEST(DecodeKey, AnOpeningPairWithNothingAfterItIsThatAltKey) {
  // Alt+[, Alt+O, Alt+], Alt+P, Alt+_, Alt+^ and Alt+Shift+X send what opens
  // a sequence: with nothing more in time, they are keys.
  for (const char* pair : {"\x1b[", "\x1bO", "\x1b]", "\x1bP", "\x1b_", "\x1b^", "\x1bX"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(pair)));
    EXPECT_TRUE(DecodeKey(pair, true).incomplete);
    DecodeResult r = DecodeKey(pair, false);
    EXPECT_EQ(r.event.key, kKeyOther);
    EXPECT_EQ(r.consumed, 2u);
  }
  // A lone ESC is Escape.
  EXPECT_TRUE(DecodeKey("\x1b", true).incomplete);
  DecodeResult r = DecodeKey("\x1b", false);
  EXPECT_EQ(r.event.key, kKeyEscape);
  EXPECT_EQ(r.consumed, 1u);
}

TEST(DecodeKey, ASequenceOrStringCutOffBySilenceIsDroppedWhole) {
  for (const char* cut : {"\x1b[1", "\x1b[1;", "\x1b[<0;3", "\x1b[[", "\x1b[M!", "\x1b]11;rgb:00",
                          "\x1bP>|XTe", "\x1b]11;rgb:00\x1b"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(cut)));
    DecodeResult r = DecodeKey(cut, false);
    EXPECT_FALSE(r.incomplete);
    EXPECT_EQ(r.event.key, kKeyNone);
    EXPECT_EQ(r.consumed, std::string(cut).size());
  }
}

TEST(DecodeKey, ASequenceTooLongToKeepIsSkippedToItsEnd) {
  // Kept up to the limit; past it the decoder hands over to SkipOn.
  std::string csi = LongCsi(kMaxKeptSequence + 10);
  DecodeResult r = DecodeKey(csi.substr(0, kMaxKeptSequence - 1), true);
  EXPECT_TRUE(r.incomplete);
  r = DecodeKey(csi.substr(0, kMaxKeptSequence), true);
  EXPECT_FALSE(r.incomplete);
  EXPECT_EQ(r.skip, Skip::Csi);
  EXPECT_EQ(r.consumed, kMaxKeptSequence);

  // A string whose kept part ends on ESC keeps it: it may begin ST.
  std::string osc = "\x1b]52;" + std::string(kMaxKeptSequence - 6, 'Q') + "\x1b";
  r = DecodeKey(osc, true);
  EXPECT_EQ(r.skip, Skip::Osc);
  EXPECT_EQ(r.consumed, osc.size() - 1);
}

TEST(SkipOn, RunsToTheEndOfTheSequenceAndNoFurther) {
  struct SkipCase {
    const char* bytes;
    Skip state;
    bool more;
    size_t consumed;
    Skip next;
  } cases[] = {
      {"1;2;3m4", Skip::Csi, true, 6, Skip::None},
      {"1;2;3", Skip::Csi, true, 5, Skip::Csi},
      {"1;2;3", Skip::Csi, false, 5, Skip::None},
      {"1;\x1b[A", Skip::Csi, true, 2, Skip::None},  // the ESC begins the next
      {"1;\x18" "4", Skip::Csi, true, 3, Skip::None},
      {"QUJD\x07" "4", Skip::Osc, true, 5, Skip::None},
      {"QUJD\x07" "4", Skip::String, true, 4, Skip::None},  // BEL ends it early, read as itself
      {"QUJD\r" "4", Skip::Osc, true, 4, Skip::None},
      {"Q\xe4\xb8\x9cJ\x9c" "4", Skip::String, true, 6, Skip::None},  // the 9C in U+4E1C is no ST
      {"1;2\x1b[A", Skip::Csi, true, 3, Skip::None},
      {"QUJD\x1b\\4", Skip::String, true, 6, Skip::None},
      {"QUJD\x1b", Skip::String, true, 4, Skip::String},  // the ESC waits for its second half
      {"\x1b\\4", Skip::String, true, 2, Skip::None},
      {"\x1b[A", Skip::String, true, 0, Skip::None},
      {"QUJD\x1b", Skip::String, false, 5, Skip::None},
      {"QU\x1a" "4", Skip::String, true, 2, Skip::None},
      {"QUJD", Skip::String, true, 4, Skip::String},
      {"4", Skip::None, true, 0, Skip::None},
  };
  for (const SkipCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    SkipResult s = SkipOn(c.bytes, c.state, c.more);
    EXPECT_EQ(s.consumed, c.consumed);
    EXPECT_EQ(s.next, c.next);
  }
}

TEST(DecodeKey, TerminfoF1) {
  // A terminal whose F1 is none of the usual forms.
  std::string kf1 = "\x1b[M";
  DecodeResult r = DecodeKey("\x1b[Mz", true, kf1);
  EXPECT_EQ(r.event.key, kKeyF1);
  EXPECT_EQ(r.consumed, 3u);
  EXPECT_TRUE(DecodeKey("\x1b[", true, kf1).incomplete);

  // The usual forms given through terminfo.
  EXPECT_EQ(DecodeKey("\x1bOP", false, "\x1bOP").event.key, kKeyF1);
  EXPECT_EQ(DecodeKey("\x1b[11~", false, "\x1b[11~").event.key, kKeyF1);
  // A lone ESC is still Escape when nothing more comes.
  EXPECT_EQ(DecodeKey("\x1b", false, kf1).event.key, kKeyEscape);
  // A kf1 that is no escape sequence never takes a letter away.
  EXPECT_EQ(DecodeKey("k", false, "k").event.key, 'k');
}

TEST(DecodeKey, EmptyBufferDecodesNothing) {
  DecodeResult r = DecodeKey("", true);
  EXPECT_EQ(r.event.key, kKeyNone);
  EXPECT_EQ(r.consumed, 0u);
  EXPECT_FALSE(r.incomplete);
}

}  // namespace
