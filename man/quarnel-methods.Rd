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
\method{summary}{quarnel}(object, ...)
\method{print}{summary.quarnel}(x, digits = max(3L, getOption("digits") - 3L), ...)
\method{as.data.frame}{quarnel}(x, row.names = NULL, optional = FALSE, ...)
}
\arguments{
  \item{x, object}{a result of \code{\link{quarnel}} (or, for
    \code{print.summary.quarnel}, of \code{summary.quarnel}).}
  \item{digits}{significant digits of the printed distribution.}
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
\code{NA} when no crack was found), \code{grid} and \code{params}.

\code{as.data.frame.quarnel} returns a data frame with one row per crack, in
the order of the result: \code{length} (double), \code{size} (pixels in the
crack's cluster), \code{start_x}, \code{start_y}, \code{end_x},
\code{end_y} (integers: the 1-based row and column of the crack's start
and end in the matrix of \code{W} rows).
}
\seealso{\code{\link{quarnel}}, \code{\link{plot.quarnel}}}
\examples{
file <- system.file("extdata", "cracks.bmp", package = "quarnel")
cracks <- quarnel(file, threshold = 100, alpha = 0.01, beta = 0.1,
                  minSize = 20, quiet = TRUE)
print(cracks)
summary(cracks)
as.data.frame(cracks)
}
