#pragma once

class QCoreApplication;

namespace pelk {

// SIGINT, SIGTERM and SIGHUP end the program the way its runs end: a run in progress notices the signal
// between two blocks, removes what it was writing and shows "interrupted"; then, back in the event loop, the
// program quits with 128 + the signal's number. SIGPIPE and SIGXFSZ are ignored, so that their writes fail
// and take the runs' own failure paths.
void QuitOnInterrupt(QCoreApplication& application);

} // namespace pelk
