// A cluster's crack network: the skeleton of the cluster, its pores filled
// (skeleton.h), split into branches at junctions and end points; widths and
// junction sizes are read on the filled cluster too.
//
// Branches meet at junctions (skeleton pixels with three neighbours or more;
// touching ones form one junction) and stop at end points (one neighbour).
// A spur, a branch from an end point to a junction that is shorter than the
// crack is wide at that junction (twice the junction's distance to the
// nearest pixel outside the cluster), is an artefact of thinning a wide
// crack and is dropped; a junction left with two branches joins them.  A lone
// branch between two end points shorter than the widest crack along it is a
// blob's skeleton and is dropped too, and so is a whole network shorter than
// twice the diameter of the cluster's widest disc (a stain with a frayed edge).  A branch that ends in an end point is
// then extended along its last direction to the last cluster pixel there,
// since thinning shortens every arm by about half its width.
#ifndef QUARNEL_ANALYSIS_NETWORK_H
#define QUARNEL_ANALYSIS_NETWORK_H

#include <vector>

#include "state.h"

enum branch_kind { end_end = 1, end_junction = 2, junction_junction = 3, closed_loop = 4 };

struct crack_branch {
  std::vector<punkt> pixels;  // skeleton pixels from one end to the other
  branch_kind kind;
  double length;      // along the centre line, extensions included
  double mean_width;    // mean of the chord widths along the branch
  double median_width;  // their median
  double max_width;     // and their largest
};

// A junction: where three branches or more meet.
struct crack_junction {
  double x;  // the centre of its skeleton pixels, 0-based grid coordinates
  double y;
  int degree;    // the branches that meet there
  double width;  // the diameter of the widest disc in the cluster that covers it
};

struct crack_net {
  std::vector<crack_branch> branches;
  std::vector<crack_junction> junctions;
};

// The branches of the cluster's network, in the order in which their first
// pixel appears in the cluster's box (column by column), and its junctions.
// An empty cluster throws analysis_error.
//
// Widths at junctions: every cluster cell belongs to the branch whose
// centre line is nearest to it (the junctions' own pixels to none).  A
// branch's chord that runs into another branch's cells is left out, so a
// chord never runs along a crossing branch; where no chord is left (inside
// a junction) the widths of the branch on either side stand in.
crack_net crack_network(const std::vector<punkt>& cluster);

// The chord widths along a crack's path with the same rule: each path pixel
// belongs to the branch that most pixels around it are nearest to.
std::vector<double> network_chord_widths(const std::vector<punkt>& cluster,
                                         const std::vector<punkt>& path);

// The skeleton pixels of the cluster (pores filled), column by column,
// before pruning.
std::vector<punkt> skeleton_pixels(const std::vector<punkt>& cluster);

// The path with each pixel moved to the nearest pixel of the cluster's
// pruned network (the pixel itself where the network is empty): the path
// along the centre line, for the length of a wide crack's route.
std::vector<punkt> centre_line_path(const std::vector<punkt>& cluster,
                                    const std::vector<punkt>& path);

// Length of a pixel chain along its centre line: the polyline through every
// fourth pixel and the last, which follows a curve but not the staircase of
// a digital line (whose steps of 1 and sqrt(2) read up to 8 % long).
double centre_line_length(const std::vector<punkt>& pixels);

#endif
