// The bounds of the exact pruning and the proof that no result changes.
#include "pruning_bounds.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <utility>

namespace longest_path {

// ---------------------------------------------------------------------
// Exact pruning.
//
// The idea: a few pivots' complete searches bound, by the triangle
// inequality, every least cost from above and every residual cost (the cost
// less lambda per unit of length) from below; the two together bound the
// length of any path a search may still accept.  A source whose bound stays
// below the best length is skipped; a search stops once no entry can reach it.
//
// Notation: the search from s accepts an entry when it passes the
// stale-entry test; every entry has a chain, the entries through which it
// was pushed back to the source's own, and along the chain the costs and
// lengths are the float roundings of running sums of step weights w >= 0
// and step lengths (1 or 1.414213562).  A step of NaN or infinite weight
// never passes the relaxation test and is no step of any chain; "steps"
// below are the others.  Let eps = 2^-23 (a float rounding of a double sum
// of floats errs by at most 2^-24 relatively, the double sum by 2^-53),
// tol = relax_tolerance, the search's own (search.h), n the cluster's size,
// D(a, b) the exact least cost between a and b in real arithmetic, lambda
// > 0 a number no greater than any step's weight per unit length (so no
// step weighs less than lambda), and
// D' the exact least cost under the residual weights w - lambda * step,
// which are >= 0 (the code rounds each residual weight down a little
// further than that, so the D' it computes is a lower bound of this one,
// which is the safe side).  m is a bound on the number of steps of chains and of
// least-cost paths: n - 1, or the smaller bound of narrow_steps().
//
// Facts about one search, all from w >= 0:
//  (a) A pushed cost fl(w + c) is never below the popped c, so the popped
//      costs never decrease.  Hence once an entry of v is popped, no later
//      relaxation can lower dists[v] (it would need a sum below dists[v] -
//      tol from a popped cost >= dists[v]): the first popped entry of v
//      carries the final cost f(v), every accepted entry of v costs less
//      than f(v) + tol, and v's predecessor no longer changes.  A chain
//      never visits a pixel twice (each push lowers the pixel's cost by
//      more than tol while the chain's costs grow): at most n - 1 steps.
//  (b) Along a chain of j steps, cost c >= (1 - eps)^j * (exact sum of its
//      weights) and length l <= (1 + eps)^j * (l0 + exact sum of its step
//      lengths) from an earlier entry of length l0 on it.
//  (c) f(v) <= (1 + eps)^m * (D(s, v) + m tol): along a least-cost path
//      u0 = s, ..., uj = v, when u_i's first entry is popped, u_{i+1}
//      either is relaxed to fl(w + f(u_i)) or already costs at most
//      w + f(u_i) + tol; by induction f(u_{i+1}) <= (1 + eps)(f(u_i) + w +
//      tol).  (If some u_i stays unreached the right-hand side exceeds MAX
//      and the bound below proves nothing, which is safe.)
//  (d) Weights are symmetric bit for bit (checked when the graph is
//      built), so D and D' are metrics.  A pivot p's complete search
//      leaves f_p, and D(p, v) <= f_p(v) / (1 - eps)^m by (b); a residual
//      search from p, tolerance-free in double, gives D'(p, v) within a
//      factor (1 +- 2^-53)^n, taken outward.  Then D(s, v) <= D(p, s) +
//      D(p, v) and D'(s, v) >= |D'(p, v) - D'(p, s)| for every pivot p.
// Bound for a target v of the search from s: an accepted entry of v costs
// at most C(s, v) = (1 + eps)^m (D(s, v) + m tol) + tol by (a) and (c);
// its chain's exact weights sum to S <= C / (1 - eps)^m by (b); its chain's
// exact residual weights sum to S - lambda * L >= D'(s, v), L being the
// exact sum of its step lengths; so L <= (S - D'(s, v)) / lambda and its
// length is at most (1 + eps)^m L.  evaluate() takes the largest of these
// over v, each v bounded through its nearest pivots; quick_length() a
// looser form in O(pivots).  If the bound lies strictly below the best
// length already found, the source is skipped: the update needs a length
// greater than, or equal to, the best one.
//
// Within a search, an entry e (cost c_e, length l_e) can only lead to
// accepted entries whose chains extend e's.  Only those at targets whose
// own bound reaches the best length can matter, and they cost at most
// E(s), the largest C(s, v) over such targets; they add exact weights of
// at most E(s) / (1 - eps)^m - c_e by (b), hence exact length at most that
// over lambda, so their lengths stay below (1 + eps)^m (l_e + (E(s) / (1 -
// eps)^m - c_e) / lambda).  When no entry left in the queue reaches the
// best length so far (over all sources, or within this search), the search
// stops: what it would still accept can change no pair, and by (a) the
// predecessor chain of every popped pixel, the best end's included, is the
// one the complete search leaves.  The same stop holds with the sharper,
// per-pixel bound of entry_test() below, which also counts the residual
// cost still to go from the entry's pixel to the targets that matter.
//
// Order: the pivots' complete searches run first (the first source, then
// farthest first, which finds a long crack at once), then the others in
// cluster-list order.  Each search keeps its own best pair, and the pairs
// are combined by length, then cost, then source order, which is the
// choice the plain order makes; the path is rebuilt from the winner's own
// search.  All bound arithmetic is in double and rounded outward by
// margins of 1e-9 that dwarf its own rounding.
//
// The same holds for the searches that require every step to lower the
// stored float cost: (a) and (b) hold for any subset of the steps taken,
// and in (c) a step refused by that condition finds u_{i+1} already at a
// cost of at most fl(w + f(u_i)) <= (1 + eps)(f(u_i) + w).
//
// Unreachable pixels.  The parts of the cluster are the classes of pixels
// joined by chains of finite steps; no search ever leaves its source's
// part, so a source's targets are the pixels of its own part only, and
// each pixel is bounded through pivots of its own part only.  Within a
// part the residual costs D' are finite (a double sum of at most n floats),
// while a float cost f_p(v) may still reach MAX on the way: then D(p, v)
// is taken as infinite, so C(s, v) and the length bound of v are infinite
// and v proves nothing, which is safe.  A source whose part holds no pivot,
// or a pixel of whose part has no finite bound through its nearest pivot,
// gets an infinite quick bound and is searched.  With these rules no term
// is ever infinite minus infinite; a NaN that slipped in all the same
// would count as an infinite bound (is_below() below), never as a proof.
//
// Searched pixels bound every source.  Let p be a pixel whose complete
// search (costs f_p) and residual search have run, and put, over the
// pixels v of p's part, H(p) = max_v (k D^(p, v) - D'_(p, v)), with k =
// (1 + eps)^m / (1 - eps)^m, D^ = f_p / (1 - eps)^m an upper bound of D by
// (d) and D'_ the residual costs rounded down.  For a source s of p's part
// and any target v: D(s, v) <= D(s, p) + D(p, v) and D'(s, v) >= D'(p, v)
// - D'(p, s), so the chain of an accepted entry of v has
//   S - D'(s, v) <= k (D^(p, s) + m tol) + tol / (1 - eps)^m + D'^(p, s) + H(p)
// with D'^ the residual cost rounded up, and its length is at most (1 +
// eps)^m / lambda times that: one bound for all of s's targets at once,
// U_p(s).  Any weights between 0 and w - lambda * step serve as residual
// weights (every chain's residual sum stays at most S - lambda L, and the
// least costs under them are a metric), so those the code rounds down do.
// Each source keeps U(s), the least U_p(s) over the pixels p searched so
// far (the pivots, then sources searched completely whose own longest
// path stays well below the best length: a pixel whose path is near it
// bounds nobody well, since H(p) >= lambda times its own longest length);
// a source is skipped when U(s) lies strictly below the best length, as
// for the other bounds.  U is stored as float rounded up and lowered by an
// atomic minimum; a stale, larger U only skips less.  A pixel that a
// search from p leaves at MAX, or a NaN anywhere, gives p no bound.
// Which pixels bound, and when the stage stops adding them, affects only
// the speed.
// ---------------------------------------------------------------------

namespace {

// The larger of the two, infinite when either is NaN: a NaN bound is no
// bound, and std::max would quietly drop it.
inline double max_bound(double a, double b) {
  if (a != a || b != b) return INFINITY;
  return a < b ? b : a;
}

// The parts of the cluster: pixels joined by chains of steps of finite
// weight, the only steps that can ever relax.  part[v] numbers them from 0.
void label_parts(const cluster_graph& g, std::vector<int>& part, std::vector<int>& sizes) {
  part.assign(static_cast<std::size_t>(g.n), -1);
  sizes.clear();
  std::vector<int> pending;
  for (int r = 0; r < g.n; ++r) {
    if (part[r] >= 0) continue;
    const int label = static_cast<int>(sizes.size());
    sizes.push_back(0);
    part[r] = label;
    pending.push_back(r);
    while (!pending.empty()) {
      const int u = pending.back();
      pending.pop_back();
      ++sizes[label];
      for (int k = g.first[u]; k < g.first[u + 1]; ++k) {
        const int v = g.steps[k].to;
        if (part[v] < 0 && std::isfinite(g.steps[k].w)) {
          part[v] = label;
          pending.push_back(v);
        }
      }
    }
  }
}

// A tolerance-free least-cost search in double from s, the k-th step
// weighing weight[k] (infinity: no step).  Unreached pixels keep infinity.
// The queue's storage is the caller's, kept between searches.  Any correct
// order of the pops leaves each cost within the rounding that (d) allows:
// the sum along some path, formed in double, that is least up to it.
void exact_distances(const cluster_graph& g, int s, const std::vector<double>& weight,
                     std::vector<double>& d, residual_heap& queue) {
  d.assign(static_cast<std::size_t>(g.n), INFINITY);
  queue.reset(g.n);
  d[s] = 0;
  queue.lower(s, 0.0);
  const int* const first = g.first.data();
  const cluster_step* const steps = g.steps.data();
  const double* const w = weight.data();
  double* const dist = d.data();
  interrupt_poller& poller = search_poller;
  while (!queue.empty()) {
    const int u = queue.pop();
    poller.tick();
    const double base = dist[u];
    for (int k = first[u], end = first[u + 1]; k < end; ++k) {
      const double reached = base + w[k];
      const int v = steps[k].to;
      if (reached < dist[v]) {
        dist[v] = reached;
        queue.lower(v, reached);
      }
    }
  }
}

float round_up(double x) {
  if (!(x < static_cast<double>(FLT_MAX))) return INFINITY;
  float f = static_cast<float>(x);
  if (static_cast<double>(f) < x) f = std::nextafter(f, INFINITY);
  return f;
}

float round_down(double x) {
  if (!(x < static_cast<double>(FLT_MAX))) return x < INFINITY ? FLT_MAX : INFINITY;
  float f = static_cast<float>(x);
  if (static_cast<double>(f) > x) f = std::nextafter(f, -INFINITY);
  return f;
}

// Puts a target that can matter, with its nearest pivots `near` and its
// cost bound over (1 - eps)^m, into b's groups: into the group of one of
// its pivots that has one, else into a new group of its nearest pivot.
// A target without a pivot, or one group too many, ends the grouping.
template <class Near>
void add_to_group(source_bound& b, const Near* near, double cost, int dummy) {
  if (b.groups < 0) return;
  for (int j = 0; j < near_pivots; ++j) {
    if (near[j].pivot == dummy) break;
    for (int q = 0; q < b.groups; ++q) {
      if (b.pivot[q] != near[j].pivot) continue;
      b.offset[q] = max_bound(b.offset[q], cost + static_cast<double>(near[j].resid_hi));
      return;
    }
  }
  if (near[0].pivot == dummy || b.groups == entry_bound::max_groups) {
    b.groups = -1;
    return;
  }
  b.pivot[b.groups] = near[0].pivot;
  b.offset[b.groups] = cost + static_cast<double>(near[0].resid_hi);
  ++b.groups;
}

}  // namespace

allowances::allowances(const cluster_graph& g) {
  const double n = static_cast<double>(g.n);
  set_steps(n);
  exact_down = (1 - n * double_eps) * (1 - margin);
  lambda = g.min_cost_per_length * (1 - margin);
  inv_lambda = (1 / lambda) * (1 + margin);
}

void allowances::set_steps(double m) {
  steps = m;
  grow = std::exp(m * float_eps) * (1 + margin);
  shrink = (1 - m * float_eps) * (1 - margin);  // Bernoulli: (1 - eps)^m >= 1 - m eps
}

// Fewer steps than n, from the first pivot's costs f: every cost in the
// cluster is at most D_max = 2 max_v D(p, v), so a least-cost path has at
// most D_max / lambda steps (each weighs at least lambda), a chain of
// cost c <= C_max = grow (D_max + n tol) + tol at most C_max / ((1 -
// eps)^n lambda) steps (by (b)), both below the m returned.  A pixel the
// pivot does not reach leaves m as it is.  Call before the first pivot
// enters the tables.
void allowances::narrow_steps(const std::vector<float>& f) {
  double ecc = 0;
  for (float x : f) ecc = std::max(ecc, x >= MAX ? INFINITY : static_cast<double>(x));
  const double d_max = 2 * ecc / shrink * (1 + margin);
  const double c_max =
      grow * (d_max + static_cast<double>(f.size()) * relax_tolerance) + relax_tolerance;
  const double m = std::floor(std::max(d_max, c_max / shrink) * inv_lambda * (1 + margin)) + 1;
  if (m < steps) set_steps(m);
}

// The live test for the entries of a source whose targets that matter
// cost at most reach (E(s)), against the length target.
entry_bound allowances::for_target(double reach, double target) const {
  entry_bound b;
  b.inv_rho = inv_lambda;
  b.max_dist = reach;
  const double r = reach / shrink * (1 + margin);
  const double t = target / grow - r * inv_lambda;
  b.threshold = t - margin * (std::fabs(target) + r * inv_lambda + 1);
  if (b.threshold != b.threshold) b.threshold = -INFINITY;  // no bound: all live
  return b;
}

pivot_tables::pivot_tables(const cluster_graph& g, const allowances& a)
    : g_(g), a_(a), n_(g.n) {
  nearest_.assign(static_cast<std::size_t>(n_) * near_pivots, near_pivot{-1, INFINITY});
  set_residual_weights();
  lo_.assign(static_cast<std::size_t>(n_), INFINITY);
  label_parts(g, part_, part_size_);
  part_open_.assign(part_size_.size(), 1);
}

double pivot_tables::fixed_bytes(const cluster_graph& g) {
  const double n = static_cast<double>(g.n);
  return n * (near_pivots * (sizeof(near_pivot) + sizeof(near_value)) + sizeof(double) +
              sizeof(int)) +
         static_cast<double>(g.steps.size()) * sizeof(double);
}

// Adds pivot p, given f_p, the costs its complete search left: D(p, .)
// is bounded from above by f_p / (1 - eps)^m, and a residual search gives
// D'(p, .); each is stored as float rounded outward.
void pivot_tables::add_pivot(int p, const std::vector<float>& f, const std::vector<double>& r) {
  std::vector<double> d(f.size());
  for (std::size_t v = 0; v < f.size(); ++v)
    d[v] = f[v] >= MAX ? INFINITY : static_cast<double>(f[v]) / a_.shrink;
  const int index = pivots();
  std::vector<float> cost_hi(d.size()), resid_lo(r.size());
  for (std::size_t v = 0; v < d.size(); ++v) {
    cost_hi[v] = round_up(d[v] * (1 + margin));
    resid_lo[v] = round_down(r[v] * a_.exact_down);
    if (part_[v] != part_[p]) continue;  // D and D' infinite: no bound
    lo_[v] = std::min(lo_[v], d[v]);
    // keep the near_pivots pivots nearest to v, nearest first
    near_pivot* near = &nearest_[v * near_pivots];
    near_pivot c{index, d[v]};
    for (int j = 0; j < near_pivots; ++j)
      if (c.cost < near[j].cost || near[j].pivot < 0) std::swap(c, near[j]);
  }
  cost_.push_back(std::move(cost_hi));
  resid_lo_.push_back(std::move(resid_lo));
  pivot_part_.push_back(part_[p]);
}

// Prepares the quick test: for each pivot p, the largest
// grow / shrink * D(p, v) + D'(p, v) over the pixels v nearest to p.
void pivot_tables::finish() {
  const double k = a_.grow / a_.shrink;
  cell_.assign(cost_.size(), 0.0);
  std::fill(part_open_.begin(), part_open_.end(), 0);
  for (int v = 0; v < n_; ++v) {
    const int p = nearest_[static_cast<std::size_t>(v) * near_pivots].pivot;
    const double r = p < 0 ? INFINITY : k * cost_[p][v] + resid_hi(p, v);
    if (p < 0 || !is_below(r, INFINITY)) {
      part_open_[part_[v]] = 1;  // a pixel of v's part is bounded by no pivot
      continue;
    }
    cell_[p] = max_bound(cell_[p], r);
  }
  // each pixel's nearest pivots with their values at the pixel, in one
  // sequential array for evaluate(); a missing pivot points at a dummy
  // slot (index k) that bounds nothing
  const int dummy = pivots();
  near_values_.resize(static_cast<std::size_t>(n_) * near_pivots);
  for (int v = 0; v < n_; ++v) {
    for (int j = 0; j < near_pivots; ++j) {
      const std::size_t at = static_cast<std::size_t>(v) * near_pivots + j;
      const int p = nearest_[at].pivot;
      near_values_[at] = p < 0 ? near_value{dummy, INFINITY, 0.0f, 0.0f}
                               : near_value{p, cost_[p][v], resid_lo_[p][v],
                                            round_up(resid_hi(p, v))};
    }
  }
}

// A looser bound than evaluate() in O(pivots): for v nearest to p,
// S - D'(s, v) <= grow / shrink (D(p, s) + D(p, v)) + (grow m tol + tol) /
// shrink - D'(p, s) + D'(p, v).  Only s's part counts: no other pixel is
// reached from s.
double pivot_tables::quick_length(int s) const {
  const int part = part_[s];
  if (part_open_[part]) return INFINITY;
  const double k = a_.grow / a_.shrink;
  double worst = 0;
  for (std::size_t p = 0; p < cost_.size(); ++p)
    if (pivot_part_[p] == part)
      worst = max_bound(worst, k * cost_[p][s] - resid_lo_[p][s] + cell_[p]);
  worst += (a_.grow * a_.steps * relax_tolerance + relax_tolerance) / a_.shrink;
  return is_below(worst, INFINITY)
             ? worst * a_.grow * a_.inv_lambda * (1 + margin) * (1 + margin)
             : INFINITY;
}

// The residual costs D'(p, .) of a pivot to be added, from any thread.
void pivot_tables::residual_costs(int p, std::vector<double>& r, residual_heap& queue) const {
  exact_distances(g_, p, resid_weight_, r, queue);
}

// Up to k next pivots: the wanted pixel farthest (in cost) from all
// pivots so far, then the farthest of each further cell (the pixels
// sharing a nearest pivot), so that one batch does not crowd one far
// corner.  A pixel that no pivot reaches is farthest of all, so every
// part, and every stretch beyond MAX from the pivots so far, gets pivots
// of its own.
std::vector<int> pivot_tables::farthest_batch(const std::vector<char>& wanted, int k) const {
  // the farthest wanted pixel of each cell (the first on a tie), in one
  // pass; cell -1 holds the pixels no pivot reaches
  std::vector<int> best(static_cast<std::size_t>(pivots()) + 1, -1);
  for (int v = 0; v < n_; ++v) {
    if (!wanted[v] || !(lo_[v] > 0)) continue;
    const int cell = nearest_[static_cast<std::size_t>(v) * near_pivots].pivot;
    int& b = best[static_cast<std::size_t>(cell + 1)];
    if (b < 0 || lo_[v] > lo_[b]) b = v;
  }
  std::vector<int> picks;
  for (int b : best)
    if (b >= 0) picks.push_back(b);
  // farthest first, the earlier pixel on a tie
  const auto order = [this](int a, int b) {
    return lo_[a] > lo_[b] || (lo_[a] == lo_[b] && a < b);
  };
  const std::size_t keep = std::min(picks.size(), static_cast<std::size_t>(k));
  std::partial_sort(picks.begin(), picks.begin() + static_cast<std::ptrdiff_t>(keep),
                    picks.end(), order);
  picks.resize(keep);
  return picks;
}

// For source s: the bound on every length its search can produce and
// E(s), the reach of its entries that can matter against the length
// target.  Each target is bounded through its nearest pivots, where the
// triangle inequality is tightest.  Only targets whose own bound reaches
// the target can matter, so E(s) is taken over those alone: the entries
// of the others can change no pair whatever they cost, and the target
// only grows in the search.  at_s is the caller's scratch space.
source_bound pivot_tables::evaluate(int s, double target, std::vector<double>& at_s) const {
  const int k = pivots();
  at_s.resize(static_cast<std::size_t>(3 * (k + 1)));
  for (int p = 0; p < k; ++p) {
    at_s[3 * p] = cost_[p][s];
    at_s[3 * p + 1] = resid_lo_[p][s];
    at_s[3 * p + 2] = resid_hi(p, s);
  }
  at_s[3 * k] = INFINITY;
  at_s[3 * k + 1] = 0;
  at_s[3 * k + 2] = INFINITY;
  const double* const at = at_s.data();
  // a target's length bound is grow * (S - D') / lambda, S the bound on
  // its chain's exact weights: S <= C / (1 - eps)^m, C = grow (D + m tol) + tol
  const double scale = a_.grow * a_.inv_lambda * (1 + margin);
  const double ntol = a_.steps * relax_tolerance;
  double worst_cost = 0, worst_length = 0;
  const near_value* near = near_values_.data();
  const int dummy = k;
  source_bound groups;
  const int* const part = part_.data();
  const int own_part = part[s];
  interrupt_poller& poller = search_poller;
  for (int v = 0; v < n_; ++v, near += near_pivots) {
    if ((v & 255) == 0) poller.tick();
    if (part[v] != own_part) continue;  // never reached from s
    double up = INFINITY, low = 0;
    for (int j = 0; j < near_pivots; ++j) {
      const double* const a = at + 3 * near[j].pivot;
      up = std::min(up, a[0] + near[j].cost);
      // D'(s, v) >= D'(q, v) - D'(q, s) and >= D'(q, s) - D'(q, v)
      low = std::max(low, std::max(near[j].resid_lo - a[2], a[1] - near[j].resid_hi));
    }
    const double cost = a_.grow * (up + ntol) + relax_tolerance;
    const double length = (cost / a_.shrink - low) * scale;
    worst_length = max_bound(worst_length, length);
    if (!(length < target)) {
      worst_cost = max_bound(worst_cost, cost);
      add_to_group(groups, near, cost / a_.shrink * (1 + margin), dummy);
    }
  }
  source_bound b = groups;
  b.max_length = is_below(worst_length, INFINITY) ? worst_length : INFINITY;
  b.reach = is_below(worst_cost, INFINITY) ? worst_cost * (1 + margin) : INFINITY;
  return b;
}

// The per-pixel live test: an entry e at u (cost c, length l) of the search
// from s can lead to an accepted entry of a target v that matters only along
// a chain whose rest, from e to v, is a walk from u to v.  That rest adds
// exact weights S_r <= C(s, v) / (1 - eps)^m - c by (b), counted from e's
// cost, and its residual weights sum to S_r - lambda L_r >= D'(u, v) >=
// D'(q, u) - D'(q, v) for any pivot q, D' being a metric (d); so L_r <=
// (C(s, v) / (1 - eps)^m + D'(q, v) - D'(q, u) - c) / lambda and v's
// length is at most (1 + eps)^m (l + L_r) by (b).  With the largest
// C / (1 - eps)^m + D'^(q, v) over a group's targets as its offset and
// D'_(q, u) the stored residual cost rounded down, the entry is dead when
// l + (offset - D'_(q, u) - c) / lambda stays below target / (1 + eps)^m
// for every group: no target that matters can then be reached through it
// at a length the best pair needs.  The test is taken with 1 / lambda
// rounded outward on either sign and margins of 1e-9 on the offsets and
// the threshold, far above the double arithmetic's own error.  The targets
// that matter are those of the target the source was judged against; the
// target only grows during a search, so they stay a superset, and a
// recount of the queue keeps push and pop judging each entry alike.
entry_bound pivot_tables::entry_test(const source_bound& b, double target) const {
  entry_bound e = a_.for_target(b.reach, target);
  if (b.groups <= 0) return e;
  e.groups = b.groups;
  e.inv_rho_lo = (1 / a_.lambda) * (1 - margin);
  e.group_threshold = target / a_.grow * (1 - margin) - margin;
  for (int q = 0; q < b.groups; ++q) {
    if (!is_below(b.offset[q], INFINITY)) return a_.for_target(b.reach, target);
    e.row[q] = resid_lo_[b.pivot[q]].data();
    e.offset[q] = b.offset[q] * (1 + margin) + margin;
  }
  return e;
}

// The residual weight of each step, rounded down so that it never
// exceeds w - lambda * step; a step of NaN or infinite weight is none.
// The rounding takes off 4 * 2^-53 (w + lambda * step) more than the
// double subtraction needs: the residual costs are bounded below by
// slightly less than the proof's D', which is safe.
void pivot_tables::set_residual_weights() {
  resid_weight_.resize(g_.steps.size());
  for (int u = 0; u < n_; ++u) {
    unsigned diag = g_.diagonal[u];
    for (int k = g_.first[u]; k < g_.first[u + 1]; ++k, diag >>= 1) {
      const double w = g_.steps[k].w;
      const double step = (diag & 1u) ? diagonal_length : 1.0;
      const double x = w - a_.lambda * step;
      resid_weight_[k] = std::isfinite(w)
                             ? std::max(0.0, x - 4 * double_eps * (w + a_.lambda * step))
                             : INFINITY;
    }
  }
}

// An upper bound of D'(p, v) from its stored lower bound: the float
// rounding took off less than 2^-23 relatively, the double search's
// factors (1 +- 2^-53)^n add less than 1e-6 for any n below 2^31.
double pivot_tables::resid_hi(int p, int v) const {
  return static_cast<double>(resid_lo_[p][v]) * (1 + 2e-6) + 1e-37;
}

searched_bounds::searched_bounds(const allowances& a, const std::vector<int>& part)
    : a_(a), part_(part), bound_(part.size()) {
  for (auto& b : bound_) b.store(no_bound, std::memory_order_relaxed);
}

// Lowers U over p's part by U_p, given p's complete search's costs f and
// its residual costs r.
void searched_bounds::add(int p, const std::vector<float>& f, const std::vector<double>& r) {
  const double k = a_.grow / a_.shrink;
  const int own = part_[static_cast<std::size_t>(p)];
  const std::size_t n = part_.size();
  double h = 0;
  for (std::size_t v = 0; v < n; ++v) {
    if (part_[v] != own) continue;
    if (f[v] >= MAX) return;  // D(p, v) unbounded: p bounds nobody
    h = max_bound(h, k * cost_hi(f[v]) - r[v] * a_.exact_down);
  }
  const double fixed =
      (k * a_.steps * relax_tolerance + relax_tolerance / a_.shrink) * (1 + margin) +
      h * (1 + margin);
  if (!is_below(fixed, INFINITY)) return;
  const double scale = a_.grow * a_.inv_lambda * (1 + margin) * (1 + margin);
  for (std::size_t v = 0; v < n; ++v) {
    if (part_[v] != own) continue;
    const double resid_hi = r[v] * (1 + 2e-6) + 1e-37;
    const double u = (k * cost_hi(f[v]) + resid_hi + fixed) * (1 + margin) * scale;
    if (is_below(u, FLT_MAX)) lower(v, u);
  }
}

// D(p, v) from above: f / (1 - eps)^m, rounded up.
double searched_bounds::cost_hi(float f) const {
  return static_cast<double>(f) / a_.shrink * (1 + margin);
}

// U(v) = min(U(v), u), u >= 0 rounded up to float; the bits of
// non-negative floats order as the floats do.
void searched_bounds::lower(std::size_t v, double u) {
  float x = static_cast<float>(u);
  if (static_cast<double>(x) < u) x = std::nextafter(x, INFINITY);
  std::uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  std::atomic<std::uint32_t>& b = bound_[v];
  std::uint32_t seen = b.load(std::memory_order_relaxed);
  while (bits < seen && !b.compare_exchange_weak(seen, bits, std::memory_order_relaxed)) {
  }
}

}  // namespace longest_path
