// The longest-path stage.  One least-cost search runs from every pixel of
// the cluster; the best pair over all searches is the crack.
#include "path_search.h"

#include "../host/results.h"
#include "crack_test.h"
#include "hooks.h"

namespace {

// Popped entries between two interrupt checks: a few milliseconds of work.
interrupt_poller search_poller(1u << 16);

struct best_pair {
  punkt start{0, 0};
  punkt end{0, 0};
  float length = -1.0f;
  float dist = -1.0f;
};

// Relaxes the step from the popped entry e to (nx, ny), a pixel inside the
// grid.  The comparison is made in double on the unrounded sum; the stored
// cost and length are rounded to float.
inline void relax(punkt_heap& queue, const punkt_dist& e, float grey, int nx, int ny,
                  float factor, double step) {
  if (!istRiss(nx, ny)) return;
  const float w = gewicht(grey, bild[nx][ny], factor);
  const double reached = static_cast<double>(w) + static_cast<double>(e.dist);
  if (static_cast<double>(dists[nx][ny]) - 0.0001 > reached) {
    const float c = static_cast<float>(reached);
    const float l = static_cast<float>(static_cast<double>(e.length) + step);
    dists[nx][ny] = c;
    queue.push({nx, ny, c, l});
    predecessor_x[nx][ny] = e.x;
    predecessor_y[nx][ny] = e.y;
  }
}

void relax_neighbours(punkt_heap& queue, const punkt_dist& e) {
  const int x = e.x, y = e.y;
  const float grey = bild[x][y];
  const bool right = x + 1 < W, left = x - 1 >= 0;
  const bool up = y + 1 < H, down = y - 1 >= 0;
  if (right) relax(queue, e, grey, x + 1, y, 1.0f, 1.0);
  if (right && up) relax(queue, e, grey, x + 1, y + 1, diagonal_factor, diagonal_length);
  if (up) relax(queue, e, grey, x, y + 1, 1.0f, 1.0);
  if (left && up) relax(queue, e, grey, x - 1, y + 1, diagonal_factor, diagonal_length);
  if (left) relax(queue, e, grey, x - 1, y, 1.0f, 1.0);
  if (left && down) relax(queue, e, grey, x - 1, y - 1, diagonal_factor, diagonal_length);
  if (down) relax(queue, e, grey, x, y - 1, 1.0f, 1.0);
  if (right && down) relax(queue, e, grey, x + 1, y - 1, diagonal_factor, diagonal_length);
}

// One complete search from s; the best pair is updated on every entry that
// passes the stale-entry test, on the entry's own cost and length.
void search_from(punkt s, const std::vector<punkt>& cluster, punkt_heap& queue,
                 best_pair& best) {
  for (const punkt& p : cluster) {
    dists[p.x][p.y] = MAX;
    predecessor_x[p.x][p.y] = -1;
    predecessor_y[p.x][p.y] = -1;
  }
  dists[s.x][s.y] = 0.0f;

  queue.clear();
  queue.push({s.x, s.y, 0.0f, 0.0f});
  while (!queue.empty()) {
    const punkt_dist e = queue.pop();
    search_poller.tick();
    if (!(static_cast<double>(e.dist) < static_cast<double>(dists[e.x][e.y]) + 0.0001))
      continue;
    if (e.length > best.length || (e.length == best.length && e.dist < best.dist)) {
      best.start = s;
      best.end = {e.x, e.y};
      best.length = e.length;
      best.dist = e.dist;
    }
    relax_neighbours(queue, e);
  }
}

// Rebuilds the path stack from the predecessors of the search that found the
// best pair: end at the bottom, start on top.  The walk is bounded by the
// cluster's size, so a broken chain cannot run away or read outside the grid.
void rebuild_path(std::vector<punkt>& path, const best_pair& best, int n) {
  path.clear();
  punkt p = best.end;
  for (int steps = 0; p != best.start; ++steps) {
    if (steps >= n || p.x < 0 || p.y < 0)
      throw analysis_error("internal error: the crack path does not lead back to its start");
    path.push_back(p);
    p = {predecessor_x[p.x][p.y], predecessor_y[p.x][p.y]};
  }
  path.push_back(best.start);
}

}  // namespace

void laengsterPfad(const std::vector<punkt>& cluster, int n) {
  std::vector<punkt> path;  // the path stack: its back is the top
  best_pair best;
  punkt_heap queue;
  for (int i = 0; i < n; ++i) {
    const punkt s = cluster[i];
    search_from(s, cluster, queue, best);
    if (best.start == s) rebuild_path(path, best, n);
  }

  printCrack(best.length, n, best.start, best.end);
  printCrackLine(path);
  if (!(max_Riss_laenge > best.length)) max_Riss_laenge = best.length;
}
