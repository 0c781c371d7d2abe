// The centre line of a cluster as a topology-preserving skeleton: 8-connected,
// one pixel wide, with the cluster's holes and branches.
//
// Thinning peels the cluster in rounds of four directional passes (pixels
// whose neighbour above, below, left or right is background); within a pass
// pixels are removed one at a time, and only a simple pixel is removed, one
// whose removal leaves the 8-connected foreground and the 4-connected
// background of its neighbourhood as they were, so no part splits, no hole
// opens or closes.  A pixel with a single neighbour is the end of an arm and
// stays.  Each round looks only at pixels next to one removed in the round
// before, so the time is linear in the cells of the cluster's box.
//
// Pores are filled first (pore_free_distances): a hole of the cluster smaller than
// the square of the diameter of the widest disc around it (within the hole's
// extent or the cluster's largest inscribed radius of it), and any hole under
// 4 pixels, would otherwise put a ring into the network; larger holes, the
// cells of a crack mesh, stay.
#ifndef QUARNEL_ANALYSIS_SKELETON_H
#define QUARNEL_ANALYSIS_SKELETON_H

#include <cstdint>
#include <vector>

#include "widths.h"

// The distances over the box of the cluster with its pores filled; with
// `filled`, whether any pore was (if not, the box is the cluster's own).
distance_box pore_free_distances(const std::vector<punkt>& cluster, bool* filled = nullptr);

// The skeleton of the cluster held by `box` (cells with a distance above 0),
// as a mask of the box's cells: 1 on the skeleton, 0 elsewhere.
std::vector<std::uint8_t> cluster_skeleton(const distance_box& box);

// The eight neighbours' bits of cell index `c` in a mask of width `w`, bit k
// for the neighbour k of the order (x+1, y), (x+1, y+1), (x, y+1), (x-1, y+1),
// (x-1, y), (x-1, y-1), (x, y-1), (x+1, y-1).  The cell must not lie on the
// mask's border.
unsigned neighbour_bits(const std::vector<std::uint8_t>& mask, std::size_t w, std::size_t c);

// The index offsets of those neighbours in a mask of width `w`.
void neighbour_offsets(std::size_t w, long long offsets[8]);

#endif
