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
// REP: CSI n b repeats the character just written n more times.
constexpr char kRepeatFinal = 'b';
constexpr char kCursorShow[] = "\x1b[?25h";
constexpr char kCursorHide[] = "\x1b[?25l";
// Mouse reporting: clicks (1000), in urxvt's decimal form (1015) and in
// the SGR form (1006); a terminal takes the last of them it knows, and one
// that knows neither sends the old form. Off again, every one of them.
// The background colour asked (OSC 11), then the primary attributes (DA1),
// which every terminal answers: once that answer is in, no other is coming.
constexpr char kAskBackground[] = "\x1b]11;?\x07\x1b[c";
constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1015h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1000l\x1b[?1015l\x1b[?1006l";
// What the terminal gets back on every way out (and around a task):
// default colours, cursor visible, mouse reporting off.
constexpr char kGiveBack[] = "\x1b[0m\x1b[?25h\x1b[?1000l\x1b[?1015l\x1b[?1006l";

// After a task, the modes the renderer relies on, as a task may have left
// them changed: the main screen (1047, which restores no old cursor), the
// scroll region the whole screen (it homes the cursor, so inside a cursor
// save and restore), insert mode off, autowrap on, G0 the ASCII set and
// shifted in. Origin mode homes the cursor too and the restore would bring
// it back: it goes off with the next repaint, which homes the cursor anyway.
constexpr char kModesAfterTask[] = "\x1b[?1047l\x1b" "7\x1b[r\x1b" "8\x1b[4l\x1b[?7h\x1b(B\x0f";
constexpr char kOriginModeOff[] = "\x1b[?6l";

}  // namespace esc
