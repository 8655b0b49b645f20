/*
 * Picks plain text by descriptor first, then by TERM.
 */
#include "platform/terminal/plain_output.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

// The null test must precede both reads of term.
bool PlainTextOutput(int outFd) {
  if (!isatty(outFd)) return true;
  const char* term = getenv("TERM");
  return term == nullptr || term[0] == '\0' || std::strcmp(term, "dumb") == 0;
}
