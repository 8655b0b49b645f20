/*
 * Keeps the one shared run state, giving up its file and lock before overwriting them.
 */
#include "run/run_state.h"

#include <string>

#include "platform/host/files.h"

RunState State;

void ResetRunState() {
  if (State.ConfigFile >= 0) {
    std::string ignored;
    CloseFile(State.ConfigFile, &ignored);
  }
  ReleaseRunLock(&State.Lock);
  State = RunState{};
}
