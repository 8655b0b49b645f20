// The stamp a file had before the run changed it, kept while a signal that
// ends the run may still take the change back (a run that is to execute
// tasks and has not started the first one has marked nothing done).
#pragma once

// Notes the file's times as they are now, before the change, and from then
// on PutStampBack puts them back on the same descriptor.
void KeepStampForUndo(int fd);
// The change stands: nothing is put back any more.
void DropStampForUndo();
// Async-signal-safe: the kept times put back, once; true when they were.
bool PutStampBack();
