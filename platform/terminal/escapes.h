// Every terminal string the program sends, in one table: SGR, cursor moves,
// cursor visibility, mouse modes and what the terminal gets back at the end.
// Only the renderer and the terminal's owner write them.
#pragma once

namespace esc {

// Control Sequence Introducer: the start of cursor moves and SGR.
constexpr char kCsi[] = "\x1b[";
// Default colours and no attributes.
constexpr char kSgrReset[] = "\x1b[0m";
// Default colours, cursor home, whole screen erased.
constexpr char kResetHomeErase[] = "\x1b[0m\x1b[H\x1b[2J";
// Erases from the cursor to the row's end, and (ECH, CSI n X) n characters
// from the cursor; neither moves it.
constexpr char kEraseToRowEnd[] = "\x1b[K";
constexpr char kEraseCharsFinal = 'X';
constexpr char kCursorShow[] = "\x1b[?25h";
constexpr char kCursorHide[] = "\x1b[?25l";
// The background colour asked (OSC 11), then the primary attributes (DA1),
// which every terminal answers: once that answer is in, no other is coming.
constexpr char kAskBackground[] = "\x1b]11;?\x07\x1b[c";
// Mouse reporting: clicks (1000), in urxvt's decimal form (1015) and in
// the SGR form (1006); a terminal takes the last of them it knows, and one
// that knows neither sends the old form. The UTF-8 form (1005), left on by
// another program, would win over the old form and send bytes the decoder
// reads as keys past column 95: off first. Off again, every one of them.
constexpr char kMouseOn[] = "\x1b[?1005l\x1b[?1000h\x1b[?1015h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1000l\x1b[?1015l\x1b[?1006l";
// Modes a task may leave on that would change what the terminal sends or
// shows: bracketed paste (2004), focus reports (1004), the 1005 mouse form,
// keypad application mode (ESC >), cursor-key application mode, reverse
// video (DECSCNM). A shell's line editor turns on again what it uses at its
// next prompt. No 7-bit controls are selected (ESC SP F): a terminal that
// does not know the code prints its F, and the keyboard reads 8-bit
// controls anyway.
#define TARNWICK_MODES_OFF "\x1b[?2004l\x1b[?1004l\x1b[?1005l\x1b>\x1b[?1l\x1b[?5l"
// What the terminal gets back on every way out (and around a task):
// default colours, cursor visible, mouse reporting and the modes above off.
constexpr char kGiveBack[] = "\x1b[0m\x1b[?25h\x1b[?1000l\x1b[?1015l\x1b[?1006l" TARNWICK_MODES_OFF;

// After a task, the modes the renderer relies on, as a task may have left
// them changed: the main screen (47, which restores no old cursor and keeps
// the main screen's contents everywhere; urxvt clears it on 1047), the
// scroll region the whole screen (it homes the cursor, so inside a cursor
// save and restore), insert mode off, autowrap on, G0 the ASCII set and
// shifted in, and the modes above off. Origin mode homes the cursor too and
// the restore would bring it back: it goes off with the next repaint, which
// homes the cursor anyway.
constexpr char kModesAfterTask[] =
    "\x1b[?47l\x1b" "7\x1b[r\x1b" "8\x1b[4l\x1b[?7h\x1b(B\x0f" TARNWICK_MODES_OFF;
#undef TARNWICK_MODES_OFF
constexpr char kOriginModeOff[] = "\x1b[?6l";

}  // namespace esc
