// The task runner from a file, as the run sequence reaches it: the file
// opened and its header read, then the runner to its end.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "platform/display/program_end.h"
#include "run/config_file.h"
#include "run/run_state.h"
#include "run/task_runner.h"

namespace testfiles {

// The exit code the runner ended with; -1 (and a failure) when it returned.
inline int RunTasksOf(const std::string& path) {
  State.ConfigPath = path;
  try {
    OpenConfigFile();
    HeaderScan();
    RunTasks();
  } catch (ProgramEnd& end) {
    return end.code;
  }
  ADD_FAILURE() << "the runner returned";
  return -1;
}

}  // namespace testfiles
