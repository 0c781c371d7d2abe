\name{crack_junctions}
\alias{crack_junctions}
\title{The junctions of every crack's network}
\description{
Where three branches or more of a crack's centre-line network meet (see
\code{\link{crack_network}}): one row per junction, with its position, the
number of branches that meet there and the crack's width there.  Junctions
closer together than about the crack's width are counted once, so a
crossing of two cracks is one junction of degree 4 at any angle.
}
\usage{
crack_junctions(x, pixel_size = 1)
}
\arguments{
  \item{x}{a result of \code{\link{quarnel}}, or the bare list with the
    elements \code{"crackpaths"}, \code{"cracks"} and \code{"crackclusters"}.}
  \item{pixel_size}{the side of one pixel in the unit wanted; positions and
    widths are multiplied by it.}
}
\details{
A junction's position is the centre of its skeleton pixels, of both
junctions and the branch between them where two were merged (see
\emph{Pruning} in \code{\link{crack_network}}).  On drawn X crossings at
angle pairs 0/90, 0/60, 20/75 and 10/55 degrees and stars of 3 to 7 arms,
widths 1 to 10 pixels, every crossing reads one junction of degree 4 and
every star one of degree k (\file{bench/junctions.R}).  Arms shorter than
the crack is wide at the junction are spurs and do not count.
}
\value{
A data frame with one row per junction, crack by crack:
\item{crack}{the crack's index in \code{x} (integer).}
\item{junction}{the junction's number within its crack (integer).}
\item{x, y}{the 1-based row and column of its centre (double), as in
  \code{\link{crack_paths}}, times \code{pixel_size}.}
\item{degree}{the number of branches that meet there (integer).}
\item{width}{the diameter of the widest disc in the cluster that covers the
  junction, times \code{pixel_size}.}
A result without junctions gives the same columns with no rows.
\code{\link{crack_table}} counts them per crack in its column
\code{junctions}.
}
\seealso{\code{\link{crack_network}}, \code{\link{crack_table}}.}
\examples{
# two cracks 3 pixels wide crossing at 20 and 75 degrees
m <- matrix(200, 90, 90)
for (deg in c(20, 75)) {
  u <- c(cos(deg * pi / 180), sin(deg * pi / 180))
  along <- (row(m) - 45) * u[1] + (col(m) - 45) * u[2]
  across <- abs(-(row(m) - 45) * u[2] + (col(m) - 45) * u[1])
  m[across < 1.5 & abs(along) <= 38] <- 40
}
x <- quarnel(m, threshold = 100, alpha = 0.01, beta = 0.1, minSize = 10,
             quiet = TRUE)
crack_junctions(x)            # one junction of degree 4 near (45, 45)
nrow(crack_network(x))        # 4 branches
}
