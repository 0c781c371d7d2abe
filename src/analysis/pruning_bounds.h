// The bounds of the exact pruning (the proof that they hold is in
// pruning_bounds.cpp): the rounding allowances, the pivots' tables with the
// bounds they give a source and its entries, and the bound every completely
// searched pixel gives all sources.  The loops that use them are in
// pruning.cpp.
#ifndef QUARNEL_ANALYSIS_PRUNING_BOUNDS_H
#define QUARNEL_ANALYSIS_PRUNING_BOUNDS_H

#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

#include "cluster_graph.h"
#include "residual_heap.h"
#include "search.h"

namespace longest_path {

constexpr double float_eps = 1.0 / 8388608.0;            // 2^-23
constexpr double double_eps = 1.0 / 9007199254740992.0;  // 2^-53
constexpr double margin = 1e-9;  // the outward rounding of the bounds' arithmetic
constexpr int near_pivots = 4;   // pivots that bound each target
constexpr int min_pruned = 256;  // smaller clusters are searched faster completely

// x < limit as a proof: false when either is NaN, so that a NaN bound never
// lets a source or an entry go.
inline bool is_below(double x, double limit) { return x < limit; }

// The rounding allowances of the proof for chains and least-cost paths of
// at most m steps (n - 1 always holds), and lambda.
struct allowances {
  double steps = 0, grow = 0, shrink = 0, exact_down = 0, lambda = 0, inv_lambda = 0;

  explicit allowances(const cluster_graph& g);
  void set_steps(double m);
  // Fewer steps than n, from the first pivot's costs f (see the .cpp).  Call
  // before the first pivot enters the tables.
  void narrow_steps(const std::vector<float>& f);
  // The live test for the entries of a source whose targets that matter
  // cost at most reach (E(s)), against the length target.
  entry_bound for_target(double reach, double target) const;
};

// What the bounds say about one source: no length its search can produce
// exceeds max_length, and its targets that can matter cost at most reach.
// The targets that can matter, when few pivots are near them all, come in
// groups, one per such pivot q, each with the largest C(s, v) / (1 - eps)^m
// + D'(q, v) over its targets v (pruning_bounds.cpp); groups is -1 when
// they do not fit.
struct source_bound {
  double max_length = INFINITY;
  double reach = INFINITY;
  int groups = 0;
  int pivot[entry_bound::max_groups] = {};
  double offset[entry_bound::max_groups] = {};
};

// The per-pivot tables: each pivot's costs D(p, .) rounded up and residual
// costs D'(p, .) rounded down, each pixel's nearest pivots, and the parts
// of the cluster.
class pivot_tables {
 public:
  pivot_tables(const cluster_graph& g, const allowances& a);

  // The tables' bytes per pixel and pivot, and those they hold per cluster
  // whatever the pivots (each pixel's nearest pivots, its part, the
  // residual weight of each step).
  static constexpr double bytes_per_pivot = 2 * sizeof(float);
  static double fixed_bytes(const cluster_graph& g);

  int pivots() const { return static_cast<int>(cost_.size()); }
  // The part of each pixel.
  const std::vector<int>& parts() const { return part_; }
  // Whether v's part is large enough to deserve pivots of its own; the
  // sources of a smaller part without one are simply searched.
  bool large_part(int v) const { return part_size_[part_[v]] >= min_pruned; }

  // Adds pivot p, given f_p, the costs its complete search left, and r, its
  // residual costs.
  void add_pivot(int p, const std::vector<float>& f, const std::vector<double>& r);
  // Prepares quick_length() and evaluate() for the pivots added so far.
  void finish();
  // A looser bound than evaluate() on s's lengths, in O(pivots).
  double quick_length(int s) const;
  // The residual costs D'(p, .) of a pivot to be added, from any thread.
  void residual_costs(int p, std::vector<double>& r, residual_heap& queue) const;
  // Up to k next pivots among the wanted pixels, farthest first.
  std::vector<int> farthest_batch(const std::vector<char>& wanted, int k) const;
  // For source s: the bound on every length its search can produce and
  // E(s), the reach of its entries that can matter against the length
  // target.  at_s is the caller's scratch space.
  source_bound evaluate(int s, double target, std::vector<double>& at_s) const;
  // The live test for the entries of a source with bound b against the
  // length target: per pixel through b's groups where it has them.
  entry_bound entry_test(const source_bound& b, double target) const;

 private:
  struct near_value {
    int pivot;
    float cost;      // D(p, v), rounded up
    float resid_lo;  // D'(p, v), rounded down
    float resid_hi;  // D'(p, v), rounded up
  };
  struct near_pivot {
    int pivot;
    double cost;
  };

  void set_residual_weights();
  double resid_hi(int p, int v) const;

  const cluster_graph& g_;
  const allowances& a_;
  int n_;
  std::vector<std::vector<float>> cost_;      // D(p, .) rounded up, per pivot
  std::vector<std::vector<float>> resid_lo_;  // D'(p, .) rounded down
  std::vector<int> pivot_part_;               // the part of each pivot
  std::vector<near_pivot> nearest_;           // near_pivots nearest pivots of each pixel
  std::vector<near_value> near_values_;       // their values, from finish()
  std::vector<double> lo_;                    // cost to the nearest pivot
  std::vector<double> cell_;                  // per pivot, for quick_length()
  std::vector<int> part_;                     // the part of each pixel
  std::vector<int> part_size_;                // pixels per part
  std::vector<char> part_open_;               // parts not bounded by their pivots
  std::vector<double> resid_weight_;          // per step, for the residual searches
};

// U(s) for every source: the least bound that the pixels searched
// completely, with their residual searches, give on its longest length.
// Any thread may add a pixel or test a source.
class searched_bounds {
 public:
  searched_bounds(const allowances& a, const std::vector<int>& part);

  // Whether s's longest length lies strictly below target.
  bool rules_out(int s, float target) const {
    const std::uint32_t bits = bound_[static_cast<std::size_t>(s)].load(std::memory_order_relaxed);
    float u;
    std::memcpy(&u, &bits, sizeof u);
    return is_below(u, target);
  }

  // Lowers U over p's part by U_p, given p's complete search's costs f and
  // its residual costs r.
  void add(int p, const std::vector<float>& f, const std::vector<double>& r);

 private:
  static constexpr std::uint32_t no_bound = 0x7f800000u;  // +infinity

  double cost_hi(float f) const;
  void lower(std::size_t v, double u);

  const allowances& a_;
  const std::vector<int>& part_;
  std::vector<std::atomic<std::uint32_t>> bound_;
};

}  // namespace longest_path

#endif
