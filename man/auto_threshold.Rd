\name{auto_threshold}
\alias{auto_threshold}
\title{Choose the crack threshold of a photo automatically}
\description{
Chooses, from the image alone, the grey value below which a pixel is a
crack pixel, for photos of roads and concrete: one bell-shaped histogram,
cracks a few per cent of the pixels, uneven light, stains and shadows.  Returns the
image the analysis is to run on (flattened) with the threshold on its
scale.  \code{\link{quarnel}} calls it for \code{threshold = "auto"}.
}
\usage{
auto_threshold(image, origin = c("bottom", "top"))
}
\arguments{
  \item{image}{a numeric or integer matrix of grey values, darker meaning
    crack, on any scale (0-255, 0-1, 16-bit); a vector is taken as one row.
    \code{NA}, \code{NaN} and infinite values are never crack pixels.
    Arrays of colour channels and image objects are taken as in
    \code{\link{quarnel}}.}
  \item{origin}{which way up the matrix is, as in \code{\link{quarnel}}:
    the method runs on the picture's bottom row first, and the image it
    returns is in the layout given.}
}
\details{
The method, chosen by measurement on synthetic photos with known cracks:
\enumerate{
  \item Flattening: the background is the grey-value closing of the image
    (the maximum over a square, then the minimum over the same square),
    at two sizes: a square of 7 pixels, which follows the light closely and
    finds thin cracks in strong grain, and one of
    \code{max(21, min(dim(image)) / 25)} pixels, which keeps wide cracks
    whole.  Steps 2 to 4 run at each size (at the wide one with the cuts
    2 and 4 MADs), and a cluster kept at either size is kept.  It
    follows light gradients, vignetting, stains and the sharp edges of
    shadows, and fills in only what is narrower than the square: the
    cracks.  The image is divided by it (or, where grey values can be
    negative, the background is subtracted) and brought back to the
    background's median level, so that a crack is as dark relative to its
    surroundings in a dim corner or a shadow as in the middle.
  \item A robust cut: with the median \emph{m} and the MAD \emph{s} of the
    flattened image, pixels below \emph{m} - 1.5 \emph{s} are candidates.
  \item Hysteresis: an 8-connected cluster of candidates is kept only if
    one of its pixels is below \emph{m} - 3 \emph{s}.
  \item Shape: a kept cluster must be thin, its pixel count at most 0.15
    times the squared diagonal of its bounding box; stains, pores and
    patches of dark grain are compact and are dropped.
}
The returned image is the one flattened with the narrow square. In it every pixel of a dropped cluster is lifted just
above the threshold, and the pixels of kept clusters lie just below it at
the least, so the threshold alone selects exactly the kept clusters.
\code{quarnel(a$image, threshold = a$threshold, ...)} therefore gives
exactly the result of \code{threshold = "auto"}, and the step weights of
the path search are computed from these flattened grey values, not from the
original ones.

An image without a finite value gives \code{NA}; a constant image gives
its value, below which no pixel lies.
}
\value{
A list with \code{image}, a double matrix of the dimensions of
\code{image} (non-finite values become \code{NA}), \code{threshold}, a
number on that matrix's scale, and \code{method}, a short description of
what was done.
}
\seealso{\code{\link{quarnel}}}
\examples{
img <- read_bmp(system.file("extdata", "road.bmp", package = "quarnel"))
a <- auto_threshold(img)
a$threshold
a$method
mean(a$image < a$threshold)   # the share of crack pixels
}
