// The BMP grey-value decoder.  It knows nothing of R: it takes its bytes
// from a bmp_source (a file in the R entry point, memory in the fuzz
// harness) and reports everything it has to say as data, so that the caller
// decides when a warning may be raised.
//
// Bytes are read as if one at a time from the file: a byte past the end of
// the data counts as -1 and enters the sums unchanged.  The decoder only
// fetches the bytes the requested rectangle needs and knows the rest without
// reading it, so a short file that declares a huge image costs no more than
// filling the result.
#ifndef QUARNEL_IMAGE_BMP_DECODER_H
#define QUARNEL_IMAGE_BMP_DECODER_H

#include <cstddef>
#include <cstdint>

// Random access to the bytes of one file.
struct bmp_source {
  void* context;
  // Copies up to n bytes from position pos on into out and returns how many
  // it copied, fewer than n only where the data ends; -1 when reading failed.
  long long (*read_at)(void* context, std::uint64_t pos, unsigned char* out, std::size_t n);
  // Called every few million decoded pixels, may be null; it may throw to
  // abandon the decoding, which holds nothing that needs releasing.
  void (*poll)();
};

enum class bmp_status { ok, io, not_bmp, depth, dimensions };

// The short code that tells the R layer how a call ended: "ok", "io",
// "not_bmp", "depth" or "dimensions".
const char* bmp_status_code(bmp_status status);

// The rectangle asked for, as given by the caller.
struct bmp_request {
  int width;
  int offset_x;
  int height;
  int offset_y;
};

// The warnings a call owes, in the order they arose, each ending in a
// newline.  Plain data without a destructor, so it may live in a frame that
// R jumps out of.
struct bmp_messages {
  static constexpr int capacity = 8;
  static constexpr int text_size = 192;
  int count;
  char text[capacity][text_size];

  void add(const char* format, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 2, 3)))
#endif
      ;
};

// What the header says and the rectangle fitted into the image.
struct bmp_layout {
  bmp_status status;
  int image_width;   // magnitude of the width field
  int image_height;  // magnitude of the height field
  bool top_down;     // stored row i is picture row image_height - 1 - i
  int width;         // the fitted rectangle
  int height;
  int offset_x;
  int offset_y;
  std::int64_t data_start;  // position of the first stored row
  std::int64_t row_bytes;   // a stored row with its alignment bytes
};

// Texts of the warnings that are not fitting warnings.
extern const char* const bmp_text_io;
extern const char* const bmp_text_not_bmp;
extern const char* const bmp_text_depth;

// Reads the header, checks signature, depth and dimensions and fits the
// requested rectangle, adding the warnings that this owes.  When the status
// is not ok, the layout holds nothing else of use.
bmp_layout bmp_read_header(const bmp_source& source, const bmp_request& request,
                           bmp_messages& messages);

// Writes the layout.width * layout.height grey values of the rectangle into
// grey, column by column, each column from its bottom row up.  Adds one
// warning when the file ends before the last stored row does.  Returns ok,
// or io (with its warning) when reading failed.
bmp_status bmp_read_pixels(const bmp_source& source, const bmp_layout& layout, int* grey,
                           bmp_messages& messages);

#endif
