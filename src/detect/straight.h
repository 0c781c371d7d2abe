// Straight runs through a mask: for every set pixel, the length of the
// longest digital straight line of set pixels through it, over n_dir
// directions evenly spread over half a turn, and the direction that gave
// it.  Joints of masonry and formwork, saw cuts and grooves are long and
// straight; a crack meanders, so its runs stay short.
#ifndef QUARNEL_DETECT_STRAIGHT_H
#define QUARNEL_DETECT_STRAIGHT_H

// mask: w * h flags (element x + y * w).  run: w * h outputs, the Euclidean
// length of the run (0 off the mask); dir: the index 0..n_dir-1 of its
// direction, at angle pi * index / n_dir from the x axis.  Only runs at
// least min_run long count: a pixel on none of them keeps run 0 and dir 0
// (min_run 0 counts every run).  Every pixel lies
// on exactly one digital line of each direction, so the work is n_dir * w * h
// steps; threads >= 1 split each direction's lines.
void straight_runs(const unsigned char* mask, int w, int h, int n_dir, double min_run,
                   double* run, int* dir, int threads);

#endif
