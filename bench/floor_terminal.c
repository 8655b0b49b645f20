/* The floor of a start in a terminal: the writes and the waits of a traced
   TarnWick start, replayed from a script and rendering nothing. A record is
   'w', a 4-byte length and the bytes, written to standard output as one
   write; or 's' and a 4-byte count of milliseconds, waited with poll. */
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  FILE* f = fopen(argv[1], "rb");
  if (!f) return 2;
  static char script[1 << 20];
  size_t size = fread(script, 1, sizeof script, f);
  fclose(f);
  for (size_t at = 0; at + 5 <= size;) {
    char kind = script[at];
    uint32_t n;
    memcpy(&n, script + at + 1, 4);
    at += 5;
    if (kind == 'w') {
      if (at + n > size || write(1, script + at, n) != (ssize_t)n) return 1;
      at += n;
    } else {
      poll(NULL, 0, (int)n);
    }
  }
  return 0;
}
