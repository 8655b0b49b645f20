// The decoder of terminal byte sequences into keys; the keys' codes and the
// decoder's types are in key_types.h, which comes with it.
#pragma once
#include <cstddef>
#include <string_view>

#include "platform/key_types.h"

// Decodes one key from the front of bytes. With more = false (no further byte
// came in time) an incomplete sequence is resolved: a lone ESC is Escape, an
// opening pair (ESC [, ESC ], ESC P, ...) is Alt and that key, a cut
// sequence is dropped. kf1 is terminfo's F1 string or empty. The 8-bit
// controls (a byte of 0x80-0x9F outside a UTF-8 character, or U+0080-U+009F)
// read as the ESC pairs they stand for.
DecodeResult DecodeKey(std::string_view bytes, bool more, std::string_view kf1 = {});

// Skips on through a sequence too long to keep. A trailing ESC of a string
// may be the first half of ST: it is left unconsumed while more may come.
// What follows the end is not consumed.
SkipResult SkipOn(std::string_view bytes, Skip state, bool more);
