#include "skeleton.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "hooks.h"

namespace {

// Whether a pixel with these neighbour bits may go: it has two neighbours at
// least (not the end of an arm) and is simple.  For 8-connected foreground a
// pixel is simple when its connectivity number
//   sum over the edge neighbours k of  b(k) - b(k) b(k+1) b(k+2),
// with b the background bits, is 1.
std::array<bool, 256> removable_table() {
  std::array<bool, 256> table{};
  for (unsigned bits = 0; bits < 256; ++bits) {
    auto background = [bits](int k) { return ((bits >> (k & 7)) & 1u) ? 0 : 1; };
    int count = 0;
    for (int k = 0; k < 8; ++k) count += (bits >> k) & 1u;
    int connectivity = 0;
    for (int k = 0; k < 8; k += 2)
      connectivity += background(k) - background(k) * background(k + 1) * background(k + 2);
    table[bits] = count >= 2 && connectivity == 1;
  }
  return table;
}

const std::array<bool, 256> removable = removable_table();

}  // namespace

void neighbour_offsets(std::size_t w, long long offsets[8]) {
  const long long r = static_cast<long long>(w);
  const long long d[8] = {1, 1 + r, r, r - 1, -1, -1 - r, -r, 1 - r};
  for (int k = 0; k < 8; ++k) offsets[k] = d[k];
}

unsigned neighbour_bits(const std::vector<std::uint8_t>& mask, std::size_t w, std::size_t c) {
  long long off[8];
  neighbour_offsets(w, off);
  unsigned bits = 0;
  for (int k = 0; k < 8; ++k)
    if (mask[static_cast<std::size_t>(static_cast<long long>(c) + off[k])]) bits |= 1u << k;
  return bits;
}

namespace {

// The largest squared distance of the box's cells within `reach` cells of
// the rectangle [i0, i1] x [j0, j1].
std::uint32_t region_max(const distance_box& box, std::size_t i0, std::size_t i1,
                         std::size_t j0, std::size_t j1, std::size_t reach) {
  const std::size_t a0 = i0 > reach ? i0 - reach : 0, a1 = std::min(box.w - 1, i1 + reach);
  const std::size_t b0 = j0 > reach ? j0 - reach : 0, b1 = std::min(box.h - 1, j1 + reach);
  std::uint32_t best = 0;
  for (std::size_t j = b0; j <= b1; ++j) {
    if (box.row_max[j] <= best) continue;
    for (std::size_t i = a0; i <= a1; ++i) best = std::max(best, box.at(i, j));
  }
  return best;
}

// Fills the pores of the cluster: holes smaller than the square of the
// widest disc's diameter around them (within the hole's own extent of it, or
// the cluster's largest inscribed radius if that is more), and always those
// under 4 pixels.  Says whether there were any.
bool fill_small_holes(std::vector<std::uint8_t>& mask, const distance_box& box) {
  bool filled = false;
  const std::size_t n = mask.size();
  // no hole this large can be a pore
  const std::size_t limit = std::max<std::size_t>(4, 4 * static_cast<std::size_t>(box.max_d2));
  const std::size_t radius = static_cast<std::size_t>(std::sqrt(static_cast<double>(box.max_d2)));
  std::vector<std::uint8_t> seen(n, 0);
  std::vector<std::size_t> hole;
  const long long w = static_cast<long long>(box.w);
  const long long edge[4] = {1, w, -1, -w};
  for (std::size_t c = 0; c < n; ++c) {
    if (mask[c] || seen[c]) continue;
    // one 4-connected background component; it is a hole unless it
    // reaches the box's padding
    hole.assign(1, c);
    seen[c] = 1;
    bool open = false;
    std::size_t i0 = c % box.w, i1 = i0, j0 = c / box.w, j1 = j0;
    for (std::size_t i = 0; i < hole.size(); ++i) {
      const std::size_t u = hole[i];
      const std::size_t ui = u % box.w, uj = u / box.w;
      i0 = std::min(i0, ui);
      i1 = std::max(i1, ui);
      j0 = std::min(j0, uj);
      j1 = std::max(j1, uj);
      if (ui == 0 || uj == 0 || ui + 1 == box.w || uj + 1 == box.h) {
        open = true;
        continue;
      }
      for (long long d : edge) {
        const std::size_t v = static_cast<std::size_t>(static_cast<long long>(u) + d);
        if (!mask[v] && !seen[v]) {
          seen[v] = 1;
          hole.push_back(v);
        }
      }
    }
    if (open || hole.size() >= limit) continue;
    const std::size_t reach = std::max(std::max(i1 - i0, j1 - j0) + 1, radius);
    const std::size_t local = 4 * static_cast<std::size_t>(region_max(box, i0, i1, j0, j1, reach));
    if (hole.size() < 4 || hole.size() < local) {
      for (std::size_t u : hole) mask[u] = 1;
      filled = true;
    }
  }
  return filled;
}

}  // namespace

distance_box pore_free_distances(const std::vector<punkt>& cluster, bool* filled) {
  distance_box box = cluster_distances(cluster);
  if (filled) *filled = false;
  // Filling the smallest pores shows the true depth of the crack around the
  // larger ones, so a few rounds settle it.
  std::vector<std::uint8_t> mask;
  std::vector<punkt> pixels;
  for (int round = 0; round < 4; ++round) {
    mask.resize(box.w * box.h);
    for (std::size_t c = 0; c < mask.size(); ++c) mask[c] = box.d2[c] != 0;
    if (!fill_small_holes(mask, box)) break;
    if (filled) *filled = true;
    pixels.clear();
    for (std::size_t c = 0; c < mask.size(); ++c)
      if (mask[c])
        pixels.push_back(punkt{static_cast<int>(box.x0 + static_cast<long long>(c % box.w)),
                               static_cast<int>(box.y0 + static_cast<long long>(c / box.w))});
    box = cluster_distances(pixels);
  }
  return box;
}

std::vector<std::uint8_t> cluster_skeleton(const distance_box& box) {
  const std::size_t n = box.w * box.h;
  std::vector<std::uint8_t> mask(n);
  for (std::size_t c = 0; c < n; ++c) mask[c] = box.d2[c] != 0;
  long long off[8];
  neighbour_offsets(box.w, off);

  // The first round looks at every pixel on the cluster's edge; a later one
  // at the pixels next to one removed since the round before.
  std::vector<std::size_t> candidates, next, facing;
  for (std::size_t c = 0; c < n; ++c)
    if (mask[c] && neighbour_bits(mask, box.w, c) != 0xFFu) candidates.push_back(c);
  std::vector<std::uint32_t> queued(n, 0);
  std::uint32_t round = 1;
  interrupt_poller poller(256);
  // The passes take the pixels whose neighbour 4 (x-1), 0 (x+1), 6 (y-1) or
  // 2 (y+1) is background, in turn, so the skeleton stays central.
  const int pass_side[4] = {4, 0, 6, 2};
  while (!candidates.empty()) {
    ++round;
    next.clear();
    for (int side : pass_side) {
      // Only pixels that face the background on this side when the pass
      // starts: peeling one at a time may then expose no new layer, so a
      // diagonal arm is not eaten along its length in one pass.
      facing.clear();
      for (std::size_t c : candidates)
        if (mask[c] && !mask[static_cast<std::size_t>(static_cast<long long>(c) + off[side])])
          facing.push_back(c);
      for (std::size_t c : facing) {
        poller.tick();
        if (!removable[neighbour_bits(mask, box.w, c)]) continue;
        mask[c] = 0;
        for (int k = 0; k < 8; ++k) {
          const std::size_t q = static_cast<std::size_t>(static_cast<long long>(c) + off[k]);
          if (mask[q] && queued[q] != round) {
            queued[q] = round;
            next.push_back(q);
          }
        }
      }
    }
    candidates.swap(next);
  }
  return mask;
}
