// The toolkit's pop-up menu.
#pragma once
#include <string>

// Called for every key the menu reads, with the key, the highlighted topic
// and a code that is 0 on the way in. A hook that sets the code to anything
// else has taken the key: the menu then does nothing with it.
using MenuHelpHook = void (*)(int key, int topic, int& code);

struct MenuRecord {
  std::string title;     // at most 40 characters
  std::string footnote;
  std::string topics[10];
  int topicCount = 0;
  int leftColumn = 0;    // 0: centred across the screen
  int topRow = 1;
  bool escapeAllowed = true;
  MenuHelpHook helpHook = nullptr;
  int topicsPerRow = 1;
  bool numberedTopics = true;
  int boxStyle = 5;
  int sideMargin = 5;
  // Colours: colour screen, then monochrome (video mode 7).
  int barFg = 15, barBg = 4, topicFg = 7, topicBg = 1, titleFg = 15, titleBg = 1;
  int lineFg = 12, lineBg = 1, pointerFg = 12, pointerBg = 4;
  int monoBarFg = 15, monoBarBg = 0, monoTopicFg = 7, monoTopicBg = 0, monoTitleFg = 15, monoTitleBg = 0;
  int monoLineFg = 15, monoLineBg = 0, monoPointerFg = 15, monoPointerBg = 0;
};

// The toolkit's initial values.
MenuRecord InitialMenuRecord();

// Shows the menu with topic `choice` highlighted; on return choice is the
// topic chosen and escapeCode 0, or escapeCode 1 when left with Escape (or
// the right button, or the end of the input), choice then the topic that was
// highlighted. With remove the menu is drawn in a pop-up window that is
// closed again before the return; without it the menu stays on the screen.
//
// Placement. Each topic is shown as its number (right-aligned to the widest
// number), a blank and its text when topics are numbered, and every topic is
// padded with blanks to the longest: that is the highlight bar. A topic
// takes the pointer column (the ► of the highlighted one) and its bar;
// topicsPerRow topics share a row, one blank apart. The box is
//   frame column, margin, the widest of title / footnote / topic rows,
//   margin, frame column
// wide; the topic rows are centred in that space when the title or footnote
// is wider. With left column 0 the box starts at column 40 - width div 2
// (the rule of WriteCentred). From the top row down: the top row (a ▀ line
// when the frame is blank), the title and the footnote, each on a row of its
// own when not empty, then, when either is there, a ─ line; one blank row,
// the topic rows, one blank row, the bottom row. Title and footnote are
// centred in the box.
void ShowMenu(MenuRecord& menu, bool remove, int& choice, int& escapeCode);
