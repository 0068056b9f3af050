#pragma once

// Runs a division or recombination on a thread of its own, so that the window goes on painting and
// answering the window manager while it runs. Until the run ends the program takes no input: clicks, keys,
// wheel turns and drops do nothing, as nothing can start or change while a run is in progress; a close
// request still reaches the window, which stops the run with it.

#include "model/run_job.h"

namespace pelk {

class RunDisplay;
class RunReport;

// Runs `job` with `report`'s sinks and shows what it reports on `display`; returns once the job has ended
// and everything it reported is shown.
void RunInBackground(const model::RunJob& job, RunReport& report, RunDisplay& display);

// Whether a run is in progress.
bool IsRunInProgress();

// Asks the run in progress to stop as SIGTERM would stop it: it removes what it wrote and shows
// "interrupted". Nothing happens when no run is in progress.
void StopRun();

} // namespace pelk
