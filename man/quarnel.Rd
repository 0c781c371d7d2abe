\name{quarnel}
\alias{quarnel}
\title{Find cracks in a grey-value image}
\description{
Finds every 8-connected cluster of pixels darker than \code{threshold} and,
for every cluster of more than \code{minSize} pixels, its crack: of all
least-cost paths between two of its pixels, the one of greatest geometric
length.
}
\usage{
quarnel(image, W, threshold, alpha, beta, minSize)
}
\arguments{
  \item{image}{a double vector of grey values; pixel (x, y) is element
    \code{x + y * W} (0-based), so a matrix with \code{W} rows is read as it is.}
  \item{W}{the grid's first extent, at least 1.}
  \item{threshold}{pixels darker than this are crack pixels.}
  \item{alpha, beta}{weight parameters: a step between grey values a and b
    costs \code{f * (1 + alpha * (a + b) + beta * abs(a - b))}, f being 1 for
    an axis step and the square root of 2 for a diagonal step.}
  \item{minSize}{clusters must have more pixels than this to be reported.}
}
\value{
A list with elements \code{"crackpaths"} (one integer vector of 1-based
positions x, y interleaved per crack, from start to end), \code{"cracks"}
(six numbers per crack: length, cluster size, start x, start y, end x, end y)
and \code{"crackclusters"} (the pixels of each reported cluster).
}
\examples{
m <- matrix(200, 20, 30)
m[10, 5:25] <- 40
str(quarnel(m, nrow(m), 100, 0.01, 0.1, 10))
}
