// Crack width along a crack's path, as local thickness.
//
// The width at a path pixel p is the diameter 2 r - 1 of the largest disc
// that lies in the crack's cluster and covers p.  The disc centred on a
// cluster pixel q has the radius r = d(q), the Euclidean distance from q's
// centre to the centre of the nearest pixel outside the cluster, and covers
// the pixels p with |p - q| < d(q).  A band one or two pixels wide measures
// 1, three pixels wide 3, five pixels wide 5, at its edge rows as well: the
// least-cost path may hug the edge of a cluster, the width is still the
// cross-section there.
//
// Everything outside the cluster counts as background, including pixels
// beyond the image grid, so only the cluster's own pixels are needed.  No R
// header is included; the host converts positions and reports errors.
#ifndef QUARNEL_ANALYSIS_WIDTHS_H
#define QUARNEL_ANALYSIS_WIDTHS_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "state.h"

// Squared distances to the background over a cluster's bounding box, padded
// by one pixel on every side so that the padding is all background.
struct distance_box {
  long long x0 = 0;  // grid position of the box's cell (0, 0)
  long long y0 = 0;
  std::size_t w = 0;
  std::size_t h = 0;
  std::vector<std::uint32_t> d2;        // cell (i, j) at i + j * w; 0 outside the cluster
  std::vector<std::uint32_t> row_max;  // largest d2 of each row
  std::uint32_t max_d2 = 0;

  std::uint32_t at(std::size_t i, std::size_t j) const { return d2[i + j * w]; }
};

// The exact squared Euclidean distance transform of the cluster, in time
// linear in the cells of the padded bounding box (two separable passes:
// distances along the columns, then the lower envelope of parabolas along
// each row).  Throws analysis_error for an empty cluster or one whose box is
// too large to address.
distance_box cluster_distances(const std::vector<punkt>& cluster);

// The squared radius of the largest disc of the box that covers grid pixel
// p, which must lie in the cluster (analysis_error otherwise).  Only discs
// centred within the largest radius of p are looked at.
std::uint32_t covering_d2(const distance_box& box, punkt p);

// The local width 2 r - 1 at each point of `path`, in path order.  An empty
// path gives no widths whatever the cluster; every point of a non-empty path
// must lie in the cluster.
std::vector<double> local_widths(const std::vector<punkt>& cluster,
                                 const std::vector<punkt>& path);

#endif
