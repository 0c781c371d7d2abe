// riss: the per-seed step of the scan.  Collects the seed's 8-connected
// cluster of crack pixels depth first, reports a large enough cluster and
// hands it to the longest-path stage (cluster_batch.h).
#include <utility>
#include <vector>

#include "crack_test.h"
#include "handover.h"
#include "hooks.h"
#include "cluster_batch.h"
#include "progress.h"
#include "state.h"

namespace {

// Stack entries between two interrupt checks: the fill of a cluster of
// millions of pixels takes a second or more, much of it in page faults.
interrupt_poller fill_poller(1u << 18);

// Pushes the neighbours of p that lie inside the grid, in the fixed order
// (x+1,y), (x+1,y+1), (x,y+1), (x-1,y+1), (x-1,y), (x-1,y-1), (x,y-1),
// (x+1,y-1).  Neither the visited flag nor the grey value is looked at: the
// duplicates are filtered when they are taken off the stack.
void push_neighbours(std::vector<punkt>& pending, punkt p) {
  const bool right = p.x + 1 < W, left = p.x - 1 >= 0;
  const bool up = p.y + 1 < H, down = p.y - 1 >= 0;
  if (right) pending.push_back({p.x + 1, p.y});
  if (right && up) pending.push_back({p.x + 1, p.y + 1});
  if (up) pending.push_back({p.x, p.y + 1});
  if (left && up) pending.push_back({p.x - 1, p.y + 1});
  if (left) pending.push_back({p.x - 1, p.y});
  if (left && down) pending.push_back({p.x - 1, p.y - 1});
  if (down) pending.push_back({p.x, p.y - 1});
  if (right && down) pending.push_back({p.x + 1, p.y - 1});
}

}  // namespace

void riss(int x, int y) {
  if (!istRiss(x, y)) {
    visited[x][y] = 1;
    return;
  }
  ++anz_Risse;

  std::vector<punkt> cluster;
  std::vector<punkt> pending;  // the fill's last-in-first-out stack
  pending.push_back({x, y});
  while (!pending.empty()) {
    fill_poller.tick();
    const punkt p = pending.back();
    pending.pop_back();
    if (visited[p.x][p.y] == 0 && istRiss(p.x, p.y)) {
      cluster.push_back(p);
      push_neighbours(pending, p);
    }
    visited[p.x][p.y] = 1;
  }

  // Compared as unsigned, so that a negative minSize passes no cluster.
  if (static_cast<unsigned>(cluster.size()) > static_cast<unsigned>(minSize)) {
    search_cluster(std::move(cluster));
  }
}
