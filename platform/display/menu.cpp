#include "platform/display/menu.h"

#include <algorithm>
#include <string>

#include "platform/display/console.h"
#include "platform/key_types.h"
#include "platform/platform.h"
#include "platform/display/screen.h"
#include "platform/display/toolkit.h"

namespace {

constexpr size_t kMenuTextMax = 40;
constexpr int kMaxTopics = 10;
constexpr unsigned char kTopLine = 223;  // ▀
constexpr unsigned char kRule = 196;     // ─
constexpr char kPointer = 16;            // ►

struct Colours {
  int barFg, barBg, topicFg, topicBg, titleFg, titleBg, lineFg, lineBg, pointerFg, pointerBg;
};

Colours ColoursFor(const MenuRecord& m) {
  if (TheScreen().videoMode % 256 == 7)
    return {m.monoBarFg,   m.monoBarBg,  m.monoTopicFg, m.monoTopicBg, m.monoTitleFg,
            m.monoTitleBg, m.monoLineFg, m.monoLineBg,  m.monoPointerFg, m.monoPointerBg};
  return {m.barFg,   m.barBg,  m.topicFg, m.topicBg,   m.titleFg,
          m.titleBg, m.lineFg, m.lineBg,  m.pointerFg, m.pointerBg};
}

std::string Bounded(const std::string& text) { return text.substr(0, kMenuTextMax); }

struct Layout {
  int count = 0;
  int perRow = 1;
  int left = 0, top = 0, right = 0, bottom = 0;
  int titleRow = 0, footRow = 0, ruleRow = 0;  // 0: not shown
  int firstTopicRow = 0;
  int firstPointerCol = 0;
  int barWidth = 0;
  int frame = 0;  // the frame style, shadow styles 5-9 taken as 0-4
  bool blankFrame = true;
  std::string items[kMaxTopics];  // what each bar shows, padded

  int PointerCol(int topic) const { return firstPointerCol + ((topic - 1) % perRow) * (barWidth + 2); }
  int BarCol(int topic) const { return PointerCol(topic) + 1; }
  int Row(int topic) const { return firstTopicRow + (topic - 1) / perRow; }
};

Layout MakeLayout(const MenuRecord& m) {
  Layout l;
  l.count = std::clamp(m.topicCount, 0, kMaxTopics);
  l.perRow = std::clamp(m.topicsPerRow, 1, std::max(1, l.count));
  int numberWidth = static_cast<int>(std::to_string(l.count).size());
  size_t longest = 0;
  for (int i = 0; i < l.count; ++i) {
    std::string item = Bounded(m.topics[i]);
    if (m.numberedTopics) {
      std::string number = std::to_string(i + 1);
      item = std::string(numberWidth - number.size(), ' ') + number + " " + item;
    }
    l.items[i] = item;
    longest = std::max(longest, item.size());
  }
  for (int i = 0; i < l.count; ++i) l.items[i].resize(longest, ' ');
  l.barWidth = static_cast<int>(longest);

  std::string title = Bounded(m.title), footnote = Bounded(m.footnote);
  // A topic row: per topic the pointer column and its bar, one blank between topics.
  int rowWidth = l.perRow * (1 + l.barWidth) + (l.perRow - 1);
  int content = std::max({rowWidth, static_cast<int>(title.size()), static_cast<int>(footnote.size())});
  int margin = std::max(0, m.sideMargin);
  int width = 1 + margin + content + margin + 1;
  l.left = m.leftColumn > 0 ? m.leftColumn : std::max(1, 40 - width / 2);
  l.right = l.left + width - 1;
  l.firstPointerCol = l.left + 1 + margin + (content - rowWidth) / 2;

  l.frame = (m.boxStyle >= 5 && m.boxStyle <= 9) ? m.boxStyle - 5 : m.boxStyle;
  l.blankFrame = l.frame == 0 || l.frame == ' ';

  l.top = m.topRow;
  int row = l.top + 1;
  if (!title.empty()) l.titleRow = row++;
  if (!footnote.empty()) l.footRow = row++;
  if (l.titleRow || l.footRow) l.ruleRow = row++;
  l.firstTopicRow = row + 1;
  int topicRows = (l.count + l.perRow - 1) / l.perRow;
  l.bottom = l.firstTopicRow + topicRows;
  return l;
}

void DrawTopic(const Layout& l, const Colours& c, int topic, bool highlighted) {
  int row = l.Row(topic);
  if (highlighted) {
    WriteAt(l.PointerCol(topic), row, c.pointerFg, c.pointerBg, std::string(1, kPointer));
    WriteAt(l.BarCol(topic), row, c.barFg, c.barBg, l.items[topic - 1]);
  } else {
    WriteAt(l.PointerCol(topic), row, c.topicFg, c.topicBg, " ");
    WriteAt(l.BarCol(topic), row, c.topicFg, c.topicBg, l.items[topic - 1]);
  }
}

// The toolkit's shadow, for a menu drawn without a window of its own.
void DrawShadow(int left, int top, int right, int bottom) {
  std::string block(1, static_cast<char>(219));
  for (int row = top + 1; row <= bottom + 1; ++row) WriteAt(left - 1, row, 8, 0, block);
  if (right - left - 1 > 0) HorizontalLine(left, right - 2, bottom + 1, 8, 0, 219);
}

// True when a window was opened for the menu (the toolkit's stack may be full).
bool DrawMenu(const MenuRecord& m, const Layout& l, const Colours& c, bool remove, int highlighted) {
  bool opened = false;
  if (remove) {
    int before = OpenWindowCount();
    OpenWindow({l.left, l.top, l.right, l.bottom}, {c.topicFg, c.topicBg, m.boxStyle});
    opened = OpenWindowCount() > before;
  } else {
    bool shadow = m.boxStyle >= 5 && m.boxStyle <= 9 && l.left > 1;
    FilledBox({l.left, l.top, l.right, l.bottom}, {c.topicFg, c.topicBg, l.frame});
    if (shadow) DrawShadow(l.left, l.top, l.right, l.bottom);
  }
  // A drawn frame keeps its sides; a blank one gets the lines edge to edge.
  int ruleFrom = l.blankFrame ? l.left : l.left + 1, ruleTo = l.blankFrame ? l.right : l.right - 1;
  if (l.blankFrame) HorizontalLine(l.left, l.right, l.top, c.lineFg, c.lineBg, kTopLine);
  if (l.titleRow) WriteBetween(l.left, l.right, l.titleRow, c.titleFg, c.titleBg, Bounded(m.title));
  if (l.footRow) WriteBetween(l.left, l.right, l.footRow, c.titleFg, c.titleBg, Bounded(m.footnote));
  if (l.ruleRow) HorizontalLine(ruleFrom, ruleTo, l.ruleRow, c.lineFg, c.lineBg, kRule);
  for (int t = 1; t <= l.count; ++t) DrawTopic(l, c, t, t == highlighted);
  return opened;
}

// Mouse reporting is off again however the menu is left.
struct MouseOn {
  MouseOn() { ThePlatform().MouseReporting(true); }
  ~MouseOn() { ThePlatform().MouseReporting(false); }
  MouseOn(const MouseOn&) = delete;
  MouseOn& operator=(const MouseOn&) = delete;
};

// The menu while it is up: the highlighted topic, and how it is left.
struct MenuUp {
  const MenuRecord& menu;
  const Layout& l;
  const Colours& c;
  int highlighted;
  int chosen = 0;
  bool escaped = false;

  void MoveTo(int topic) {
    if (topic == highlighted) return;
    DrawTopic(l, c, highlighted, false);
    highlighted = topic;
    DrawTopic(l, c, highlighted, true);
  }

  // A key the help hook has not taken.
  void Act(const KeyEvent& ev) {
    int k = ev.key;
    if ((k == kKeyEscape || k == kMouseRight) && menu.escapeAllowed) {
      escaped = true;
    } else if (menu.numberedTopics && k >= '1' && k <= '9' && k - '0' <= l.count) {
      MoveTo(k - '0');
      chosen = highlighted;
    } else if (k == kKeyEnter) {
      chosen = highlighted;
    } else if (k == kKeyUp || k == kKeyLeft) {
      MoveTo(highlighted == 1 ? l.count : highlighted - 1);
    } else if (k == kKeyDown || k == kKeyRight || k == ' ') {
      MoveTo(highlighted == l.count ? 1 : highlighted + 1);
    } else if (k == kKeyHome) {
      MoveTo(1);
    } else if (k == kKeyEnd) {
      MoveTo(l.count);
    } else if (k == kMouseWheelUp) {
      MoveTo(std::max(1, highlighted - 1));
    } else if (k == kMouseWheelDown) {
      MoveTo(std::min(l.count, highlighted + 1));
    } else if (k == kMouseLeft) {
      Click(ev.col, ev.row);
    }
  }

  // The left button chooses a topic when it is on the topic's bar.
  void Click(int col, int row) {
    for (int t = 1; t <= l.count; ++t)
      if (row == l.Row(t) && col >= l.BarCol(t) && col < l.BarCol(t) + l.barWidth) {
        MoveTo(t);
        chosen = t;
      }
  }
};

}  // namespace

MenuRecord InitialMenuRecord() {
  MenuRecord m;
  m.topicsPerRow = 1;
  m.numberedTopics = true;
  m.boxStyle = 5;
  m.sideMargin = 5;
  m.barFg = 15, m.barBg = 4, m.topicFg = 7, m.topicBg = 1, m.titleFg = 15, m.titleBg = 1;
  m.lineFg = 12, m.lineBg = 1, m.pointerFg = 12, m.pointerBg = 4;
  m.monoBarFg = 15, m.monoBarBg = 0, m.monoTopicFg = 7, m.monoTopicBg = 0;
  m.monoTitleFg = 15, m.monoTitleBg = 0;
  m.monoLineFg = 15, m.monoLineBg = 0, m.monoPointerFg = 15, m.monoPointerBg = 0;
  return m;
}

void ShowMenu(MenuRecord& menu, bool remove, int& choice, int& escapeCode) {
  Layout l = MakeLayout(menu);
  if (l.count == 0) {  // nothing to choose from
    escapeCode = 1;
    return;
  }
  Colours c = ColoursFor(menu);
  MenuUp up{menu, l, c, std::clamp(choice, 1, l.count)};
  bool opened = DrawMenu(menu, l, c, remove, up.highlighted);

  MouseOn mouse;
  while (up.chosen == 0 && !up.escaped) {
    Flush();
    ThePlatform().ScreenCheckpoint(TheScreen());
    KeyEvent ev = ThePlatform().ReadKey();
    int code = 0;
    if (menu.helpHook) {
      menu.helpHook(ev.key, up.highlighted, code);
      Flush();  // the hook may have drawn over the menu and taken it away again
    }
    if (ev.key == kKeyEndOfInput)
      up.escaped = true;  // no key can come any more: whatever the settings, the menu is left
    else if (code == 0)   // otherwise the hook has taken the key
      up.Act(ev);
  }
  choice = up.escaped ? up.highlighted : up.chosen;
  escapeCode = up.escaped ? 1 : 0;
  if (opened) CloseWindow();  // never a window the menu did not open
  Flush();
}
