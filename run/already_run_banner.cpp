#include "run/already_run_banner.h"

#include "platform/display/console.h"
#include "screens/presentation.h"

void ShowAlreadyRunBanner() {
  SetTextColour(11);
  LineBreak();
  ShowBanner(40, " TarnWick has already been run today! ", "       TarnWick v3.14 finished!       ");
}
