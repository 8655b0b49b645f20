// The description window: the header's description line under the file's
// name; it stays open until the task runner clears the screen.
#pragma once

void DescriptionWindow();
