// The longest-path stage: of all least-cost paths between two pixels of a
// cluster, find the one with the greatest geometric length.
#ifndef QUARNEL_ANALYSIS_PATH_SEARCH_H
#define QUARNEL_ANALYSIS_PATH_SEARCH_H

#include <cstddef>
#include <vector>

#include "state.h"

// An entry of the search's priority queue: a pixel, the cost of the path by
// which it was reached and that path's geometric length.
struct punkt_dist {
  int x;
  int y;
  float dist;
  float length;
};

// Orders the queue so that the greatest entry is the one of smallest dist.
inline bool operator<(const punkt_dist& a, const punkt_dist& b) { return a.dist > b.dist; }

// A binary max-heap under operator< whose push and pop move entries exactly
// as the standard priority queue over a vector does in libstdc++.  The order
// in which entries of equal dist leave the queue decides which of several
// equal candidates the search meets first, so it is fixed here rather than
// left to whichever standard library the package is built with.
class punkt_heap {
 public:
  bool empty() const { return slots_.empty(); }
  void clear() { slots_.clear(); }  // keeps the storage for the next source

  void push(const punkt_dist& e) {
    slots_.push_back(e);
    sift_up(slots_.size() - 1, e);
  }

  // Removes and returns the top.  The hole at the root travels down to a
  // leaf, taking at each level the child of smaller dist (the right child on
  // a tie); the last entry is then sifted up from there.
  punkt_dist pop() {
    const punkt_dist top = slots_.front();
    const punkt_dist last = slots_.back();
    slots_.pop_back();
    const std::size_t n = slots_.size();
    if (n == 0) return top;
    std::size_t hole = 0;
    for (std::size_t left = 1; left < n; left = 2 * hole + 1) {
      const std::size_t right = left + 1;
      const std::size_t child = (right < n && !(slots_[right] < slots_[left])) ? right : left;
      slots_[hole] = slots_[child];
      hole = child;
    }
    sift_up(hole, last);
    return top;
  }

 private:
  // Moves e up from hole while the parent's dist is strictly greater.
  void sift_up(std::size_t hole, const punkt_dist& e) {
    while (hole > 0) {
      const std::size_t parent = (hole - 1) / 2;
      if (!(slots_[parent] < e)) break;
      slots_[hole] = slots_[parent];
      hole = parent;
    }
    slots_[hole] = e;
  }

  std::vector<punkt_dist> slots_;
};

// Runs the stage on a cluster of n pixels (n >= 1, in fill order) and hands
// the crack to printCrack and printCrackLine.
void laengsterPfad(const std::vector<punkt>& cluster, int n);

#endif
