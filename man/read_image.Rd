\name{read_image}
\alias{read_image}
\title{Read an image file of any common format as a matrix of grey values}
\description{
Reads a BMP, PNG, JPEG or TIFF file and returns its grey values as an
integer matrix on 0 to 255, laid out as \code{\link{read_bmp}} lays it out:
row 1 is the picture's bottom row, column 1 its left column.  The same
picture gives the same matrix from every lossless format.
}
\usage{
read_image(file, allow_truncated = FALSE)
}
\arguments{
  \item{file}{the path of the image file, a single string.  The format is
    told by the file's first bytes, not by its name.}
  \item{allow_truncated}{\code{TRUE} reads a BMP file that ends before its
    pixel data does, with every pixel that has a byte at or past the end of
    the file as \code{NA} (and a warning saying how many); \code{FALSE}, the
    default, refuses such a file.  So it reads a TIFF file whose
    uncompressed strips run past the end of the file, with every pixel that
    has a byte at or past the end as \code{NA}.  A cut PNG, JPEG or
    compressed TIFF file is refused either way, saying so: which of its
    pixels are missing cannot be told.}
}
\details{
BMP files are read by the package's own decoder: 1-, 4- and 8-bit palettes,
16- and 32-bit pixels with the default channels or with masks
(\code{BI_BITFIELDS}, \code{BI_ALPHABITFIELDS}), 24-bit pixels; the OS/2
headers (12 and 64 bytes) and the Windows info header with its V2 to V5
extensions; rows stored bottom-up or top-down.  Run-length-compressed BMP
files and BMP files holding JPEG or PNG data are refused.  A palette index
beyond the palette is black.

PNG, JPEG and TIFF files are read with the packages \pkg{png}, \pkg{jpeg}
and \pkg{tiff}, which must be installed for that format; an error names the
package to install.  Of a TIFF file with several images, the first is read.
Before a decoder sees the file, its structure is checked: a PNG file's
chunks must lie inside the file, its IHDR chunk must pass its CRC and hold
a valid size, bit depth and colour type, and it must have image data (IDAT)
and an end (IEND); a JPEG file's segments up to its first scan must lie
inside the file, a frame header must give its size, and the image data
must end with an EOI marker; a TIFF file's first image directory must lie
inside the file, and so must every strip or tile it names.  A TIFF file
with one plane per channel (planar configuration 2) or more than 4 samples
per pixel is refused.  A note that a decoder writes to the console (libjpeg's
\dQuote{Corrupt JPEG data}, \dQuote{Premature end of JPEG file}) is caught
and refuses the file; nothing is printed.

A TIFF file of floating-point samples is taken as holding values on 0 to 1,
as the \pkg{tiff} package returns them: each becomes \code{round(v * 255)},
clamped to 0 to 255; a NaN sample gives \code{NA}.

The pixel limit: a file whose header declares more pixels than
\code{getOption("quarnel.max_pixels")} (by default 120 million, which lets
the 100-megapixel photos of medium-format cameras through) is refused
before anything is decoded, with the size, the limit and the option in the
message.  A PNG file of at most 8 bits per channel and a grey or colour
JPEG file are taken from their decoder as packed 8-bit pixels
(\code{native = TRUE}, 4 bytes per pixel) and turned into the integer
matrix natively: the read peaks at about 8 bytes per pixel, plus the file's
own bytes for JPEG.  The values are those of the decoder's channels on 0 to
1 under the grey rule below, bit for bit.  A 16-bit PNG, a CMYK JPEG and
every TIFF file come from the decoder as doubles, which are turned into the
integer matrix a few columns at a time: at most about 12 bytes per channel
and pixel plus 6 per pixel (18 for a grey file, 42 for RGB), plus the
file's own bytes for TIFF.

Grey rule: every colour channel is brought to 0 to 255 first.  A channel of
\eqn{n} bits with value \eqn{v} becomes \eqn{round(v \cdot 255 / (2^n -
1))}{round(v * 255 / (2^n - 1))}: 8-bit channels stay as they are, a 16-bit
channel \eqn{v} becomes \eqn{round(v / 257)}, so a 16-bit image saved from
an 8-bit one gives back exactly the 8-bit values, and a 5-bit channel of 31
becomes 255.  The grey value is then the integer mean of red, green and
blue, \code{(b + g + r) \%/\% 3}, as in \code{\link{rbmp}}.  A grey image
takes its grey channel; an alpha channel is ignored.

A BMP file is needed up to the last byte of its last row's pixels: the
pixel-data offset plus (height - 1) times the stored row length plus the
bytes of one row's pixels (the last row's alignment bytes are not needed).
The check looks at the header only, before anything is allocated.

A file that cannot be read is an error of class \code{"quarnel_file_error"}
whose message says why: no such file (for a relative path, with the
working directory), a directory, not a regular file (a FIFO, a socket or a
device, never opened for reading, so the call cannot block), no permission,
a name longer than the operating system allows, a truncated or damaged
file, a missing package, or a format that is not read (named by the file's
first bytes, for example \code{"a GIF: not supported"}).
}
\value{An integer matrix of grey values, with the picture's height as its
  number of rows; \code{NA} only for missing pixels of a truncated BMP or
  uncompressed TIFF file read with \code{allow_truncated = TRUE}, and for NaN samples of a
  floating-point TIFF file.}
\seealso{\code{\link{read_bmp}} for 24-bit BMP files only;
  \code{\link{quarnel}}, which analyses the matrix.}
\examples{
bmp <- system.file("extdata", "cracks.bmp", package = "quarnel")
m <- read_image(bmp)
dim(m)
identical(m, read_bmp(bmp))

if (requireNamespace("png", quietly = TRUE)) {
  # the same picture as a PNG file (png stores row 1 at the top, on 0-1)
  path <- tempfile(fileext = ".png")
  png::writePNG(m[nrow(m):1, ] / 255, path)
  identical(read_image(path), m)
}

# a file that is no image says what it looks like
notes <- tempfile()
writeLines("just some notes", notes)
tryCatch(read_image(notes), quarnel_file_error = conditionMessage)
}
