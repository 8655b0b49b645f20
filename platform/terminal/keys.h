// Keys as the program reads them, and the decoder of terminal byte sequences.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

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
// Mouse events (only while the menu has asked for them); col/row 1-based.
constexpr int kMouseLeft = 0x200;
constexpr int kMouseRight = 0x201;
constexpr int kMouseWheelUp = 0x202;
constexpr int kMouseWheelDown = 0x203;
constexpr int kKeyNone = -1;        // nothing decoded
constexpr int kKeyEndOfInput = -2;  // standard input has ended

struct KeyEvent {
  int key = kKeyNone;
  int col = 0;  // mouse events only
  int row = 0;
};

// Result of decoding the front of a byte buffer.
struct DecodeResult {
  KeyEvent event;       // kKeyNone when the bytes were dropped or are incomplete
  size_t consumed = 0;  // bytes taken from the front
  bool incomplete = false;  // a sequence has begun but needs more bytes
};

// Decodes one key from the front of bytes. With more = false (no further byte
// came within the escape timeout) an incomplete sequence is resolved: a lone
// ESC is Escape, a cut sequence is dropped. kf1 is terminfo's F1 string or empty.
DecodeResult DecodeKey(std::string_view bytes, bool more, std::string_view kf1 = {});
