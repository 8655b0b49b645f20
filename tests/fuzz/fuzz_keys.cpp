// Fuzzes the key decoder: every buffer is consumed to the end, in steps that
// always make progress.
#include <cstdint>
#include <string_view>

#include "platform/terminal/keys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  size_t guard = 0;
  while (!bytes.empty()) {
    DecodeResult r = DecodeKey(bytes, false, "\x1bOP");
    if (r.consumed == 0 || r.consumed > bytes.size()) __builtin_trap();
    bytes.remove_prefix(r.consumed);
    if (++guard > size + 1) __builtin_trap();
  }
  // With more input to come, an incomplete front consumes nothing.
  std::string_view again(reinterpret_cast<const char*>(data), size);
  DecodeResult r = DecodeKey(again, true, "\x1bOP");
  if (r.incomplete && r.consumed != 0) __builtin_trap();
  return 0;
}
