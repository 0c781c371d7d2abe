#include "network.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <queue>
#include <utility>

#include "chords.h"
#include "hooks.h"
#include "skeleton.h"
#include "widths.h"

namespace {

// Two junctions of one crossing lie up to about the crack's width over the
// sine of the crossing angle apart: half as far again as the width covers
// crossings down to about 40 degrees.
constexpr double merge_factor = 1.5;

struct graph_node {
  std::vector<std::size_t> cells;
  double width = 0;  // the diameter of the widest disc in the cluster that covers it
  double cx = 0;     // the centre of its pixels
  double cy = 0;
  int degree = 0;    // branch ends that meet here
  std::vector<std::size_t> branches;  // that have met here, dropped ones too
};

struct graph_branch {
  std::vector<std::size_t> cells;
  int a = -1;  // node ids of its two ends; -1 for a closed loop
  int b = -1;
  bool alive = true;
};

class network_builder {
 public:
  explicit network_builder(const distance_box& box)
      : box_(box), mask_(cluster_skeleton(box)), node_of_(mask_.size(), -1) {
    neighbour_offsets(box.w, off_);
  }

  const std::vector<std::uint8_t>& skeleton() const { return mask_; }

  // Finds, prunes and merges the branches; results() and junctions() read them.
  void build() {
    find_nodes();
    trace_from_nodes();
    trace_loops();
    prune();
    drop_blob();
    find_owners();
  }

  // Each path pixel moved to its nearest pixel of the network's centre line
  // (kept where the network has none).
  std::vector<punkt> onto_centre_line(const std::vector<punkt>& path) const {
    std::vector<punkt> out(path);
    if (root_.empty()) return out;
    for (punkt& p : out) {
      std::size_t c;
      if (cell_of(p, c) && root_[c] < root_.size()) p = point(root_[c]);
    }
    return out;
  }

  // The box cell of grid pixel p, false when p lies outside the box.
  bool cell_of(const punkt& p, std::size_t& c) const {
    const long long i = p.x - box_.x0, j = p.y - box_.y0;
    if (i < 0 || j < 0 || i >= static_cast<long long>(box_.w) || j >= static_cast<long long>(box_.h))
      return false;
    c = static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * box_.w;
    return true;
  }

  bool has_branches() const {
    for (const graph_branch& br : branches_)
      if (br.alive) return true;
    return false;
  }

  // The clip for chords along branch `own` (-1: per path pixel, from
  // path_owners()): a chord stops in another branch's cells, and in its own
  // branch's cells that lie further along it than the crack is wide (the
  // other leg of a sharp bend).
  chord_clip clip_for(const std::vector<punkt>& path, int own) const {
    chord_clip clip;
    clip.owner = &owner_;
    clip.place = &place_;
    clip.span = &span_;
    clip.reach = std::max(3.0, 2 * std::sqrt(static_cast<double>(box_.max_d2)));
    clip.own = own >= 0 ? std::vector<int>(path.size(), own) : path_owners(path);
    clip.own_place.assign(path.size(), std::nan(""));
    for (std::size_t k = 0; k < path.size(); ++k) {
      std::size_t c;
      if (!cell_of(path[k], c)) clip.own[k] = -1;  // chord_widths refuses the pixel
      else if (clip.own[k] >= 0 && owner_[c] == clip.own[k]) clip.own_place[k] = place_[c];
    }
    clip.skip.assign(path.size(), 0);
    clip.dir_x.assign(path.size(), 0);
    clip.dir_y.assign(path.size(), 0);
    // the direction across which the chords run: the branch's own over about
    // two widths, which a path that runs in straight and diagonal stretches
    // (or turns from branch to branch) does not give; none at a bend of it
    const std::size_t m = std::max<std::size_t>(
        3, static_cast<std::size_t>(std::lround(2 * std::sqrt(static_cast<double>(box_.max_d2)))));
    for (std::size_t k = 0; k < path.size(); ++k) {
      std::size_t c;
      if (!cell_of(path[k], c)) continue;
      clip.skip[k] = zone_[c];
      if (clip.own[k] < 0 || owner_[c] != clip.own[k]) continue;
      const std::vector<std::size_t>& cells = branches_[static_cast<std::size_t>(clip.own[k])].cells;
      const std::size_t q = seat_[c];
      const punkt here = point(cells[q]);
      const punkt back = point(cells[q >= m ? q - m : 0]);
      const punkt ahead = point(cells[std::min(cells.size() - 1, q + m)]);
      const double bx = here.x - back.x, by = here.y - back.y;
      const double fx = ahead.x - here.x, fy = ahead.y - here.y;
      const double nb = std::hypot(bx, by), nf = std::hypot(fx, fy);
      const double tx = ahead.x - back.x, ty = ahead.y - back.y, nt = std::hypot(tx, ty);
      if (nt == 0) continue;
      if (nb > 0 && nf > 0 && (bx * fx + by * fy) / (nb * nf) < 0.82) clip.skip[k] = 1;
      clip.dir_x[k] = tx / nt;
      clip.dir_y[k] = ty / nt;
    }
    return clip;
  }

  // The branch that most of the path pixels within `reach` steps of each
  // pixel are nearest to (-1 where none is).
  std::vector<int> path_owners(const std::vector<punkt>& path) const {
    const std::size_t n = path.size();
    std::vector<int> at(n, -1), own(n, -1);
    for (std::size_t k = 0; k < n; ++k) {
      std::size_t c;
      if (cell_of(path[k], c)) at[k] = owner_[c];
    }
    const std::size_t reach = std::max<std::size_t>(
        3, static_cast<std::size_t>(std::lround(2 * std::sqrt(static_cast<double>(box_.max_d2)))));
    std::vector<std::pair<int, int>> counts;
    for (std::size_t k = 0; k < n; ++k) {
      counts.clear();
      const std::size_t lo = k >= reach ? k - reach : 0, hi = std::min(n, k + reach + 1);
      for (std::size_t q = lo; q < hi; ++q) {
        if (at[q] < 0) continue;
        auto it = std::find_if(counts.begin(), counts.end(),
                               [&](const std::pair<int, int>& c) { return c.first == at[q]; });
        if (it == counts.end()) counts.emplace_back(at[q], 1);
        else ++it->second;
      }
      int best = 0;
      for (const auto& c : counts)
        if (c.second > best) {
          best = c.second;
          own[k] = c.first;
        }
    }
    return own;
  }

 private:
  std::size_t step(std::size_t c, int k) const {
    return static_cast<std::size_t>(static_cast<long long>(c) + off_[k]);
  }
  int degree(std::size_t c) const {
    int d = 0;
    for (int k = 0; k < 8; ++k) d += mask_[step(c, k)];
    return d;
  }
  punkt point(std::size_t c) const {
    return punkt{static_cast<int>(box_.x0 + static_cast<long long>(c % box_.w)),
                 static_cast<int>(box_.y0 + static_cast<long long>(c / box_.w))};
  }
  double radius(std::size_t c) const { return std::sqrt(static_cast<double>(box_.d2[c])); }

  // End points are nodes of their own; touching junction pixels form one node.
  void find_nodes() {
    for (std::size_t c = 0; c < mask_.size(); ++c) {
      if (!mask_[c] || node_of_[c] >= 0) continue;
      const int d = degree(c);
      if (d == 2 || d == 0) continue;
      const int id = static_cast<int>(nodes_.size());
      nodes_.emplace_back();
      graph_node& node = nodes_.back();
      node_of_[c] = id;
      node.cells.push_back(c);
      if (d >= 3) {
        for (std::size_t i = 0; i < node.cells.size(); ++i) {
          const std::size_t u = node.cells[i];
          for (int k = 0; k < 8; ++k) {
            const std::size_t v = step(u, k);
            if (mask_[v] && node_of_[v] < 0 && degree(v) >= 3) {
              node_of_[v] = id;
              node.cells.push_back(v);
            }
          }
        }
      }
      // the widest disc covering the junction: the skeleton may pass a
      // junction close to a jagged edge, where its own distance is small
      std::uint32_t d2 = 0;
      double cx = 0, cy = 0;
      for (std::size_t u : node.cells) {
        const punkt p = point(u);
        d2 = std::max(d2, covering_d2(box_, p));
        cx += p.x;
        cy += p.y;
      }
      node.width = 2 * std::sqrt(static_cast<double>(d2));
      node.cx = cx / static_cast<double>(node.cells.size());
      node.cy = cy / static_cast<double>(node.cells.size());
    }
  }

  void add_branch(std::vector<std::size_t> cells, int a, int b) {
    graph_branch br;
    br.cells = std::move(cells);
    br.a = a;
    br.b = b;
    const std::size_t index = branches_.size();
    if (a >= 0) {
      ++nodes_[static_cast<std::size_t>(a)].degree;
      nodes_[static_cast<std::size_t>(a)].branches.push_back(index);
    }
    if (b >= 0) {
      ++nodes_[static_cast<std::size_t>(b)].degree;
      if (b != a) nodes_[static_cast<std::size_t>(b)].branches.push_back(index);
    }
    branches_.push_back(std::move(br));
  }

  // Follows the chain of two-neighbour pixels from node pixel u through v
  // to the next node pixel.
  void trace_chain(std::size_t u, std::size_t v) {
    std::vector<std::size_t> cells{u, v};
    visited_chain_[v] = 1;
    std::size_t prev = u, cur = v;
    for (;;) {
      // a chain pixel has two neighbours: the one it was reached from, and this
      std::size_t nxt = cur;
      for (int k = 0; k < 8 && nxt == cur; ++k) {
        const std::size_t q = step(cur, k);
        if (mask_[q] && q != prev) nxt = q;
      }
      if (nxt == cur) return;  // cannot happen on a chain; stop rather than loop
      cells.push_back(nxt);
      if (node_of_[nxt] >= 0) break;
      if (visited_chain_[nxt]) return;
      visited_chain_[nxt] = 1;
      prev = cur;
      cur = nxt;
    }
    const int a = node_of_[u], b = node_of_[cells.back()];
    // a pixel that only rounds a junction's corner is part of the junction
    if (a == b && cells.size() <= 3) return;
    add_branch(std::move(cells), a, b);
  }

  void trace_from_nodes() {
    visited_chain_.assign(mask_.size(), 0);
    for (std::size_t id = 0; id < nodes_.size(); ++id) {
      for (std::size_t i = 0; i < nodes_[id].cells.size(); ++i) {
        const std::size_t u = nodes_[id].cells[i];
        const bool end = nodes_[id].cells.size() == 1 && degree(u) == 1;
        for (int k = 0; k < 8; ++k) {
          const std::size_t v = step(u, k);
          if (!mask_[v]) continue;
          const int other = node_of_[v];
          if (other < 0) {
            if (!visited_chain_[v]) trace_chain(u, v);
          } else if (other != static_cast<int>(id) && end &&
                     (v > u || !(nodes_[static_cast<std::size_t>(other)].cells.size() == 1 &&
                                 degree(v) == 1))) {
            // an end point next to a node: a branch of one step, made from
            // the end point's side only
            add_branch({u, v}, static_cast<int>(id), other);
          }
        }
      }
    }
  }

  // What is left of the skeleton are rings without a junction.
  void trace_loops() {
    for (std::size_t c = 0; c < mask_.size(); ++c) {
      if (!mask_[c] || node_of_[c] >= 0 || visited_chain_[c] || degree(c) != 2) continue;
      std::vector<std::size_t> cells{c};
      visited_chain_[c] = 1;
      std::size_t prev = c, cur = c;
      for (;;) {
        std::size_t nxt = cur;
        for (int k = 0; k < 8; ++k) {
          const std::size_t q = step(cur, k);
          if (mask_[q] && q != prev && (!visited_chain_[q] || (q == c && cells.size() > 2))) {
            nxt = q;
            break;
          }
        }
        if (nxt == cur) break;
        cells.push_back(nxt);
        if (nxt == c) break;
        visited_chain_[nxt] = 1;
        prev = cur;
        cur = nxt;
      }
      if (cells.size() > 3) add_branch(std::move(cells), -1, -1);
    }
  }

  // The distance along the chain to each of its cells, in steps of 1 and sqrt(2).
  std::vector<double> chain_places(const std::vector<std::size_t>& cells) const {
    std::vector<double> out(cells.size(), 0.0);
    for (std::size_t i = 1; i < cells.size(); ++i) {
      const punkt p = point(cells[i - 1]), q = point(cells[i]);
      out[i] = out[i - 1] + ((p.x != q.x && p.y != q.y) ? std::sqrt(2.0) : 1.0);
    }
    return out;
  }

  double chain_steps(const std::vector<std::size_t>& cells) const {
    double s = 0;
    for (std::size_t i = 1; i < cells.size(); ++i) {
      const punkt p = point(cells[i - 1]), q = point(cells[i]);
      s += (p.x != q.x && p.y != q.y) ? std::sqrt(2.0) : 1.0;
    }
    return s;
  }
  bool is_end(int id) const { return id >= 0 && nodes_[static_cast<std::size_t>(id)].degree == 1; }
  bool is_junction(int id) const { return id >= 0 && nodes_[static_cast<std::size_t>(id)].degree >= 3; }

  // Drops spurs and blob skeletons, joins branches at junctions left with
  // two, until nothing changes.
  void prune() {
    for (bool changed = true; changed;) {
      changed = false;
      std::vector<std::size_t> drop;
      for (std::size_t i = 0; i < branches_.size(); ++i) {
        const graph_branch& br = branches_[i];
        if (!br.alive || br.a < 0) continue;
        const double len = chain_steps(br.cells);
        double limit = -1;
        if (is_end(br.a) && is_junction(br.b)) limit = nodes_[static_cast<std::size_t>(br.b)].width;
        else if (is_end(br.b) && is_junction(br.a)) limit = nodes_[static_cast<std::size_t>(br.a)].width;
        else if (is_end(br.a) && is_end(br.b)) {
          double r = 0;
          for (std::size_t c : br.cells) r = std::max(r, radius(c));
          limit = 2 * r;
        }
        if (len < limit) drop.push_back(i);
      }
      for (std::size_t i : drop) {
        graph_branch& br = branches_[i];
        br.alive = false;
        --nodes_[static_cast<std::size_t>(br.a)].degree;
        --nodes_[static_cast<std::size_t>(br.b)].degree;
        changed = true;
      }
      if (merge_close_junctions()) changed = true;
      for (std::size_t id = 0; id < nodes_.size(); ++id)
        if (nodes_[id].degree == 2 && join_at(static_cast<int>(id))) changed = true;
    }
  }

  // Two junctions joined by a branch shorter than the crack is wide there
  // are one crossing that thinning split in two (an X at most angles): the
  // branch between them becomes part of one junction.
  bool merge_close_junctions() {
    bool merged = false;
    for (std::size_t i = 0; i < branches_.size(); ++i) {
      graph_branch& br = branches_[i];
      if (!br.alive || br.a < 0 || !is_junction(br.a) || !is_junction(br.b)) continue;
      graph_node& a = nodes_[static_cast<std::size_t>(br.a)];
      graph_node& b = nodes_[static_cast<std::size_t>(br.b)];
      if (chain_steps(br.cells) >= merge_factor * std::max(a.width, b.width)) continue;
      br.alive = false;
      merged = true;
      a.cells.insert(a.cells.end(), br.cells.begin(), br.cells.end());
      if (br.a == br.b) {  // a short loop at one junction: its pixels are the junction's
        a.degree -= 2;
      } else {
        a.cells.insert(a.cells.end(), b.cells.begin(), b.cells.end());
        a.degree += b.degree - 2;
        a.width = std::max(a.width, b.width);
        b.degree = 0;
        for (std::size_t j : b.branches) {
          graph_branch& other = branches_[j];
          if (!other.alive) continue;
          if (other.a == br.b) other.a = br.a;
          if (other.b == br.b) other.b = br.a;
          a.branches.push_back(j);
        }
        b.branches.clear();
      }
      double cx = 0, cy = 0;
      for (std::size_t u : a.cells) {
        const punkt p = point(u);
        cx += p.x;
        cy += p.y;
      }
      a.cx = cx / static_cast<double>(a.cells.size());
      a.cy = cy / static_cast<double>(a.cells.size());
    }
    return merged;
  }

  // The cells within the junction's disc and a pixel beyond: a chord through
  // one of them crosses the junction, not a branch.
  void mark_zone(const graph_node& node) {
    const double r = node.width / 2 + 1;
    const long long i0 = static_cast<long long>(std::floor(node.cx - static_cast<double>(box_.x0) - r));
    const long long j0 = static_cast<long long>(std::floor(node.cy - static_cast<double>(box_.y0) - r));
    const long long span = static_cast<long long>(std::ceil(2 * r)) + 1;
    for (long long j = std::max(0LL, j0); j <= std::min<long long>(j0 + span, static_cast<long long>(box_.h) - 1); ++j)
      for (long long i = std::max(0LL, i0); i <= std::min<long long>(i0 + span, static_cast<long long>(box_.w) - 1); ++i) {
        const double dx = static_cast<double>(box_.x0 + i) - node.cx;
        const double dy = static_cast<double>(box_.y0 + j) - node.cy;
        if (dx * dx + dy * dy < r * r) zone_[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * box_.w] = 1;
      }
  }

  // Every cluster cell's nearest branch (-1 for the junctions' own pixels),
  // by a least-distance spread over the cluster from the branches' pixels in
  // steps of 1 and sqrt(2).
  void find_owners() {
    if (!has_branches()) return;  // a blob: no chord is clipped, no pixel moved
    const std::size_t n = box_.d2.size();
    owner_.assign(n, -1);
    std::vector<double> dist(n, std::numeric_limits<double>::infinity());
    std::vector<std::uint8_t> junction_cell(n, 0);
    zone_.assign(n, 0);
    for (const graph_node& node : nodes_) {
      if (node.degree < 3) continue;
      for (std::size_t c : node.cells) junction_cell[c] = 1;
      mark_zone(node);
    }
    using entry = std::pair<double, std::size_t>;
    std::priority_queue<entry, std::vector<entry>, std::greater<entry>> queue;
    place_.assign(n, 0);
    root_.assign(n, n);
    seat_.assign(n, 0);
    span_.assign(branches_.size(), -1);
    for (std::size_t i = 0; i < branches_.size(); ++i) {
      if (!branches_[i].alive) continue;
      const std::vector<double> along = chain_places(branches_[i].cells);
      if (branches_[i].a < 0 || branches_[i].a == branches_[i].b) span_[i] = along.back();
      for (std::size_t q = 0; q < branches_[i].cells.size(); ++q) {
        const std::size_t c = branches_[i].cells[q];
        if (dist[c] == 0) continue;
        dist[c] = 0;
        owner_[c] = junction_cell[c] ? -1 : static_cast<int>(i);
        place_[c] = along[q];
        root_[c] = c;
        seat_[c] = q;
        queue.emplace(0.0, c);
      }
    }
    interrupt_poller poller(4096);
    while (!queue.empty()) {
      const entry e = queue.top();
      queue.pop();
      if (e.first > dist[e.second]) continue;
      poller.tick();
      for (int k = 0; k < 8; ++k) {
        const std::size_t v = step(e.second, k);
        if (box_.d2[v] == 0) continue;
        const double d = e.first + ((k & 1) ? std::sqrt(2.0) : 1.0);
        if (d < dist[v]) {
          dist[v] = d;
          owner_[v] = owner_[e.second];
          place_[v] = place_[e.second];
          root_[v] = root_[e.second];
          seat_[v] = seat_[e.second];
          queue.emplace(d, v);
        }
      }
    }
  }

  // A network shorter than twice the diameter of the cluster's widest disc
  // is the skeleton of a blob with a frayed edge (a stain), not of a crack.
  void drop_blob() {
    double total = 0;
    for (const graph_branch& br : branches_)
      if (br.alive) total += chain_steps(br.cells);
    if (total < 4 * std::sqrt(static_cast<double>(box_.max_d2)))
      for (graph_branch& br : branches_) br.alive = false;
  }

  // Joins the two branches that meet at node id into one.
  bool join_at(int id) {
    std::vector<std::size_t> at;
    for (std::size_t i : nodes_[static_cast<std::size_t>(id)].branches)
      if (branches_[i].alive && (branches_[i].a == id || branches_[i].b == id) &&
          std::find(at.begin(), at.end(), i) == at.end())
        at.push_back(i);
    if (at.size() != 2) return false;  // one branch with both ends here: a ring
    graph_branch& first = branches_[at[0]];
    graph_branch& second = branches_[at[1]];
    if (first.b != id) {
      std::reverse(first.cells.begin(), first.cells.end());
      std::swap(first.a, first.b);
    }
    if (second.a != id) {
      std::reverse(second.cells.begin(), second.cells.end());
      std::swap(second.a, second.b);
    }
    const std::size_t skip = first.cells.back() == second.cells.front() ? 1 : 0;
    first.cells.insert(first.cells.end(), second.cells.begin() + static_cast<long>(skip),
                       second.cells.end());
    first.b = second.b;
    second.alive = false;
    if (first.b >= 0) nodes_[static_cast<std::size_t>(first.b)].branches.push_back(at[0]);
    nodes_[static_cast<std::size_t>(id)].degree = 0;
    if (first.a == first.b) {  // the two were the halves of a ring
      nodes_[static_cast<std::size_t>(first.a)].degree = 2;
    }
    return true;
  }

  // How far the branch reaches beyond its end pixel, read along its last
  // few steps: to the centre of the last cluster pixel on that line.
  double extension(const std::vector<punkt>& px, bool at_back) const {
    const std::size_t n = px.size();
    double r = 0;
    for (const punkt& p : px) {
      const std::size_t c = static_cast<std::size_t>(p.x - box_.x0) +
                            static_cast<std::size_t>(p.y - box_.y0) * box_.w;
      r = std::max(r, radius(c));
    }
    const std::size_t k = std::min(n - 1, std::max<std::size_t>(3, static_cast<std::size_t>(std::lround(2 * r))));
    const punkt e = at_back ? px[n - 1] : px[0];
    const punkt f = at_back ? px[n - 1 - k] : px[k];
    const double dx = e.x - f.x, dy = e.y - f.y, norm = std::hypot(dx, dy);
    if (norm == 0) return 0;
    return std::max(0.0, ray_inside(box_, e.x, e.y, dx / norm, dy / norm, 0.0) - 0.5);
  }

  // A branch stops at the first pixel of a junction; the junction's extent
  // belongs to the branches that meet there, up to its centre.
  double to_centre(int id, const punkt& p) const {
    if (id < 0) return 0;
    const graph_node& node = nodes_[static_cast<std::size_t>(id)];
    return std::hypot(p.x - node.cx, p.y - node.cy);
  }

 public:
  std::vector<crack_branch> results() const {
    std::vector<crack_branch> out;
    for (std::size_t i = 0; i < branches_.size(); ++i) {
      const graph_branch& br = branches_[i];
      if (!br.alive) continue;
      crack_branch res;
      for (std::size_t c : br.cells) res.pixels.push_back(point(c));
      const bool end_a = is_end(br.a), end_b = is_end(br.b);
      res.kind = br.a < 0 || br.a == br.b ? closed_loop
               : end_a && end_b           ? end_end
               : end_a || end_b           ? end_junction
                                          : junction_junction;
      res.length = centre_line_length(res.pixels);
      res.length += end_a ? extension(res.pixels, false) : to_centre(br.a, res.pixels.front());
      res.length += end_b ? extension(res.pixels, true) : to_centre(br.b, res.pixels.back());
      // the chords stop where the cells of a crossing branch begin
      const chord_clip clip = clip_for(res.pixels, static_cast<int>(i));
      std::vector<double> w = chord_widths(box_, res.pixels, &clip);
      double sum = 0;
      for (double v : w) sum += v;
      res.mean_width = w.empty() ? 0 : sum / static_cast<double>(w.size());
      res.max_width = w.empty() ? 0 : *std::max_element(w.begin(), w.end());
      res.median_width = 0;
      if (!w.empty()) {
        const std::size_t h = w.size() / 2;
        std::nth_element(w.begin(), w.begin() + static_cast<long>(h), w.end());
        res.median_width = w[h];
        if (w.size() % 2 == 0)
          res.median_width = (w[h] + *std::max_element(w.begin(), w.begin() + static_cast<long>(h))) / 2;
      }
      out.push_back(std::move(res));
    }
    return out;
  }

  // The junctions left after pruning: their centre, degree and width.
  std::vector<crack_junction> junctions() const {
    std::vector<crack_junction> out;
    for (const graph_node& node : nodes_)
      if (node.degree >= 3) out.push_back(crack_junction{node.cx, node.cy, node.degree, node.width});
    return out;
  }

 private:

  const distance_box& box_;
  std::vector<std::uint8_t> mask_;
  std::vector<int> node_of_;
  std::vector<std::uint8_t> visited_chain_;
  std::vector<graph_node> nodes_;
  std::vector<graph_branch> branches_;
  std::vector<int> owner_;     // per box cell: its nearest branch, -1 for none
  std::vector<double> place_;  // and how far along that branch its nearest pixel lies
  std::vector<double> span_;   // per branch: a ring's length, -1 for any other branch
  std::vector<std::size_t> root_;  // per box cell: its nearest centre-line cell
  std::vector<std::uint8_t> zone_;  // per box cell: 1 in or next to a junction's disc
  std::vector<std::size_t> seat_;   // per box cell: its nearest cell's place in its branch's cells
  long long off_[8];
};

}  // namespace

double centre_line_length(const std::vector<punkt>& pixels) {
  constexpr std::size_t stride = 4;
  double s = 0;
  for (std::size_t i = 0; i + 1 < pixels.size();) {
    const std::size_t j = std::min(pixels.size() - 1, i + stride);
    s += std::hypot(double(pixels[j].x - pixels[i].x), double(pixels[j].y - pixels[i].y));
    i = j;
  }
  return s;
}


crack_net crack_network(const std::vector<punkt>& cluster) {
  const distance_box box = pore_free_distances(cluster);
  network_builder builder(box);
  builder.build();
  return crack_net{builder.results(), builder.junctions()};
}

std::vector<punkt> centre_line_path(const std::vector<punkt>& cluster,
                                     const std::vector<punkt>& path) {
  if (path.empty()) return {};
  const distance_box filled = pore_free_distances(cluster);
  network_builder builder(filled);
  builder.build();
  return builder.onto_centre_line(path);
}

std::vector<double> network_chord_widths(const std::vector<punkt>& cluster,
                                         const std::vector<punkt>& path) {
  if (path.empty()) return {};
  bool pores = false;
  const distance_box filled = pore_free_distances(cluster, &pores);
  network_builder builder(filled);
  builder.build();
  if (!builder.has_branches())
    return chord_widths(pores ? cluster_distances(cluster) : filled, path, nullptr);
  const chord_clip clip = builder.clip_for(path, -1);
  // the chords cross the cluster as it is, pores and all
  if (!pores) return chord_widths(filled, path, &clip);
  return chord_widths(cluster_distances(cluster), path, &clip);
}

std::vector<punkt> skeleton_pixels(const std::vector<punkt>& cluster) {
  const distance_box box = pore_free_distances(cluster);
  const std::vector<std::uint8_t> mask = cluster_skeleton(box);
  std::vector<punkt> out;
  for (std::size_t c = 0; c < mask.size(); ++c)
    if (mask[c])
      out.push_back(punkt{static_cast<int>(box.x0 + static_cast<long long>(c % box.w)),
                          static_cast<int>(box.y0 + static_cast<long long>(c / box.w))});
  return out;
}
