#pragma once

class QWidget;

namespace pelk {

// SIGINT, SIGTERM and SIGHUP close `window` as a close request does: a run in progress notices the signal
// between two blocks, removes what it was writing and shows "interrupted"; then the window closes through
// its close path, which stores its position, and open dialogs are closed with it. SIGPIPE and SIGXFSZ are
// ignored, so that their writes fail and take the runs' own failure paths.
void CloseOnInterrupt(QWidget& window);

// The program's exit code: `loopCode`, or 128 + the signal's number once a signal has closed the window.
int ExitCodeAfterInterrupt(int loopCode);

} // namespace pelk
