#include "forest.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "hooks.h"
#include "workers.h"

namespace {

// One node in one place.  A leaf tests feature 0 against +infinity and
// leads to itself both ways, so a walk may run a fixed number of levels
// (its tree's depth) without a test for leaves: the walks of several rows
// then go side by side without mispredicted branches.
struct packed_node {
  double value;
  int var;
  int left;
  int right;
};

struct packed_forest {
  std::vector<packed_node> nodes;
  std::vector<double> leaf;
  std::vector<int> depth;  // per tree
};

packed_forest pack(const flat_forest& forest, long count) {
  packed_forest out;
  out.nodes.resize(static_cast<std::size_t>(count));
  out.leaf.assign(forest.leaf, forest.leaf + count);
  std::vector<int> level(static_cast<std::size_t>(count), 0);
  for (long i = 0; i < count; ++i) {
    const int self = static_cast<int>(i);
    if (forest.left[i] < 0) {
      out.nodes[i] = {std::numeric_limits<double>::infinity(), 0, self, self};
    } else {
      out.nodes[i] = {forest.value[i], forest.var[i], forest.left[i], forest.right[i]};
      // children come after their parent, so the parent's level is known
      level[forest.left[i]] = level[i] + 1;
      level[forest.right[i]] = level[i] + 1;
    }
  }
  out.depth.resize(forest.trees);
  for (int t = 0; t < forest.trees; ++t) {
    const long end = t + 1 < forest.trees ? forest.roots[t + 1] : count;
    int d = 0;
    for (long i = forest.roots[t]; i < end; ++i) d = std::max(d, level[i]);
    out.depth[t] = d;
  }
  return out;
}

const int lanes = 8;
// Rows judged together: each tree (tens of kilobytes) stays in cache while
// all of them walk it.
const int block = 32;

}  // namespace

void forest_predict(const flat_forest& forest, const double* x, long n, int features,
                    long nodes, double* out, int threads) {
  if (n <= 0) return;
  const packed_forest packed = pack(forest, nodes);
  const packed_node* tree = packed.nodes.data();
  const int t = static_cast<int>(std::max(1L, std::min<long>(threads, n / 4096 + 1)));
  run_workers(t, [&](int k) {
    const long begin = n * k / t, end = n * (k + 1) / t;
    std::vector<double> rows(static_cast<std::size_t>(block) * features, 0.0);
    std::vector<double> sum(block);
    for (long b = begin; b < end; b += block) {
      const int width = static_cast<int>(std::min<long>(block, end - b));
      for (int f = 0; f < features; ++f)
        for (int j = 0; j < width; ++j) rows[j * features + f] = x[b + j + f * n];
      std::fill(sum.begin(), sum.end(), 0.0);
      for (int i = 0; i < forest.trees; ++i) {
        for (int j0 = 0; j0 < width; j0 += lanes) {
          const double* row = rows.data() + static_cast<std::size_t>(j0) * features;
          int at[lanes];
          for (int j = 0; j < lanes; ++j) at[j] = forest.roots[i];
          for (int level = 0; level < packed.depth[i]; ++level)
            for (int j = 0; j < lanes; ++j) {
              const packed_node& node = tree[at[j]];
              at[j] = row[j * features + node.var] <= node.value ? node.left : node.right;
            }
          for (int j = 0; j < lanes; ++j) sum[j0 + j] += packed.leaf[at[j]];
        }
      }
      for (int j = 0; j < width; ++j) out[b + j] = sum[j] / forest.trees;
      if (k == 0) poll_interrupt();
    }
  });
}
