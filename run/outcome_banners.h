// The banners that end a start at the ask menu: nothing run, the stamp
// updated or not.
#pragma once

// Quit & Update; stampUpdated false when the stamp could not be set.
void QuitBanner(bool stampUpdated);
// Abort and Escape: the stamp untouched; the cursor shown after it. With
// inputEnded (the menu was left because no key could come any more) a white
// line under the banner says so.
void AbortBanner(bool inputEnded);
