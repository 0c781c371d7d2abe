// Crack width as the mean perpendicular chord.
//
// The cluster is taken as the union of its pixel squares (pixel (x, y) is the
// square of side 1 centred on (x, y)).  A chord is the length of the line
// across that union, perpendicular to the path's local direction, through a
// point near a path pixel.  One chord is quantised by the staircase of the
// digitised edges (in steps of sqrt(2) at 45 degrees), so the width at a path
// pixel is the mean of the chords over a stretch of about one width on either
// side: that mean is the area of the stretch over its length, which the
// digitisation does not bias.
#ifndef QUARNEL_ANALYSIS_CHORDS_H
#define QUARNEL_ANALYSIS_CHORDS_H

#include <cstdint>
#include <vector>

#include "state.h"
#include "widths.h"

// Length of the ray from the point (px, py) (grid coordinates) along the unit
// direction (ux, uy) that lies in the union of the cluster's pixel squares,
// stepping over gaps shorter than `max_gap` (the notches of a digitised edge,
// or the gap from a point just off the cluster to its edge); with 0, the
// length to where the ray first leaves.
double ray_inside(const distance_box& box, double px, double py, double ux, double uy,
                  double max_gap);

// Which branch of a network each box cell is nearest to, for chords that must
// not run into a crossing branch: owner[c] for box cell c, -1 for a junction's
// own cells and cells of no branch; own[k] the branch of path pixel k (-1:
// no clipping there).
// With `place`, a cell of the own branch whose nearest pixel lies more than
// `reach` further along it (round a ring of length span[b] for span[b] > 0)
// than own_place[k] (NaN: not known) counts as another branch's.
struct chord_clip {
  const std::vector<int>* owner = nullptr;
  std::vector<int> own;
  const std::vector<double>* place = nullptr;
  const std::vector<double>* span = nullptr;
  std::vector<double> own_place;
  double reach = 0;
  std::vector<std::uint8_t> skip;  // per path pixel: 1 inside a junction, no chord taken
  std::vector<double> dir_x;       // per path pixel: the unit direction the chords
  std::vector<double> dir_y;       // run across, (0, 0) for the path's own
};

// The mean-chord width at each point of `path`, in path order, on the box of
// the path's cluster.  Every point must lie in the cluster.  With a clip, a
// chord that enters a cell of another branch is left out, and so are the
// chords where the path bends by more than about 35 degrees within two
// widths (the diagonal of a bend); a pixel whose window keeps no chord
// (inside a junction or a bend) takes the widths of the nearest measured
// pixels on either side along the path.
std::vector<double> chord_widths(const distance_box& box, const std::vector<punkt>& path,
                                 const chord_clip* clip);

// The same for a cluster given by its pixels.
std::vector<double> chord_widths(const std::vector<punkt>& cluster,
                                 const std::vector<punkt>& path);

#endif
