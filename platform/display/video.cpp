/*
 * Plain-text mode forces 0; otherwise the highest colour threshold reached decides, so 88 colours
 * give 2.
 */
#include "platform/display/video.h"

#include "platform/platform.h"

int DetectAdapter() {
  if (ThePlatform().PlainText()) return 0;
  int colours = ThePlatform().ColourCount();
  if (colours >= 256) return 4;
  if (colours >= 16) return 2;
  if (colours >= 8) return 1;
  return 0;
}
