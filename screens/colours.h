// The screens' colours by role, in one table. The values are the sixteen
// text colours: 0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown,
// 7 light grey, 8 dark grey, 9 light blue, 10 light green, 11 light cyan,
// 12 light red, 13 light magenta, 14 yellow, 15 white; kBlinking + n is n
// blinking. A background takes its number modulo 8.
#pragma once
#include "platform/display/toolkit.h"

constexpr int kBlinking = 16;

// Lines written at the cursor.
constexpr int kMessageColour = 11;         // search, lock wait, run message, banners' rules
constexpr int kDateLineColour = 14;        // the date line; an error form's first lines
constexpr int kReportColour = 15;          // a report's message, a reason, the no-lock line
constexpr int kBannerArrowColour = 13;     // the banners' lines between their arrows
constexpr int kReRunNoticeColour = kBlinking + 13;
constexpr int kStampDoneColour = kBlinking + 12;       // " Done!" when the tasks are due
constexpr int kQuitStampDoneColour = kBlinking + 13;   // " Done!" at Quit & Update
constexpr int kPromptColour = 10;                      // the pause prompt
constexpr int kPromptKeyColour = kBlinking + 12;       // its key names
constexpr int kClockStampColour = 11, kClockStampBackground = 2;

// The running-task box.
constexpr int kTaskBoxColour = 15, kTaskBoxBackground = 12;  // the background shows as red

// The summary.
constexpr BoxLook kSummaryBox{11, 1, kDoubleFrame};
constexpr int kSummaryBackground = 1;
constexpr int kSummaryCountColour = kBlinking + 12;
constexpr int kSummaryTextColour = 7;
constexpr int kSummaryTagColour = 0, kSummaryTagBackground = 6;  // the tags on its frame
constexpr int kSummaryTimeColour = kBlinking + 0;
// The lines under it: tasks that failed, lines that did not do what they look like.
constexpr int kSummaryFailedColour = 12, kSummaryWarningColour = 14;

// Windows.
constexpr BoxLook kDescriptionWindow{15, 3, kDoubleFrame};
constexpr int kDescriptionColour = 4;  // the description, on the window's background
constexpr BoxLook kHelpWindow{14, 5, kSingleSidesFrame};

// The start-up screen.
constexpr BoxLook kTitleBox{15, 1, kDoubleFrame};
constexpr int kTitleTextColour = 11;  // on the title box's background
constexpr int kStripColour = 6, kStripBackground = 0;  // the shaded row below the box
constexpr int kSystemLineColour = 15, kSystemLineBackground = 10;

// The help and refusal screens.
constexpr int kUsageColour = 2;
constexpr int kOptionColour = 12, kOptionArrowColour = 9, kOptionTextColour = 10;
constexpr int kHelpNoteColour = 11;
constexpr int kRefusalColour = 13;
