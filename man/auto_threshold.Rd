\name{auto_threshold}
\alias{auto_threshold}
\title{Find the cracks of a photo automatically: the default detector}
\description{
Finds, from the image alone, the pixels of dark thin lines (cracks) in a
photo of a road, a wall or concrete, and returns them as an \emph{evidence
image} with a threshold: exactly the pixels of the found cracks lie below
it. \code{\link{quarnel}} calls it for \code{threshold = "auto"} and runs
the analysis on the evidence image.
}
\usage{
auto_threshold(image, origin = c("bottom", "top"), threads = quarnel_threads())
}
\arguments{
  \item{image}{a numeric or integer matrix of non-negative grey values,
    darker meaning crack, on any scale (0-255, 0-1, 16-bit); a vector is
    taken as one row. \code{NA}, \code{NaN} and infinite values are never
    crack pixels. Arrays of colour channels and image objects are taken as
    in \code{\link{quarnel}}.}
  \item{origin}{which way up the matrix is, as in \code{\link{quarnel}}:
    the method runs on the picture's bottom row first, and the image it
    returns is in the layout given.}
  \item{threads}{the threads the filters may use; the result is the same
    for every number.}
}
\details{
The method, chosen by measurement on the odd-numbered photos of a set of
real road photos with drawn cracks and on synthetic photos:
\enumerate{
  \item The grey values are taken on a log scale (with an offset of 2 per
    cent of the median), so that a crack's response is its depth relative
    to the surface around it: a dim corner, a photo at 0.6 of the light
    and a gamma change scale it alike.
  \item A multi-scale ridge response, in native code: at each scale
    \emph{s} the image is smoothed with a recursive Gaussian of standard
    deviation \emph{s} (constant work per pixel), and a pixel scores
    \emph{s}^2 (\emph{l1} - |\emph{l2}|) - 0.5 \emph{s} |gradient|, with
    \emph{l1} >= \emph{l2} the eigenvalues of the Hessian: large across a
    line darker than both its sides, near zero on a round pore or grain,
    negative on a bright line; the gradient term takes the dark foot of a
    step edge away. The score is also at most the lesser rise from the
    centre to 2 \emph{s} on either side across the line, so the rim of a
    stain or the edge of a shadow or a bright band scores nothing. The
    response is the largest score over the scales 1, 2 and 4 units.
  \item Every size follows from the image: one unit is the shorter side
    over 320 pixels (never less than one pixel), so the same scene at
    twice the size gives the same cracks.
  \item Hysteresis in robust units of the response (its median and MAD over
    the image): pixels above 1.5 MADs are candidates, and an 8-connected
    cluster of them is kept only when one of its pixels is above 4 MADs.
  \item Shape: a kept cluster must extend at least 25 units (the diagonal
    of its bounding box), and be thin, its pixel count at most 0.15 times
    the squared diagonal.
}
The evidence image is at the median grey value \emph{m} of the photo on the
plain surface and at \emph{m} / (1 + \emph{u}) where the response is
\emph{u} MADs; the threshold is \emph{m} / 2.5 (the candidates' cut), and
every pixel of a dropped candidate cluster is lifted to the surface's
level \emph{m}. So
\code{quarnel(a$image, threshold = a$threshold, ...)} gives exactly the
result of \code{threshold = "auto"}; the step weights of the path search
are computed from the evidence values, which are never negative.

Measured (bench/detector.R; F1 with a tolerance of the 5 x 5 square,
photo by photo, averaged): on the even-numbered real road photos, which
took no part in the tuning, mean F1 0.85 with precision 0.86 and recall
0.85, against 0.74 for a Frangi filter with hysteresis; on synthetic
road and concrete photos 0.86 and 0.76 (the Frangi filter 0.72 and 0.57),
above it on every kind but the faintest cracks. On other synthetic surfaces:
a dark photo 1.00 (0.77), brushed concrete with striations 0.65 (0.55),
concrete with formwork joints 0.42 (0.38), smooth asphalt at JPEG quality
30 0.52 (0.72) and masonry 0.12 (0.23): straight joints of a crack's width
and JPEG block edges are still taken for cracks. See the bench's README.

An image without a finite value, with negative values (which
\code{quarnel} refuses before) or constant gives a threshold that selects
nothing.

\emph{The detector interface.} A detector is a function of the grey
matrix that returns \code{list(image =, threshold =, method =, detector =)}:
\code{image} of the photo's shape with the found pixels, and only those,
below \code{threshold}, every value non-negative; \code{method} a one-line
summary; \code{detector} a list with at least \code{method}, and every
size the detector derived. Other detectors (a trained one, the bridging
of fragments) follow it.
}
\value{
A list with \code{image}, the evidence image (a double matrix of the
dimensions of \code{image}; non-finite values become \code{NA}),
\code{threshold}, a number on its scale, \code{method}, a one-line
description, and \code{detector}, a list: \code{method} (\code{"ridge"},
or \code{"none"}), \code{summary}, \code{scale} (the unit in pixels),
\code{sigmas} (the filter scales in pixels), \code{min_length} (in pixels),
\code{low}, \code{high} (the cuts in MADs), \code{compact}, \code{level}
(the median grey value) and \code{clusters} (the number kept).
}
\seealso{\code{\link{quarnel}}, \code{\link{plot.quarnel}} with
\code{what = "evidence"}}
\examples{
img <- read_bmp(system.file("extdata", "road.bmp", package = "quarnel"))
a <- auto_threshold(img)
a$threshold
a$method
a$detector$sigmas             # the filter scales it chose for this image
mean(a$image < a$threshold)   # the share of crack pixels
}
