#include "platform/platform.h"

#include "platform/display/screen.h"

namespace {
Platform* g_platform = nullptr;
EndHandler g_endHandler = nullptr;
TaskStartHook g_taskStartHook = nullptr;
}

Platform& ThePlatform() { return *g_platform; }
void SetPlatform(Platform* platform) { g_platform = platform; }

void SetEndHandler(EndHandler handler) { g_endHandler = handler; }

void EndProgram(int code) {
  ThePlatform().Flush(TheScreen());
  if (g_endHandler) g_endHandler(code);  // does not return
  throw ProgramEnd{code};
}

void SetTaskStartHook(TaskStartHook hook) { g_taskStartHook = hook; }

void TaskHasStarted() {
  if (g_taskStartHook) g_taskStartHook();
}
