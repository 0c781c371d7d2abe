#include "bmp_decoder.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>

const char* const bmp_text_io = "IO error\n";
const char* const bmp_text_not_bmp = "No BMP file\n";
const char* const bmp_text_depth = "Only images with 24-bits colour depth are supported!\n";

const char* bmp_status_code(bmp_status status) {
  switch (status) {
    case bmp_status::ok:
      return "ok";
    case bmp_status::io:
      return "io";
    case bmp_status::not_bmp:
      return "not_bmp";
    case bmp_status::depth:
      return "depth";
    case bmp_status::dimensions:
      return "dimensions";
  }
  return "io";
}

void bmp_messages::add(const char* format, ...) {
  if (count >= capacity) return;  // more than any call can owe
  std::va_list args;
  va_start(args, format);
  std::vsnprintf(text[count], text_size, format, args);
  va_end(args);
  ++count;
}

namespace {

// The header fields lie within its first 30 bytes.
constexpr std::size_t header_bytes = 30;

// Pixels decoded per read; a multiple of nothing in particular, small enough
// for the stack.
constexpr int chunk_pixels = 4096;

constexpr long long poll_interval = 1LL << 22;

// A little-endian signed 32-bit field from four byte values, each possibly
// -1, summed in wrapping 32-bit arithmetic.
std::int32_t field32(const int* b) {
  const std::uint32_t sum = static_cast<std::uint32_t>(b[0]) +
                            static_cast<std::uint32_t>(b[1]) * 0x100u +
                            static_cast<std::uint32_t>(b[2]) * 0x10000u +
                            static_cast<std::uint32_t>(b[3]) * 0x1000000u;
  if (sum <= 0x7FFFFFFFu) return static_cast<std::int32_t>(sum);
  return -static_cast<std::int32_t>(~sum) - 1;
}

bmp_layout failed(bmp_status status) {
  bmp_layout layout{};
  layout.status = status;
  return layout;
}

// Fits a requested offset so that the rectangle of `size` lies inside
// `extent`: a negative offset becomes 0, one that pushes the rectangle past
// the edge becomes extent - size; each change is warned about.  The sum is
// formed in 64 bits, so no offset can overflow it.
int fit_offset(int requested, int size, int extent, const char* axis, bmp_messages& messages) {
  int offset = requested;
  if (offset < 0)
    offset = 0;
  else if (static_cast<long long>(size) + offset > extent)
    offset = extent - size;
  if (offset != requested) messages.add("will use offset.%s = %i\n", axis, offset);
  return offset;
}

}  // namespace

bmp_layout bmp_read_header(const bmp_source& source, const bmp_request& request,
                           bmp_messages& messages) {
  unsigned char raw[header_bytes];
  const long long got = source.read_at(source.context, 0, raw, header_bytes);
  if (got < 0) {
    messages.add("%s", bmp_text_io);
    return failed(bmp_status::io);
  }
  int b[header_bytes];
  for (std::size_t i = 0; i < header_bytes; ++i)
    b[i] = static_cast<long long>(i) < got ? raw[i] : -1;

  // The two signature bytes are only summed: "MB" passes as well as "BM".
  if (b[0] + b[1] != 143) {
    messages.add("%s", bmp_text_not_bmp);
    return failed(bmp_status::not_bmp);
  }
  if (b[28] + 256 * b[29] != 24) {
    messages.add("%s", bmp_text_depth);
    return failed(bmp_status::depth);
  }
  const std::int32_t offset_field = field32(b + 10);
  const std::int32_t width_field = field32(b + 18);
  const std::int32_t height_field = field32(b + 22);

  // Magnitudes in 64 bits: -2^31 has none in 32.  Every stored pixel is
  // read and the result holds up to all of them, so their count must be an
  // R vector length that a signed 32-bit product can hold.
  const long long iw = width_field < 0 ? -static_cast<long long>(width_field) : width_field;
  const long long ih = height_field < 0 ? -static_cast<long long>(height_field) : height_field;
  if (iw > INT_MAX || ih > INT_MAX || iw * ih > INT_MAX) {
    messages.add(
        "Image dimensions %lld x %lld cannot be read: each must be below 2^31 and their "
        "product at most 2^31 - 1\n",
        iw, ih);
    return failed(bmp_status::dimensions);
  }

  bmp_layout layout{};
  layout.status = bmp_status::ok;
  layout.image_width = static_cast<int>(iw);
  layout.image_height = static_cast<int>(ih);
  // A negative width numbers the rows from the top as well.
  layout.top_down = height_field < 0 || width_field < 0;
  // A negative position cannot be sought to; reading then starts where the
  // file was left, at its start.
  layout.data_start = offset_field < 0 ? 0 : offset_field;
  layout.row_bytes = 3 * iw + iw % 4;

  const int image_w = layout.image_width;
  const int image_h = layout.image_height;

  int w = request.width;
  if (w > image_w || w < 0) {
    messages.add("will use width = %i\n", image_w);
    w = image_w;
  }
  if (w == 0) w = image_w;

  int h = request.height;
  if (h > image_h || h < 0) {
    messages.add("will use height = %i\n", image_h);
    h = image_h;
  }
  if (h == 0) h = image_h;

  const int ox = fit_offset(request.offset_x, w, image_w, "x", messages);
  const int oy = fit_offset(request.offset_y, h, image_h, "y", messages);

  layout.width = w;
  layout.height = h;
  layout.offset_x = ox;
  layout.offset_y = oy;
  return layout;
}

bmp_status bmp_read_pixels(const bmp_source& source, const bmp_layout& layout, int* grey,
                           bmp_messages& messages) {
  const long long w = layout.width;
  const long long h = layout.height;
  const long long ih = layout.image_height;
  const long long oy = layout.offset_y;

  // Once a read comes up short, every position from here on lies past the
  // end of the data; -1 while that is not known.
  long long end_bound = -1;
  long long since_poll = 0;
  unsigned char raw[3 * chunk_pixels];

  if (w > 0 && h > 0) {
    // The stored rows the rectangle covers, visited in file order.
    const long long first = layout.top_down ? ih - oy - h : oy;
    const long long last = first + h - 1;
    for (long long i = first; i <= last; ++i) {
      const long long y = layout.top_down ? ih - 1 - i : i;
      const long long row = y - oy;  // place within each output column
      long long pos = layout.data_start + i * layout.row_bytes + 3LL * layout.offset_x;

      if (end_bound >= 0 && pos >= end_bound) {
        // This row and all that follow it in the file lie past the end: each
        // pixel there reads three times -1 and so has the grey value -1.  In
        // every output column they form one contiguous run.
        const long long from = layout.top_down ? 0 : row;
        const long long to = layout.top_down ? row + 1 : h;
        for (long long x = 0; x < w; ++x) std::fill(grey + x * h + from, grey + x * h + to, -1);
        break;
      }

      for (long long x = 0; x < w; x += chunk_pixels) {
        const long long n = std::min<long long>(chunk_pixels, w - x);
        const std::size_t want = static_cast<std::size_t>(3 * n);
        long long got = 0;
        if (end_bound < 0 || pos < end_bound) {
          got = source.read_at(source.context, static_cast<std::uint64_t>(pos), raw, want);
          if (got < 0) {
            messages.add("%s", bmp_text_io);
            return bmp_status::io;
          }
          if (got < static_cast<long long>(want)) end_bound = pos + got;
        }
        int* out = grey + x * h + row;
        for (long long k = 0; k < n; ++k, out += h) {
          const long long at = 3 * k;
          const int b0 = at < got ? raw[at] : -1;
          const int b1 = at + 1 < got ? raw[at + 1] : -1;
          const int b2 = at + 2 < got ? raw[at + 2] : -1;
          *out = (b0 + b1 + b2) / 3;
        }
        pos += static_cast<long long>(want);
        since_poll += n;
        if (since_poll >= poll_interval) {
          since_poll = 0;
          if (source.poll != nullptr) source.poll();
        }
      }
    }
  }

  // Every stored row is part of the file, read or not: the file is
  // truncated when it ends before the last of them does.
  const long long data_end = layout.data_start + ih * layout.row_bytes;
  bool truncated = end_bound >= 0;
  if (!truncated && data_end > layout.data_start) {
    unsigned char last_byte;
    const long long got =
        source.read_at(source.context, static_cast<std::uint64_t>(data_end - 1), &last_byte, 1);
    if (got < 0) {
      messages.add("%s", bmp_text_io);
      return bmp_status::io;
    }
    truncated = got == 0;
  }
  if (truncated)
    messages.add(
        "BMP file is truncated: shorter than the %lld bytes its header calls for; every missing "
        "byte counts as -1\n",
        data_end);
  return bmp_status::ok;
}
