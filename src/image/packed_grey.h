// Grey values from packed 8-bit RGBA pixels, as the png and jpeg packages
// return them with native = TRUE (a nativeRaster: one int per pixel, row
// after row, red in the lowest byte), straight into a grey matrix: four
// bytes per pixel in, four out, and no array of channels in between.
#ifndef QUARNEL_IMAGE_PACKED_GREY_H
#define QUARNEL_IMAGE_PACKED_GREY_H

#include <cstddef>
#include <cstdint>

// packed: rows * cols pixels, row r (0 = the picture's top) at r * cols.
// out: rows * cols grey values in columns of `rows` (column-major), the
// picture's bottom row first, each the integer mean of red, green and blue
// (alpha ignored; a grey picture has the three equal).
void packed_grey(const std::uint32_t* packed, std::size_t rows, std::size_t cols, int* out);

#endif
