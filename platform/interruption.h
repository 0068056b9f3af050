#pragma once

// Requests to stop that arrive as signals. A run polls InterruptingSignal() between steps and ends itself,
// removing what it was writing, instead of dying with a half-written file under a final name.

namespace pelk::platform {

// From now on SIGINT, SIGTERM and SIGHUP are recorded instead of ending the process (slow calls return
// early so that the run notices), and SIGPIPE and SIGXFSZ are ignored, so that a closed pipe or a file-size
// limit fails the write that met it and the run reports that as it reports every failed write.
void InstallInterruptHandlers();

// The first interrupting signal received since the handlers were installed, 0 when none was.
int InterruptingSignal();

// A descriptor that becomes readable when an interrupting signal arrives, for an event loop that waits
// outside a run; -1 before the handlers are installed.
int InterruptNotifier();

// Records `signal` as if it had arrived, without waking the notifier: a window stops its run this way when
// it is closed during the run, and the run ends as it would on that signal.
void Interrupt(int signal);

// Forgets a recorded signal (tests use this between cases).
void ClearInterruption();

} // namespace pelk::platform
