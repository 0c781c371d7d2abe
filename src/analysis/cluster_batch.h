// The scan's clusters on the threads.  A photo of many small clusters gains
// nothing from sharing out one cluster's few sources (the threads would
// wait on one another after every handful of searches), so clusters below
// a size are collected and searched side by side, one whole cluster per
// thread; a large cluster, or one that holds most of the collected work,
// has its sources shared out instead.  Every cluster is handed over in scan
// order, on the calling thread, so the results do not depend on the
// thread count.
#ifndef QUARNEL_ANALYSIS_CLUSTER_BATCH_H
#define QUARNEL_ANALYSIS_CLUSTER_BATCH_H

#include <vector>

#include "state.h"

// Takes a reported cluster (in fill order) from the scan: searched at once
// if it is large, after the clusters collected before it, otherwise
// collected.
void search_cluster(std::vector<punkt>&& cluster);

// Searches and hands over the clusters still collected; the scan calls it
// when it has passed every pixel.
void finish_clusters();

// Forgets the collected clusters without searching them (an error or an
// interrupt left the scan), freeing their memory.
void drop_clusters();

#endif
