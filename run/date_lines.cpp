/*
 * Builds the date line from texts already held in State, so ReadDatestamp must have filled the
 * stamp's parts before DateLines runs.
 */
#include "run/date_lines.h"

#include "platform/display/console.h"
#include "platform/display/toolkit.h"
#include "run/run_state.h"
#include "screens/colours.h"

std::string DateHead() {
  const TodayTexts& t = State.TodayText;
  return "Current Date is: " + t.DayName + " " + t.MonthText + "-" + t.DayText + "-" + t.YearText + " \x11\x10";
}

void StartDateLines() {
  SetTextColour(kDateLineColour);
  LineBreak();
}

void DateLines() {
  WriteText(DateHead() + " Datestamp on Configuration File: " + State.StampMonthText + "-" +
            State.StampDayText + "-" + State.StampYearText + ".");
  LineBreak();
}

// Sets the colour without the line break that StartDateLines makes.
void ReRunDateLines() {
  HideCursor();
  SetTextColour(kDateLineColour);
  DateLines();
}
