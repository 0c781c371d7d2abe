// Exact pruning of the longest-path stage: the sources whose search cannot
// change the crack are skipped, the others stop once nothing left in their
// queue can.  The crack and its path are those of the complete searches,
// bit for bit.
#ifndef QUARNEL_ANALYSIS_PRUNING_H
#define QUARNEL_ANALYSIS_PRUNING_H

#include "cluster_graph.h"
#include "stage.h"

namespace longest_path {

// Whether the bounds hold for a cluster with graph g: weights
// regular and bounded away from zero per unit length, and the cluster
// large enough for the pruning to pay and small enough for its rounding
// allowances.
bool can_prune(const cluster_graph& g);

// Runs the stage's searches on a cluster that can_prune() accepts, in the
// stage's mode, leaving the best pair in st.best and its path in st.path.
// False, with nothing to report, when a search reached the work bound.
bool pruned_searches(stage& st);

}  // namespace longest_path

#endif
