/*
 * Ends the run on an error: both public exits go through one helper that records the error, shows
 * the report and ends the program with the code, so neither returns.
 */
#include "run/error_exit.h"

#include "platform/display/program_end.h"
#include "platform/text/cp437.h"
#include "platform/host/dos_paths.h"
#include "platform/platform.h"
#include "run/error_form.h"
#include "run/run_record.h"
#include "run/run_state.h"

namespace {

[[noreturn]] void EndWithReport(int code, bool dateHead, const std::string& line1, const std::string& line2,
                               const std::string& line3 = "") {
  // The record gets only the first two lines; line3 appears on the screen alone.
  RecordErrorExit(code, line1, line2);
  ErrorForm(dateHead, line1, line2, line3);
  EndProgram(code);
}

}  // namespace

void ErrorExit(int code, const std::string& line1, const std::string& line2, const std::string& line3) {
  EndWithReport(code, code == 2 || code == 3, line1, line2, line3);
}

void FatalError(const std::string& reason) {
  std::string path = ExpandFileSpec(State.ConfigPath, ThePlatform().CurrentDir());
  EndWithReport(6, false, " Fatal error reading configuration file:  " + Cp437FromOutside(path),
                "  " + Cp437FromOutside(reason));
}
