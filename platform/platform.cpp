#include "platform/platform.h"

#include "platform/screen.h"

namespace {
Platform* g_platform = nullptr;
}

Platform& P() { return *g_platform; }
void SetPlatform(Platform* platform) { g_platform = platform; }

void EndProgram(int code) {
  P().Flush(TheScreen());
  throw ProgramEnd{code};
}
