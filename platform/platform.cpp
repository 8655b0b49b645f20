/*
 * Keeps one platform pointer and one hook for the program; SetPlatform must precede ThePlatform,
 * which dereferences that pointer.
 */
#include "platform/platform.h"

namespace {
Platform* g_platform = nullptr;
TaskStartHook g_taskStartHook = nullptr;
}

Platform& ThePlatform() { return *g_platform; }
void SetPlatform(Platform* platform) { g_platform = platform; }

void SetTaskStartHook(TaskStartHook hook) { g_taskStartHook = hook; }

void TaskHasStarted() {
  if (g_taskStartHook) g_taskStartHook();
}
