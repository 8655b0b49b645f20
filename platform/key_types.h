// The keys' codes and the decoder's types: what a key read gives, and what
// decoding the front of a byte buffer gives. Shared by the decoder's two
// files (keys, key_csi) and by everything that reads keys.
#pragma once
#include <cstddef>
#include <cstdint>

// Ordinary keys are their byte (Enter 13, Escape 27, Space 32, '1' 49, ...).
// Extended keys are 256 + their PC scan code.
constexpr int kKeyF1 = 256 + 0x3B;
constexpr int kKeyHome = 256 + 0x47;
constexpr int kKeyUp = 256 + 0x48;
constexpr int kKeyLeft = 256 + 0x4B;
constexpr int kKeyRight = 256 + 0x4D;
constexpr int kKeyEnd = 256 + 0x4F;
constexpr int kKeyDown = 256 + 0x50;
constexpr int kKeyEnter = 13;
constexpr int kKeyEscape = 27;
// A key the program has no use for beyond "a key was pressed": the other
// function keys, Insert, Delete, Page Up and Down, Alt and a key, ...
constexpr int kKeyOther = 256 + 0xFF;
// Mouse events (only while the menu has asked for them); col/row 1-based.
constexpr int kMouseLeft = 0x200;
constexpr int kMouseRight = 0x201;
constexpr int kMouseWheelUp = 0x202;
constexpr int kMouseWheelDown = 0x203;
constexpr int kMouseRelease = 0x204;  // any button let go
// The terminal's replies to the background query (only while they are
// awaited; otherwise dropped like every other reply).
constexpr int kReplyLightBackground = 0x210;  // OSC 11: a light background
constexpr int kReplyDarkBackground = 0x211;   // OSC 11: a dark one
constexpr int kReplyAttributes = 0x212;       // DA1: the replies before it are all in
constexpr int kKeyNone = -1;        // nothing decoded
constexpr int kKeyEndOfInput = -2;  // standard input has ended

constexpr bool IsMouseEvent(int key) { return key >= kMouseLeft && key <= kMouseRelease; }
constexpr bool IsReply(int key) { return key >= kReplyLightBackground && key <= kReplyAttributes; }

struct KeyEvent {
  int key = kKeyNone;
  int col = 0;  // mouse events only
  int row = 0;
};

// A sequence too long to keep whole is skipped on to its end.
enum class Skip : uint8_t {
  None,
  Csi,     // up to its final byte
  Osc,     // OSC: up to BEL or ST, or a control that ends it early
  String,  // DCS, APC, PM or SOS: up to ST, or a control that ends it early
  Paste,   // a bracketed paste's content: up to its end mark
};

// How long an incomplete front waits for its next byte before it is decoded
// as it stands (DecodeKey with more = false).
enum class Wait : uint8_t {
  Escape,   // an ESC alone: the escape timeout
  Opener,   // an ESC and what opens a string: the escape timeout, but while
            // the terminal owes a reply as long as Final
  Silence,  // a UTF-8 character under way: until the input falls silent
  Final,    // a CSI, SS3 or string under way: to its end, whatever the gaps
};

// Result of decoding the front of a byte buffer.
struct DecodeResult {
  KeyEvent event;       // kKeyNone when the bytes were dropped or are incomplete
  size_t consumed = 0;  // bytes taken from the front
  bool incomplete = false;  // a sequence has begun but needs more bytes
  Wait wait = Wait::Escape;  // when incomplete: how long the rest is waited for
  // Not None: the bytes taken began a sequence longer than is kept; what
  // follows them belongs to it up to its end (see SkipOn).
  Skip skip = Skip::None;
};

// Result of skipping on through such a sequence.
struct SkipResult {
  size_t consumed = 0;
  Skip next = Skip::None;  // None: the sequence has ended
};

// How long a sequence may grow before the rest of it is skipped unread.
constexpr size_t kMaxKeptSequence = 4096;
