// What the ask menu's answers do: the menu of screens/ask_menu
// shown, then Execute and Batch Run return to the run sequence, while Quit &
// Update and Abort (Escape alike) end the program here.
#pragma once

// Returns only for Execute and Batch Run, with MenuChoice set and the cursor
// visible; otherwise the program ends inside it with exit code 0.
void AskMenu();
// Abort (and Escape): nothing run, the stamp untouched, the 48-wide banner, exit 0.
[[noreturn]] void AbortOutcome();
