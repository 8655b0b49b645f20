// How a run ends. Every end calls EndProgram with its exit code once its last
// screen is drawn: the summary, the already-run banner, an error form, the
// ask menu's Abort and Skip, the help and refusal screens. EndProgram sends
// the screen to the terminal and then takes one of two ways out:
//
//  - In the program, main installs an end handler (EndHere): it finishes the
//    run (FinishRun) and ends the process on the spot. Unwinding instead
//    would cost a static program's first exception, more than the whole of
//    an already-run start, which every shell pays.
//  - In process (the tests, --list, --when-due), no handler is set: EndProgram
//    throws ProgramEnd, and RunTarnWick catches it and finishes the run
//    (FinishRun) in the same way before it gives the code back.
//
// So both ends do the same work in the same order: the screen sent, FinishRun,
// then the process ends (main) or the code comes back (in process). Nothing
// else differs; tests/two_ends_test.cpp holds them to it.
#pragma once

struct ProgramEnd {
  int code;
};
[[noreturn]] void EndProgram(int code);

using EndHandler = void (*)(int code);  // must not return
void SetEndHandler(EndHandler handler);
