// The already-run banner: the day's tasks have been run.
#pragma once

void ShowAlreadyRunBanner();
