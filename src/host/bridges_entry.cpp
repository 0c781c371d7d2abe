// An internal entry point for the bridging of crack fragments (R/bridges.R):
//
//   .Call("quarnel_bridge_path", cost, W, labels, group, ends, box, PACKAGE = "quarnel")
//
// cost: a double vector of non-negative step costs on a grid of W rows;
// labels: an integer vector of the same length, 0 or a fragment's number;
// group: an integer vector, the group of each fragment number; ends: the
// 1-based x, y of the start and of the goal (four integers); box: the
// 1-based inclusive box x0, y0, x1, y1 the search stays in.  The two groups
// that may be entered are the start's and the goal's.  Returns
// list(path, cost): the path as 1-based x, y pairs from start to goal
// (empty when none exists) and its cost (Inf then).
#include <cmath>
#include <vector>

#include "../analysis/bridges.h"
#include "arguments.h"
#include "barrier.h"
#include "entry_points.h"
#include "named_list.h"

namespace {

const int* four_ints(SEXP x, const char* name) {
  if (TYPEOF(x) != INTSXP || XLENGTH(x) != 4)
    Rf_error("'%s' must be an integer vector of four values", name);
  return INTEGER(x);
}

}  // namespace

extern "C" SEXP quarnel_bridge_path(SEXP cost_arg, SEXP w_arg, SEXP labels_arg, SEXP group_arg,
                                    SEXP ends_arg, SEXP box_arg) {
  R_xlen_t n = 0;
  const double* cost = doubles_argument(cost_arg, "cost", n);
  const int w = extent_argument(w_arg);
  const int h = columns_of(n, w, "cost");
  R_xlen_t n_labels = 0;
  const int* labels = mask_argument(labels_arg, "labels", n_labels);
  if (n_labels != n) Rf_error("'labels' must have as many values as 'cost'");
  R_xlen_t groups = 0;
  const int* group = mask_argument(group_arg, "group", groups);
  for (R_xlen_t i = 0; i < n; ++i) {
    if (labels[i] < 0 || labels[i] > groups)
      Rf_error("'labels' must hold 0 or numbers of 'group' (1 to %lld)",
               static_cast<long long>(groups));
    if (!(cost[i] >= 0) || std::isinf(cost[i]))
      Rf_error("'cost' must hold finite non-negative values");
  }
  const int* ends = four_ints(ends_arg, "ends");
  const int* box = four_ints(box_arg, "box");
  for (int i = 0; i < 4; i += 2)
    if (ends[i] < 1 || ends[i] > w || ends[i + 1] < 1 || ends[i + 1] > h)
      Rf_error("'ends' must be two pixels of the grid, 1-based");
  const punkt start{ends[0] - 1, ends[1] - 1}, goal{ends[2] - 1, ends[3] - 1};
  const int start_label = labels[start.x + static_cast<R_xlen_t>(start.y) * w];
  const int goal_label = labels[goal.x + static_cast<R_xlen_t>(goal.y) * w];
  const int group_a = start_label > 0 ? group[start_label - 1] : 0;
  const int group_b = goal_label > 0 ? group[goal_label - 1] : 0;
  const bridge_grid grid{cost, labels, group, w, h};
  const bridge_box within{box[0] - 1, box[1] - 1, box[2] - 1, box[3] - 1};

  // the path lives inside the native phase, and its R vectors are made there
  // through r_safe(): a failed allocation unwinds the path before R jumps on
  SEXP out = R_NilValue;
  PROTECT_INDEX at;
  R_ProtectWithIndex(R_NilValue, &at);
  behind_barrier([&] {
    double total = 0;
    const std::vector<punkt> path =
        bridge_path(grid, within, start, goal, group_a, group_b, total);
    r_safe([&] {
      const char* names[] = {"path", "cost"};
      SEXP result = named_list(names, 2);
      R_Reprotect(result, at);
      out = result;
      SEXP xy = Rf_allocVector(INTSXP, 2 * static_cast<R_xlen_t>(path.size()));
      SET_VECTOR_ELT(result, 0, xy);
      int* v = INTEGER(xy);
      for (std::size_t i = 0; i < path.size(); ++i) {
        v[2 * i] = path[i].x + 1;
        v[2 * i + 1] = path[i].y + 1;
      }
      SET_VECTOR_ELT(result, 1, Rf_ScalarReal(total));
    });
  });
  Rf_unprotect(1);
  return out;
}
