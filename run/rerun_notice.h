// The re-run notice: "/R" on a day already marked.
#pragma once

// The notice stands this long before the run goes on.
constexpr int kReRunNoticeWaitMs = 2000;
// Gives back the cursor the re-run date line hid.
void ReRunNotice();
