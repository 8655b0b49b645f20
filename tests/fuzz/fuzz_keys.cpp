// Fuzzes the key decoder: every buffer is consumed to the end, in steps that
// always make progress, whether it comes whole or one byte at a time as the
// keyboard reads it (with the skipping of sequences too long to keep).
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/terminal/keys.h"

namespace {

// Fed one byte at a time; every byte is taken by the end.
void OneByteAtATime(std::string_view data) {
  std::string buffer;
  Skip skip = Skip::None;
  for (size_t i = 0; i <= data.size(); ++i) {
    bool more = i < data.size();
    if (more) buffer += data[i];
    const size_t before = buffer.size();
    for (size_t guard = 0;; ++guard) {
      if (guard > before + 2) __builtin_trap();
      if (skip != Skip::None) {
        SkipResult s = SkipOn(buffer, skip, more);
        if (s.consumed > buffer.size()) __builtin_trap();
        buffer.erase(0, s.consumed);
        skip = s.next;
        if (skip != Skip::None) break;
      }
      if (buffer.empty()) break;
      DecodeResult r = DecodeKey(buffer, more, "\x1bOP");
      if (r.incomplete) {
        if (r.consumed != 0 || !more || buffer.size() > kMaxKeptSequence) __builtin_trap();
        break;
      }
      if (r.consumed == 0 || r.consumed > buffer.size()) __builtin_trap();
      buffer.erase(0, r.consumed);
      skip = r.skip;
    }
  }
  if (!buffer.empty() || skip != Skip::None) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  size_t guard = 0;
  while (!bytes.empty()) {
    DecodeResult r = DecodeKey(bytes, false, "\x1bOP");
    if (r.consumed == 0 || r.consumed > bytes.size() || r.skip != Skip::None) __builtin_trap();
    bytes.remove_prefix(r.consumed);
    if (++guard > size + 1) __builtin_trap();
  }
  // With more input to come, an incomplete front consumes nothing.
  std::string_view again(reinterpret_cast<const char*>(data), size);
  DecodeResult r = DecodeKey(again, true, "\x1bOP");
  if (r.incomplete && r.consumed != 0) __builtin_trap();
  OneByteAtATime(again);
  return 0;
}
