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
auto_threshold(image, origin = c("bottom", "top"), threads = quarnel_threads(),
               pixel_size = NULL)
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
  \item{pixel_size}{\code{NULL}, or the size of a pixel in millimetres:
    then one unit of the sizes below is 1 mm (never less than half a
    pixel), whatever the image's pixel count.}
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
    over 320 pixels, so the same scene at half or twice the size gives the
    same cracks; with \code{pixel_size} one unit is 1 mm on the surface
    (never less than half a pixel). A picture below 160 pixels on its
    shorter side is taken for a crop or a thumbnail: there the unit comes
    back up, to one pixel at 80 pixels and below. The filters follow the unit down to
    one pixel for the narrowest scale and no further (a Gaussian narrower
    than a pixel sees only the pixel); where they are held there, so wider
    than the unit asks for by a factor \emph{f}, the lengths below (the
    shortest cluster, the shortest joint run) are \emph{f}^0.25 times
    longer than their units give, since the grain the wider filters pick
    up comes in longer clusters.
  \item Hysteresis in robust units of the response (its median and MAD over
    the image): pixels above 1.25 MADs are candidates, and an 8-connected
    cluster of them is kept only when one of its pixels is above 4 MADs and
    has a response of at least 0.02 (about the depth of a line, on the log
    scale, as the filter sees it): on a very smooth surface, such as smooth
    asphalt through strong JPEG compression, the MAD is tiny and the grain
    alone would pass the cut in MADs.
  \item Joints: on the candidates' centre lines (the maxima of the response
    across the line), on a grid of blocks of one unit, the longest digital
    straight run through each block over \eqn{\pi}{pi} x 60 / 2 directions.
    Runs of at least 60 units that cover at least 0.6 of the picture's
    chord through them are straight lines; pieces of one gently bent line
    (a small turn, no offset between them) count once, and lines that come
    as a family of at least three, each parallel (at an offset of more
    than 8 units) or square to another, are joints: a wall's courses, a
    formwork's grid, a tiling (the offset and the reach below are in the
    filters' units: a line's response is as wide as they are). Every
    candidate within 4 units of a joint's line is dropped, and so is a kept cluster that is a straight bar
    (spread across its axis at most 0.4 times its width) along a joint
    direction or square to it: the short perpends between two courses. A
    single straight crack, or two, is never a family.
  \item Shape: a kept cluster must extend at least 28 units (the diagonal
    of its bounding box), and be thin, its pixel count at most 0.15 times
    the squared diagonal.
}
The evidence image is at the median grey value \emph{m} of the photo on the
plain surface and at \emph{m} / (1 + \emph{u}) where the response is
\emph{u} MADs; the threshold is \emph{m} / 2.25 (the candidates' cut at 1.25 MADs), and
every pixel of a dropped candidate cluster is lifted to the surface's
level \emph{m}. So
\code{quarnel(a$image, threshold = a$threshold, ...)} gives exactly the
result of \code{threshold = "auto"}; the step weights of the path search
are computed from the evidence values, which are never negative.

Measured (bench/detector.R; F1 with a tolerance of the 5 x 5 square,
photo by photo, averaged; in brackets the Frangi filter of scikit-image
with hysteresis at the 95th and 99th percentiles, on the same photos): on
the even-numbered real road photos, which took no part in the tuning, mean
F1 0.84 with precision 0.82 and recall 0.88 (0.74, precision 0.68). On
synthetic photos, by kind:
\tabular{lll}{
  kind \tab F1 \tab Frangi \cr
  road, thin cracks \tab 0.92 \tab 0.75 \cr
  road, straight cracks \tab 0.90 \tab 0.73 \cr
  road, wide cracks \tab 0.99 \tab 0.96 \cr
  road, branching \tab 0.86 \tab 0.79 \cr
  road, network \tab 0.98 \tab 0.85 \cr
  road, faint cracks \tab 0.310 \tab 0.306 \cr
  road, stains \tab 0.93 \tab 0.69 \cr
  road, uneven light \tab 0.96 \tab 0.86 \cr
  road, hard shadow \tab 0.96 \tab 0.55 \cr
  asphalt, concrete, tyre marks, lane markings (19 photos) \tab 0.75 \tab 0.57 \cr
  masonry with mortar joints \tab 0.55 \tab 0.23 \cr
  concrete with formwork joints \tab 0.84 \tab 0.38 \cr
  brushed concrete, striations \tab 0.58 \tab 0.55 \cr
  smooth asphalt, JPEG quality 30 \tab 1.00 \tab 0.72 \cr
  a dark photo \tab 1.00 \tab 0.77 \cr
  a large photo (1440 x 960) \tab 0.84 \tab 0.82 \cr
}
Faint cracks on coarse grain keep only part of their length (recall
0.22), and striations are partly taken for cracks (precision 0.42).
The same road photos at half and twice their size, through \code{quarnel}
(the mask resampled by area, lengths divided by the zoom): the number of
cracks changes by +3 \% and +15 \%, their total length by +8 \% and
+7 \%. After a brightness of 0.6, a gamma of 0.45 or 2.2, or JPEG quality
30 the mean F1 changes by at most 0.005.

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
\code{pixel_size} (as given, or \code{NULL}), \code{sigmas} (the filter
scales in pixels), \code{min_length} (in pixels), \code{straight} (the
shortest joint run, in pixels), \code{joint_gap} (the least offset
between two parallel joints, in pixels), \code{joint_reach} (how far from a
joint's line candidates are dropped, in pixels), \code{joint_share},
\code{joint_lines} (the number of joint lines taken out), \code{low},
\code{high} (the cuts in MADs), \code{depth} (the least depth of a strong
pixel), \code{compact}, \code{level} (the median grey value) and
\code{clusters} (the number kept).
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
