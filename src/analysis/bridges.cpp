#include "bridges.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "hooks.h"

namespace {

struct entry {
  double dist;
  int index;  // box-local
};

// A min-heap on (dist, index), written out so that ties pop in one order
// on every platform.
bool later(const entry& a, const entry& b) {
  return a.dist > b.dist || (a.dist == b.dist && a.index > b.index);
}

void push(std::vector<entry>& heap, entry e) {
  heap.push_back(e);
  std::size_t i = heap.size() - 1;
  while (i > 0) {
    const std::size_t parent = (i - 1) / 2;
    if (!later(heap[parent], heap[i])) break;
    std::swap(heap[parent], heap[i]);
    i = parent;
  }
}

entry pop(std::vector<entry>& heap) {
  const entry top = heap.front();
  heap.front() = heap.back();
  heap.pop_back();
  std::size_t i = 0;
  const std::size_t n = heap.size();
  for (;;) {
    const std::size_t l = 2 * i + 1, r = l + 1;
    std::size_t m = i;
    if (l < n && later(heap[m], heap[l])) m = l;
    if (r < n && later(heap[m], heap[r])) m = r;
    if (m == i) break;
    std::swap(heap[m], heap[i]);
    i = m;
  }
  return top;
}

const int dx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
const int dy[8] = {0, 1, 1, 1, 0, -1, -1, -1};

}  // namespace

std::vector<punkt> bridge_path(const bridge_grid& grid, bridge_box box, punkt start, punkt goal,
                               int group_a, int group_b, double& total) {
  total = std::numeric_limits<double>::infinity();
  box.x0 = std::max(box.x0, 0);
  box.y0 = std::max(box.y0, 0);
  box.x1 = std::min(box.x1, grid.w - 1);
  box.y1 = std::min(box.y1, grid.h - 1);
  auto inside = [&](int x, int y) { return x >= box.x0 && x <= box.x1 && y >= box.y0 && y <= box.y1; };
  if (!inside(start.x, start.y) || !inside(goal.x, goal.y)) return {};
  const int bw = box.x1 - box.x0 + 1;
  const int bh = box.y1 - box.y0 + 1;
  const std::size_t cells = static_cast<std::size_t>(bw) * static_cast<std::size_t>(bh);
  auto at = [&](int x, int y) {
    return static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * static_cast<std::size_t>(grid.w);
  };
  auto foreign = [&](int x, int y) {
    const int label = grid.labels[at(x, y)];
    if (label <= 0) return false;
    const int g = grid.group[label - 1];
    return g != group_a && g != group_b;
  };
  // closed: the pixel or one of its neighbours belongs to another crack
  std::vector<std::uint8_t> closed(cells, 0);
  for (int y = box.y0; y <= box.y1; ++y)
    for (int x = box.x0; x <= box.x1; ++x) {
      bool c = foreign(x, y);
      for (int k = 0; k < 8 && !c; ++k) {
        const int nx = x + dx[k], ny = y + dy[k];
        if (nx >= 0 && ny >= 0 && nx < grid.w && ny < grid.h) c = foreign(nx, ny);
      }
      closed[static_cast<std::size_t>(x - box.x0) + static_cast<std::size_t>(y - box.y0) * bw] = c;
    }
  auto local = [&](int x, int y) {
    return static_cast<int>((x - box.x0) + (y - box.y0) * bw);
  };
  const int from = local(start.x, start.y), to = local(goal.x, goal.y);
  if (closed[static_cast<std::size_t>(from)] || closed[static_cast<std::size_t>(to)]) return {};

  std::vector<double> dist(cells, std::numeric_limits<double>::infinity());
  std::vector<int> prev(cells, -1);
  std::vector<std::uint8_t> done(cells, 0);
  std::vector<entry> heap;
  interrupt_poller poller(1u << 14);
  dist[static_cast<std::size_t>(from)] = 0;
  push(heap, entry{0, from});
  const double diagonal = std::sqrt(2.0);
  while (!heap.empty()) {
    poller.tick();
    const entry e = pop(heap);
    const std::size_t i = static_cast<std::size_t>(e.index);
    if (done[i]) continue;
    done[i] = 1;
    if (e.index == to) break;
    const int x = box.x0 + e.index % bw, y = box.y0 + e.index / bw;
    const double here = grid.cost[at(x, y)];
    for (int k = 0; k < 8; ++k) {
      const int nx = x + dx[k], ny = y + dy[k];
      if (!inside(nx, ny)) continue;
      const int j = local(nx, ny);
      const std::size_t jj = static_cast<std::size_t>(j);
      if (closed[jj] || done[jj]) continue;
      const double step = (k % 2 ? diagonal : 1.0) * (here + grid.cost[at(nx, ny)]) / 2;
      const double d = e.dist + step;
      if (d < dist[jj]) {
        dist[jj] = d;
        prev[jj] = e.index;
        push(heap, entry{d, j});
      }
    }
  }
  if (!done[static_cast<std::size_t>(to)]) return {};
  total = dist[static_cast<std::size_t>(to)];
  std::vector<punkt> path;
  for (int i = to; i >= 0; i = prev[static_cast<std::size_t>(i)])
    path.push_back(punkt{box.x0 + i % bw, box.y0 + i / bw});
  std::reverse(path.begin(), path.end());
  return path;
}
