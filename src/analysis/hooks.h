// What the analysis asks of its host without knowing it: a chance to stop a
// long computation.  The R host implements poll_interrupt() by checking for a
// user interrupt or a time limit and, if one is pending, throwing an
// exception that unwinds the analysis so that every resource is released.
#ifndef QUARNEL_ANALYSIS_HOOKS_H
#define QUARNEL_ANALYSIS_HOOKS_H

void poll_interrupt();

// Writes a line to the host's console.  Printing may fail in the host (a
// sink whose connection cannot take it), and is then reported the same way
// as an interrupt.
void console_line(const char* text);

// Calls poll_interrupt() once every `interval` ticks; a tick is one unit of
// work (a popped queue entry, a scanned pixel) and costs one decrement.
class interrupt_poller {
 public:
  explicit interrupt_poller(unsigned interval) : interval_(interval), left_(interval) {}
  void tick() {
#ifndef QUARNEL_NO_INTERRUPT_POLL  // a build for measuring what the check costs
    if (--left_ == 0) {
      left_ = interval_;
      poll_interrupt();
    }
#endif
  }

 private:
  unsigned interval_;
  unsigned left_;
};

#endif
