\name{crack_widths}
\alias{crack_widths}
\title{Widths of the cracks of an analysis result}
\description{
Measures every crack of a \code{\link{quarnel}} result by its width along its
path, as the local thickness of its cluster, together with its length and
the classic area-over-length mean width.  With \code{pixel_size} lengths
and widths come in real units, for example millimetres.
}
\usage{
crack_widths(x, pixel_size = 1)
}
\arguments{
  \item{x}{a result of \code{\link{quarnel}}: an object of class
    \code{"quarnel"}, or the bare list with the elements \code{"crackpaths"},
    \code{"cracks"} and \code{"crackclusters"}.}
  \item{pixel_size}{the side of one pixel in the unit wanted (a single
    positive finite number); every length and width is multiplied by it.}
}
\details{
The local width at a pixel p of a crack's path is the diameter
\eqn{2r - 1} of the largest disc that lies in the crack's cluster and covers
p.  The disc centred on a cluster pixel q has the radius \eqn{r = d(q)}, the
Euclidean distance from the centre of q to the centre of the nearest pixel
that is not in the cluster (pixels beyond the image count as not in it), and
it covers the pixels p with \eqn{|p - q| < d(q)}.  So a crack one or two
pixels wide measures 1, three pixels wide 3 and five pixels wide 5, also
where its path runs along the crack's edge; between such widths the values
are of the form \eqn{2\sqrt{k} - 1}{2 sqrt(k) - 1} for whole k.

The distances are computed exactly, in time linear in the pixels of the
cluster's bounding box.  Other clusters are never part of a crack's cluster,
and a hole in a cluster counts as outside it.
}
\value{
A data frame with one row per crack, in the order of the result:
\item{crack}{the crack's index in \code{x} (integer).}
\item{length}{the crack's length as the analysis measured it.}
\item{mean, median, max}{of the local widths along the crack's path.}
\item{area_width}{the size of the crack's cluster in pixels divided by its
  length, in pixel units times \code{pixel_size}.  A crack of length 0 (a
  cluster of one pixel) has no area width: \code{NA}.}
All columns but \code{crack} are multiplied by \code{pixel_size}.

The attribute \code{"profiles"} holds the width profiles: a list with one
numeric vector per crack, the local width (times \code{pixel_size}) at each
point of its path, in the order of \code{x$crackpaths}, from the crack's
start to its end.  Subsetting the data frame drops the attribute; take it
first.
}
\seealso{\code{\link{quarnel}}; \code{\link{plot.quarnel}} with
\code{widths = TRUE} draws each path coloured by its local width.}
\examples{
file <- system.file("extdata", "cracks.bmp", package = "quarnel")
cracks <- quarnel(file, threshold = 100, alpha = 0.01, beta = 0.1,
                  minSize = 20, quiet = TRUE)
crack_widths(cracks)
# in millimetres, at 0.1 mm per pixel, and the profile of the longest crack
w <- crack_widths(cracks, pixel_size = 0.1)
table(round(attr(w, "profiles")[[which.max(w$length)]], 3))

# a crack that widens from one pixel to five
m <- matrix(200, 20, 40)
m[10, 3:12] <- 40
m[9:11, 13:24] <- 40
m[8:12, 25:37] <- 40
x <- quarnel(m, threshold = 100, alpha = 0.01, beta = 0.1, minSize = 10,
             quiet = TRUE)
round(attr(crack_widths(x), "profiles")[[1]], 2)
}
