\name{read_bmp}
\alias{read_bmp}
\title{Read a BMP file as a matrix of grey values}
\description{
Reads a 24-bit BMP file with \code{\link{rbmp}} and returns its grey values
as an integer matrix laid out as the picture is: row 1 is the picture's
bottom row, column 1 its left column.
}
\usage{
read_bmp(file, allow_truncated = FALSE)
}
\arguments{
  \item{file}{the path of a 24-bit BMP file, a single string.}
  \item{allow_truncated}{\code{TRUE} reads a file that ends before its
    pixel data does, with every pixel that has a byte at or past the end of
    the file as \code{NA} (never \code{rbmp}'s -1), and a warning saying how
    many; \code{FALSE}, the default, refuses such a file.}
}
\details{
A pixel's grey value is the mean of its three colour bytes, rounded down.
The matrix has the picture's height as its number of rows, so it is
\code{matrix(r$matrix, ncol = r$width)} for \code{r <- rbmp(file)}, and its
\code{nrow} is the \code{W} with which \code{\link{quarnel}} analyses it.
\code{image(t(m))} or \code{\link[=plot.quarnel]{plot}} show it upright.

Unlike \code{rbmp}, which returns a placeholder result with a warning, a
file that cannot be read is an error of class \code{"quarnel_file_error"}
whose message says why: no such file (for a relative path, with the working
directory), a directory, not a regular file (a FIFO, a socket or a device,
never opened for reading, so the call cannot block), no permission, a name
longer than the operating system allows, or what \code{rbmp} warned.

A file is needed up to the last byte of its last row's pixels: the
pixel-data offset plus (height - 1) times the stored row length plus 3 times
the width (the last row's alignment bytes are not needed).  A shorter file
is refused, with both sizes in the message, from a look at its header
before anything is allocated.  So is a header declaring more pixels than
\code{getOption("quarnel.max_pixels")} (see \code{\link{read_image}}), and
a pixel-data offset of 2^31 or more, which \code{rbmp} takes as negative
(\code{read_image} reads such a file).

For BMP files of other depths, and PNG, JPEG or TIFF files, see
\code{\link{read_image}}.
}
\value{An integer matrix of grey values.}
\seealso{\code{\link{rbmp}}, which can also cut out a rectangle;
  \code{\link{quarnel}}, which takes the path directly.}
\examples{
m <- read_bmp(system.file("extdata", "cracks.bmp", package = "quarnel"))
dim(m)
range(m)
}
