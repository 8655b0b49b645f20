// The video kit: the display adapter class from the terminal's colours.
#pragma once

// 0 MONO, 1 CGA, 2 EGA, 3 MCGA, 4 VGA.
int DetectAdapter();
