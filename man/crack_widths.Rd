\name{crack_widths}
\alias{crack_widths}
\title{Widths of the cracks of an analysis result}
\description{
Measures every crack of a \code{\link{quarnel}} result by its width along its
path, together with its length and the classic area-over-length mean width.  With \code{pixel_size} lengths
and widths come in real units, for example millimetres.
}
\usage{
crack_widths(x, pixel_size = 1, method = c("chord", "thickness"), unit = NULL)
}
\arguments{
  \item{x}{a result of \code{\link{quarnel}}: an object of class
    \code{"quarnel"}, or the bare list with the elements \code{"crackpaths"},
    \code{"cracks"} and \code{"crackclusters"}.}
  \item{pixel_size}{the side of one pixel in the unit wanted (a single
    positive finite number); every length and width is multiplied by it.}
  \item{method}{\code{"chord"} (the default), the mean perpendicular chord,
    or \code{"thickness"}, the local thickness; see Details.}
  \item{unit}{the name of the unit of \code{pixel_size}, recorded as the
    table's attribute \code{"unit"} and printed with it. \code{NULL} (the
    default) is \code{"px"} without a \code{pixel_size} and \code{"mm"} with
    one.}
}
\details{
\strong{Chord width (the default).}  The width at a pixel p of a crack's path
is the mean length of the chords across the crack's pixel squares that are
perpendicular to the path's direction, taken through the stretch of the path
within about one width before and after p.

\figure{chord-width.png}{A digitised band 5 pixels wide at 30 degrees, its
least-cost path in red, and the chords whose mean is the width at the dark
pixel.}

The cluster is taken as the union of its pixel squares.  The path's direction
at p is read over four times the cluster's largest inscribed radius (5 to 50
steps) either way, since a least-cost path runs in straight and diagonal
stretches rather than along the crack.  Each path pixel stands for the stretch
of that direction half-way to its neighbours, and 8 chords are laid evenly
through it; a chord crosses gaps shorter than 1.5 pixels (the notches of a
digitised edge) and ends at the first longer one.  The width at p is the mean
of the chords over the path pixels within \code{round(c)} steps of p, where c
is p's own chord, weighted by their stretches: that is the crack's area
across the stretch over the stretch's length, which the digitisation does not
bias.  On digitised straight bands of width w from 1 to 10 pixels at 0, 17,
30, 45, 60 and 90 degrees, the median of the widths is within the larger of
0.5 pixels and 10 \% of w, and their mean within 5 \% for w of 3 and more
(\file{bench/measure.R} reports the worst phase; at 45 degrees the
digitisation itself makes the band's pixel count jump).  A band of k whole
rows reads exactly k.

\strong{At junctions.}  The chord perpendicular to one branch at a junction
runs along the crossing branch, so the chord widths stop there: the crack's
network is found as \code{\link{crack_network}} does, every pixel of the
cluster belongs to the branch whose centre line is nearest to it, and each
path pixel to the branch that most path pixels within about a width of it
belong to.  Chords are then taken across that branch's own direction; a
chord that runs into another branch's pixels (or into its own branch's
pixels further along it than the crack is wide, the other leg of a sharp
bend) is left out, and so are all chords at path pixels within a junction's
disc or at a bend of the branch; those pixels take the widths of the nearest
measured pixels on either side along the path.  A path that lies wholly in
a junction keeps its plain chords.  On drawn T, Y, X, star and mesh cracks
of widths 2 to 10 pixels the mean width along the path is within 5 \% of the
drawn width, and the largest within 25 \% (\file{bench/junctions.R}); a
1-pixel crack reads up to \eqn{\sqrt{2}}{sqrt(2)} where it runs at 45
degrees, as its digitised line has that many pixels per length.  The local
thickness (below) is not changed at junctions.

\strong{Limits.}  At 45 and 135 degrees the digitised band itself is
narrower or wider than the drawn width (its pixel count jumps with the
phase; a 3-pixel band reads 3.18 on average, within 1 \% of its own pixels
per length); an anti-aliased crack one pixel wide breaks apart at a fixed
threshold where its grey values stay above it, and each part is measured as
a crack of its own: a 120-pixel line whose pixels' grey values follow their
covered share falls at threshold 100 into 9 to 20 pieces at 10 to 30 and 60
to 80 degrees, stays whole only at 45 degrees, and is lost where it
straddles two rows (\file{bench/junctions.R}).

\strong{Local thickness} (\code{method = "thickness"}, the measure of earlier
versions).  The local width at a pixel p of a crack's path is the diameter
\eqn{2r - 1} of the largest disc that lies in the crack's cluster and covers
p.  The disc centred on a cluster pixel q has the radius \eqn{r = d(q)}, the
Euclidean distance from the centre of q to the centre of the nearest pixel
that is not in the cluster (pixels beyond the image count as not in it), and
it covers the pixels p with \eqn{|p - q| < d(q)}.  So a crack one or two
pixels wide measures 1, three pixels wide 3 and five pixels wide 5 (so even
widths read one pixel low), also
where its path runs along the crack's edge; between such widths the values
are of the form \eqn{2\sqrt{k} - 1}{2 sqrt(k) - 1} for whole k.

The distances are computed exactly, in time linear in the pixels of the
cluster's bounding box.  Other clusters are never part of a crack's cluster,
and a hole in a cluster counts as outside it.
}
\value{
A data frame with one row per crack, in the order of the result:
\item{crack}{the crack's index in \code{x} (integer).}
\item{length, length_px}{the crack's length as the analysis measured it.}
\item{mean_width, median_width, max_width}{of the widths along the crack's
  path, with \code{mean_width_px}, \code{median_width_px},
  \code{max_width_px} in pixels.  (Before, these were named \code{mean},
  \code{median} and \code{max}; those names still read, with a warning, and
  are deprecated.)}
\item{area_width, area_width_px}{the size of the crack's cluster in pixels
  divided by its length.  A crack of length 0 (a cluster of one pixel) has no
  area width: \code{NA}.}
With or without \code{pixel_size}, and with or without cracks, the table
has the same columns of the same types. Each length and width comes in the
unit of \code{pixel_size} and, beside it, in pixels under the same name with
the suffix \code{_px}. The table has the class \code{"quarnel_table"} (a
data frame that prints its unit) and the attributes \code{"unit"} and
\code{"pixel_size"}.

The attribute \code{"profiles"} holds the width profiles: a list with one
numeric vector per crack, the local width (times \code{pixel_size}) at each
point of its path, in the order of \code{x$crackpaths}, from the crack's
start to its end.  Subsetting the data frame drops the attribute; take it
first.  The attribute \code{"method"} names the measure.

A crack with bridges (\code{attr(x, "bridged")}, see \code{\link{quarnel}})
keeps them in its length and leaves them out of every width: its widths
are measured on its cluster without the bridged pixels, along the stretches
of its path between them; a bridged pixel's width in the profile is
\code{NA}, and its pixels and its stretch of the path do not count in the
area width either.
}
\seealso{\code{\link{quarnel}}; \code{\link{crack_table}} for all
measurements of a crack; \code{\link{plot.quarnel}} with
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
# a band two pixels wide: 2 by chord, 1 by local thickness
b <- matrix(200, 6, 30)
b[3:4, 3:28] <- 40
y <- quarnel(b, threshold = 100, alpha = 0.01, beta = 0.1, minSize = 10, quiet = TRUE)
crack_widths(y)$median
crack_widths(y, method = "thickness")$median
}
