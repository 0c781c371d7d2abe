#include "packed_grey.h"

#include <algorithm>

void packed_grey(const std::uint32_t* packed, std::size_t rows, std::size_t cols, int* out) {
  // columns in blocks, so that the writes of one row fall into a few cache
  // lines of each column while the reads run along the row
  const std::size_t block = 64;
  for (std::size_t c0 = 0; c0 < cols; c0 += block) {
    const std::size_t c1 = std::min(cols, c0 + block);
    for (std::size_t r = 0; r < rows; ++r) {
      const std::uint32_t* row = packed + r * cols;
      int* at = out + (rows - 1 - r);
      for (std::size_t c = c0; c < c1; ++c) {
        const std::uint32_t v = row[c];
        const int sum = static_cast<int>((v & 0xFFu) + ((v >> 8) & 0xFFu) + ((v >> 16) & 0xFFu));
        at[c * rows] = sum / 3;
      }
    }
  }
}
