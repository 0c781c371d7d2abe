// Storage for a W x H grid addressed grid[x][y]: one contiguous block of
// cells and an array of W column pointers into it.  The shape the analysis
// reads (an array of column pointers) is kept, while one allocation and
// one free replace W of each.
#ifndef QUARNEL_ANALYSIS_GRID_H
#define QUARNEL_ANALYSIS_GRID_H

#include <cstddef>
#include <vector>

template <class T>
class column_grid {
 public:
  column_grid(int w, int h, T init)
      : cells_(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), init),
        columns_(static_cast<std::size_t>(w)) {
    for (std::size_t x = 0; x < columns_.size(); ++x)
      columns_[x] = cells_.data() + x * static_cast<std::size_t>(h);
  }
  column_grid(const column_grid&) = delete;
  column_grid& operator=(const column_grid&) = delete;

  T** columns() { return columns_.data(); }

 private:
  std::vector<T> cells_;
  std::vector<T*> columns_;
};

// Points a global grid pointer at a column_grid for the lifetime of this
// object, and back at nothing afterwards, also when an exception leaves the
// scope.
template <class T>
class bound_grid {
 public:
  bound_grid(T**& target, int w, int h, T init) : grid_(w, h, init), target_(target) {
    target_ = grid_.columns();
  }
  ~bound_grid() { target_ = nullptr; }
  bound_grid(const bound_grid&) = delete;
  bound_grid& operator=(const bound_grid&) = delete;

 private:
  column_grid<T> grid_;
  T**& target_;
};

#endif
