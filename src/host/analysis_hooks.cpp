// The host's side of the analysis's hooks (analysis/hooks.h): the interrupt
// check with the progress report, and the console line.
#include "../analysis/hooks.h"

#include "barrier.h"
#include "progress_hook.h"
#include "r_api.h"

// Lets R notice a user interrupt or a time limit, and hands the progress
// counters to the phase's progress hook when one is due.  Only the thread
// that entered the phase polls; on any other thread (a worker of the
// search) it returns at once, so no worker ever calls R.
void poll_interrupt() {
  if (!on_phase_thread()) return;
  r_safe([] { R_CheckUserInterrupt(); });
  report_progress_if_due();
}

// Output goes through r_safe() as well: R may raise an error while writing to
// a sink, and the analysis still holds the grid when it prints.  A progress
// display is closed first, so that the line stands on its own.
void console_line(const char* text) {
  if (current_phase == nullptr) {
    Rprintf("%s", text);
    return;
  }
  close_progress_display();
  r_safe([text] { Rprintf("%s", text); });
}
