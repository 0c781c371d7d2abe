// The candidate clusters of the default detector: the pixels whose response,
// in robust units, passes the low cut, 8-connected into clusters, and each
// cluster's verdict: it holds a pixel past the strict cut whose raw
// response is also at least `depth`, it is at least `min_length` long
// (the diagonal of its bounding box) and thin (its pixel count at most
// `compact` times that diagonal squared).
#ifndef QUARNEL_DETECT_CLUSTERS_H
#define QUARNEL_DETECT_CLUSTERS_H

struct cluster_cuts {
  double low = 0, high = 0, depth = 0;  // the cuts, in units and raw
  double centre = 0, scale = 1;         // raw = units * scale + centre
  double min_length = 0, compact = 0;
};

// units: w * h values (element x + y * w); exclude (may be null): w * h
// flags of pixels that are never candidates.  labels: w * h outputs, 0 off
// the candidates, else the cluster's number 1, 2, ... in the order of its
// first element.  size and good: one entry per cluster, room for
// max_clusters(w, h) of them.  Returns the number of clusters.  Time and
// memory linear in the pixels (the fill's stack holds at most one int per
// pixel).
int candidate_clusters(const double* units, const unsigned char* exclude, int w, int h,
                       const cluster_cuts& cuts, int* labels, int* size, int* good);

// The most 8-connected clusters a w x h grid can hold: one per 2 x 2 block.
long long max_clusters(int w, int h);

#endif
