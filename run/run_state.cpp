#include "run/run_state.h"

#include <unistd.h>

RunState State;

void ResetRunState() {
  if (State.ConfigFile >= 0) close(State.ConfigFile);
  ReleaseRunLock(&State.Lock);
  State = RunState{};
}
