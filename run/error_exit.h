// The error exits: codes 2-5 in their shared form, and the fatal error of a
// configuration file that cannot be read (6). Each is recorded, shown, and
// ends the program.
#pragma once
#include <string>

// The error-exit form of codes 2-5: line2 empty for codes 2 and 3; line3,
// when given, a white line under them (the system's reason).
[[noreturn]] void ErrorExit(int code, const std::string& line1, const std::string& line2,
                            const std::string& line3 = "");
// The fatal-error report of a configuration file that cannot be read: exit 6.
[[noreturn]] void FatalError(const std::string& reason);
