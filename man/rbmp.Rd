\name{rbmp}
\alias{rbmp}
\title{Read the grey values of a 24-bit BMP file}
\description{
Reads an uncompressed 24-bit BMP file, turns every pixel into a grey value
(the integer mean of its three colour bytes) and returns a rectangle of
them, fitted into the image where it does not fit.
}
\usage{
rbmp(file, width = 0, offset.x = 0, height = 0, offset.y = 0)
}
\arguments{
  \item{file}{the path of the BMP file; only its first element is used.}
  \item{width, height}{the rectangle's size in pixels; 0 asks for the whole
    width or height of the image.  A negative size, or one larger than the
    image, also gives the whole extent, with a warning.}
  \item{offset.x}{the rectangle's first column, 0-based, counted from the
    left.}
  \item{offset.y}{the rectangle's first row, 0-based, counted from the bottom
    of the picture.}
}
\details{
Only the signature (whose two bytes must add up to 143, the sum of the codes
of \code{"B"} and \code{"M"}), the pixel-data offset, the width, the height
and the colour depth of the header are read; a negative height marks a file
stored from the top of the picture down.

A rectangle that does not fit is fitted with a warning naming the value
used, in this order: \code{"will use width = \%i"}, \code{"will use height =
\%i"}, \code{"will use offset.x = \%i"}, \code{"will use offset.y = \%i"}.  A
negative offset becomes 0.

A file that ends before its pixel data does is still read: every missing
byte counts as -1, so a pixel lying wholly past the end has the grey value
-1, and one warning says that the file is truncated.

A file that cannot be read (\code{"IO error"}), that is no BMP file
(\code{"No BMP file"}), whose colour depth is not 24 bits (\code{"Only images
with 24-bits colour depth are supported!"}) or whose header declares
dimensions that cannot be held (more than \eqn{2^{31} - 1}{2^31 - 1} pixels,
or an extent of \eqn{2^{31}}{2^31}) gives its warning and the failure result.
}
\value{
A list with elements \code{"matrix"}, the rectangle's grey values as an
integer vector, column by column from left to right, each column from its
bottom row up (so \code{matrix(r$matrix, ncol = r$width)} shows the picture
upside down), and \code{"width"}, the width used.  On failure the list holds
\code{matrix = 0L} and \code{width = 1L}.

The attribute \code{"status"} tells the two apart: \code{"ok"} for an image
read, otherwise \code{"io"}, \code{"not_bmp"}, \code{"depth"} or
\code{"dimensions"}.
}
\examples{
file <- system.file("extdata", "cracks.bmp", package = "quarnel")
r <- rbmp(file)
m <- matrix(r$matrix, ncol = r$width)
dim(m)
attr(r, "status")
# a 50 x 40 corner, 10 pixels from the left and 20 from the bottom
str(rbmp(file, 50, 10, 40, 20))
}
