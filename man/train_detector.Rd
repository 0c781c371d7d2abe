\name{train_detector}
\alias{train_detector}
\alias{quarnel_detector}
\alias{predict.quarnel_detector}
\alias{print.quarnel_detector}
\title{Train a crack detector on one's own labelled photos}
\description{
Learns from a few photos with hand-drawn crack masks what a crack looks like
on one surface (one bridge deck, one concrete mix, one drone), as a random
forest on per-pixel features.  The detector replaces the automatic
threshold: \code{quarnel(image, threshold = detector)} and
\code{quarnel_files(files, threshold = detector)} analyse its evidence map;
\code{predict(detector, image)} gives that map.
}
\usage{
train_detector(images, masks, trees = 20L, pixels = 20000L, max_depth = 10L,
               min_size = 20L, seed = 1L, threads = quarnel_threads(),
               quiet = FALSE)

\method{predict}{quarnel_detector}(object, image, type = c("evidence", "probability"),
        threads = quarnel_threads(), ...)

\method{print}{quarnel_detector}(x, ...)
}
\arguments{
  \item{images}{the training photos: a character vector of image paths, a
    list of paths or grey matrices, or one matrix; each as
    \code{\link{quarnel}} takes it (a path is read with
    \code{\link{read_image}}).}
  \item{masks}{one mask per photo, in the photo's layout (the same rows and
    columns as the matrix \code{read_image()} returns): a logical matrix,
    \code{TRUE} for crack pixels, or the path of a mask image whose bright
    pixels are crack (such as a PNG with 255 for crack and 0 for surface).
    A mask of another size, or transposed, is refused.}
  \item{trees, max_depth}{the forest's number of trees and their largest
    depth; they set the time a prediction takes and the detector's size.}
  \item{pixels}{the number of crack pixels and of surface pixels drawn for
    training (each photo gives its share; a photo with fewer crack pixels
    gives all it has).}
  \item{min_size}{the cluster size the analysis drops (its \code{minSize}),
    used when the cut is chosen.}
  \item{seed}{the seed of every random draw: training with the same photos
    and arguments gives the same detector.}
  \item{threads}{threads for the features, the forest and the prediction.}
  \item{quiet}{\code{TRUE} to show no progress line.}
  \item{object, x}{a detector returned by \code{train_detector}.}
  \item{image}{a photo: a grey matrix or the path of an image file.}
  \item{type}{\code{"evidence"} for the evidence map the analysis runs on,
    \code{"probability"} for the forest's crack probability of every pixel.}
  \item{...}{ignored.}
}
\details{
\strong{Features.} Each pixel is described by 20 numbers computed in native
code from the photo on a robust scale (its median subtracted, divided by its
spread): the grey value; Gaussian smoothings at scales 1, 2, 4 and 8 pixels
and their differences; both eigenvalues of the Hessian of the smoothed
photo at scales 1, 2 and 4 (a dark line gives a large positive value across
it); local z-scores in squares of 7, 15 and 31 pixels; and black top-hats
(the grey closing with squares of 5, 11 and 21 pixels, minus the photo).

\strong{Training.} A probability forest of the \pkg{ranger} package is
grown on class-balanced samples: every tree draws as many crack as surface
pixels. Surface pixels within two pixels of a drawn crack are not sampled,
since a hand-drawn line is rarely exact to the pixel.

\strong{The cut.} Balanced samples inflate the forest's probabilities by
the odds of the classes (cracks are a few per cent of a photo), so the cut
is chosen, never 0.5, and never on the photos the detector will judge.
With at least 5 training photos they are split into at most 5 folds; a
forest grown on the other folds judges each fold's photos whole, and the
cut and shape test with the best mean F1 on those held-out photos win
(F1 as the analysis would report: clusters of more than \code{min_size}
pixels; a reported pixel is right when a drawn crack pixel lies in the 5 x 5
square around it, and vice versa for recall; per photo, averaged). That
mean is the detector's cross-validated F1. With fewer photos, the forest's
out-of-bag votes on the samples, reweighted to the photos' shares of crack
and surface, choose the cut, and the shape test is the one that measured
best on road photos (0.15); no F1 is then measured.

\strong{The evidence map} is \code{round(255 * (1 - p))} for the crack
probability \code{p}; pixels at or above the cut are below the detector's
\code{threshold}. A cluster of them whose area exceeds \code{compact} times
its squared extent (a blob, not a line) is lifted to just above the
threshold, so that the threshold alone selects the kept clusters: the
result of \code{quarnel(image, threshold = detector)} is reproduced by
\code{quarnel(attr(x, "image"), threshold = attr(x, "params")$threshold)}.

The detector holds its trees as plain vectors (no external pointers):
\code{saveRDS()} keeps it, and prediction needs no \pkg{ranger}. Measured
on the road photos of the development set (see \code{bench/trained.R}),
prediction takes 1 to 1.5 seconds per megapixel on 4 threads with the
default forest, and a saved detector is well under a megabyte.
\code{quarnel(path, threshold = detector)} peaks at about 37 bytes per image
pixel on a 3000 x 4000 photo, the returned object included (the photo on a
robust scale, the probabilities and the evidence map are 8 bytes per pixel
each; the 20 features are made for strips of about half a million pixels at
a time, some 120 MB whatever the photo's size; see \code{bench/memory.R}).
}
\value{
\code{train_detector} returns an object of class \code{"quarnel_detector"}:
a list with the \code{forest}, the \code{features}' names, the \code{cut}
on the probability, \code{compact}, the evidence \code{threshold},
\code{cv_f1}, \code{cut_method}, the number of \code{photos}, their
\code{pixels} and \code{crack_pixels}, the number of \code{samples} and the
\code{settings}.  \code{predict} returns a matrix of the photo's shape.
}
\seealso{
\code{\link{quarnel}}, \code{\link{quarnel_files}}, \code{\link{auto_threshold}}
}
\examples{
if (requireNamespace("ranger", quietly = TRUE)) {
  # drawn photos: grain with a dark line (drawn in the mask) and a dark
  # round stain (not drawn)
  drawn <- function(seed) {
    set.seed(seed)
    m <- matrix(150 + rnorm(64 * 64, 0, 6), 64, 64)
    mask <- matrix(FALSE, 64, 64)
    row <- sample(20:44, 1)
    mask[row, 5:60] <- TRUE
    m[mask] <- 80
    m[outer(1:64, 1:64, function(x, y) (x - 8)^2 + (y - 56)^2 <= 30)] <- 95
    list(image = m, mask = mask)
  }
  photos <- lapply(1:5, drawn)
  detector <- train_detector(lapply(photos, `[[`, "image"), lapply(photos, `[[`, "mask"),
                             trees = 10, pixels = 3000, threads = 1, quiet = TRUE)
  detector
  new <- drawn(99)$image
  evidence <- predict(detector, new, threads = 1)
  x <- quarnel(new, threshold = detector, quiet = TRUE, threads = 1)
  x
  attr(x, "detector")$cut
  file <- tempfile(fileext = ".rds")
  saveRDS(detector, file)
  identical(predict(readRDS(file), new, threads = 1), evidence)
}
}
