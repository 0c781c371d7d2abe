\name{crack_table}
\alias{crack_table}
\title{One row per crack: size, widths, shape and network}
\description{
The per-crack table of a \code{\link{quarnel}} result that goes into a
report: the crack's length and cluster size, its ends, its widths, its
orientation, tortuosity and elongation, and its network's length and
branches, in pixels or in the unit of \code{pixel_size}.
}
\usage{
crack_table(x, pixel_size = 1)
}
\arguments{
  \item{x}{a result of \code{\link{quarnel}}, or the bare list with the
    elements \code{"crackpaths"}, \code{"cracks"} and \code{"crackclusters"}.}
  \item{pixel_size}{the side of one pixel in the unit wanted; lengths and
    widths are multiplied by it.}
}
\value{
A data frame with one row per crack, in the order of the result:
\item{id}{the crack's index in \code{x}.}
\item{length}{the length of the crack's path (its main axis).}
\item{size}{the pixels of the crack's cluster (a count, not scaled).}
\item{start_x, start_y, end_x, end_y}{the 1-based row and column of the
  path's ends.}
\item{mean_width, median_width, max_width}{of the chord widths along the
  path (see \code{\link{crack_widths}}).}
\item{area_width}{the cluster's size over the path's length (in pixels,
  times \code{pixel_size}); \code{NA} for a single pixel.}
\item{orientation}{the direction of the principal axis of the crack's
  cluster (its own pixels; a wide crack's path runs corner to corner and
  would tilt it by up to about atan(width / length)), in degrees counter-clockwise from the matrix's column axis y, with
  rows counted upward as \code{\link{read_bmp}} lays a photo out, in
  \eqn{[0, 180)}: 0 runs along a row, 90 along a column.  \code{NA} for a
  single pixel (path).  Straight bands up to 20 pixels wide and at least 5
  widths long read within 1 degree of their drawn angle.}
\item{tortuosity}{\code{smooth_length} over the distance between the ends
  of that smoothed line: 1.00 to 1.02 for a straight band of width up to 10
  and length at least 10 widths at every angle, \eqn{\pi/2}{pi / 2} for a
  half circle; arcs and sine-shaped cracks read within 2 \% of their drawn
  centre line's ratio (\file{bench/junctions.R}).  \code{NA} when the ends
  coincide.}
\item{elongation}{the path's length over \code{area_width}, that is
  \eqn{length^2 / size}{length^2 / size} in pixels: a crack of length l and
  width w reads about l / w, a compact blob (a disc reads 1.3) about 1 to 2.
  \code{NA} for a single pixel.}
\item{network_length}{the total length of the crack's network (see
  \code{\link{crack_network}}), side branches included.}
\item{branches}{the number of branches of that network.}
\item{junctions}{the number of its junctions (see
  \code{\link{crack_junctions}}).}
\item{smooth_length}{the length of the path moved onto the network's centre
  line (each pixel to its nearest centre-line pixel), averaged over half the
  crack's width (\code{area_width}, at least 2 steps) either way and taken
  along every fourth point.  \code{length} is the path's own length, in
  steps of 1 and \eqn{\sqrt{2}}{sqrt(2)}, which reads a digital line up to
  8 \% long and counts the corner-to-corner runs of a path in a wide crack;
  \code{smooth_length} does neither, and its line's ends lie about a quarter
  width inside the path's.}
Only \code{length}, the widths, \code{network_length} and
\code{smooth_length} are multiplied by \code{pixel_size}.

Stains, oil spots and other blobs are compact: to keep the elongated cracks
only, drop the rows of small elongation, for example
\code{tab <- crack_table(x); tab[tab$elongation >= 5, ]}.
}
\seealso{\code{\link{crack_widths}}, \code{\link{crack_network}},
\code{\link{crack_junctions}},
\code{\link{summary.quarnel}} for the totals per image.}
\examples{
file <- system.file("extdata", "cracks.bmp", package = "quarnel")
cracks <- quarnel(file, threshold = 100, alpha = 0.01, beta = 0.1,
                  minSize = 20, quiet = TRUE)
tab <- crack_table(cracks, pixel_size = 0.1)  # in mm at 0.1 mm per pixel
tab
tab[tab$elongation >= 5, ]                    # the blobs dropped
}
