// What the menu tests read off the screen: the description window the ask
// menu comes up over, and which topic the menu shows highlighted.
#pragma once
#include <string>

#include "platform/display/screen.h"
#include "run/config_file.h"
#include "run/description_window.h"
#include "run/run_state.h"

// The description window as the due path leaves it, for TARNWICK.CFG.
inline void ShowDescriptionWindow(const std::string& description = "My daily tasks") {
  State.ConfigName = "TARNWICK";
  State.ConfigExt = ".CFG";
  State.Description = description;
  State.DescriptionFound = true;
  DescriptionWindow();
}

struct MenuColours {
  int bar, barBg, topic, topicBg, pointer, pointerBg;
};
constexpr MenuColours kColourMenu{15, 4, 7, 1, 12, 4};
constexpr MenuColours kMonoMenu{15, 0, 7, 0, 15, 0};

// The ask menu's topic shown highlighted: the one row of 20-23 with ► (16)
// in column 25 and its bar (columns 26-54) in the bar colours, every other
// topic row plain. 0 when the screen shows no menu or no single highlight.
inline int HighlightedTopic(const Screen& s, const MenuColours& c = kColourMenu) {
  int found = 0;
  for (int topic = 1; topic <= 4; ++topic) {
    int row = 19 + topic;
    const Cell& p = s.At(25, row);
    bool pointer = p.ch == 16 && p.attr.fg == c.pointer && p.attr.bg == c.pointerBg;
    bool plainPointer = p.ch == ' ' && p.attr.fg == c.topic && p.attr.bg == c.topicBg;
    bool bar = true, plain = true;
    for (int col = 26; col <= 54; ++col) {
      const Attr& a = s.At(col, row).attr;
      bar = bar && a.fg == c.bar && a.bg == c.barBg;
      plain = plain && a.fg == c.topic && a.bg == c.topicBg;
    }
    if (pointer && bar) {
      if (found) return 0;
      found = topic;
    } else if (!(plainPointer && plain)) {
      return 0;
    }
  }
  return found;
}
