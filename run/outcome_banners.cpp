/*
 * Writes the closing banner of a start left at the ask menu: one line on the tasks, one on the
 * datestamp. It only reports; the stamp is not touched here.
 */
#include "run/outcome_banners.h"

#include <string>

#include "platform/display/console.h"
#include "platform/display/toolkit.h"
#include "screens/colours.h"
#include "screens/presentation.h"

namespace {

const char* const kNotDoneLine = "    TarnWick tasks not executed by request.   ";

std::string DoneLine(const char* stamp) { return std::string(stamp) + "  TarnWick " + kVersionText + " done!"; }

}  // namespace

void QuitBanner(bool stampUpdated) {
  LineBreak();
  if (stampUpdated)
    ShowVersionBanner(" TarnWick tasks not executed by request.  ", DoneLine("Datestamp Updated!"));
  else
    ShowVersionBanner(kNotDoneLine, DoneLine("Datestamp Not Updated!"));
}

void AbortBanner(bool inputEnded) {
  LineBreak();
  ShowVersionBanner(kNotDoneLine, DoneLine("Datestamp Not Updated!"));
  // White is set for this line alone, and RestoreAttribute ends it.
  if (inputEnded) {
    SetTextColour(kReportColour);
    WriteText("  the input ended at the menu: nothing was run");
    LineBreak();
    RestoreAttribute();
  }
  // Outside the if, so the cursor returns on both paths.
  ShowCursor();
}
