\name{quarnel-methods}
\alias{quarnel-methods}
\alias{print.quarnel}
\alias{summary.quarnel}
\alias{print.summary.quarnel}
\alias{as.data.frame.quarnel}
\title{Printing, summarising and tabulating the cracks found}
\description{
Methods for the result of \code{\link{quarnel}}: a short report, the
distribution of crack lengths and cluster sizes, and a table with one row
per crack.
}
\usage{
\method{print}{quarnel}(x, ...)
\method{summary}{quarnel}(object, pixel_size = 1, class_limits = NULL, unit = NULL, ...)
\method{print}{summary.quarnel}(x, digits = max(3L, getOption("digits") - 3L), ...)
\method{as.data.frame}{quarnel}(x, row.names = NULL, optional = FALSE, ...)
}
\arguments{
  \item{x, object}{a result of \code{\link{quarnel}} (or, for
    \code{print.summary.quarnel}, of \code{summary.quarnel}).}
  \item{pixel_size}{the side of one pixel in the unit wanted, for the
    network length, the density and the widths; when it is given, the
    default width classes are in millimetres (see Value).}
  \item{class_limits}{\code{NULL} for the default width classes, or the
    increasing upper limits of all classes but the widest, in the unit of
    \code{pixel_size}.}
  \item{unit}{the name of the unit of \code{pixel_size}, printed with the
    totals; \code{NULL} is \code{"mm"} when \code{pixel_size} is given and
    pixels otherwise.  The named width classes are given in \code{"mm"},
    \code{"cm"}, \code{"m"}, \code{"um"} (or \code{"\\u00b5m"}) and
    \code{"in"}; any other unit needs \code{class_limits}.}
  \item{digits}{significant digits of the printed numbers.}
  \item{row.names}{\code{NULL} for the row names \code{1, 2, ...}, or a
    vector of distinct names, one per crack.}
  \item{optional}{ignored; the column names are always set.}
  \item{...}{ignored by \code{print.quarnel}, \code{summary.quarnel} and
    \code{as.data.frame.quarnel}; passed to \code{print} by
    \code{print.summary.quarnel}.}
}
\value{
\code{print.quarnel} and \code{print.summary.quarnel} return their argument
invisibly.

\code{summary.quarnel} returns an object of class \code{"summary.quarnel"}:
a list with \code{cracks} (the number of cracks), \code{total_length},
\code{clustered_pixels} (the pixels of all reported clusters),
\code{distribution} (a matrix with rows \code{length} and \code{size} and
the columns of \code{\link{summary}}: minimum, quartiles, mean, maximum;
\code{NA} when no crack was found), \code{grid} and \code{params}; and the
per-image totals of the measurements (see \code{\link{crack_table}}):
\code{pixel_size}; \code{network_length}, the total length of all cracks'
networks; \code{density}, that length per image area (\code{W * H *
pixel_size^2}), for example mm per mm\eqn{^2}; \code{widest}, a one-row data
frame with the \code{crack} (\code{id} still reads it, deprecated),
\code{max_width} and \code{median_width} of the
crack with the largest width (no row when there is no crack); and
\code{width_classes}, the number of cracks in each width class, by the
crack's median width; and \code{unit}.  The default classes: with
\code{pixel_size} given, hairline (below 0.1 mm), fine (0.1 to below 0.3
mm), medium (0.3 to below 1 mm) and wide (1 mm and more), their limits
converted to \code{unit} (0.01, 0.03 and 0.1 for \code{"cm"}); without it, in pixels, \code{"1"}
(below 1.5), \code{"2"} (1.5 to below 2.5), \code{"3-5"} (2.5 to below 5.5)
and \code{"over 5"}.  With \code{class_limits} the classes are named by
their limits (\code{"0-0.2"}, ..., \code{"over 1"}).

\code{as.data.frame.quarnel} returns a data frame with one row per crack, in
the order of the result: \code{length} (double), \code{size} (pixels in the
crack's cluster), \code{start_x}, \code{start_y}, \code{end_x},
\code{end_y} (integers: the 1-based row and column of the crack's start
and end in the matrix of \code{W} rows).
}
\seealso{\code{\link{quarnel}}, \code{\link{plot.quarnel}},
\code{\link{crack_table}}}
\examples{
file <- system.file("extdata", "cracks.bmp", package = "quarnel")
cracks <- quarnel(file, threshold = 100, alpha = 0.01, beta = 0.1,
                  minSize = 20, quiet = TRUE)
print(cracks)
summary(cracks)
# at 0.1 mm per pixel: density in mm per mm^2, classes hairline to wide
summary(cracks, pixel_size = 0.1)
summary(cracks, class_limits = c(1, 2))$width_classes
as.data.frame(cracks)
}
