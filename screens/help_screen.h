// The help screen for "/H" and the refusal of a bad command line.
#pragma once

[[noreturn]] void HelpScreen();
[[noreturn]] void RefusalScreen();
