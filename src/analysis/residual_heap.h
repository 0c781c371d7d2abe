// The queue of the tolerance-free residual searches: a 4-ary min-heap of
// pixels keyed by double costs, with decrease-key, so that every pixel
// stands in it at most once and no stale entry is ever popped.  Which of
// two equal keys leaves first is fixed by the moves below; the costs a
// search leaves do not depend on it beyond the rounding its bounds allow.
#ifndef QUARNEL_ANALYSIS_RESIDUAL_HEAP_H
#define QUARNEL_ANALYSIS_RESIDUAL_HEAP_H

#include <cstddef>
#include <vector>

namespace longest_path {

class residual_heap {
 public:
  // Empties the heap for a search over n pixels; the storage is kept.
  void reset(int n) {
    items_.clear();
    slot_.assign(static_cast<std::size_t>(n), -1);
  }
  bool empty() const { return items_.empty(); }

  // Enters v with key, or lowers its key when it is already in.
  void lower(int v, double key) {
    int at = slot_[static_cast<std::size_t>(v)];
    if (at < 0) {
      at = static_cast<int>(items_.size());
      items_.push_back({key, v});
    }
    up(at, {key, v});
  }

  // Takes out the pixel of least key.
  int pop() {
    const int top = items_[0].node;
    const item last = items_.back();
    items_.pop_back();
    slot_[static_cast<std::size_t>(top)] = -1;
    if (!items_.empty()) down(0, last);
    return top;
  }

 private:
  struct item {
    double key;
    int node;
  };

  void place(int at, const item& x) {
    items_[static_cast<std::size_t>(at)] = x;
    slot_[static_cast<std::size_t>(x.node)] = at;
  }
  void up(int at, const item& x) {
    while (at > 0) {
      const int parent = (at - 1) / 4;
      if (!(x.key < items_[static_cast<std::size_t>(parent)].key)) break;
      place(at, items_[static_cast<std::size_t>(parent)]);
      at = parent;
    }
    place(at, x);
  }
  void down(int at, const item& x) {
    const int size = static_cast<int>(items_.size());
    for (;;) {
      const int first = 4 * at + 1;
      if (first >= size) break;
      int best = first;
      const int end = first + 4 < size ? first + 4 : size;
      for (int c = first + 1; c < end; ++c)
        if (items_[static_cast<std::size_t>(c)].key < items_[static_cast<std::size_t>(best)].key)
          best = c;
      if (!(items_[static_cast<std::size_t>(best)].key < x.key)) break;
      place(at, items_[static_cast<std::size_t>(best)]);
      at = best;
    }
    place(at, x);
  }

  std::vector<item> items_;
  std::vector<int> slot_;  // each pixel's place in items_, -1 when out
};

}  // namespace longest_path

#endif
