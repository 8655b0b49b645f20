// The real program in a pseudo-terminal, as the end-to-end tests start it
// and check what it leaves behind.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/pty_session.h"

// The program with these arguments, working in dir.
inline PtyOptions StartInDir(const std::string& dir, std::vector<std::string> args) {
  PtyOptions o;
  o.args = std::move(args);
  o.cwd = dir;
  return o;
}

// The row of the terminal that holds the text, 0 when none does.
inline int RowWith(PtySession& s, const std::string& text) {
  for (int row = 1; row <= s.Term().Rows(); ++row)
    if (s.RowText(row).find(text) != std::string::npos) return row;
  return 0;
}

// The terminal as it was found: settings, cursor, mouse reporting, and the
// default colours in force (a character written now takes them).
inline void ExpectTerminalGivenBack(PtySession& s) {
  EXPECT_TRUE(SameTermios(s.TermiosNow(), s.TermiosBefore()));
  EXPECT_TRUE(s.CursorVisible());
  EXPECT_EQ(s.Term().MouseMode(), 0);
  int col = s.CursorCol(), row = s.CursorRow();
  s.Term().Feed("X");
  CellLook look = s.Look(col, row);
  EXPECT_TRUE(look.fgDefault && look.bgDefault && !look.blink) << "colours left set at " << col << "," << row;
}

// The cursor at column 1 of a row that, like every row below it, holds
// nothing: what the shell writes next ("Terminated", the prompt) lands
// below the program's screen, never on it.
inline void ExpectOnAFreshRow(PtySession& s) {
  EXPECT_EQ(s.CursorCol(), 1) << s.ScreenText();
  for (int row = s.CursorRow(); row <= s.Term().Rows(); ++row)
    for (int col = 1; col <= s.Term().Cols(); ++col)
      if (s.Term().CellChar(col, row) != U' ' || !s.Look(col, row).bgDefault) {
        ADD_FAILURE() << "the cursor's row " << s.CursorRow() << " or one below it holds something at " << col << ","
                      << row << ":\n"
                      << s.ScreenText();
        return;
      }
}

// Two starts on one file, the first holding the day at the ask menu and the
// second waiting for it.
inline const char kWaitingForRun[] = "Waiting for another TarnWick run to finish ...";
inline const char kAlreadyRunToday[] = "TarnWick has already been run today!";

// The first runs the day: the second then finds it run, both end with 0, and
// neither went on without a lock.
inline void ExpectSecondFindsTheDayRun(PtySession& first, PtySession& second) {
  first.Send("1");
  ASSERT_TRUE(second.WaitForText(kAlreadyRunToday)) << second.ScreenText();
  ExitStatus secondEnd = second.WaitForExit();
  ExitStatus firstEnd = first.WaitForExit();
  ASSERT_TRUE(firstEnd.ended && secondEnd.ended);
  EXPECT_EQ(firstEnd.code, 0);
  EXPECT_EQ(secondEnd.code, 0);
  EXPECT_FALSE(first.Term().Contains("No run lock") || second.Term().Contains("No run lock"));
}
