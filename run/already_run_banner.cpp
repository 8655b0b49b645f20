/*
 * Only draws the banner; AlreadyRunBanner in run/datestamp.cpp then closes the configuration file
 * and ends the program.
 */
#include "run/already_run_banner.h"

#include <string>

#include "platform/display/console.h"
#include "screens/colours.h"
#include "screens/presentation.h"

void ShowAlreadyRunBanner() {
  SetTextColour(kMessageColour);
  LineBreak();
  ShowVersionBanner(" TarnWick has already been run today! ", std::string("TarnWick ") + kVersionText + " finished!");
}
