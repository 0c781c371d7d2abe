// The longest-path stage's counters and its pruning switch, for the bench
// and the tests: the search loops bump the counters, the probe entry points
// read them and set the switch.  None of it changes a result.
#ifndef QUARNEL_ANALYSIS_SEARCH_STATS_H
#define QUARNEL_ANALYSIS_SEARCH_STATS_H

// Counts k single-source searches begun, from any thread: the one place
// where a search is counted (a search cut short by the pruning counts, a
// skipped source does not, each pivot's residual-cost search counts as one
// more, and the rerun that rebuilds the winner's path does not).
void count_searches(int k);
// The searches counted since the last reset.
double searches_run();
// When false, every source gets its complete search, as without pruning.
extern bool prune_searches;
// Notes that a search popped `per_step` entries per step of its cluster,
// from any thread; work_peak() is the most since the last reset: how near
// the searches come to their work bound.
void note_work(double per_step);
double work_peak();
void reset_search_stats();

#endif
