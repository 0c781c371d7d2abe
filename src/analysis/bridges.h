// Least-cost bridges between crack fragments: a Dijkstra search on a small
// box of the grid from one fragment's end to another's, through the gap
// between them.  The caller (the R layer) chooses which ends to join and
// judges the path; this file only finds it.
#ifndef QUARNEL_ANALYSIS_BRIDGES_H
#define QUARNEL_ANALYSIS_BRIDGES_H

#include <vector>

#include "state.h"

// The grid the search reads: per pixel (element x + y * w) a non-negative
// step cost and a fragment label (0: no fragment); group[label - 1] the
// group the fragment belongs to (fragments already joined share one).
struct bridge_grid {
  const double* cost;
  const int* labels;
  const int* group;
  int w;
  int h;
};

// The inclusive box the search stays in.
struct bridge_box {
  int x0, y0, x1, y1;
};

// The least-cost 8-connected path from `start` to `goal` inside `box`
// (clipped to the grid), a step costing its length times the mean cost of
// its two pixels.  A pixel that is, or touches, a fragment of a group other
// than `group_a` and `group_b` is closed: a path never crosses nor touches
// another crack, so lowering its pixels joins exactly the two fragments.
// Returns the path from start to goal, empty when the goal cannot be
// reached; its cost in `total`.  Ties are broken by the pixel's index, so
// the result does not depend on the standard library.
std::vector<punkt> bridge_path(const bridge_grid& grid, bridge_box box, punkt start, punkt goal,
                               int group_a, int group_b, double& total);

#endif
