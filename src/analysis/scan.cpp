// findRisse: the scan over all pixels.
#include <cstdio>

#include "cluster_batch.h"
#include "grid.h"
#include "hooks.h"
#include "path_search.h"
#include "progress.h"
#include "search_stats.h"
#include "state.h"

void findRisse() {
  max_Riss_laenge = 0.0f;
  anz_Risse = 0;
  reset_search_stats();
  reset_recomputed_clusters();

  // Without a pixel there is nothing to allocate or scan; this also keeps a
  // huge W with an empty image from allocating W empty columns.
  if (H > 0) {
    bound_grid<unsigned char> visited_grid(visited, W, H, 0);
    bound_grid<int> index_grid(cluster_index, W, H, -1);
    // the collected clusters are freed however the scan ends
    struct collection_guard {
      ~collection_guard() { drop_clusters(); }
    } collection;

    interrupt_poller poller(1u << 20);
    for (int x = 0; x < W; ++x) {
      for (int y = 0; y < H; ++y) {
        if (visited[x][y] == 0) riss(x, y);
        poller.tick();
      }
      progress_column_done();
    }
    finish_clusters();
  }

  char line[128];
  std::snprintf(line, sizeof line, "max. crack length: %f\n", static_cast<double>(max_Riss_laenge));
  console_line(line);
}
