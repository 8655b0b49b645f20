// The toolkit's pop-up menu.
#pragma once
#include <string>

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
// topic chosen and escapeCode 0, or escapeCode 1 when left with Escape.
void ShowMenu(MenuRecord& menu, bool remove, int& choice, int& escapeCode);
