// Whether the output is plain text, read by the modes at the start and by the
// real platform to choose its renderer.
#pragma once

// True when output to outFd is plain text: not a terminal, or TERM unset,
// empty or "dumb" (a terminal that cannot place the cursor).
bool PlainTextOutput(int outFd);
