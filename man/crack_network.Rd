\name{crack_network}
\alias{crack_network}
\title{The centre-line network of every crack, branch by branch}
\description{
Thins every reported cluster of a \code{\link{quarnel}} result to its
centre line and splits that into branches at junctions and end points, so
that the side arms of a branched crack, which the crack's single longest
path leaves out, are measured too.  The path stays the crack's main axis;
the network is measured beside it.
}
\usage{
crack_network(x, pixel_size = 1, unit = NULL)
}
\arguments{
  \item{x}{a result of \code{\link{quarnel}}, or the bare list with the
    elements \code{"crackpaths"}, \code{"cracks"} and \code{"crackclusters"}.}
  \item{pixel_size}{the side of one pixel in the unit wanted; lengths and
    widths are multiplied by it.}
  \item{unit}{the name of the unit of \code{pixel_size}, recorded as the
    table's attribute \code{"unit"} and printed with it. \code{NULL} (the
    default) is \code{"px"} without a \code{pixel_size} and \code{"mm"} with
    one.}
}
\details{
\strong{Skeleton.}  Holes of a cluster smaller than the square of the
diameter of its widest inscribed disc (and of at least 4 pixels) are pores
and are filled first; larger holes, such as the cells of a mesh of cracks,
stay.  The cluster is then thinned in rounds of four directional passes:
a pixel facing the background on the pass's side is removed when it is
simple (its removal changes neither the 8-connected parts nor the holes of
its neighbourhood) and has two neighbours or more.  The result is 8-connected,
one pixel wide, and has the cluster's parts and holes.  The time is linear in
the pixels of the cluster's bounding box.

\strong{Branches.}  A skeleton pixel with three neighbours or more is a
junction (touching junction pixels are one junction), one with a single
neighbour an end point.  Branches run between them; a ring without a
junction is one branch of kind \code{"loop"}.

\strong{Pruning.}  A spur, a branch from an end point to a junction whose
skeleton is shorter than the crack's width at the junction (the diameter of
the widest disc in the cluster that covers the junction), is dropped; a
junction left with two branches joins them into one; this repeats until
nothing changes.  Two junctions joined by a branch shorter than 1.5 times
the larger of their widths are one crossing that thinning split in two (an X
at most angles other than multiples of 45 degrees): the branch between them
becomes part of one junction of their combined degree.  A branch between two end points shorter than the diameter
of the widest disc centred on it is the skeleton of a blob and is dropped
too, and so is a whole network shorter than twice the diameter of the
cluster's widest disc (the skeleton of a stain with a frayed edge), so a
disc or a stain has no network.

\strong{Lengths.}  A branch's length is that of the polyline through every
fourth skeleton pixel and its last: unlike the steps of 1 and
\eqn{\sqrt{2}}{sqrt(2)} of the paths, which read a digital line at 22.5
degrees 8 \% long, it follows the centre line.  A branch that ends at a
junction counts on to the junction's centre.  Thinning shortens an arm by
about half its width, so a branch that ends in an end point is extended along
its last direction to the centre of the last cluster pixel there.  Drawn Y,
T, five-armed, ring and mesh cracks of widths 1, 3 and 7 pixels measure
within 5 \% of their drawn centre-line length.

\strong{Widths at junctions.}  Every pixel of the cluster belongs to the
branch whose centre line is nearest to it (the junctions' own skeleton
pixels to none).  A branch's chords (see \code{\link{crack_widths}}) are
taken across the branch's own direction; a chord that runs into another
branch's pixels, or into its own branch's pixels further along it than the
crack is wide (the other leg of a sharp bend), is left out, and so are the
chords within a junction's disc (the widest disc that covers it, and one
pixel beyond) and at bends of more than about 35 degrees.  Where no chord is
left, the widths of the branch on either side stand in.  So the chord of one
branch never runs along a crossing branch, and a junction's disc does not
raise \code{max_width}.  The bridges of a crack (\code{attr(x, "bridged")},
see \code{\link{quarnel}}) are part of its network and count in the
branches' lengths, but not in their widths, which are measured as in
\code{\link{crack_widths}} without them.

\strong{Accuracy} (\file{bench/junctions.R}, run by
\file{bench/measure.R}, on drawn T, Y, X crossings at four angle pairs,
stars of 3 to 7 arms, 3 x 3 meshes and irregular meshes, widths 1 to 10,
two phases each): every branch's median width is within the larger of 0.5
pixels and 10 \% of the drawn width, its mean within 10 \% in 99 \% of the
branches (the rest are short arms of 1- and 2-pixel stars and Ys, within
15 \%); every crossing reads 4 branches and 1 junction, every star of k arms
k branches and 1 junction, a 3 x 3 mesh 20 branches and 12 junctions.
Limits: a 1-pixel crack reads up to \eqn{\sqrt{2}}{sqrt(2)} where it runs
at 45 degrees (its digitised line has that many pixels per length); an arm
shorter than the crack is wide at its junction is taken for a spur and
dropped; an anti-aliased 1-pixel crack can break apart at a fixed threshold,
and its parts are separate cracks.
}
\value{
A data frame with one row per branch, crack by crack:
\item{crack}{the crack's index in \code{x}.}
\item{branch}{the branch's number within its crack.}
\item{start_x, start_y, end_x, end_y}{the 1-based row and column of the
  branch's two end pixels on the skeleton (not moved by the extension), in
  the image as it was given.}
\item{length, length_px}{the branch's length, extensions included.}
\item{kind}{a factor: \code{"end-end"}, \code{"end-junction"},
  \code{"junction-junction"} or \code{"loop"}.}
\item{mean_width, median_width, max_width}{the mean, median and largest
  chord width along the branch, taken as in \emph{Widths at junctions}, each
  with its \code{_px} column.}
With or without \code{pixel_size}, and with or without cracks, the table
has the same columns of the same types. Each length and width comes in the
unit of \code{pixel_size} and, beside it, in pixels under the same name with
the suffix \code{_px}. The table has the class \code{"quarnel_table"} (a
data frame that prints its unit) and the attributes \code{"unit"} and
\code{"pixel_size"}.

The attribute \code{"junctions"} holds the junctions as
\code{\link{crack_junctions}} gives them for the bottom-first grid.  The attribute \code{"network_length"} holds each crack's total network
length (0 for a crack without branches), one value per crack of \code{x};
the attribute \code{"pixels"} the skeleton pixels of every branch as
integer vectors of row, column pairs of the analysed grid (the picture's
bottom row first), in the rows' order.
}
\seealso{\code{\link{crack_junctions}}, \code{\link{crack_table}}, \code{\link{crack_paths}} with
\code{branches = TRUE}, \code{\link{plot.quarnel}} with \code{network = TRUE}.}
\examples{
# a Y of three arms 30 pixels long and 3 wide
m <- matrix(200, 80, 80)
for (deg in c(90, 210, 330)) {
  u <- c(cos(deg * pi / 180), sin(deg * pi / 180))
  along <- (row(m) - 40) * u[1] + (col(m) - 40) * u[2]
  across <- abs(-(row(m) - 40) * u[2] + (col(m) - 40) * u[1])
  m[across < 1.5 & along >= 0 & along <= 30] <- 40
}
x <- quarnel(m, threshold = 100, alpha = 0.01, beta = 0.1, minSize = 10,
             quiet = TRUE)
net <- crack_network(x)
net
attr(net, "network_length")   # about 90; the path alone is about 60
attr(net, "junctions")        # one junction of degree 3
}
