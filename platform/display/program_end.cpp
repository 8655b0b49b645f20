/*
 * Flushes first, then leaves through the handler if one is set; a handler that returned would
 * reach the throw.
 */
#include "platform/display/program_end.h"

#include "platform/display/console.h"

namespace {
EndHandler g_endHandler = nullptr;
}

void SetEndHandler(EndHandler handler) { g_endHandler = handler; }

void EndProgram(int code) {
  Flush();
  if (g_endHandler) g_endHandler(code);  // does not return
  throw ProgramEnd{code};
}
